// SPDX-License-Identifier: MIT
// Particle files and particle systems: parsing, emission over time, motion, drawing, snow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine_fixture.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;

// Length of one frame at 60 frames a second. The particle counts below are worked out for this
// step.
constexpr double kDt = 1.0 / 60;

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist SYSTEM \"plist.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           body + "</dict>\n</plist>\n";
}

/// Lets tests see the live particles.
class Probe : public ParticleSystem {
public:
    // Hands the new object to the autorelease pool. It lives until the pool is drained at the end
    // of the test unless something retains it, so tests need not delete it.
    static Probe* make(const ParticleConfig& cfg) {
        Probe* p = new Probe();
        EXPECT_TRUE(p->initWithConfig(cfg));
        p->autorelease();
        return p;
    }
    // A view of the system's own list, not a copy: its contents change with the next update.
    const std::vector<Particle>& live() const { return particles_; }
    // Calls update directly, without a director or a scene, so the number of steps is exact.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) update(kDt);
    }
};

class Particles : public ::testing::Test {
protected:
    // Frees what a test has autoreleased before the next test begins.
    void TearDown() override { AutoreleasePool::instance().drain(); }
};

// --- the file format ---------------------------------------------------------------------

TEST_F(Particles, ReadsEveryKeyOfTheFormat) {
    // The sample also covers the finer points of the format: an entity in a string, an integer
    // where a real is usual, a comment between keys, and spaces around the components of a colour.
    const std::string xml = plist(
        "<key>texture</key><string>star &amp; dot.png</string>\n"
        "<key>maxParticles</key><integer>120</integer>\n"
        "<key>duration</key><real>0.3</real>\n"
        "<key>emissionRate</key><real>400</real>\n"
        "<key>lifetime</key><real>0.8</real><key>lifetimeVariance</key><real>0.2</real>\n"
        "<key>angle</key><real>45</real><key>angleVariance</key><integer>180</integer>\n"
        "<key>speed</key><real>380</real><key>speedVariance</key><real>120</real>\n"
        "<!-- gravity pulls down -->\n"
        "<key>gravityX</key><real>1.5</real><key>gravityY</key><real>-300</real>\n"
        "<key>positionVarianceX</key><real>12</real><key>positionVarianceY</key><real>13</real>\n"
        "<key>startSize</key><real>34</real><key>startSizeVariance</key><real>10</real>\n"
        "<key>endSize</key><real>8</real><key>endSizeVariance</key><real>4</real>\n"
        "<key>startSpin</key><real>5</real><key>startSpinVariance</key><real>180</real>\n"
        "<key>endSpin</key><real>360</real><key>endSpinVariance</key><real>90</real>\n"
        "<key>startColor</key><string>255,226,90,255</string>\n"
        "<key>startColorVariance</key><string> 0, 29, 90, 0 </string>\n"
        "<key>endColor</key><string>255,255,255,0</string>\n"
        "<key>endColorVariance</key><string>1,2,3,4</string>\n"
        "<key>blendAdditive</key><true/>\n"
        "<key>positionType</key><string>relative</string>\n");
    ParticleConfig c;
    std::string error;
    ASSERT_TRUE(parseParticlePlist(xml, c, error)) << error;
    EXPECT_EQ(c.texture, "star & dot.png");
    EXPECT_EQ(c.maxParticles, 120);
    EXPECT_DOUBLE_EQ(c.duration, 0.3);
    EXPECT_DOUBLE_EQ(c.emissionRate, 400);
    EXPECT_DOUBLE_EQ(c.lifetime, 0.8);
    EXPECT_DOUBLE_EQ(c.lifetimeVariance, 0.2);
    EXPECT_DOUBLE_EQ(c.angle, 45);
    EXPECT_DOUBLE_EQ(c.angleVariance, 180);
    EXPECT_DOUBLE_EQ(c.speed, 380);
    EXPECT_DOUBLE_EQ(c.speedVariance, 120);
    EXPECT_DOUBLE_EQ(c.gravityX, 1.5);
    EXPECT_DOUBLE_EQ(c.gravityY, -300);
    EXPECT_DOUBLE_EQ(c.positionVarianceX, 12);
    EXPECT_DOUBLE_EQ(c.positionVarianceY, 13);
    EXPECT_DOUBLE_EQ(c.startSize, 34);
    EXPECT_DOUBLE_EQ(c.startSizeVariance, 10);
    EXPECT_DOUBLE_EQ(c.endSize, 8);
    EXPECT_DOUBLE_EQ(c.endSizeVariance, 4);
    EXPECT_DOUBLE_EQ(c.startSpin, 5);
    EXPECT_DOUBLE_EQ(c.startSpinVariance, 180);
    EXPECT_DOUBLE_EQ(c.endSpin, 360);
    EXPECT_DOUBLE_EQ(c.endSpinVariance, 90);
    EXPECT_EQ(c.startColor, (Color4B{255, 226, 90, 255}));
    EXPECT_EQ(c.startColorVariance, (Color4B{0, 29, 90, 0}));
    EXPECT_EQ(c.endColor, (Color4B{255, 255, 255, 0}));
    // Tells an end colour given in the file from one left out, which is later filled in from the
    // start colour.
    EXPECT_TRUE(c.endColorSet);
    EXPECT_EQ(c.endColorVariance, (Color4B{1, 2, 3, 4}));
    EXPECT_TRUE(c.blendAdditive);
    EXPECT_TRUE(c.relative);
}

TEST_F(Particles, MissingKeysTakeTheDefaultsAndUnknownKeysAreIgnored) {
    // Unknown keys must be skipped together with their whole value. The nested dictionary has a
    // key and an array of its own, which must not be taken for settings of the emitter.
    const std::string xml = plist(
        "<key>startColor</key><string>10,20,30,40</string>\n"
        "<key>startSize</key><real>5</real>\n"
        "<key>someFutureKey</key><dict><key>a</key><array><integer>1</integer><string>x</string></array></"
        "dict>\n"
        "<key>anotherOne</key><data>AAAA</data>\n"
        "<key>textureImageData</key><string>H4sIAAAA</string>\n");
    ParticleConfig c;
    std::string error;
    ASSERT_TRUE(parseParticlePlist(xml, c, error)) << error;
    EXPECT_EQ(c.texture, "");
    EXPECT_EQ(c.maxParticles, 100);
    EXPECT_DOUBLE_EQ(c.duration, -1);
    EXPECT_DOUBLE_EQ(c.lifetime, 1);
    EXPECT_DOUBLE_EQ(c.angle, 90);
    EXPECT_DOUBLE_EQ(c.speed, 100);
    EXPECT_FALSE(c.blendAdditive);
    EXPECT_FALSE(c.relative);
    EXPECT_FALSE(c.endColorSet);

    // endColor defaults to startColor, endSize to startSize, the rate to max / lifetime.
    ParticleConfig d = c;
    d.lifetime = 4;
    // No rate is given, so it becomes 60 / 4 = 15 a second. Sixty frames are one second, and with
    // a lifetime of 4 none of the 15 has died by then.
    d.maxParticles = 60;  // 15 per second
    d.speed = 0;
    d.lifetime = 4;
    Probe* p = Probe::make(d);
    // The missing end colour is filled in when the system is set up, in its own config; the parsed
    // one still has endColorSet false.
    EXPECT_EQ(p->config().endColor, (Color4B{10, 20, 30, 40}));
    p->run(60);
    EXPECT_EQ(p->getParticleCount(), 15u);
    // With equal start and end values, size and colour do not change with age. Colour channels are
    // kept as floats on the scale of 0 to 255.
    for (const auto& q : p->live()) {
        EXPECT_FLOAT_EQ(q.size, 5);
        EXPECT_FLOAT_EQ(q.color[0], 10);
        EXPECT_FLOAT_EQ(q.color[3], 40);
    }
}

struct BadFile {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::string xml;
    // Each of these pieces has to occur somewhere in the error message; the rest of the wording is
    // free.
    std::vector<std::string> mentions;
};

class ParticleFileErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(ParticleFileErrors, AreRejectedWithAClearMessage) {
    const BadFile& b = GetParam();
    ParticleConfig c;
    // A value that differs from the default of 100, so both a partly filled config and one reset
    // to defaults would be noticed.
    c.maxParticles = 7;
    std::string error;
    EXPECT_FALSE(parseParticlePlist(b.xml, c, error));
    for (const std::string& m : b.mentions)
        EXPECT_NE(error.find(m), std::string::npos) << "'" << error << "' lacks '" << m << "'";
    EXPECT_EQ(c.maxParticles, 7) << "a rejected file must leave the config alone";
}

// The cases go from the file as a whole, through the XML structure, to single values. An unknown
// key is accepted elsewhere, but with an unknown value type it is still an error. The last
// argument names each test after its case instead of giving it a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleFileErrors,
    ::testing::Values(
        BadFile{"PlainText", "speed = 100", {"not an XML property list"}},
        BadFile{"Empty", "", {"not an XML property list"}},
        BadFile{"OtherRoot", "<?xml version=\"1.0\"?><dict></dict>", {"not an XML property list", "<dict>"}},
        BadFile{"NoDict", "<plist version=\"1.0\"><array/></plist>", {"<dict>"}},
        BadFile{"Unclosed", "<plist><dict><key>speed</key><real>1</real></dict>", {"not closed"}},
        BadFile{
            "Mismatched", "<plist><dict><key>speed</key><real>1</integer></dict></plist>", {"</integer>"}},
        BadFile{"UnknownType", plist("<key>speed</key>\n<float>1</float>\n"), {"speed", "<float>", "line 6"}},
        BadFile{
            "UnknownTypeOfUnknownKey", plist("<key>sparkle</key><float>1</float>"), {"sparkle", "<float>"}},
        BadFile{"StringForInteger",
                plist("<key>maxParticles</key><string>ten</string>"),
                {"maxParticles", "<integer>"}},
        BadFile{"FractionForInteger",
                plist("<key>maxParticles</key><real>2.5</real>"),
                {"maxParticles", "whole"}},
        BadFile{"NotANumber", plist("<key>speed</key><real>fast</real>"), {"speed", "fast"}},
        BadFile{"NumberWithJunk", plist("<key>speed</key><real>12px</real>"), {"speed"}},
        BadFile{"ThreeComponents", plist("<key>startColor</key><string>255,0,0</string>"), {"startColor"}},
        BadFile{"ComponentTooBig", plist("<key>endColor</key><string>256,0,0,0</string>"), {"endColor"}},
        BadFile{"BoolAsString", plist("<key>blendAdditive</key><string>yes</string>"), {"blendAdditive"}},
        BadFile{"PositionType",
                plist("<key>positionType</key><string>grouped</string>"),
                {"positionType", "grouped"}},
        BadFile{"NoValue", plist("<key>speed</key>"), {"speed", "no value"}},
        BadFile{
            "KeyAfterKey", plist("<key>speed</key><key>angle</key><real>1</real>"), {"speed", "no value"}},
        BadFile{"ZeroLifetime", plist("<key>lifetime</key><real>0</real>"), {"lifetime"}},
        BadFile{"NegativeMax", plist("<key>maxParticles</key><integer>-5</integer>"), {"maxParticles"}},
        BadFile{"UnknownEntity", plist("<key>texture</key><string>a&nbsp;b</string>"), {"&nbsp;"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Particles, TheShippedSparkleFileLoads) {
    // The asset root is shared by the whole process, so it is put back after loading.
    const std::string saved = assets::root();
    ASSERT_TRUE(assets::locateDefault(""));
    std::vector<std::string> lines;
    // The sink refers to the local list, so it has to be taken away before the list goes out of
    // scope.
    setDebugLogSink([&](const std::string& l) { lines.push_back(l); });
    ParticleSystem* ps = ParticleSystem::create("New_Event_Complete.plist");
    // Sink and root are restored before the next assertion, which would leave the test at once if
    // it failed.
    setDebugLogSink(nullptr);
    assets::setRoot(saved);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->config().maxParticles, 0);
    ps->update(0.1);
    EXPECT_GT(ps->getParticleCount(), 0u);
}

TEST_F(Particles, AMissingOrBrokenFileGivesAnEmitterThatEmitsNothing) {
    const std::string saved = assets::root();
    // The process id in the name keeps test programs that run at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("tavrin_particles_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary: it is closed at the end of this statement, so the file is
    // complete before it is read.
    std::ofstream(dir / "broken.plist") << plist("<key>speed</key><float>3</float>");
    assets::setRoot(dir.string());
    std::vector<std::string> lines;
    setDebugLogSink([&](const std::string& l) { lines.push_back(l); });
    for (const char* file : {"missing.plist", "broken.plist"}) {
        // The log is emptied for each file, so the count below means one message per file, even
        // after updates and a reset.
        lines.clear();
        ParticleSystem* ps = ParticleSystem::create(file);
        ASSERT_NE(ps, nullptr) << file;
        ps->update(1);
        // A reset starts a normal system again; here it must not bring an emitter without settings
        // to life.
        ps->resetSystem();
        ps->update(1);
        EXPECT_EQ(ps->getParticleCount(), 0u) << file;
        ASSERT_EQ(lines.size(), 1u) << file;
        EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
    }
    // The list still holds the message of the last file in the loop, the broken one, and that has
    // to name the unknown type.
    EXPECT_NE(lines[0].find("<float>"), std::string::npos) << lines[0];
    setDebugLogSink(nullptr);
    assets::setRoot(saved);
    fs::remove_all(dir);
}

// --- emission and motion -----------------------------------------------------------------

ParticleConfig burst() {
    // The numbers fit together: 0.25 s at 120 a second give 30 particles, exactly maxParticles, so
    // the limit does not cut the burst short. Tests that change a single field should check that
    // this still suits them.
    ParticleConfig c;
    c.maxParticles = 30;
    c.duration = 0.25;     // 15 frames
    c.emissionRate = 120;  // 2 per frame
    c.lifetime = 1.005;    // dies in its 61st frame
    c.speed = 50;
    c.angleVariance = 180;
    return c;
}

TEST_F(Particles, ABurstEmitsForItsDurationAndDiesOutAfterItsLifetime) {
    Probe* p = Probe::make(burst());
    // A pair made in frame n is first aged in frame n + 1. The first pair is 60 frames, or 1.0 s,
    // old in frame 61 and still lives; in frame 62 it passes 1.005 s and 28 are left. By frame 70
    // nine pairs have gone, 30 - 18 = 12, and the last goes in frame 76.
    struct Step {
        int frame;
        size_t count;
        bool active;
    } steps[] = {{1, 2, true},    {5, 10, true},   {14, 28, true},  {15, 30, false}, {16, 30, false},
                 {61, 30, false}, {62, 28, false}, {70, 12, false}, {75, 2, false},  {76, 0, false}};
    int frame = 0;
    for (const Step& s : steps) {
        // Runs just the frames since the step before, so the steps must be in rising order.
        p->run(s.frame - frame);
        frame = s.frame;
        EXPECT_EQ(p->getParticleCount(), s.count) << "frame " << s.frame;
        EXPECT_EQ(p->isActive(), s.active) << "frame " << s.frame;
    }
    // A reset starts the burst again from the beginning.
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0u);
    p->run(15);
    EXPECT_EQ(p->getParticleCount(), 30u);

    // Frames that straddle the end of the duration emit only for the time before it.
    ParticleConfig c = burst();
    c.duration = 0.1;
    c.emissionRate = 100;
    Probe* q = Probe::make(c);
    // The frames end at 0.04, 0.08 and 0.12 s, but emission stops at 0.1 s. They give 4, 4 and 2
    // particles, and the last two frames give none.
    for (int i = 0; i < 5; ++i) q->update(0.04);
    EXPECT_EQ(q->getParticleCount(), 10u);
}

TEST_F(Particles, EmissionStopsAtMaxParticlesAndOnStopSystem) {
    ParticleConfig c = burst();
    c.duration = -1;
    c.maxParticles = 10;
    c.emissionRate = 600;
    c.lifetime = 100;
    Probe* p = Probe::make(c);
    // At 600 a second the ten places are filled in the first frame, and the lifetime of 100 s
    // frees none of them. The other 29 frames must add nothing, and a full system still counts as
    // active because its duration of -1 has no end.
    p->run(30);
    EXPECT_EQ(p->getParticleCount(), 10u);
    EXPECT_TRUE(p->isActive());

    // The same config is used again, so the endless duration still holds. One particle comes per
    // frame now, and it lives for 30 frames.
    c.maxParticles = 100;
    c.emissionRate = 60;
    c.lifetime = 0.5;
    Probe* q = Probe::make(c);
    q->run(10);
    EXPECT_EQ(q->getParticleCount(), 10u);
    q->stopSystem();
    EXPECT_FALSE(q->isActive());
    // The oldest particle is 19 frames old after this, below its 30, so all ten are still there.
    // Thirty frames later even the youngest is 40 frames old.
    q->run(10);
    EXPECT_EQ(q->getParticleCount(), 10u);  // the live ones finish their lives
    q->run(30);
    EXPECT_EQ(q->getParticleCount(), 0u);
}

TEST_F(Particles, ParticlesMoveBySpeedAngleAndGravity) {
    ParticleConfig c;
    // With room for one, the particle of the first frame stays the sole one and live()[0] is the
    // same particle throughout.
    c.maxParticles = 1;
    c.emissionRate = 60;
    c.lifetime = 10;
    c.speed = 100;
    c.angle = 0;  // +x
    c.gravityY = -60;
    c.startSize = 8;
    c.endSize = 4;
    c.startSpin = 0;
    c.endSpin = 100;
    c.startColor = {255, 0, 0, 255};
    c.endColor = {0, 0, 255, 55};
    c.endColorSet = true;
    Probe* p = Probe::make(c);
    p->setPosition(10, 20);
    p->run(1);  // emitted at the emitter
    ASSERT_EQ(p->live().size(), 1u);
    EXPECT_FLOAT_EQ(p->live()[0].pos.x, 10);
    EXPECT_FLOAT_EQ(p->live()[0].pos.y, 20);
    // 300 frames are half the lifetime of 10 s, so each value lies midway: size (8 + 4) / 2 = 6,
    // spin 50, red and blue 127.5, alpha (255 + 55) / 2 = 155. At speed 100 the particle has gone
    // 500 to the right.
    p->run(300);  // 5 s later
    const auto& q = p->live()[0];
    EXPECT_NEAR(q.pos.x, 10 + 500, 0.5);
    EXPECT_NEAR(q.pos.y, 20 - 0.5 * 60 * 25, 8);  // within a frame's worth of integration error
    // Gravity builds up speed in proportion to time: -60 a second for 5 seconds.
    EXPECT_NEAR(q.vel.y, -300, 0.01);
    EXPECT_NEAR(q.size, 6, 1e-3);  // halfway through its life
    EXPECT_NEAR(q.spin, 50, 1e-2);
    EXPECT_NEAR(q.color[0], 127.5, 0.1);
    EXPECT_NEAR(q.color[2], 127.5, 0.1);
    EXPECT_NEAR(q.color[3], 155, 0.1);
}

/// Centre of the drawn pixels (design = pixels).
Vec2 drawnCentre(Node* root, int w, int h) {
    // The background is black, so pixels that nothing was drawn on have no weight.
    SoftwareRenderer r(w, h);
    r.beginFrame({float(w), float(h)}, {0, 0, 0, 255});
    // Starts from the identity transform, which makes the root's coordinates those of the picture.
    root->visit(r, Affine{});
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Weighs by the red channel alone, so what is measured must have some red in it.
            const uint8_t v = r.pixels()[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The half puts the point in the middle of a pixel. Rows count down from the top while
            // y points up, so row 39 of 100 lies at 100 - 39 - 0.5 = 60.5.
            sx += v * (x + 0.5), sy += v * (h - y - 0.5), n += v;
        }
    // With nothing drawn there is no centre; {-1, -1} lies outside the picture and fails a
    // comparison with a place in it.
    return n > 0 ? Vec2{float(sx / n), float(sy / n)} : Vec2{-1, -1};
}

TEST_F(Particles, FreeParticlesStayWhereTheyWereEmittedRelativeOnesFollowTheEmitter) {
    for (bool relative : {false, true}) {
        ParticleConfig c;
        c.maxParticles = 1;
        c.emissionRate = 60;
        c.lifetime = 10;
        c.speed = 0;
        c.startSize = 6;
        c.relative = relative;
        Node* root = Node::create();
        // Held for the length of the loop body and given back at its end, so the root does not
        // depend on the autorelease pool while it is drawn.
        root->retain();
        Probe* p = Probe::make(c);
        root->addChild(p);
        p->setPosition(20, 25);
        p->run(1);
        // The emitter moves after its particle was made, and the limit of one keeps the second run
        // from emitting at the new place. The drawn spot therefore belongs to the first particle.
        p->setPosition(70, 60);
        p->run(1);
        const Vec2 at = drawnCentre(root, 100, 100);
        const Vec2 expected = relative ? Vec2{70, 60} : Vec2{20, 25};
        EXPECT_NEAR(at.x, expected.x, 0.1) << (relative ? "relative" : "free");
        EXPECT_NEAR(at.y, expected.y, 0.1) << (relative ? "relative" : "free");
        root->release();
    }
}

TEST_F(Particles, AdditiveParticlesAddTheirColour) {
    for (bool additive : {false, true}) {
        ParticleConfig c;
        c.maxParticles = 1;
        c.emissionRate = 60;
        c.speed = 0;
        // Larger than the 20 x 20 picture, so the pixel in the middle is well inside the particle.
        c.startSize = 40;
        c.startColor = {100, 0, 0, 255};
        c.blendAdditive = additive;
        Probe* p = Probe::make(c);
        p->setPosition(10, 10);
        p->run(1);
        SoftwareRenderer r(20, 20);
        r.beginFrame({20, 20}, {100, 100, 100, 255});
        // Draws the system by itself with its own transform, since it has no parent to visit it.
        p->draw(r, p->nodeToParentTransform(), 255);
        const uint8_t* centre = &r.pixels()[(10 * 20 + 10) * 4];
        // Added, red is 100 + 100 = 200 and green stays at the background's 100. Without adding,
        // the opaque particle replaces the background: 100 and 0.
        EXPECT_EQ(centre[0], additive ? 200 : 100);
        EXPECT_EQ(centre[1], additive ? 100 : 0);
    }
}

TEST_F(Particles, MotionIsDeterministicAndNeverTouchesTheGamesRandomNumbers) {
    // The reference is drawn without any particles. After seeding again, two systems are created
    // and run before drawing, so setup and emission are both covered.
    seedRandom(42);
    std::vector<int> expected;
    for (int i = 0; i < 8; ++i) expected.push_back(randomInt(0, 1000000));

    seedRandom(42);
    Probe* a = Probe::make(burst());
    Probe* b = Probe::make(burst());
    a->run(20);
    b->run(20);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i) got.push_back(randomInt(0, 1000000));
    EXPECT_EQ(got, expected);

    // The lists are walked with one index, so they must be of the same length first.
    ASSERT_EQ(a->live().size(), b->live().size());
    bool spread = false;
    for (size_t i = 0; i < a->live().size(); ++i) {
        EXPECT_EQ(a->live()[i].pos, b->live()[i].pos);
        // Equal motion in both systems would prove little if all particles flew the same way, so
        // at least one must differ in velocity from the first.
        spread = spread || !(a->live()[i].vel == a->live()[0].vel);
    }
    EXPECT_TRUE(spread) << "the angle variance gives every particle its own direction";
}

// --- snow ----------------------------------------------------------------------------------

TEST_F(Particles, SnowFallsAcrossTheWholeWidthAndReachesTheBottom) {
    ParticleSnow* made = ParticleSnow::create();
    ASSERT_NE(made, nullptr);
    // The snow's settings are given to a probe, which makes the single flakes readable.
    Probe* snow = Probe::make(made->config());
    // The middle of the upper edge of a screen 768 wide and 1024 high.
    snow->setPosition(384, 1024);
    snow->setSpeed(80);
    EXPECT_FLOAT_EQ(snow->getSpeed(), 80);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
    // Thirty seconds. A flake needs about 1024 / 80 = 12.8 s to fall the whole way, so by 20 s,
    // when the count is checked, flakes have had time to cross the screen.
    for (int f = 0; f < 60 * 30; ++f) {
        snow->update(kDt);
        if (f == 60 * 20) {
            EXPECT_GE(snow->getParticleCount(), 45u);
            EXPECT_LE(snow->getParticleCount(), 75u);
        }
    }
    // Flakes from x ~ 0 to ~ 768, all the way down the screen.
    for (const auto& q : snow->live()) {
        minX = std::min(minX, q.pos.x);
        maxX = std::max(maxX, q.pos.x);
        minY = std::min(minY, q.pos.y);
        EXPECT_LT(q.vel.y, 0);
        // Sideways speed under a tenth of the falling speed keeps a flake within about 6 degrees
        // of straight down.
        EXPECT_LT(std::abs(q.vel.x), 0.1f * std::abs(q.vel.y));
        EXPECT_GE(q.size, 4);
        EXPECT_LE(q.size, 12);
        EXPECT_LE(q.pos.y, 1024);
    }
    // Flakes must come within 60 of both the left edge, 0, and the right edge, 768.
    EXPECT_LT(minX, 60);
    EXPECT_GT(maxX, 708);
    EXPECT_LT(minY, 0) << "flakes must live long enough to cross the screen";
}

// --- in a running scene ------------------------------------------------------------------

class ParticlesInScene : public EngineTest {};

TEST_F(ParticlesInScene, TheDirectorUpdatesRunningSystemsOnly) {
    Layer* layer = runLayer();
    ParticleSystem* ps = ParticleSystem::createWithConfig(burst());
    layer->addChild(ps);
    frames(5);
    EXPECT_EQ(ps->getParticleCount(), 10u);
    // The parent may hold the last reference, so the test takes one of its own before removing the
    // system and gives it back once it is in the layer again.
    ps->retain();
    ps->removeFromParent();
    frames(5);
    // Out of the scene the system stands still: it neither emits nor ages.
    EXPECT_EQ(ps->getParticleCount(), 10u);
    layer->addChild(ps);
    ps->release();
    frames(5);
    // Goes on where it stopped. Ten of the burst's 15 emitting frames are used, at 2 particles
    // each; a restart would have given 10.
    EXPECT_EQ(ps->getParticleCount(), 20u);
}

}  // namespace
