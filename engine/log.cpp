// SPDX-License-Identifier: MIT
#include "log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {

namespace {

// Formats printf-style lines and passes them to one of two replaceable sinks. One mutex covers
// both the sinks and the calls into them, so a sink is not swapped in mid-call; as the mutex is
// not recursive, a sink must not log or set sinks itself.
std::mutex gLogMutex;
DebugSink gDebugSink;
PlatformSink gPlatformSink;

std::string format(const char* fmt, va_list args) {
    va_list copy;
    // The first vsnprintf uses up its argument list, so it works on a copy and args stays fresh
    // for the second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the terminator: 255 characters still fit here, while 256 need the heap buffer
    // of 257 bytes.
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), size_t(n));
}

}  // namespace

void log(const char* fmt, ...) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (!gDebugSink || !fmt) return;
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    gDebugSink(line);
}

void platformLog(LogPriority p, const char* tag, const char* fmt, ...) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (!gPlatformSink || !fmt) return;
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    gPlatformSink(p, tag ? tag : "", line);
}

void setDebugLogSink(DebugSink s) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gDebugSink = std::move(s);
}

void setPlatformLogSink(PlatformSink s) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gPlatformSink = std::move(s);
}

}  // namespace eng
