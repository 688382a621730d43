// SPDX-License-Identifier: MIT
#include "audio.h"

#include "assets.h"

namespace eng {

namespace {

// 0..1; anything not a number counts as 0.
float clampVolume(float v) {
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine* engine = new AudioEngine();  // lives for the whole process
    return *engine;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> b) {
    if (backend_) backend_->stopMusic();
    backend_ = std::move(b);
    if (!backend_) return;
    // A new backend starts from the state the game already set.
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    musicFile_ = file;
    state_ = MusicState::Playing;
    ++musicStarts_;
    if (!backend_) return;
    std::string path = assets::fullPath(file);
    if (path.empty())
        backend_->stopMusic();  // the old music does not go on in place of a missing file
    else
        backend_->playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic() {
    state_ = MusicState::Stopped;
    if (backend_) backend_->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    if (state_ != MusicState::Playing) return;
    state_ = MusicState::Paused;
    if (backend_) backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (state_ != MusicState::Paused) return;
    state_ = MusicState::Playing;
    if (backend_) backend_->resumeMusic();
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    if (backend_) backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    played_.push_back(file);
    if (!backend_) return;
    std::string path = assets::fullPath(file);
    if (!path.empty()) backend_->playEffect(path, loop, pitch, pan, gain);
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    if (backend_) backend_->setEffectsVolume(effectsVolume_);
}

std::vector<std::string> AudioEngine::takePlayedEffects() {
    std::vector<std::string> out;
    out.swap(played_);
    return out;
}

void AudioEngine::reset() {
    setBackend(nullptr);
    musicFile_.clear();
    state_ = MusicState::Stopped;
    musicVolume_ = 1;
    effectsVolume_ = 1;
    musicStarts_ = 0;
    played_.clear();
}

}  // namespace eng
