// SPDX-License-Identifier: MIT
// Finding the asset folder from where the running program lives.
#pragma once
#include <string>

namespace posix {

/// The running program's own path (from /proc/self/exe); empty when unknown.
std::string executablePath();

/// eng::assets::locateDefault with the program's path: `argv0` when it names a folder,
/// else the path of the running program. False if no asset folder was found.
bool locateAssets(const std::string& argv0);

}  // namespace posix
