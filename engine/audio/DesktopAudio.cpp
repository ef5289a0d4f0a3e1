// Choosing the desktop back-end: SDL2_mixer when it is built in, otherwise the recorder. Built
// whether or not SDL2_mixer is there, so the choice stays beside the back-end it picks.
#include "audio/RecordingAudio.h"
#include "audio/SdlMixerAudio.h"
#include "base/Log.h"

namespace qe {

std::unique_ptr<AudioEngine> openDesktopAudio() {
#if QE_HAVE_SDL_MIXER
    return SdlMixerAudioEngine::open();
#else
    log("audio: built without SDL2_mixer; sounds are recorded, not played");
    return std::make_unique<RecordingAudioEngine>();
#endif
}

}  // namespace qe
