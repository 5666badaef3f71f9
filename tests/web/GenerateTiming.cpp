// Times Maze > Generate at 24x32, the same seeds natively and in WebAssembly (node), so that
// tests/web/measure.mjs can set the two side by side:
//   generate_timing [MAZES [FIRST_SEED]]
// prints "generate 24x32: N mazes, X us each, cells SUM" (SUM: a digest of the mazes made,
// equal on both sides when their random sequences are).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "maze/TressalineDoc.h"
#include "sheets/MazeSize.h"

int main(int argc, char** argv) {
    const long nMazes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    const unsigned nFirst =
        argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
    if (nMazes <= 0) {
        std::fputs("usage: generate_timing [MAZES [FIRST_SEED]]\n", stderr);
        return 2;
    }
    auto pDoc = std::make_unique<CTressalineDoc>();
    const CMazeSize size = CMazeSize::OfLevel(8);
    unsigned long long nDigest = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < nMazes; ++i) {
        MakeMaze(*pDoc, size, nFirst + static_cast<unsigned>(i));
        for (int r = 0; r < pDoc->m_nRows; ++r) {
            for (int c = 0; c < pDoc->m_nCols; ++c) {
                nDigest = nDigest * 31 + static_cast<unsigned>(pDoc->m_aCell[r][c]);
            }
        }
    }
    const double fSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("generate 24x32: %ld mazes, %.2f us each, cells %llu\n", nMazes,
                fSeconds * 1e6 / static_cast<double>(nMazes), nDigest);
    return 0;
}
