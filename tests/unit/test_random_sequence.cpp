// The maze's random sequence: the values of glibc's rand() after srand() with the same seed.
// On glibc it is compared with the C library itself over millions of draws; everywhere, the
// first values of seed 1 are checked against glibc's, and seeding is checked to restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "maze/RandomSequence.h"

namespace {

struct SeedRow {
    const char* pszName;
    unsigned nSeed;
};
void PrintTo(const SeedRow& row, std::ostream* pOut) {
    *pOut << "seed " << row.nSeed;
}

// Seed 0 (taken as 1), small seeds, the last seed below 2^31 and the first from it (a
// negative first term), the largest seed, Schrage's quotient and the multiplier, and a few
// picked at random.
const SeedRow kSeeds[] = {
    {"Zero", 0u},
    {"One", 1u},
    {"Two", 2u},
    {"Seed12345", 12345u},
    {"TwoTo31Less1", 2147483647u},
    {"TwoTo31", 2147483648u},
    {"TwoTo32Less1", 4294967295u},
    {"Quotient127773", 127773u},
    {"Multiplier16807", 16807u},
    {"Random1", 2718281828u},
    {"Random2", 31415926u},
    {"Random3", 3735928559u},
    {"Random4", 1103515245u},
};

class RandomSequenceSeeds : public ::testing::TestWithParam<SeedRow> {};

#if defined(__GLIBC__)
// 400,000 draws a seed, 5.2 million in all.
TEST_P(RandomSequenceSeeds, GivesTheCLibrarysRandValues) {
    constexpr long kDraws = 400000;
    const unsigned nSeed = GetParam().nSeed;
    CRandomSequence random(nSeed);
    std::srand(nSeed);
    for (long n = 0; n < kDraws; ++n) {
        const int nWant = std::rand();
        const int nGot = random.Next();
        ASSERT_EQ(nGot, nWant) << "draw " << n;
    }
    // Seeding again starts the sequence over, as srand() does.
    random.Seed(nSeed);
    std::srand(nSeed);
    for (long n = 0; n < 1000; ++n) {
        ASSERT_EQ(random.Next(), std::rand()) << "draw " << n << " after seeding again";
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Table, RandomSequenceSeeds, ::testing::ValuesIn(kSeeds),
                         [](const ::testing::TestParamInfo<SeedRow>& info) {
                             return std::string(info.param.pszName);
                         });

// A copy goes on where the original stands, with a state of its own.
TEST(RandomSequence, CopyGoesOnFromTheSamePlace) {
    CRandomSequence random(12345);
    for (int n = 0; n < 1000; ++n) {
        random.Next();
    }
    CRandomSequence copy = random;
    for (int n = 0; n < 100; ++n) {
        ASSERT_EQ(copy.Next(), random.Next()) << "draw " << n;
    }
    // The copy's draws moved the copy alone.
    CRandomSequence again(12345);
    for (int n = 0; n < 1100; ++n) {
        again.Next();
    }
    EXPECT_EQ(copy.Next(), again.Next());
}

// glibc's first ten values after srand(1), so that a C library other than glibc checks the
// sequence too; seed 0 gives the same.
TEST(RandomSequence, StartsLikeGlibcsRandOfSeedOne) {
    const int kGlibc[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793,
                          424238335,  719885386, 1649760492, 596516649,  1189641421};
    for (unsigned nSeed : {1u, 0u}) {
        CRandomSequence random(nSeed);
        for (int nWant : kGlibc) {
            EXPECT_EQ(random.Next(), nWant) << "seed " << nSeed;
        }
    }
}

}  // namespace
