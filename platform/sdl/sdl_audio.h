// SPDX-License-Identifier: MIT
// Sound through SDL_mixer: music streamed from its file, effects and voice clips decoded once
// and cached. The voice has a mixer channel of its own, which effects never take.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace desktop {

class MixerAudio : public eng::AudioBackend {
public:
    /// Opens the default audio device; null (and `why` set) when there is none. With `quiet`,
    /// what the sound libraries print on stderr while looking for a device is dropped.
    static std::unique_ptr<MixerAudio> open(std::string& why, bool quiet = false);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    /// SDL_mixer cannot change the pitch: `pitch` is ignored.
    void playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void setEffectsVolume(float v) override;
    void playVoice(const std::string& path) override;
    void stopVoice() override;
    void setMusicDucked(bool ducked) override;

    /// The mixer channel of the voice.
    int voiceChannel() const { return int(gains_.size()); }
    /// Effect and voice files decoded so far (including ones that failed to decode).
    size_t cachedEffects() const { return chunks_.size(); }

private:
    MixerAudio() = default;
    void applyChannelVolume(int channel);
    Mix_Chunk* chunk(const std::string& path);

    Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: the file could not be decoded
    std::vector<float> gains_;                  // per channel: the gain of the effect it plays
    float effectsVolume_ = 1;
    float musicVolume_ = 1;
    bool musicDucked_ = false;
};

}  // namespace desktop
