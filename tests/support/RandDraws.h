// Counting the values drawn from a random sequence.
#pragma once

#include "maze/RandomSequence.h"

// How many values have been drawn from random since it was seeded with seed, found by
// locating its next three values in the sequence of that seed; -1 beyond nMax. It draws
// from a copy, so random stays where it is.
inline long DrawsSince(CRandomSequence random, unsigned seed, long nMax) {
    const int a = random.Next(), b = random.Next(), c = random.Next();
    CRandomSequence fresh(seed);
    int v0 = fresh.Next(), v1 = fresh.Next(), v2 = fresh.Next();
    for (long n = 0; n <= nMax; ++n) {
        if (v0 == a && v1 == b && v2 == c) {
            return n;
        }
        v0 = v1;
        v1 = v2;
        v2 = fresh.Next();
    }
    return -1;
}
