// SPDX-License-Identifier: MIT
// xoshiro256** seeded through splitmix64: the same numbers for a seed on every compiler and
// standard library (nothing here comes from <random>).
#include "random.h"

namespace eng {

namespace {

constexpr uint64_t kDefaultSeed = 0x74617672696eULL;  // "tavrin"

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Xoshiro256 {
    uint64_t s[4];

    void seed(uint64_t seed) {
        uint64_t sm = seed;
        for (auto& word : s) word = splitmix64(sm);
    }

    uint64_t next() {
        const uint64_t result = rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

Xoshiro256& generator() {
    static Xoshiro256 g = [] {
        Xoshiro256 x{};
        x.seed(kDefaultSeed);
        return x;
    }();
    return g;
}

}  // namespace

void seedRandom(uint64_t seed) { generator().seed(seed); }

int randomInt(int lo, int hi) {
    if (lo > hi) {
        int t = lo;
        lo = hi;
        hi = t;
    }
    // Width of [lo, hi] is at most 2^32, so it fits; reject the top partial bucket so every
    // value is equally likely.
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t x;
    do {
        x = generator().next();
    } while (x >= limit);
    return int(int64_t(lo) + int64_t(x % span));
}

}  // namespace eng
