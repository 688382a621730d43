// SPDX-License-Identifier: MIT
// Whether OpenGL here would draw on the CPU: Mesa's software drivers cost far more memory and
// CPU than SDL's software renderer for the same pictures, so the window uses that instead.
#pragma once
#include <string>

namespace desktop {

/// Why GL under SDL's `videoDriver` would be a software one, known before any GL library is
/// loaded (LIBGL_ALWAYS_SOFTWARE, no GPU device, an X server without direct rendering); empty
/// when a GPU may draw.
std::string softwareGLReason(const std::string& videoDriver);

/// The name of the current GL context's renderer when it is a software rasteriser (llvmpipe,
/// softpipe, swrast); empty for a GPU or when there is no context.
std::string softwareGLRenderer();

}  // namespace desktop
