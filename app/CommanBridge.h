// SPDX-License-Identifier: MIT
// The bridge to the host activity (full-screen ads, exit dialog) and the plug-in kit.
#pragma once
#include "engine/layer.h"
#include "engine/native.h"
#include "engine/plugin.h"

/// Class path of the host activity, slash separated.
extern const char* AppActivityClassName;
/// Share in progress; cleared by shareDone.
extern bool isShareRunning;

class CommanBridge : public eng::Layer, public eng::plugin::ReviewListener {
public:
    static CommanBridge* getInstance();
    bool init() override;

    void loadPluginKit();
    void showFullAd();
    void showReviewPopUp();
    void showExitDialog();
    void shareDone();
    void setViewScaleRatio(float ratio);
    void resetViewScale();

    void onPromptDisplayed() override;
    void onDeclineToRate() override;
    void onRate() override;
    void onRemindLater() override;

private:
    CommanBridge() = default;
};

// Entries the host activity calls (from any thread); named after AppActivityClassName.
extern "C" {
void Java_org_tavrin_game_AppActivity_saveShareCallback(eng::native::Env* env, void* caller);
void Java_org_tavrin_game_AppActivity_resetviewscale(eng::native::Env* env, void* caller);
void Java_org_tavrin_game_AppActivity_resetviewscale1(eng::native::Env* env, void* caller);
}
