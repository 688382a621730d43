// SPDX-License-Identifier: MIT
#include "plugin.h"

#include <atomic>

#include "engine.h"

namespace eng::plugin {

namespace {

// The primary template has no body: each service type needs a specialisation naming the engine
// slot that owns it.
template <class T>
std::unique_ptr<T>& slot();
template <>
std::unique_ptr<AdService>& slot() {
    return Engine::current().ads();
}
template <>
std::unique_ptr<ReviewPrompt>& slot() {
    return Engine::current().review();
}
template <>
std::unique_ptr<Analytics>& slot() {
    return Engine::current().analytics();
}

template <class T>
void put(std::unique_ptr<T> s) {
    // The slot stays non-null after an install, which ads(), review() and analytics() rely on when
    // they dereference it. The replaced service is destroyed here, so references to it dangle.
    slot<T>() = s ? std::move(s) : std::make_unique<T>();
}

bool openNothing(const std::string&) { return false; }

}  // namespace

AdService& ads() { return *slot<AdService>(); }
ReviewPrompt& review() { return *slot<ReviewPrompt>(); }
Analytics& analytics() { return *slot<Analytics>(); }

// Null puts the do-nothing default back.
void install(std::unique_ptr<AdService> a) { put(std::move(a)); }
void install(std::unique_ptr<ReviewPrompt> r) { put(std::move(r)); }
void install(std::unique_ptr<Analytics> a) { put(std::move(a)); }

// Storing openNothing for null lets openURL() call the loaded pointer without a check.
void setUrlOpener(UrlOpener fn) { Engine::current().urlOpener() = fn ? fn : &openNothing; }

bool openURL(const std::string& url) { return Engine::current().urlOpener().load()(url); }

}  // namespace eng::plugin
