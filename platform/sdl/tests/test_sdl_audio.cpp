// SPDX-License-Identifier: MIT
// The SDL_mixer backend on SDL's dummy audio driver (plays, but to no device).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/assets.h"
#include "platform/sdl/sdl_audio.h"

namespace {

class DesktopMixer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_TRUE(eng::assets::locateDefault(""));
        music = eng::assets::fullPath("bg_music.mp3");
        effect = eng::assets::fullPath("click.mp3");
        ASSERT_FALSE(music.empty());
        ASSERT_FALSE(effect.empty());
        std::string why;
        audio = desktop::MixerAudio::open(why);
        ASSERT_NE(audio, nullptr) << why;
    }
    void TearDown() override { audio.reset(); }

    /// Volume of the one channel that plays, or -1.
    static int playingChannelVolume() {
        int found = -1;
        for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
            if (Mix_Playing(c)) found = found == -1 ? Mix_Volume(c, -1) : -2;
        return found;
    }

    std::unique_ptr<desktop::MixerAudio> audio;
    std::string music, effect;
};

}  // namespace

TEST_F(DesktopMixer, MusicPlaysPausesResumesAndStops) {
    audio->setMusicVolume(0.1f);
    audio->playMusic(music, true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 13);  // 0.1 of 128
    audio->pauseMusic();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio->setMusicVolume(0.0f);  // the switch turned off while paused
    audio->resumeMusic();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    audio->stopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(DesktopMixer, NewMusicReplacesTheOldAndAMissingFileLeavesSilence) {
    audio->playMusic(music, true);
    audio->playMusic("/no/such/music.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    audio->playMusic(music, false);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(DesktopMixer, EffectsAreDecodedOnceAndMixedAtTheirVolume) {
    audio->setEffectsVolume(1.0f);
    audio->playEffect(effect, true, 1.0f, 0.0f, 0.5f);  // looping: still there to look at
    EXPECT_EQ(playingChannelVolume(), 64);              // gain 0.5
    audio->setEffectsVolume(0.5f);                      // reaches the effect that plays
    EXPECT_EQ(playingChannelVolume(), 32);
    audio->setEffectsVolume(0.0f);
    EXPECT_EQ(playingChannelVolume(), 0);
    Mix_HaltChannel(-1);

    audio->setEffectsVolume(1.0f);
    audio->playEffect(effect, true, 1.0f, -1.0f, 1.0f);
    EXPECT_EQ(playingChannelVolume(), 128);
    EXPECT_EQ(audio->cachedEffects(), 1u);
    audio->playEffect("/no/such/effect.mp3", false, 1.0f, 0.0f, 1.0f);
    audio->playEffect("/no/such/effect.mp3", false, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(audio->cachedEffects(), 2u);  // a failure is remembered, not retried each time
}

TEST(DesktopMixerDevice, WithoutADeviceThereIsNoBackendAndAReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string why;
    EXPECT_EQ(desktop::MixerAudio::open(why), nullptr);
    EXPECT_FALSE(why.empty());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NE(desktop::MixerAudio::open(why), nullptr) << why;
}

TEST_F(DesktopMixer, TheVoiceHasAChannelOfItsOwnAndDucksTheMusic) {
    const std::string clip = eng::assets::fullPath("voice/take_card.opus");
    const std::string other = eng::assets::fullPath("voice/take_cash.opus");
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(other.empty());
    // Every effect channel busy with a looping effect: the voice still plays, on its channel.
    for (int i = 0; i < audio->voiceChannel() + 2; ++i) audio->playEffect(effect, true, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(Mix_Playing(audio->voiceChannel()), 0);  // effects never take it
    audio->playVoice(clip);
    EXPECT_EQ(Mix_Playing(audio->voiceChannel()), 1);
    Mix_Chunk* first = Mix_GetChunk(audio->voiceChannel());
    audio->playVoice(other);  // one clip at a time: the new one replaces the old
    EXPECT_NE(Mix_GetChunk(audio->voiceChannel()), first);
    EXPECT_EQ(Mix_Playing(-1), audio->voiceChannel() + 1);  // the effects play on
    audio->stopVoice();
    EXPECT_EQ(Mix_Playing(audio->voiceChannel()), 0);
    Mix_HaltChannel(-1);

    audio->setMusicVolume(0.1f);
    audio->setMusicDucked(true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 4);  // 0.035 of 128
    audio->setMusicVolume(1.0f);        // a new volume while ducked stays ducked
    EXPECT_EQ(Mix_VolumeMusic(-1), 45);
    audio->setMusicDucked(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
}
