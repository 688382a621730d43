// SPDX-License-Identifier: MIT
// Audio: looping background music, sound effects and a voice, over a platform backend.
//
// The engine keeps the audible state (music file, playing/paused, volumes, effects played,
// clips spoken) so it can be inspected on every platform; a backend makes the actual sound.
// The voice is a channel of its own: one clip at a time, a phrase is a queue of clips played
// one after the other on the director's clock, a new phrase cuts the one being said, and the
// music is ducked while it speaks. Effects are not touched by it.
#pragma once
#include <deque>
#include <map>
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
    /// Starts a voice clip on the voice channel, cutting the clip playing there.
    virtual void playVoice(const std::string& /*path*/) {}
    /// Silences the voice channel.
    virtual void stopVoice() {}
    /// Lowers the music to kDuckedMusic of its volume while the voice speaks (true), or lifts
    /// it back (false); the music volume set stays what it is.
    virtual void setMusicDucked(bool /*ducked*/) {}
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

    /// Reads the voice's clip list (asset name; lines "NAME SECONDS [text]", '#' comments):
    /// clip NAME is the asset "voice/NAME.opus" (Ogg Opus) and lasts SECONDS. False when it cannot be read.
    bool loadVoiceClips(const std::string& listFile);
    /// Known clip names and lengths (seconds).
    void setVoiceClip(const std::string& name, double seconds);
    bool hasVoiceClip(const std::string& name) const { return clipLengths_.count(name) != 0; }
    /// Forgets every clip (before the clips of another language are read).
    void clearVoiceClips() { clipLengths_.clear(); }
    /// In a phrase: kPauseSeconds of silence (between amounts, sentences, digits). Pauses at
    /// the start or the end of a phrase are left out.
    static constexpr const char* kPause = "...";
    static constexpr double kPauseSeconds = 0.45;
    /// Says a phrase: its clips one after the other, cutting what is being said. Unknown clip
    /// names are left out.
    void speak(const std::vector<std::string>& clips);
    /// Says a phrase once what is being said has ended, after a pause (at once when the voice
    /// is silent).
    void speakAfter(const std::vector<std::string>& clips);
    /// Stops the voice and drops what was still to be said.
    void stopVoice();
    bool isSpeaking() const { return !clip_.empty(); }
    /// The clip being said (empty when silent) and whether more of its phrase is to come.
    const std::string& currentClip() const { return clip_; }
    bool hasMoreToSay() const { return !queue_.empty(); }
    /// Clips started since the last take, in order; clears the list.
    std::vector<std::string> takeSpokenClips();
    /// Music volume while the voice speaks, as a share of the set volume.
    static constexpr float kDuckedMusic = 0.35f;
    /// Moves the voice on by `dt` seconds (the director calls it every frame).
    void update(double dt);

    /// Back to the start state (tests).
    void reset();

private:
    std::unique_ptr<AudioBackend> backend_;
    std::string musicFile_;
    MusicState state_ = MusicState::Stopped;
    float musicVolume_ = 1, effectsVolume_ = 1;
    int musicStarts_ = 0;
    std::vector<std::string> played_;

    void startNextClip();
    std::deque<std::string> known(const std::vector<std::string>& clips) const;
    std::map<std::string, double> clipLengths_;
    std::deque<std::string> queue_;  // clips still to say after the current one
    std::string clip_;               // the clip being said, empty when silent
    double clipLeft_ = 0;            // seconds of it still to play
    std::vector<std::string> spoken_;
};

}  // namespace eng
