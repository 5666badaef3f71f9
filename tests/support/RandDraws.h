// Counting the values drawn from rand().
#pragma once

#include <cstdlib>

// How many values have been drawn from rand() since srand(seed), found by locating the next
// three values in the sequence of that seed; -1 beyond nMax. It draws from rand() itself and
// reseeds it.
inline long DrawsSince(unsigned seed, long nMax) {
    const int a = std::rand(), b = std::rand(), c = std::rand();
    std::srand(seed);
    int v0 = std::rand(), v1 = std::rand(), v2 = std::rand();
    for (long n = 0; n <= nMax; ++n) {
        if (v0 == a && v1 == b && v2 == c) {
            return n;
        }
        v0 = v1;
        v1 = v2;
        v2 = std::rand();
    }
    return -1;
}
