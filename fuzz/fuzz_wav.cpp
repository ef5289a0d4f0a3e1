// Fuzzes the sound files the mixer back-end hands to SDL2_mixer (effects through Mix_LoadWAV,
// music through Mix_LoadMUS): any bytes load or fail, never a crash. The audio device is SDL's
// dummy one, so no sound card is needed.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// SDL2 asks calloc for a negative count for some sample rates and copes with the refusal, as
// it gets from glibc; the sanitizer's allocator refuses the same way instead of stopping.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

// SDL2 also allocates the data a header claims (up to 4 GiB) before it reads it; the read comes
// short and the pages are never touched, so the claim alone is let through here. And it leaks
// inside some of its own conversion failures, which no caller can free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\nleak:libSDL2_mixer\n"; }
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static char limit[] = "-malloc_limit_mb=8192";
    args.insert(args.begin() + 1, limit);
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool open = [] {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) std::abort();
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) std::abort();
        return true;
    }();
    (void)open;
    // As the back-end reads effects: the stream closed by the caller (see SdlMixerAudio.cpp).
    // SDL gives no stream over no bytes (a file of none still has one; the library then fails).
    if (size == 0 || size > 1u << 20) return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) std::abort();
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0)) Mix_FreeChunk(chunk);
    SDL_RWclose(rw);
    // Music as the back-end reads it: a RIFF file is first read by SDL's own WAV reader, which
    // checks the header that SDL_mixer's WAV music divides by.
    rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    bool refused = false;
    if (size >= 4 && std::equal(data, data + 4, "RIFF")) {
        SDL_AudioSpec spec;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV_RW(rw, 0, &spec, &samples, &length)) SDL_FreeWAV(samples);
        else refused = true;
        SDL_RWseek(rw, 0, RW_SEEK_SET);
    }
    if (refused) SDL_RWclose(rw);
    else if (Mix_Music* music = Mix_LoadMUS_RW(rw, 1)) Mix_FreeMusic(music);
    return 0;
}
