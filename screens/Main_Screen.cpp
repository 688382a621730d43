// SPDX-License-Identifier: MIT
#include "Main_Screen.h"

#include "app/CommanBridge.h"
#include "app/GameApp.h"
#include "app/GrownUpsCorner.h"
#include "app/ReadAloud.h"
#include "app/Taps.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/plugin.h"
#include "engine/sprite.h"

using namespace eng;

namespace {

// Fly in with a bounce, hop twice, then wobble; for ever.
Action* flyInAndWobble(double moveTime, Vec2 target) {
    // The target is absolute, so only the first round flies in; in later rounds the node is
    // already there and the move is a pause of moveTime. With a moveTime of 1.0 a round lasts 4
    // seconds: 1 for the move, 1 for the hops and 2 for the turns. The last turn ends at 0, so
    // each round starts upright.
    return RepeatForever::create(
        Sequence::create({EaseBounceInOut::create(MoveTo::create(moveTime, target)),
                          JumpTo::create(1.0, target, 50, 2), RotateTo::create(0.5, -10),
                          RotateTo::create(0.5, 0), RotateTo::create(0.5, 10), RotateTo::create(0.5, 0)}));
}

}  // namespace

// Places the title and buttons outside the picture, with touches off, and leaves the rest to
// timers. After one second Entery_Effect brings them in and set_touch_on lets the menu answer.
// From then on onTouchesBegan handles taps at touch-down, and each handled touch restarts the wait
// for the spoken "Press Play" until it has been said.
bool Main_Screen::init() {
    if (!Layer::init()) return false;

    scheduleOnce("enableKeypad", 1.0, [this] { enableKeypad(); });
    setKeypadEnabled(true);

    touchListener = EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [this](const TouchBatch& t, Event* e) { onTouchesBegan(t, e); };
    touchListener->onTouchesMoved = [this](const TouchBatch& t, Event* e) { onTouchesMoved(t, e); };
    touchListener->onTouchesEnded = [this](const TouchBatch& t, Event* e) { onTouchesEnded(t, e); };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener, this);
    touchListener->setEnabled(false);

    backgroundSprite = addSprite(this, "mainscreen_bg.png", at(384, 512));

    snowEffect = ParticleSnow::create();
    snowEffect->setPosition(at(384, 1024));
    snowEffect->setScale(designScale());
    snowEffect->setSpeed(80);
    addChild(snowEffect, 0);

    cloudSprites[0] = addSprite(this, "cloud_1.png", at(606, 931));
    cloudSprites[1] = addSprite(this, "cloud_2.png", at(226, 773));
    titleSprite = addSprite(this, "mainscreen_title.png", at(384, 1540));
    atmSprite = addSprite(this, "main_Screen_atm.png", at(557, 383));
    girlSprite = addSprite(this, "girl_2.png", at(205, 395));
    // The notes start hidden at the girl's position; Entery_Effect shows each one when its flight
    // begins.
    for (int i = 0; i < 4; ++i) {
        std::string file = indexedKey("doller_%d.png", i + 1);
        dollarSprites[i] = addSprite(this, file.c_str(), at(205, 395));
        dollarSprites[i]->setVisible(false);
    }
    playButton = addSprite(this, "mainscreen_play.png", at(367, -1800));
    soundButton = addSprite(this, "mainscreen_soundon.png", at(-300, 140));
    soundButton->setTexture(isMusicOn ? "mainscreen_soundon.png" : "mainscreen_soundof.png");
    moreAppsButton = addSprite(this, "mainscreen_moreapp.png", at(1600, 140));

    sparkleEffect = ParticleSystem::create("New_Event_Complete.plist");
    sparkleEffect->setPosition(at(525, 200));
    sparkleEffect->setScale(designScale());
    addChild(sparkleEffect, 0);
    sparkleEffect->stopSystem();

    // The grown-ups' corner, top right; it takes its own touches and leaves the menu's alone.
    if (auto* gear = tavrin::GrownUpsGear::create([] {
            // The callback holds no pointer to this menu and looks it up when called, as the first
            // child of the current scene. On another screen the cast gives null and nothing
            // happens. The check for no children must come first, because front() needs at least
            // one.
            eng::Scene* scene = Director::instance().getCurrentScreenScene();
            if (!scene || scene->getChildren().empty()) return;
            if (auto* menu = dynamic_cast<Main_Screen*>(scene->getChildren().front()))
                menu->showMusicSwitch();
        }))
        addChild(gear, 0);

    cloudSprites[0]->runAction(cloudDrift(at(-600, 931), at(1200, 931), 15, 25));
    cloudSprites[1]->runAction(cloudDrift(at(-1200, 773), at(1200, 773), 20, 35));

    scheduleOnce("Entery_Effect", 1.0, [this] { Entery_Effect(); });
    scheduleOnce("set_touch_on", 1.0, [this] { set_touch_on(); });

    AudioEngine::instance().playBackgroundMusic("bg_music.mp3", true);
    readAloud::quiet();  // what the last screen said stops
    // Touches come on after one second, so the first prompt is due at 6.0 seconds, after five
    // seconds in which the menu could have been used.
    scheduleOnce("press_play", 1.0 + kIdleSeconds, [this] { sayPressPlay(); });
    return true;
}

// Restarts the countdown under the same timer name, dropping the one still pending so that it
// cannot fire early. A tap at 4.0 seconds moves the first prompt from 6.0 to 9.0. Once
// playPrompted is set, no new countdown starts.
void Main_Screen::waitForPlay() {
    if (playPrompted) return;
    unschedule("press_play");
    scheduleOnce("press_play", kIdleSeconds, [this] { sayPressPlay(); });
}

void Main_Screen::sayPressPlay() {
    if (Director::instance().getTopOverlay()) {  // a grown-up is in the gate or the corner
        waitForPlay();
        return;
    }
    // Set only when the phrase is really spoken; a prompt put off by an overlay gets another full
    // wait instead of being lost.
    playPrompted = true;
    readAloud::say({"press_play"});
}

// Starts the endless animations. The move times of 1.0, 1.4, 1.8 and 2.2 seconds make the title,
// play, sound and more-apps pictures arrive one after another. The three button targets are
// repeated in onTouchesBegan and must stay equal to those there.
void Main_Screen::Entery_Effect() {
    playEffect("title.mp3");
    titleSprite->runAction(flyInAndWobble(1.0, at(380, 820)));
    girlSprite->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.5), Animate::create({"girl_1.png", "girl_2.png"}, 0.1),
                          DelayTime::create(1.0)})));
    // Runs beside the title's movement and changes only its picture. The last frame is the picture
    // the title was created with, so that one stays up during the next delay.
    titleSprite->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(0.5),
         Animate::create({"mainscreen_title_1.png", "mainscreen_title_2.png", "mainscreen_title.png"},
                         0.1)})));
    playButton->runAction(flyInAndWobble(1.4, at(367, 234)));
    soundButton->runAction(flyInAndWobble(1.8, at(160, 140)));
    moreAppsButton->runAction(flyInAndWobble(2.2, at(575, 140)));

    struct Flight {
        double delay;
        unsigned wobbles;
        Vec2 target;
    };
    const Flight flights[4] = {
        {2.0, 10, at(90, 124)}, {2.2, 4, at(313, 130)}, {2.4, 4, at(486, 130)}, {2.6, 4, at(678, 130)}};
    for (int i = 0; i < 4; ++i) {
        const Flight& f = flights[i];
        // One wobble takes a second, so the first note wobbles for 10 seconds and the others for
        // 4. The move beside it takes 2, so each note goes on wobbling at its target after
        // landing.
        Action* wobble = Repeat::create(
            Sequence::create({RotateTo::create(0.5, -10), RotateTo::create(0.5, 10)}), f.wobbles);
        // The wobble ends at 10 degrees, so the zero-time turn straightens the note before its
        // 3-second rest. It is hidden before moving back, which keeps the return unseen. The first
        // note's round lasts 2 + 10 + 3 + 2 = 17 seconds.
        dollarSprites[i]->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(f.delay), Show::create(),
                              Spawn::create({wobble, MoveTo::create(2.0, f.target)}), RotateTo::create(0, 0),
                              DelayTime::create(3.0), Hide::create(), MoveTo::create(2.0, at(205, 395))})));
    }
}

// Only reads isMusicOn, so the setting has to be changed before this is called.
void Main_Screen::showMusicSwitch() {
    soundButton->setTexture(isMusicOn ? "mainscreen_soundon.png" : "mainscreen_soundof.png");
}

// Ends the touch pause begun by init or by a tap on the title, sound or more-apps button.
void Main_Screen::set_touch_on() { touchListener->setEnabled(true); }

void Main_Screen::enableKeypad() { setKeypadEnabled(true); }

void Main_Screen::onTouchesBegan(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    // Comes before the hit tests, so a tap on empty background also counts as activity and delays
    // the prompt.
    waitForPlay();
    Vec2 p = convertToNodeSpace(touches.back()->getLocation());

    if (titleSprite->getBoundingBox().containsPoint(p)) {
        touchListener->setEnabled(false);
        playEffect("title.mp3");
        scheduleOnce("set_touch_on", 2.0, [this] { set_touch_on(); });
        pressEffect(titleSprite);
    } else if (soundButton->getBoundingBox().containsPoint(p)) {
        touchListener->setEnabled(false);
        scheduleOnce("set_touch_on", 1.0, [this] { set_touch_on(); });
        pressEffect(soundButton);
        if (isMusicOn) {
            playEffect("tap button.mp3");
            soundButton->setTexture("mainscreen_soundof.png");
            GameApp::setMusicStatus(0.0f);
        } else {
            playEffect("tap button.mp3");
            soundButton->setTexture("mainscreen_soundon.png");
            GameApp::setMusicStatus(1.0f);
        }
    } else if (playButton->getBoundingBox().containsPoint(p)) {
        // No timer turns touches back on in this branch, unlike the other three, so the menu stays
        // deaf while the level select opens.
        touchListener->setEnabled(false);
        playEffect("particle_sparkle.mp3");
        pressEffect(playButton);
        // The button may be caught in mid-hop, so the sparkle takes its position at this moment,
        // not its resting place.
        sparkleEffect->setPosition(playButton->getPosition());
        sparkleEffect->resetSystem();
        switchTo(ScreenId::LevelSelect, 1.0);
    } else if (moreAppsButton->getBoundingBox().containsPoint(p)) {
        touchListener->setEnabled(false);
        pressEffect(moreAppsButton);
        scheduleOnce("set_touch_on", 1.0, [this] { set_touch_on(); });
        plugin::openURL(kMoreAppsUrl);
    } else {
        // A button still on its way (or hopping) where it will stand: it answers the tap.
        struct Rest {
            Sprite* button;
            Vec2 at;
        };
        const Rest rests[3] = {
            {playButton, at(367, 234)}, {soundButton, at(160, 140)}, {moreAppsButton, at(575, 140)}};
        for (const Rest& r : rests) {
            // The resting area is built from the unrotated content size around the target. A 200
            // by 100 button at (160, 140), with both design factors 1, covers x from 60 to 260 and
            // y from 90 to 190.
            const Size s = r.button->getContentSize();
            const float w = s.width * designX(1), h = s.height * designY(1);
            if (Rect(r.at.x - w / 2, r.at.y - h / 2, w, h).containsPoint(p)) {
                taps::answerIgnored(r.button);
                break;
            }
        }
    }
}

void Main_Screen::onTouchesMoved(const TouchBatch& touches, Event*) {
    if (touches.empty()) return;
    Vec2 p = convertToNodeSpace(touches.back()->getLocation());
    logTouchMoved(p);
}

// Nothing is left to do on a lift, since the menu acts at touch-down.
void Main_Screen::onTouchesEnded(const TouchBatch&, Event*) {}

void Main_Screen::onKeyReleased(int keyCode) {
    if (keyCode != KEY_BACK) return;
    CommanBridge::getInstance()->showExitDialog();
    setKeypadEnabled(false);
    // Back has to work again if the player stays in the game after the dialog.
    scheduleOnce("enableKeypad", 1.0, [this] { enableKeypad(); });
}
