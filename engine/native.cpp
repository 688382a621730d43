// SPDX-License-Identifier: MIT
#include "native.h"

#include <memory>
#include <set>

namespace eng::native {

namespace {

using Key = std::tuple<std::string, std::string, std::string>;

// One slot per (class, name, signature) ever seen. Slots are never freed, so a method id stays
// a valid key after its method is unregistered (a later call then finds no function).
struct Slot {
    HostMethod fn;
};

struct Registry {
    std::mutex mutex;
    std::map<Key, std::unique_ptr<Slot>> slots;
    std::set<ClassRef*> liveRefs;
};

Registry& registry() {
    static Registry* r = new Registry();  // lives for the whole process
    return *r;
}

HostMethod functionFor(const MethodInfo& info) {
    if (!info.methodID) return {};
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<const Slot*>(info.methodID)->fn;
}

}  // namespace

void registerStaticMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                          HostMethod fn) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto& slot = r.slots[Key{classPath, name, signature}];
    if (!slot) slot = std::make_unique<Slot>();
    slot->fn = std::move(fn);
}

void unregisterStaticMethod(const std::string& classPath, const std::string& name,
                            const std::string& signature) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.slots.find(Key{classPath, name, signature});
    if (it != r.slots.end()) it->second->fn = nullptr;
}

void clearRegistry() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& [key, slot] : r.slots) slot->fn = nullptr;
}

bool getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* name, const char* signature) {
    if (!classPath || !name || !signature) return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.slots.find(Key{classPath, name, signature});
    if (it == r.slots.end() || !it->second->fn) return false;
    auto* ref = new ClassRef{classPath};
    r.liveRefs.insert(ref);
    info.env = currentEnv();
    info.classID = ref;
    info.methodID = it->second.get();
    return true;
}

bool callStaticBooleanMethod(const MethodInfo& info) {
    // Called outside the lock: the host method may itself use the registry.
    HostMethod fn = functionFor(info);
    return fn ? fn() != 0 : false;
}

void callStaticVoidMethod(const MethodInfo& info) {
    HostMethod fn = functionFor(info);
    if (fn) fn();
}

void deleteLocalRef(const MethodInfo& info) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Only references this module made and has not freed yet; a second release is a no-op.
    if (r.liveRefs.erase(info.classID) != 0) delete info.classID;
}

int liveLocalRefs() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return int(r.liveRefs.size());
}

Env* currentEnv() {
    static Env env;
    return &env;
}

}  // namespace eng::native
