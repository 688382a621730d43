// SPDX-License-Identifier: MIT
// Web Audio backend: music looped through its own gain node, effects through a shared one,
// the voice through a third, one clip at a time.
// Sounds are decoded from the preloaded files; the audio context starts on the first gesture.
#pragma once
#include <string>

#include "engine/audio.h"

namespace web {

class WebAudioBackend : public eng::AudioBackend {
public:
    /// False when the browser has no Web Audio (the game then runs silently).
    static bool available();
    /// Starts decoding every .mp3 and .opus in `dir`, so the first play of an effect is not late.
    static void preloadFolder(const std::string& dir);

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    void playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void setEffectsVolume(float v) override;
    void playVoice(const std::string& path) override;
    void stopVoice() override;
    void setMusicDucked(bool ducked) override;
};

}  // namespace web
