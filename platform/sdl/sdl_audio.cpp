// SPDX-License-Identifier: MIT
#include "sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"

namespace desktop {

namespace {

// Plays music, effects and a voice through SDL_mixer. MixerAudio::open starts SDL's audio and then
// the mixer, and the destructor takes them down in reverse. Effects share the channels of group 0
// and are dropped when none is free, while the voice keeps the last channel to itself. Decoded
// sounds are cached by path until the object is destroyed; music is loaded anew for each play.
// Volumes are kept as fractions from 0 to 1 and turned into mixer steps when applied.
constexpr int kChannels = 16;

float unit(float v) { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN -> 0

// Rounds to the mixer's scale, whose top is 128: 0.5 gives 64.
int mixerVolume(float v) { return int(std::lround(unit(v) * MIX_MAX_VOLUME)); }

/// Sends stderr to /dev/null while it lives (ALSA reports a missing sound card in many lines).
class QuietStderr {
public:
    explicit QuietStderr(bool on) {
        if (!on) return;
        // Text already buffered still goes to the real stderr.
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only if the old stderr was saved, as it could not be restored otherwise.
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        // Flushed before the restore, so that buffered noise goes to /dev/null too.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same descriptor twice.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string& why, bool quiet) {
    // Lives until open returns, so the failure paths are quiet as well.
    QuietStderr hush(quiet);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // The result is not checked: without one of these decoders the rest still plays, and files of
    // that format fail when loaded.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OPUS);
    // 48 kHz, Opus's own rate: the voice's clips come whole and unconverted (a clip SDL_mixer
    // converts to another rate can lose its last milliseconds, its fade).
    if (Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudio> audio(new MixerAudio());
    // Channels 0..kChannels-1 play effects (group 0); the last one is the voice's.
    const int channels = Mix_AllocateChannels(kChannels + 1);
    // One gain for each effect channel, from what the mixer granted: of 17 channels, 0 to 15 get a
    // gain and 16 is the voice's.
    audio->gains_.assign(size_t(std::max(0, channels - 1)), 1.0f);
    if (channels > 1) Mix_GroupChannels(0, channels - 2, 0);
    return audio;
}

MixerAudio::~MixerAudio() {
    // Playback stops before the chunks are freed, and the device closes only after that, since a
    // channel may still be reading a chunk.
    Mix_HaltChannel(-1);
    stopMusic();
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::playMusic(const std::string& path, bool loop) {
    // The old music ends even if the new file then fails to load.
    stopMusic();
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        eng::log("desktop: cannot play the music %s: %s", path.c_str(), Mix_GetError());
        return;
    }
    // -1 repeats without end, 1 plays the music once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
        eng::log("desktop: cannot play the music %s: %s", path.c_str(), Mix_GetError());
}

void MixerAudio::stopMusic() {
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    // Cleared so that a second stop, or the destructor, does not free it again.
    music_ = nullptr;
}

void MixerAudio::pauseMusic() { Mix_PauseMusic(); }

void MixerAudio::resumeMusic() { Mix_ResumeMusic(); }

void MixerAudio::setMusicVolume(float v) {
    // Stored without the ducking factor, so the full volume can come back when ducking ends.
    musicVolume_ = unit(v);
    Mix_VolumeMusic(mixerVolume(musicDucked_ ? musicVolume_ * eng::AudioEngine::kDuckedMusic : musicVolume_));
}

void MixerAudio::setMusicDucked(bool ducked) {
    musicDucked_ = ducked;
    // Applies the stored volume again, now with or without the factor.
    setMusicVolume(musicVolume_);
}

Mix_Chunk* MixerAudio::chunk(const std::string& path) {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        Mix_Chunk* decoded = Mix_LoadWAV(path.c_str());
        if (!decoded) eng::log("desktop: cannot decode the sound %s: %s", path.c_str(), Mix_GetError());
        // A failed load is stored as null, so a broken file is tried and logged once and is silent
        // afterwards.
        it = chunks_.emplace(path, decoded).first;
    }
    return it->second;
}

void MixerAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
    Mix_Chunk* sound = chunk(path);
    if (!sound) return;
    // Volume and panning go on the channel before it starts, so no sample plays too loud.
    const int channel = Mix_GroupAvailable(0);
    if (channel < 0 || size_t(channel) >= gains_.size()) return;  // every channel busy: dropped
    // Kept so that setEffectsVolume can rescale a sound that is already playing.
    gains_[size_t(channel)] = unit(gain);
    applyChannelVolume(channel);
    const float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: 0.5 gives left 128 and right 255, -1 gives left 255 and
    // right 0.
    const auto left = Uint8(std::lround(255 * (p > 0 ? 1 - p : 1.0f)));
    const auto right = Uint8(std::lround(255 * (p < 0 ? 1 + p : 1.0f)));
    Mix_SetPanning(channel, left, right);
    // Here the number counts repeats, so 0 plays the sound once, unlike the count for music.
    Mix_PlayChannel(channel, sound, loop ? -1 : 0);
}

void MixerAudio::playVoice(const std::string& path) {
    // A new clip cuts off the one before it, even when the new one cannot be loaded.
    Mix_HaltChannel(voiceChannel());
    Mix_Chunk* clip = chunk(path);
    if (!clip || voiceChannel() < 1) return;
    // The voice is played at full level; the effects volume does not reach its channel.
    Mix_Volume(voiceChannel(), MIX_MAX_VOLUME);
    Mix_PlayChannel(voiceChannel(), clip, 0);
}

void MixerAudio::stopVoice() { Mix_HaltChannel(voiceChannel()); }

void MixerAudio::setEffectsVolume(float v) {
    effectsVolume_ = unit(v);
    for (size_t c = 0; c < gains_.size(); ++c) applyChannelVolume(int(c));
}

void MixerAudio::applyChannelVolume(int channel) {
    // The two fractions multiply: a gain of 0.5 at an effects volume of 0.5 gives 32 of 128.
    Mix_Volume(channel, mixerVolume(gains_[size_t(channel)] * effectsVolume_));
}

}  // namespace desktop
