// Fuzzes the sound files the mixer back-end hands to SDL2_mixer (effects through Mix_LoadWAV,
// music through Mix_LoadMUS): any bytes load or fail, never a crash. The audio device is SDL's
// dummy one, so no sound card is needed.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>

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
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0)) Mix_FreeChunk(chunk);
    SDL_RWclose(rw);
    if (Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1)) Mix_FreeMusic(music);
    return 0;
}
