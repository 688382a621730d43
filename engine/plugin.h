// SPDX-License-Identifier: MIT
// Plug-in kit: ad service, review prompt and analytics. The platform installs implementations;
// the defaults do nothing. Nothing leaves the machine.
#pragma once
#include <memory>
#include <string>

namespace eng::plugin {

class AdService {
public:
    virtual ~AdService() = default;
    virtual void init() {}
};

class ReviewListener {
public:
    virtual ~ReviewListener() = default;
    virtual void onPromptDisplayed() = 0;
    virtual void onDeclineToRate() = 0;
    virtual void onRate() = 0;
    virtual void onRemindLater() = 0;
};

class ReviewPrompt {
public:
    virtual ~ReviewPrompt() = default;
    virtual void init() {}
    virtual void setListener(ReviewListener* l) { listener_ = l; }
    ReviewListener* listener() const { return listener_; }
    /// Shows the prompt; `force` ignores the service's own timing rules.
    virtual void showPrompt(bool /*force*/) {}

protected:
    ReviewListener* listener_ = nullptr;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void init() {}
    virtual void startSession() {}
    virtual void stopSession() {}
    virtual void enableAdvertisingIdCollection(bool /*on*/) {}
    virtual void logScreenView(const std::string& /*name*/) {}
    virtual void dispatch() {}
};

AdService& ads();
ReviewPrompt& review();
Analytics& analytics();
void install(std::unique_ptr<AdService> a);
void install(std::unique_ptr<ReviewPrompt> r);
void install(std::unique_ptr<Analytics> a);

/// The platform's open-a-link operation (no shell involved). Returns false if it could not.
using UrlOpener = bool (*)(const std::string& url);
void setUrlOpener(UrlOpener fn);
bool openURL(const std::string& url);

}  // namespace eng::plugin
