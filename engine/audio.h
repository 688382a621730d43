// SPDX-License-Identifier: MIT
// Audio: looping background music and sound effects, over a platform backend.
//
// The engine keeps the audible state (music file, playing/paused, volumes, effects played) so
// it can be inspected on every platform; a backend makes the actual sound.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Paths are full file paths.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void setEffectsVolume(float v) = 0;
};

enum class MusicState { Stopped, Playing, Paused };

class AudioEngine {
public:
    static AudioEngine& instance();
    /// Null: silent.
    void setBackend(std::unique_ptr<AudioBackend> b);

    /// Asset name; starts from the beginning even when the same music plays.
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    MusicState getMusicState() const { return state_; }
    const std::string& getMusicFile() const { return musicFile_; }
    /// Times the music was started from its beginning.
    int getMusicStarts() const { return musicStarts_; }

    void playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                    float gain = 1.0f);
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }
    /// Effects played since the last take, in order; clears the list.
    std::vector<std::string> takePlayedEffects();

    /// Back to the start state (tests).
    void reset();

private:
    std::unique_ptr<AudioBackend> backend_;
    std::string musicFile_;
    MusicState state_ = MusicState::Stopped;
    float musicVolume_ = 1, effectsVolume_ = 1;
    int musicStarts_ = 0;
    std::vector<std::string> played_;
};

}  // namespace eng
