// SPDX-License-Identifier: MIT
// Where asset files are found.
#pragma once
#include <functional>
#include <string>

namespace eng::assets {

/// Folder searched for assets by plain file name.
void setRoot(const std::string& dir);
const std::string& root();
/// Full path of an asset name; empty when the file does not exist. Names with ".." or an
/// absolute path are refused (empty).
std::string fullPath(const std::string& name);
/// Finds the asset folder: $TAVRIN_ASSETS, <exe>/assets, <exe>/../share/tavrin/assets, the
/// source tree. `exePath` is the program's path as the platform knows it (a bare name or
/// empty skips the two beside it). Returns false if none exists.
bool locateDefault(const std::string& exePath);

/// Whether the files of a screen are at hand; `screenType` is the screen class's name as
/// typeid gives it. A platform that downloads assets in the background sets a check (and shows
/// its own waiting picture while it says no); without one every screen is ready.
void setScreenReadyCheck(std::function<bool(const char* screenType)> check);
bool screenReady(const char* screenType);

}  // namespace eng::assets
