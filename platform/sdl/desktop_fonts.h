// SPDX-License-Identifier: MIT
// Names in any script on the desktop: the shared shaper, with the machine's fonts (fontconfig)
// for what the game font lacks, then the bundled ones.
#pragma once
#include <memory>

#include "platform/text/ft_shaper.h"

namespace desktop {

/// A shaper that asks fontconfig (started on the first text that needs it). The asset folder
/// must be located first.
std::unique_ptr<shaping::FtShaper> makeShaper();

}  // namespace desktop
