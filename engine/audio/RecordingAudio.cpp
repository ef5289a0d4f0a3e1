// The recording audio back-end.
#include "audio/RecordingAudio.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace qe {

namespace {

// Floats as the short decimals they were written as (0.1f, not 0.10000000149).
double tidy(float v) { return std::round(static_cast<double>(v) * 1e6) / 1e6; }

}  // namespace

// The strings are the AudioEngine method names, and toJson() writes them as "call". A value
// outside the enum falls through to "?".
const char* AudioCall::kindName(Kind kind) {
    switch (kind) {
        case Kind::PreloadMusic: return "preloadBackgroundMusic";
        case Kind::PlayMusic: return "playBackgroundMusic";
        case Kind::StopMusic: return "stopBackgroundMusic";
        case Kind::PauseMusic: return "pauseBackgroundMusic";
        case Kind::ResumeMusic: return "resumeBackgroundMusic";
        case Kind::PreloadEffect: return "preloadEffect";
        case Kind::PlayEffect: return "playEffect";
        case Kind::StopEffect: return "stopEffect";
        case Kind::StopAllEffects: return "stopAllEffects";
        case Kind::PauseEffect: return "pauseEffect";
        case Kind::PauseAllEffects: return "pauseAllEffects";
        case Kind::ResumeEffect: return "resumeEffect";
        case Kind::ResumeAllEffects: return "resumeAllEffects";
        case Kind::UnloadEffect: return "unloadEffect";
        case Kind::MusicVolume: return "setBackgroundMusicVolume";
        case Kind::EffectsVolume: return "setEffectsVolume";
    }
    return "?";
}

// Writes just the arguments that the kind uses, for example {"call":"stopEffect","id":3}. The
// ordered json type keeps keys in the order they are added, so "call" comes first.
std::string AudioCall::toJson() const {
    nlohmann::ordered_json j;
    j["call"] = kindName(kind);
    switch (kind) {
        case Kind::PreloadMusic:
        case Kind::PreloadEffect:
        case Kind::UnloadEffect:
            j["file"] = file;
            break;
        case Kind::PlayMusic:
            j["file"] = file;
            j["loop"] = loop;
            break;
        case Kind::PlayEffect:
            j["file"] = file;
            j["loop"] = loop;
            j["pitch"] = tidy(pitch);
            j["pan"] = tidy(pan);
            j["gain"] = tidy(gain);
            j["id"] = id;
            break;
        case Kind::StopEffect:
        case Kind::PauseEffect:
        case Kind::ResumeEffect:
            j["id"] = id;
            break;
        case Kind::MusicVolume:
        case Kind::EffectsVolume:
            j["volume"] = tidy(volume);
            break;
        // Kinds without arguments, such as StopMusic, carry nothing beyond "call".
        default:
            break;
    }
    return j.dump();
}

// Null when another back-end is installed. With none installed, getInstance() creates a recorder
// first, so the result is then valid.
RecordingAudioEngine* RecordingAudioEngine::current() {
    return dynamic_cast<RecordingAudioEngine*>(AudioEngine::getInstance());
}

// Returns the stored entry itself, so callers fill in the remaining arguments through the
// reference. Use it before the next record(), which may move the entries.
AudioCall& RecordingAudioEngine::record(AudioCall::Kind kind, const std::string& file) {
    AudioCall call;
    call.kind = kind;
    call.file = file;
    calls_.push_back(std::move(call));
    return calls_.back();
}

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& file) {
    record(AudioCall::Kind::PreloadMusic, file);
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record(AudioCall::Kind::PlayMusic, file).loop = loop;
    // Replaces the whole state, so new music starts unpaused even if the old was paused. The file
    // name doubles as the "started" flag: an empty one counts as no music.
    music_ = {file, loop, false};
}

void RecordingAudioEngine::stopBackgroundMusic() {
    record(AudioCall::Kind::StopMusic);
    music_ = {};
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    record(AudioCall::Kind::PauseMusic);
    // Pausing with no music is logged but leaves the state untouched.
    if (!music_.file.empty()) music_.paused = true;
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    record(AudioCall::Kind::ResumeMusic);
    music_.paused = false;
}

bool RecordingAudioEngine::isBackgroundMusicPlaying() const {
    return !music_.file.empty() && !music_.paused;
}

void RecordingAudioEngine::preloadEffect(const std::string& file) {
    record(AudioCall::Kind::PreloadEffect, file);
}

AudioId RecordingAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                         float gain) {
    // One id goes into the log entry, the effects_ key and the return value, so later stop or
    // pause entries can be matched to this call.
    AudioId id = nextId_++;
    AudioCall& call = record(AudioCall::Kind::PlayEffect, file);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.id = id;
    // Nothing is really played, so even an effect that does not loop stays listed until it is
    // stopped.
    effects_[id] = {id, file, loop, pitch, pan, gain, false};
    return id;
}

// An unknown or already stopped id is still logged; the erase then does nothing.
void RecordingAudioEngine::stopEffect(AudioId id) {
    record(AudioCall::Kind::StopEffect).id = id;
    effects_.erase(id);
}

void RecordingAudioEngine::stopAllEffects() {
    record(AudioCall::Kind::StopAllEffects);
    effects_.clear();
}

void RecordingAudioEngine::pauseEffect(AudioId id) {
    record(AudioCall::Kind::PauseEffect).id = id;
    if (auto it = effects_.find(id); it != effects_.end()) it->second.paused = true;
}

void RecordingAudioEngine::pauseAllEffects() {
    record(AudioCall::Kind::PauseAllEffects);
    // Marks the effects present now; one started afterwards begins unpaused.
    for (auto& [id, effect] : effects_) effect.paused = true;
}

void RecordingAudioEngine::resumeEffect(AudioId id) {
    record(AudioCall::Kind::ResumeEffect).id = id;
    if (auto it = effects_.find(id); it != effects_.end()) it->second.paused = false;
}

void RecordingAudioEngine::resumeAllEffects() {
    record(AudioCall::Kind::ResumeAllEffects);
    // Also resumes effects that were paused one at a time through pauseEffect().
    for (auto& [id, effect] : effects_) effect.paused = false;
}

// Only logged: effects already started from this file stay in effects_.
void RecordingAudioEngine::unloadEffect(const std::string& file) {
    record(AudioCall::Kind::UnloadEffect, file);
}

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
    // The log keeps the volume as passed while the state keeps it clamped: 1.5 is logged as 1.5
    // but read back as 1.
    record(AudioCall::Kind::MusicVolume).volume = volume;
    musicVolume_ = clampVolume(volume);
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
    record(AudioCall::Kind::EffectsVolume).volume = volume;
    // Each effect's own gain is left as it was; the two are not multiplied here.
    effectsVolume_ = clampVolume(volume);
}

// Null for an id that is unknown or stopped. The pointer refers into effects_, so it must not be
// used after that effect is stopped.
const RecordingAudioEngine::Effect* RecordingAudioEngine::effect(AudioId id) const {
    auto it = effects_.find(id);
    return it == effects_.end() ? nullptr : &it->second;
}

// Joins entries that are already JSON text, so they are not parsed or escaped again. With no calls
// the result is [].
std::string RecordingAudioEngine::callsJson() const {
    std::string out = "[";
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (i) out += ',';
        out += calls_[i].toJson();
    }
    return out + "]";
}

// A snapshot of what would be sounding now, whereas callsJson() gives the history. Pitch, pan and
// gain appear only in the history.
std::string RecordingAudioEngine::stateJson() const {
    nlohmann::ordered_json j;
    if (music_.file.empty()) {
        j["music"] = nullptr;
    } else {
        j["music"] = {{"file", music_.file}, {"loop", music_.loop}, {"paused", music_.paused}};
    }
    // Created as an array up front, so that having no effects gives [] and not null.
    j["effects"] = nlohmann::ordered_json::array();
    for (const auto& [id, e] : effects_)
        j["effects"].push_back({{"id", id}, {"file", e.file}, {"loop", e.loop}, {"paused", e.paused}});
    // These are the clamped volumes, rounded to six decimals so that 0.1f prints as 0.1.
    j["musicVolume"] = tidy(musicVolume_);
    j["effectsVolume"] = tidy(effectsVolume_);
    return j.dump();
}

}  // namespace qe
