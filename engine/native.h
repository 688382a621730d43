// SPDX-License-Identifier: MIT
// Native-interface stand-in: static methods of the host activity, looked up by class path,
// name and signature. The platform registers the methods its host offers; a lookup of a
// method the host lacks fails.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace eng::native {

/// The environment handle passed to exported entries (opaque to the game).
struct Env {
    int version = 1;
};
/// A local class reference made by a lookup; must be released.
struct ClassRef {
    std::string classPath;
};
using MethodId = const void*;

struct MethodInfo {
    Env* env = nullptr;
    ClassRef* classID = nullptr;
    MethodId methodID = nullptr;
};

/// A host method: no arguments; the result is used as a bool for "()Z" and ignored for "()V".
using HostMethod = std::function<int64_t()>;

/// Host side: what the host activity offers (thread-safe).
void registerStaticMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                          HostMethod fn);
void unregisterStaticMethod(const std::string& classPath, const std::string& name,
                            const std::string& signature);
void clearRegistry();

/// Game side. False (and `info` untouched) when the class or the method is missing.
bool getStaticMethodInfo(MethodInfo& info, const char* classPath, const char* name, const char* signature);
bool callStaticBooleanMethod(const MethodInfo& info);
void callStaticVoidMethod(const MethodInfo& info);
void deleteLocalRef(const MethodInfo& info);
/// Class references made and not yet released (leak checks).
int liveLocalRefs();
/// The process's environment handle.
Env* currentEnv();

}  // namespace eng::native
