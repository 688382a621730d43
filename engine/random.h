// SPDX-License-Identifier: MIT
// Seedable uniform random integers (the same sequence on every platform for a seed).
#pragma once
#include <cstdint>

namespace eng {

void seedRandom(uint64_t seed);
/// Uniform in [lo, hi], both ends included.
int randomInt(int lo, int hi);

}  // namespace eng
