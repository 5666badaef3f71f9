// tressaline-grade-table: measures the way lengths of every size's mazes and writes the
// header MazeGradeTable.h, the cuts that tressaline-render grades by.
//
//   tressaline-grade-table > sheets/MazeGradeTable.h
//   tressaline-grade-table FIRST LAST   only the rows FIRST to LAST (interior rows), with
//                                       the file's head when FIRST is 2 and its tail when
//                                       LAST is 46, so that parts run side by side and put
//                                       together in order make the same file
//
// Each size takes CMazeGrade::SAMPLE_SEEDS mazes from CMazeGrade::SAMPLE_FIRST_SEED on,
// made as tressaline-render makes them and walked by the same solver.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "maze/MazeSolver.h"
#include "maze/TressalineDoc.h"
#include "sheets/MazeGrade.h"
#include "sheets/MazeSize.h"

namespace {

int ParseRow(const char* psz) {
    char* pEnd = nullptr;
    const long n = std::strtol(psz, &pEnd, 10);
    if (pEnd == psz || *pEnd != '\0' || n < CMazeSize::MIN_SIDE || n > CMazeSize::MAX_SIDE) {
        return 0;
    }
    return static_cast<int>(n);
}

}  // namespace

int main(int argc, char** argv) {
    int nFirst = CMazeSize::MIN_SIDE;
    int nLast = CMazeSize::MAX_SIDE;
    if (argc == 3) {
        nFirst = ParseRow(argv[1]);
        nLast = ParseRow(argv[2]);
    }
    if ((argc != 1 && argc != 3) || nFirst == 0 || nLast == 0 || nFirst > nLast) {
        std::fprintf(stderr, "usage: tressaline-grade-table [FIRST LAST] (rows %d to %d)\n",
                     CMazeSize::MIN_SIDE, CMazeSize::MAX_SIDE);
        return 2;
    }
    // Both hold large arrays: on the heap, not the stack.
    auto pDoc = std::make_unique<CTressalineDoc>();
    auto pSolver = std::make_unique<CMazeSolver>();

    if (nFirst == CMazeSize::MIN_SIDE) {
        std::printf(
            "// The grade cuts of every size, made by tressaline-grade-table "
            "(MakeGradeTable.cpp);\n"
            "// do not edit by hand. Per size, rows %d to %d by columns %d to %d, from the ways "
            "of\n"
            "// %d mazes from seed %u on: the longest easy way and the longest medium way, in\n"
            "// places, and the easy and medium shares of those mazes, in thousandths.\n"
            "#pragma once\n\n"
            "#include <cstdint>\n\n"
            "struct CGradeTableRow {\n"
            "    std::int16_t nEasyMost;\n"
            "    std::int16_t nMediumMost;\n"
            "    std::int16_t nEasyShare;\n"
            "    std::int16_t nMediumShare;\n"
            "};\n\n"
            "constexpr int GRADE_TABLE_SIDES = %d;\n\n"
            "// [rows - 2][columns - 2]\n"
            "// clang-format off\n"
            "inline constexpr CGradeTableRow kGradeTable[GRADE_TABLE_SIDES][GRADE_TABLE_SIDES] = "
            "{\n",
            CMazeSize::MIN_SIDE, CMazeSize::MAX_SIDE, CMazeSize::MIN_SIDE, CMazeSize::MAX_SIDE,
            CMazeGrade::SAMPLE_SEEDS, CMazeGrade::SAMPLE_FIRST_SEED,
            CMazeSize::MAX_SIDE - CMazeSize::MIN_SIDE + 1);
    }
    for (int nRows = nFirst; nRows <= nLast; ++nRows) {
        std::printf("    {  // %d rows\n", nRows);
        for (int nCols = CMazeSize::MIN_SIDE; nCols <= CMazeSize::MAX_SIDE; ++nCols) {
            const CMazeSize size(nRows, nCols);
            std::vector<int> counts;
            for (int i = 0; i < CMazeGrade::SAMPLE_SEEDS; ++i) {
                MakeMaze(*pDoc, size, CMazeGrade::SAMPLE_FIRST_SEED + static_cast<unsigned>(i));
                if (!pSolver->Solve(*pDoc) || !pSolver->GetStats().bTree) {
                    std::fprintf(stderr, "tressaline-grade-table: %s seed %u has no way through\n",
                                 size.Label().c_str(),
                                 CMazeGrade::SAMPLE_FIRST_SEED + static_cast<unsigned>(i));
                    return 1;
                }
                const std::size_t nLength =
                    static_cast<std::size_t>(pSolver->GetStats().nSolutionLength);
                if (counts.size() <= nLength) {
                    counts.resize(nLength + 1, 0);
                }
                ++counts[nLength];
            }
            const CMazeGrade::CCuts cuts = CMazeGrade::FromCounts(counts);
            std::printf("        {%d, %d, %d, %d},  // %s\n", cuts.nEasyMost, cuts.nMediumMost,
                        cuts.nEasyShare, cuts.nMediumShare, size.Label().c_str());
        }
        std::printf("    },\n");
        std::fflush(stdout);
    }
    if (nLast == CMazeSize::MAX_SIDE) {
        std::printf("};\n// clang-format on\n");
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
