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

// The engine takes ownership of its backend, so the log lives outside it, where the test can still
// read it.
struct Calls {
    std::vector<std::string> log;
};

// Turns the backend calls into strings in one list, so a test can compare their whole order at
// once. Volumes go through std::to_string, so 0.1f is logged as 0.100000.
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
    // The loop flag and the three floats are dropped: the log shows which file was played, not
    // how.
    void playEffect(const std::string& path, bool, float, float, float) override {
        c_.log.push_back("effect " + path);
    }
    void setEffectsVolume(float v) override { c_.log.push_back("effects-volume " + std::to_string(v)); }
    void playVoice(const std::string& path) override { c_.log.push_back("voice " + path); }
    void stopVoice() override { c_.log.push_back("stop-voice"); }
    void setMusicDucked(bool on) override { c_.log.push_back(on ? "duck on" : "duck off"); }

private:
    Calls& c_;
};

class Audio : public ::testing::Test {
protected:
    // Points the asset root at a fresh folder, keeping the old root for TearDown. The files hold a
    // single x: they only have to exist, as the fake backend decodes nothing.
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
        // The reset comes first: it drops the backend, which holds a reference to calls, while
        // that member still exists.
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
    // One play above and two here make 3.
    EXPECT_EQ(audio.getMusicStarts(), 3);
}

TEST_F(Audio, VolumesAreClamped) {
    struct Case {
        float in, out;
    };
    // NaN is a case of its own because it compares false with both bounds, so a clamp made of
    // plain comparisons can let it through.
    for (Case c : {Case{0.1f, 0.1f}, Case{0.0f, 0.0f}, Case{1.0f, 1.0f}, Case{-0.5f, 0.0f}, Case{7.0f, 1.0f},
                   Case{NAN, 0.0f}}) {
        audio.setBackgroundMusicVolume(c.in);
        audio.setEffectsVolume(c.in);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), c.out) << c.in;
        EXPECT_EQ(audio.getEffectsVolume(), c.out) << c.in;
    }
}

// There is no backend here, the volume is 0 and title.mp3 is not even in the folder, yet the names
// are recorded, repeats included. Taking the list also empties it.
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
    // A new backend is told both volumes at once, which is why the expected log opens with them
    // although the volume was set earlier.
    audio.setBackend(std::make_unique<FakeBackend>(calls));
    audio.playBackgroundMusic("bg_music.mp3", true);
    audio.pauseBackgroundMusic();
    // The second pause changes no state and must not reach the backend: the log holds one pause.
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

// --- the voice -----------------------------------------------------------------------------

class Voice : public Audio {
protected:
    // The base SetUp has to run first, since it makes the folder and sets the asset root that
    // loadVoiceClips reads from.
    void SetUp() override {
        Audio::SetUp();
        fs::create_directories(dir / "voice");
        for (const char* f : {"hello", "two", "thousand"})
            std::ofstream(dir / "voice" / (std::string(f) + ".opus")) << "x";
        // The seconds in this table set how long a clip lasts, as the clip files have no real
        // sound. The broken line has no number for its length, so that clip stays unknown.
        std::ofstream(dir / "voice" / "clips.txt") << "# clip seconds text\n"
                                                      "hello 0.5 Hello.\n"
                                                      "two 0.25 two\n"
                                                      "thousand 0.3 thousand\n"
                                                      "broken x\n";
        ASSERT_TRUE(audio.loadVoiceClips("voice/clips.txt"));
    }
    /// Frames of 1/60 s until the voice is silent (at most `limit`).
    int framesUntilSilent(int limit = 600) {
        int n = 0;
        // The limit keeps a voice that never falls silent from hanging the run: the count then
        // comes back as the limit and the caller's comparison fails.
        while (audio.isSpeaking() && n < limit) {
            audio.update(1.0 / 60);
            ++n;
        }
        return n;
    }
    std::string path(const char* clip) { return (dir / "voice" / (std::string(clip) + ".opus")).string(); }
};

TEST_F(Voice, APhraseIsSaidClipByClipOnTheClock) {
    // The first clip starts inside speak itself, before any update, so it is already in the list
    // on the next line.
    audio.speak({"two", "thousand"});
    EXPECT_EQ(audio.takeSpokenClips(), (std::vector<std::string>{"two"}));
    for (int i = 0; i < 14; ++i) audio.update(1.0 / 60);  // 0.233 s: "two" still plays
    EXPECT_TRUE(audio.takeSpokenClips().empty());
    audio.update(1.0 / 60);  // 0.25 s: "thousand" starts in this frame, not a frame later
    EXPECT_EQ(audio.takeSpokenClips(), (std::vector<std::string>{"thousand"}));
    // 0.3 s more, from the frame "two" ended in: 18 frames.
    EXPECT_EQ(framesUntilSilent(), 18);
}

TEST_F(Voice, ANewPhraseCutsTheOldAndSpeakAfterWaits) {
    audio.speak({"hello", "two"});
    audio.update(0.1);
    audio.speak({"thousand"});  // "two" is never said
    // The voice is busy, so this phrase is queued behind the running one with a pause between
    // them, logged as three dots.
    audio.speakAfter({"hello"});
    // At 60 frames a second that is 18 + 27 + 30 frames.
    EXPECT_EQ(framesUntilSilent(), 75);  // 0.3 s, the pause of 0.45 s, 0.5 s
    EXPECT_EQ(audio.takeSpokenClips(), (std::vector<std::string>{"hello", "thousand", "...", "hello"}));
    audio.speakAfter({"two"});  // silent voice: at once
    EXPECT_EQ(audio.takeSpokenClips(), (std::vector<std::string>{"two"}));
}

TEST_F(Voice, APauseIsSilentAndNeverStartsOrEndsAPhrase) {
    audio.setBackend(std::make_unique<FakeBackend>(calls));
    // Drops the two volume calls that setBackend makes, so the log starts with the voice.
    calls.log.clear();
    // The pauses at both ends are dropped. The unknown nobody is left out, and the three pauses
    // around it shrink to one: 15 + 27 + 18 = 60 frames.
    audio.speak({"...", "two", "...", "...", "nobody", "...", "thousand", "..."});
    EXPECT_EQ(framesUntilSilent(), 60);  // 0.25 + 0.45 + 0.3 s
    EXPECT_EQ(audio.takeSpokenClips(), (std::vector<std::string>{"two", "...", "thousand"}));
    // The pause sends nothing to the backend, and the music stays ducked through it.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"voice " + path("two"), "duck on",
                                                   "voice " + path("thousand"), "duck off"}));
    audio.speak({"...", "nobody"});  // only a pause: nothing to say
    EXPECT_FALSE(audio.isSpeaking());
}

TEST_F(Voice, UnknownClipsAreLeftOutAndAnEmptyPhraseCutsNothing) {
    EXPECT_FALSE(audio.hasVoiceClip("broken"));
    audio.speak({"hello"});
    // With no known clip in it, the phrase is empty and hello goes on. The next phrase has one
    // known clip, which is enough to cut hello.
    audio.speak({"nobody", "broken"});
    EXPECT_TRUE(audio.isSpeaking());
    audio.speak({"nobody", "two"});
    EXPECT_EQ(audio.takeSpokenClips(), (std::vector<std::string>{"hello", "two"}));
    audio.stopVoice();
    EXPECT_FALSE(audio.isSpeaking());
    // A whole second passes to show that a stopped phrase does not go on by itself.
    audio.update(1);
    EXPECT_TRUE(audio.takeSpokenClips().empty());
    EXPECT_FALSE(audio.loadVoiceClips("voice/none.txt"));
}

TEST_F(Voice, ClipLinesAreReadWhateverTheirSpacingAndLineEnds) {
    // Tabs, repeated spaces, CRLF, a blank line and a last line without an end are all accepted,
    // and 1.5s is read up to its letter. A line is refused when its length is missing, zero, not a
    // number or, as with 601, too long.
    std::ofstream(dir / "voice" / "spaced.txt") << "\tleading  0.5\r\n"
                                                   "tabbed\t0.25\ttext\r\n"
                                                   "\n"
                                                   "suffix 1.5s\n"
                                                   "bare\n"
                                                   "zero 0\n"
                                                   "long 601\n"
                                                   "word x\n"
                                                   "last 0.3";
    // Removes the clips SetUp loaded, so the checks below see this file's lines alone.
    audio.clearVoiceClips();
    ASSERT_TRUE(audio.loadVoiceClips("voice/spaced.txt"));
    // None of these clips has a sound file in the folder: the table alone decides what is known.
    for (const char* kept : {"leading", "tabbed", "suffix", "last"})
        EXPECT_TRUE(audio.hasVoiceClip(kept)) << kept;
    // The last two are not first words of a line: they show that a length or a text is never taken
    // for a clip name.
    for (const char* left : {"bare", "zero", "long", "word", "text", "0.5"})
        EXPECT_FALSE(audio.hasVoiceClip(left)) << left;
}

TEST_F(Voice, TheBackendPlaysOneClipAtATimeDucksTheMusicAndLeavesEffectsAlone) {
    audio.setBackgroundMusicVolume(0.1f);
    audio.setBackend(std::make_unique<FakeBackend>(calls));
    calls.log.clear();
    audio.speak({"two", "thousand"});
    audio.playEffect("tap button.mp3");  // effects go on while the voice speaks
    // The same volume again is still passed on to the backend, and ducking arrives as a call of
    // its own rather than as a changed volume.
    audio.setBackgroundMusicVolume(0.1f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.1f);  // the set volume is not the ducked one
    framesUntilSilent();
    audio.speak({"hello"});
    // Cutting hello stops it before two starts, but the music stays ducked, so no duck off and on
    // appears between them.
    audio.speak({"two"});
    audio.stopVoice();
    const std::string tap = (dir / "tap button.mp3").string();
    // A clip that runs out sends no stop-voice, only a cut or stopVoice does. Ducking goes on once
    // per stretch of speech and off when the voice falls silent.
    EXPECT_EQ(calls.log,
              (std::vector<std::string>{"voice " + path("two"), "duck on", "effect " + tap,
                                        "music-volume " + std::to_string(0.1f), "voice " + path("thousand"),
                                        "duck off", "voice " + path("hello"), "duck on", "stop-voice",
                                        "voice " + path("two"), "stop-voice", "duck off"}));
    EXPECT_EQ(audio.takePlayedEffects(), (std::vector<std::string>{"tap button.mp3"}));
}
