// SPDX-License-Identifier: MIT
#include "audio.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "assets.h"
#include "engine.h"
#include "log.h"

namespace eng {

namespace {

// 0..1; anything not a number counts as 0.
float clampVolume(float v) {
    // The negated test also catches NaN, for which every ordered comparison is false; -0.5 gives 0
    // as well.
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

AudioEngine& AudioEngine::instance() { return Engine::current().audio(); }

// The outgoing backend stops its music before it is destroyed. The new one receives volumes and
// ducking, but neither the current music nor the current clip is started on it.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> b) {
    if (backend_) backend_->stopMusic();
    backend_ = std::move(b);
    if (!backend_) return;
    // A new backend starts from the state the game already set.
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
    if (isSpeaking()) backend_->setMusicDucked(true);
}

// File, state and start count are recorded before the backend is consulted, so they show what the
// game asked for even when there is no backend or the file is missing.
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
    // Only playing music can be paused. Otherwise a pause after a stop would let a later resume
    // report music that was never restarted.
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
    // Recorded first, so silent runs and missing files still show up in takePlayedEffects.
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

// Adds to the clips already known and overwrites equal names; it does not clear the others. A
// malformed line is logged and skipped without failing the load.
bool AudioEngine::loadVoiceClips(const std::string& listFile) {
    std::vector<uint8_t> bytes;
    if (!assets::read(listFile, bytes)) return false;
    // Read in place (no string streams: a list of a few hundred lines is read at every launch).
    const std::string text(bytes.begin(), bytes.end());
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    int lineNo = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++lineNo;
        const std::string line = text.substr(start, end - start);
        // Advanced before the checks below, because they leave the iteration with continue.
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        size_t at = 0;
        while (at < line.size() && space(line[at])) ++at;
        size_t nameEnd = at;
        while (nameEnd < line.size() && !space(line[nameEnd])) ++nameEnd;
        size_t num = nameEnd;
        while (num < line.size() && space(line[num])) ++num;
        double seconds = -1;
        char* stop = nullptr;
        if (num < line.size()) seconds = std::strtod(line.c_str() + num, &stop);
        // The stop pointer stays null when no text follows the name and equals the start when that
        // text is no number. The negated comparison also refuses NaN. "FIVE 0.62 five" is stored
        // as FIVE with 0.62 seconds, and the rest is ignored.
        if (nameEnd == at || !stop || stop == line.c_str() + num || !(seconds > 0) || seconds > 600) {
            log("audio: %s:%d is not a clip line", listFile.c_str(), lineNo);
            continue;
        }
        setVoiceClip(line.substr(at, nameEnd - at), seconds);
    }
    return true;
}

void AudioEngine::setVoiceClip(const std::string& name, double seconds) { clipLengths_[name] = seconds; }

// Keeps known clips and single pauses between them. With A and B known and X not, "... A ... X ...
// B ..." becomes "A ... B": the second pause is dropped because the phrase already ends in one.
std::deque<std::string> AudioEngine::known(const std::vector<std::string>& clips) const {
    std::deque<std::string> phrase;
    for (const auto& c : clips) {
        if (c == kPause) {
            if (!phrase.empty() && phrase.back() != kPause) phrase.push_back(c);
        } else if (hasVoiceClip(c)) {
            phrase.push_back(c);
        }
    }
    if (!phrase.empty() && phrase.back() == kPause) phrase.pop_back();
    return phrase;
}

void AudioEngine::speak(const std::vector<std::string>& clips) {
    std::deque<std::string> phrase = known(clips);
    // A phrase with no known clip leaves the current speech running.
    if (phrase.empty()) return;
    // clip_ is left set, so startNextClip still sees the voice as speaking and the music stays
    // ducked across the change.
    if (isSpeaking() && backend_) backend_->stopVoice();
    queue_ = std::move(phrase);
    startNextClip();
}

void AudioEngine::speakAfter(const std::vector<std::string>& clips) {
    if (!isSpeaking()) {
        speak(clips);
        return;
    }
    std::deque<std::string> phrase = known(clips);
    if (phrase.empty()) return;
    // known() has trimmed the phrase's outer pauses, so exactly one pause is added here.
    queue_.push_back(kPause);
    queue_.insert(queue_.end(), phrase.begin(), phrase.end());
}

void AudioEngine::stopVoice() {
    queue_.clear();
    if (!isSpeaking()) return;
    clip_.clear();
    clipLeft_ = 0;
    if (!backend_) return;
    backend_->stopVoice();
    backend_->setMusicDucked(false);
}

std::vector<std::string> AudioEngine::takeSpokenClips() {
    std::vector<std::string> out;
    out.swap(spoken_);
    return out;
}

void AudioEngine::startNextClip() {
    // Has to be read before clip_ changes; the comparison at the end tells the backend about
    // ducking only when speech begins or ends, not between clips.
    const bool wasSpeaking = isSpeaking();
    if (queue_.empty()) {
        clip_.clear();
        clipLeft_ = 0;
    } else {
        clip_ = queue_.front();
        queue_.pop_front();
        const bool pause = clip_ == kPause;
        clipLeft_ = pause ? kPauseSeconds : clipLengths_[clip_];
        spoken_.push_back(clip_);
        if (backend_ && !pause) {
            // With no backend or no voice file the clip still takes its listed time, so a phrase
            // runs the same length with or without sound.
            std::string path = assets::fullPath("voice/" + clip_ + ".opus");
            if (!path.empty()) backend_->playVoice(path);
        }
    }
    if (backend_ && wasSpeaking != isSpeaking()) backend_->setMusicDucked(isSpeaking());
}

void AudioEngine::update(double dt) {
    // Zero, negative and NaN steps are ignored.
    if (!isSpeaking() || !(dt > 0)) return;
    clipLeft_ -= dt;
    // A clip that ends inside this frame hands the rest of the frame to the next one.
    while (isSpeaking() && clipLeft_ <= 1e-9) {
        // With 0.1 s left and a step of 0.25 s, clipLeft_ is -0.15, so a following 0.6 s clip
        // starts with 0.45 s left. The loop repeats if the remainder outlasts that clip too.
        const double over = -clipLeft_;
        startNextClip();
        if (isSpeaking()) clipLeft_ -= over;
    }
}

void AudioEngine::reset() {
    // The backend is dropped, not kept, so sound needs a new setBackend call afterwards.
    setBackend(nullptr);
    clipLengths_.clear();
    queue_.clear();
    clip_.clear();
    clipLeft_ = 0;
    spoken_.clear();
    musicFile_.clear();
    state_ = MusicState::Stopped;
    musicVolume_ = 1;
    effectsVolume_ = 1;
    musicStarts_ = 0;
    played_.clear();
}

}  // namespace eng
