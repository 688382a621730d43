// SPDX-License-Identifier: MIT
#include "CommanBridge.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ScreenFrame.h"
#include "StoreKeys.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/log.h"

const char* AppActivityClassName = "org/tavrin/game/AppActivity";
bool isShareRunning = false;

namespace {

// Looks the host method up, calls it and releases the class reference. False if the host
// lacks it; `result` then stays as it was.
bool callHost(const char* name, const char* signature, bool* result) {
    eng::native::MethodInfo info;
    if (!eng::native::getStaticMethodInfo(info, AppActivityClassName, name, signature)) return false;
    if (result)
        *result = eng::native::callStaticBooleanMethod(info);
    else
        eng::native::callStaticVoidMethod(info);
    eng::native::deleteLocalRef(info);
    return true;
}

std::string screenViewName(const char* word) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s_%s_%s", "Quvarta", "Android", word);
    return buf;
}

// Work from the host or the plug-in kit runs on the main thread. Handed over from another
// thread (or before the platform fixed the main thread), a call of a `kind` replaces one of the
// same kind still waiting: the latest wins.
void onMainThread(std::function<void()> fn, std::string_view kind = {}) {
    eng::Director& d = eng::Director::instance();
    if (d.isMainThread())
        fn();
    else
        d.performInMainThread(kind, std::move(fn));
}

void answerReview(int stored, const char* word) {
    onMainThread([stored, word] {
        storeInt(keys::isReviewCancle, stored);
        eng::plugin::analytics().logScreenView(screenViewName(word));
        eng::plugin::analytics().dispatch();
    });
}

}  // namespace

CommanBridge* CommanBridge::getInstance() {
    // One per engine, let go when the engine shuts down.
    return eng::Engine::current().keep<CommanBridge>(
        []() -> CommanBridge* {
            void* mem = ::operator new(sizeof(CommanBridge), std::nothrow);
            if (!mem) return nullptr;
            std::memset(mem, 0, sizeof(CommanBridge));
            auto* bridge = new (mem) CommanBridge();
            bridge->init();
            return bridge;
        },
        [](CommanBridge* bridge) { bridge->release(); });
}

bool CommanBridge::init() { return Layer::init(); }

void CommanBridge::loadPluginKit() {
    eng::plugin::analytics().enableAdvertisingIdCollection(true);
    eng::plugin::review().setListener(this);
    if (store().getIntegerForKey(keys::isReviewCancle) == 2) storeInt(keys::isReviewCancle, 0);
}

void CommanBridge::showFullAd() {
    bool result = false;
    if (callHost("showApplovinFullAd", "()Z", &result)) eng::log("ShowApplovinFullAd");
    eng::log("full ad result = %d", result ? 1 : 0);
    if (!result && store().getIntegerForKey(keys::isReviewCancle) == 0) showReviewPopUp();
}

void CommanBridge::showReviewPopUp() {
    eng::log("Pelko Ads 2");
    eng::plugin::review().showPrompt(true);
    eng::log("Pelko Ads 3");
    eng::plugin::analytics().logScreenView(screenViewName("showReviewPopUp"));
    eng::log("Pelko Ads 4");
    eng::plugin::analytics().dispatch();
}

void CommanBridge::showExitDialog() { callHost("showExitPop", "()V", nullptr); }

void CommanBridge::shareDone() { isShareRunning = false; }

void CommanBridge::setViewScaleRatio(float ratio) {
    storeFloat(keys::AdScaleRatio, ratio);
    resetViewScale();
}

void CommanBridge::resetViewScale() {
    float ratio = store().getFloatForKey(keys::AdScaleRatio);
    if (eng::Scene* scene = eng::Director::instance().getRunningScene())
        scene->runAction(eng::ScaleTo::create(1.0, 1.0f, ratio));
}

void CommanBridge::onPromptDisplayed() {}
void CommanBridge::onDeclineToRate() { answerReview(2, "onDeclineToRate"); }
void CommanBridge::onRate() { answerReview(1, "onRate"); }
void CommanBridge::onRemindLater() { answerReview(2, "onRemindLater"); }

extern "C" {

void Java_org_tavrin_game_AppActivity_saveShareCallback(eng::native::Env*, void*) {
    onMainThread([] { CommanBridge::getInstance()->shareDone(); }, "saveShareCallback");
}

void Java_org_tavrin_game_AppActivity_resetviewscale(eng::native::Env*, void*) {
    onMainThread([] { CommanBridge::getInstance()->setViewScaleRatio(0.92f); }, "resetviewscale");
}

void Java_org_tavrin_game_AppActivity_resetviewscale1(eng::native::Env*, void*) {
    onMainThread([] { CommanBridge::getInstance()->setViewScaleRatio(1.0f); }, "resetviewscale1");
}

}  // extern "C"
