#include "sheets/MazeGrade.h"

#include <cstdint>
#include <cstdlib>

CMazeGrade::CCuts CMazeGrade::FromCounts(const std::vector<int>& counts) {
    std::int64_t nTotal = 0;
    int nLongest = -1;
    for (std::size_t n = 0; n < counts.size(); ++n) {
        nTotal += counts[n];
        if (counts[n] > 0) {
            nLongest = static_cast<int>(n);
        }
    }
    CCuts cuts;
    if (nTotal == 0) {
        return cuts;
    }
    // Ways up to each candidate length, and how far that lies from a third (and from two
    // thirds) of all, in thirds of a maze: |3 * up to - total|.
    cuts.nEasyMost = cuts.nMediumMost = nLongest;
    std::int64_t nBestEasy = -1;
    std::int64_t nUpTo = 0;
    std::int64_t nUpToEasy = nTotal;
    for (int n = 0; n < nLongest; ++n) {
        if (counts[static_cast<std::size_t>(n)] == 0) {
            continue;
        }
        nUpTo += counts[static_cast<std::size_t>(n)];
        const std::int64_t nOff = std::llabs(3 * nUpTo - nTotal);
        if (nBestEasy < 0 || nOff < nBestEasy) {
            nBestEasy = nOff;
            cuts.nEasyMost = n;
            nUpToEasy = nUpTo;
        }
    }
    std::int64_t nBestMedium = -1;
    std::int64_t nUpToMedium = nUpToEasy;
    nUpTo = nUpToEasy;
    cuts.nMediumMost = cuts.nEasyMost;
    for (int n = cuts.nEasyMost + 1; n < nLongest; ++n) {
        if (counts[static_cast<std::size_t>(n)] == 0) {
            continue;
        }
        nUpTo += counts[static_cast<std::size_t>(n)];
        const std::int64_t nOff = std::llabs(3 * nUpTo - 2 * nTotal);
        if (nBestMedium < 0 || nOff < nBestMedium) {
            nBestMedium = nOff;
            cuts.nMediumMost = n;
            nUpToMedium = nUpTo;
        }
    }
    // Shares in thousandths, rounded; the hard share takes what the rounding leaves.
    auto share = [nTotal](std::int64_t n) {
        return static_cast<int>((2000 * n + nTotal) / (2 * nTotal));
    };
    cuts.nEasyShare = share(nUpToEasy);
    cuts.nMediumShare = share(nUpToMedium) - cuts.nEasyShare;
    cuts.nHardShare = 1000 - cuts.nEasyShare - cuts.nMediumShare;
    return cuts;
}
