// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "engine/audio.h"

namespace fs = std::filesystem;

namespace {

struct Calls {
    std::vector<std::string> log;
};

class FakeBackend : public eng::AudioBackend {
public:
    explicit FakeBackend(Calls& c) : c_(c) {}
    void playMusic(const std::string& path, bool loop) override {
        c_.log.push_back("music " + path + (loop ? " loop" : ""));
    }
    void stopMusic() override { c_.log.push_back("stop"); }
    void pauseMusic() override { c_.log.push_back("pause"); }
    void resumeMusic() override { c_.log.push_back("resume"); }
    void setMusicVolume(float v) override { c_.log.push_back("music-volume " + std::to_string(v)); }
    void playEffect(const std::string& path, bool, float, float, float) override {
        c_.log.push_back("effect " + path);
    }
    void setEffectsVolume(float v) override { c_.log.push_back("effects-volume " + std::to_string(v)); }

private:
    Calls& c_;
};

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot = eng::assets::root();
        char tmpl[] = "/tmp/tavrin-audio-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* f : {"bg_music.mp3", "tap button.mp3"}) std::ofstream(dir / f) << "x";
        eng::assets::setRoot(dir.string());
        eng::AudioEngine::instance().reset();
    }
    void TearDown() override {
        eng::AudioEngine::instance().reset();
        eng::assets::setRoot(oldRoot);
        fs::remove_all(dir);
    }
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    Calls calls;  // outlives the backend, which TearDown drops
    std::string oldRoot;
    fs::path dir;
};

}  // namespace

TEST_F(Audio, MusicStateMachine) {
    using eng::MusicState;
    EXPECT_EQ(audio.getMusicState(), MusicState::Stopped);
    audio.pauseBackgroundMusic();   // nothing to pause
    audio.resumeBackgroundMusic();  // nothing to resume
    EXPECT_EQ(audio.getMusicState(), MusicState::Stopped);

    audio.playBackgroundMusic("bg_music.mp3", true);
    EXPECT_EQ(audio.getMusicState(), MusicState::Playing);
    EXPECT_EQ(audio.getMusicFile(), "bg_music.mp3");
    audio.resumeBackgroundMusic();  // already playing: no change
    EXPECT_EQ(audio.getMusicState(), MusicState::Playing);
    audio.pauseBackgroundMusic();
    EXPECT_EQ(audio.getMusicState(), MusicState::Paused);
    audio.pauseBackgroundMusic();
    EXPECT_EQ(audio.getMusicState(), MusicState::Paused);
    audio.resumeBackgroundMusic();
    EXPECT_EQ(audio.getMusicState(), MusicState::Playing);
    audio.stopBackgroundMusic();
    EXPECT_EQ(audio.getMusicState(), MusicState::Stopped);
    audio.resumeBackgroundMusic();  // a stopped music does not come back through resume
    EXPECT_EQ(audio.getMusicState(), MusicState::Stopped);

    // Every play starts from the beginning, the same file included; pause / resume do not.
    EXPECT_EQ(audio.getMusicStarts(), 1);
    audio.playBackgroundMusic("bg_music.mp3", true);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.playBackgroundMusic("bg_music.mp3", true);
    EXPECT_EQ(audio.getMusicStarts(), 3);
}

TEST_F(Audio, VolumesAreClamped) {
    struct Case {
        float in, out;
    };
    for (Case c : {Case{0.1f, 0.1f}, Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{-0.5f, 0.0f}, Case{7.0f, 1.0f},
                   Case{NAN, 0.0f}}) {
        audio.setBackgroundMusicVolume(c.in);
        audio.setEffectsVolume(c.in);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), c.out) << c.in;
        EXPECT_EQ(audio.getEffectsVolume(), c.out) << c.in;
    }
}

TEST_F(Audio, EffectsAreRecordedInOrderWhateverTheVolume) {
    audio.setEffectsVolume(0.0f);
    audio.playEffect("title.mp3");
    audio.playEffect("tap button.mp3");
    audio.playEffect("title.mp3");
    EXPECT_EQ(audio.takePlayedEffects(),
              (std::vector<std::string>{"title.mp3", "tap button.mp3", "title.mp3"}));
    EXPECT_TRUE(audio.takePlayedEffects().empty());
}

TEST_F(Audio, BackendGetsFullPathsAndTheCurrentVolumes) {
    audio.setBackgroundMusicVolume(0.1f);
    audio.setBackend(std::make_unique<FakeBackend>(calls));
    audio.playBackgroundMusic("bg_music.mp3", true);
    audio.pauseBackgroundMusic();
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.playEffect("tap button.mp3");
    audio.playEffect("missing.mp3");  // recorded, but there is nothing to play
    const std::string music = (dir / "bg_music.mp3").string(), tap = (dir / "tap button.mp3").string();
    EXPECT_EQ(calls.log, (std::vector<std::string>{
                             "music-volume " + std::to_string(0.1f), "effects-volume " + std::to_string(1.0f),
                             "music " + music + " loop", "pause", "resume", "effect " + tap}));
    EXPECT_EQ(audio.takePlayedEffects(), (std::vector<std::string>{"tap button.mp3", "missing.mp3"}));
}
