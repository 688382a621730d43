// The headless platform: the real game on a simulated clock, driven by a QA script.
#pragma once
#include <string>
#include <vector>

#include "platform/options.h"

/// Runs `options.script` (or the bundled demo) and returns the exit code: 0 when the script
/// ran to its end, 1 at the first failed expect, 2 for a bad script. When `screenshots` is
/// given, the paths of the screenshots written are added to it.
int runHeadless(const Options& options, std::vector<std::string>* screenshots = nullptr);
