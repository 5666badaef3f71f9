// The random sequence the maze generator draws from. It gives, on every platform, the values
// that glibc's rand() gives after srand() with the same seed, so that a seed names the same
// maze on every build; every maze so far was made with that sequence.
//
// The sequence is an additive lagged Fibonacci generator: r[i] = r[i - 31] + r[i - 3] modulo
// 2^32. Seeding fills r[0] to r[30] with the multiplicative congruential sequence
// r[k] = 16807 * r[k - 1] modulo 2^31 - 1 from r[0] = seed, takes r[31] to r[33] as copies of
// r[0] to r[2] and throws away the next 310 terms, r[34] to r[343]. The values drawn are
// r[344], r[345], ..., each shifted right by one bit to 0 to 2^31 - 1.
#pragma once

#include <cstdint>

class CRandomSequence {
public:
    // The largest value Next() gives, as RAND_MAX is for glibc's rand().
    static constexpr int MAX_VALUE = 2147483647;

    explicit CRandomSequence(unsigned nSeed = 1) { Seed(nSeed); }

    // Starts the sequence of nSeed afresh, as srand(nSeed) does. Seed 0 gives the sequence
    // of seed 1.
    void Seed(unsigned nSeed);

    // The next value of the sequence, 0 to MAX_VALUE, as rand() draws it.
    int Next() {
        // The ring holds the last RING terms, r[i - RING] to r[i - 1], term k in slot k % RING.
        const std::uint32_t nTerm =
            m_aRing[(m_nIndex - LONG_LAG) % RING] + m_aRing[(m_nIndex - SHORT_LAG) % RING];
        m_aRing[m_nIndex % RING] = nTerm;
        ++m_nIndex;
        return static_cast<int>(nTerm >> 1);
    }

private:
    static constexpr unsigned LONG_LAG = 31;
    static constexpr unsigned SHORT_LAG = 3;
    // A power of two, so that the slots are found by a mask, and more than LONG_LAG, so that
    // r[i - LONG_LAG] is still held when r[i] is made.
    static constexpr unsigned RING = 32;

    std::uint32_t m_aRing[RING];
    // The index i of the next term. It may wrap: RING divides 2^32, so the slots stay right.
    unsigned m_nIndex;
};
