// SPDX-License-Identifier: MIT
#include "GameApp.h"

#include "CommanBridge.h"
#include "GrownUpGate.h"
#include "Language.h"
#include "ScreenFrame.h"
#include "StoreKeys.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/plugin.h"
#include "engine/view.h"

eng::Size screenSize{0, 0};
bool isMusicOn = true;
bool isSoundOn = true;

extern "C" void tavrin_start(void* /*hostEnv*/) {
    eng::platformLog(eng::LogPriority::Debug, "main", "tavrin_start: creating the application");
    if (!eng::Application::getInstance()) new GameApp();  // lives as long as the process
}

GameApp::~GameApp() = default;

void GameApp::initGLContextAttrs() {
    eng::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    eng::View::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    for (int i = 0; launchStep(i); ++i) {
    }
    return true;
}

// Three steps: the view and the saved switches (the first save); the language with its
// catalogue and voice; the splash.
bool GameApp::launchStep(int i) {
    eng::Director& director = eng::Director::instance();
    if (i == 1) {
        lang::applyAtLaunch();  // the catalogue, the asset layers and the voice's clips
        if (!eng::assets::fullPath("voice/clips.txt").size())
            eng::log("GameApp: no voice clips (voice/clips.txt); nothing will be read aloud");
        return true;
    }
    if (i != 0) {
        director.runWithScene(sceneFor(ScreenId::Splash));
        return false;
    }
    if (!director.getView()) director.setView(std::make_unique<eng::View>("Tavrin", eng::Size{768, 1024}));
    director.setAnimationInterval(1.0 / 60);
    screenSize = {768, 1024};
    director.getView()->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
    director.setContentScaleFactor(1.0f);

    {
        eng::Store::Transaction launch(store());  // the defaults land together
        storeFloat(keys::AdScaleRatio, 1.0f);

        if (!store().getBoolForKey(keys::isGameLaunchFirstTime)) {
            storeBool(keys::isGameLaunchFirstTime, true);
            storeBool(keys::isMusicOn, true);
            storeBool(keys::isSoundOn, true);
            storeInt(keys::isReviewCancle, 0);
            storeInt(keys::Current_Balence, 0);
            storeBool(keys::password_reset, false);
            for (int k = 1; k <= 4; ++k) {
                storeInt(indexedKey(keys::Pssword_fmt, k).c_str(), 0);
                storeBool(indexedKey(keys::Pssword_bool_fmt, k).c_str(), false);
            }
        }

        if (store().getIntegerForKey(keys::isReviewCancle) == 2) storeInt(keys::isReviewCancle, 0);
    }

    tavrin::grownUpGateClosedFor();  // a gate closed at the last launch counts down from now

    isMusicOn = store().getBoolForKey(keys::isMusicOn);
    setMusicStatus(isMusicOn ? 1.0f : 0.0f);
    isSoundOn = store().getBoolForKey(keys::isSoundOn);
    setSoundStatus(isSoundOn ? 1.0f : 0.0f);
    return true;
}

void GameApp::applicationDidEnterBackground() {
    eng::plugin::analytics().stopSession();
    eng::Director::instance().stopAnimation();
    eng::AudioEngine::instance().pauseBackgroundMusic();
    eng::AudioEngine::instance().stopVoice();  // no clock runs in the background to go on with
    store().flush();                           // the game may not come back: what was saved is on disk now
}

void GameApp::applicationWillEnterForeground() {
    eng::plugin::analytics().startSession();
    eng::Director::instance().startAnimation();
    eng::AudioEngine::instance().resumeBackgroundMusic();
}

void GameApp::setMusicStatus(float value) {
    isMusicOn = value != 0.0f;
    storeBool(keys::isMusicOn, isMusicOn);
    eng::AudioEngine::instance().setBackgroundMusicVolume(isMusicOn ? 0.1f : 0.0f);
}

void GameApp::setSoundStatus(float value) {
    isSoundOn = value != 0.0f;
    storeBool(keys::isSoundOn, isSoundOn);
    eng::AudioEngine::instance().setEffectsVolume(isSoundOn ? 1.0f : 0.0f);
}
