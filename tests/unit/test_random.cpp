// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/random.h"

namespace {

// Checks the engine's seeded integer generator: known sequences, repeatability, inclusive bounds
// and an even spread. The generator's state is shared, not passed in, so each test seeds it before
// drawing; draw() does both steps and returns the values in order.
std::vector<int> draw(uint64_t seed, int lo, int hi, int n) {
    eng::seedRandom(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(eng::randomInt(lo, hi));
    return out;
}

}  // namespace

// Reference values from an independent implementation of splitmix64 seeding, xoshiro256**
// and rejection sampling: they hold on every compiler and standard library.
TEST(Random, FixedSequenceForASeed) {
    EXPECT_EQ(draw(42, 1, 6, 12), (std::vector<int>{1, 1, 6, 6, 5, 1, 5, 4, 5, 6, 2, 2}));
    // The full int range has 2^32 values, a count that does not fit in 32 bits.
    EXPECT_EQ(draw(42, INT_MIN, INT_MAX, 4),
              (std::vector<int>{-1943091434, -317638018, -1176200799, -2085396319}));
    EXPECT_EQ(draw(UINT64_MAX, 0, 1000000, 5), (std::vector<int>{76222, 623509, 54133, 97634, 155369}));
}

TEST(Random, ReseedingRepeatsTheSequence) {
    EXPECT_EQ(draw(7, 0, 1000, 50), draw(7, 0, 1000, 50));
    EXPECT_NE(draw(7, 0, 1000, 50), draw(8, 0, 1000, 50));
}

TEST(Random, BothEndsAreReachedAndNothingOutside) {
    struct Case {
        int lo, hi;
    };
    // Ranges touching INT_MIN and INT_MAX would expose overflow in computing a width or offset.
    for (Case c :
         {Case{1, 6}, Case{-3, 3}, Case{0, 1}, Case{INT_MAX - 2, INT_MAX}, Case{INT_MIN, INT_MIN + 2}}) {
        eng::seedRandom(1);
        bool sawLo = false, sawHi = false;
        for (int i = 0; i < 2000; ++i) {
            int v = eng::randomInt(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            sawLo |= v == c.lo;
            sawHi |= v == c.hi;
        }
        EXPECT_TRUE(sawLo && sawHi) << "[" << c.lo << ", " << c.hi << "]";
    }
}

TEST(Random, SingleValueRangeAndSwappedEnds) {
    eng::seedRandom(3);
    EXPECT_EQ(eng::randomInt(5, 5), 5);
    // Ends given in the wrong order count as the same inclusive range, here 2..9.
    for (int i = 0; i < 100; ++i) {
        int v = eng::randomInt(9, 2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 9);
    }
}

TEST(Random, EveryValueAboutEquallyLikely) {
    // 60000 draws of 1..6 under a fixed seed: each face within 5 % of 10000.
    eng::seedRandom(2024);
    // Slot 0 stays empty so that a face is its own index.
    int counts[7] = {};
    for (int i = 0; i < 60000; ++i) ++counts[eng::randomInt(1, 6)];
    // The standard deviation is sqrt(60000 * 1/6 * 5/6), about 91, so 500 leaves wide room.
    for (int face = 1; face <= 6; ++face) EXPECT_NEAR(counts[face], 10000, 500) << "face " << face;
}
