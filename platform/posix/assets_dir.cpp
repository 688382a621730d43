// SPDX-License-Identifier: MIT
#include "assets_dir.h"

#include <filesystem>
#include <system_error>

#include "engine/assets.h"

namespace posix {

std::string executablePath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

bool locateAssets(const std::string& argv0) {
    // A bare name such as "tavrin", typed for a PATH lookup, has no parent path and so tells no
    // folder; "./tavrin" has one and is used as given.
    const bool namesFolder = !argv0.empty() && std::filesystem::path(argv0).has_parent_path();
    return eng::assets::locateDefault(namesFolder ? argv0 : executablePath());
}

}  // namespace posix
