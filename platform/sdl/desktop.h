// SPDX-License-Identifier: MIT
// The desktop platform's entry point.
#pragma once
#include "platform/options.h"

/// Runs the game in a desktop window, or a QA script in it. Returns the process exit code.
int runDesktop(const Options& options);
