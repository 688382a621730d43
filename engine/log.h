// SPDX-License-Identifier: MIT
// Debug log and platform log. Both go to sinks the platform sets (default: nowhere).
#pragma once
#include <functional>
#include <string>

namespace eng {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

/// printf-style debug line.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// printf-style line for the platform log under a tag.
void platformLog(LogPriority p, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

using DebugSink = std::function<void(const std::string& line)>;
using PlatformSink = std::function<void(LogPriority, const std::string& tag, const std::string& line)>;
void setDebugLogSink(DebugSink s);
void setPlatformLogSink(PlatformSink s);

}  // namespace eng
