// SPDX-License-Identifier: MIT
// Names in any script on the desktop: the shared shaper with the bundled fallback fonts (the same
// faces as headless), and the machine's fonts (fontconfig) for what the bundle lacks.
#pragma once
#include <memory>

#include "platform/text/ft_shaper.h"

namespace desktop {

/// A shaper that asks fontconfig (opened with dlopen on the first text the bundled fonts cannot
/// draw). The asset folder must be located first.
std::unique_ptr<shaping::FtShaper> makeShaper();

}  // namespace desktop
