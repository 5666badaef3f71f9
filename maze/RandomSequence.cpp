#include "maze/RandomSequence.h"

namespace {
// The multiplicative congruential sequence that fills the first terms: multiplier and
// modulus, and the quotient and remainder of the modulus by the multiplier, which let each
// step be worked out in 32 bits (Schrage's method).
constexpr std::int32_t kMultiplier = 16807;
constexpr std::int32_t kModulus = 2147483647;                // 2^31 - 1
constexpr std::int32_t kQuotient = kModulus / kMultiplier;   // 127773
constexpr std::int32_t kRemainder = kModulus % kMultiplier;  // 2836
// Terms made and thrown away after the first 34, so that the first value drawn no longer
// shows the simple start.
constexpr int kDiscarded = 310;
}  // namespace

void CRandomSequence::Seed(unsigned nSeed) {
    // The seed is taken as a signed 32-bit word, so that seeds from 2^31 up start from a
    // negative term; the steps below then keep the signs that division toward zero gives.
    std::int32_t nWord = static_cast<std::int32_t>(nSeed == 0 ? 1 : nSeed);
    m_aRing[0] = static_cast<std::uint32_t>(nWord);
    for (unsigned k = 1; k < LONG_LAG; ++k) {
        // 16807 * word modulo 2^31 - 1, with no product beyond 32 bits.
        const std::int32_t nHi = nWord / kQuotient;
        const std::int32_t nLo = nWord % kQuotient;
        nWord = kMultiplier * nLo - kRemainder * nHi;
        if (nWord < 0) {
            nWord += kModulus;
        }
        m_aRing[k] = static_cast<std::uint32_t>(nWord);
    }
    // r[31] to r[33] repeat r[0] to r[2]; r[0] is wanted only for r[31], so the slot of r[32]
    // may take r[1] over it.
    for (unsigned k = LONG_LAG; k < LONG_LAG + SHORT_LAG; ++k) {
        m_aRing[k % RING] = m_aRing[(k - LONG_LAG) % RING];
    }
    m_nIndex = LONG_LAG + SHORT_LAG;
    for (int n = 0; n < kDiscarded; ++n) {
        Next();
    }
}
