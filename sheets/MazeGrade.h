// Graded difficulty: a maze is easy, medium or hard by the length of its way from the
// entrance to the exit (places on the way, a crossing passed counting once for each pass),
// against the lengths of that size's mazes. Each size's two cuts come from the ways of the
// mazes of seeds SAMPLE_FIRST_SEED onward, SAMPLE_SEEDS of them, measured once by
// tressaline-grade-table and kept in MazeGradeTable.h. All but FromCounts is inline, so
// that the option parser needs nothing more than its own file.
#pragma once

#include <cstring>
#include <vector>

#include "framework/Afx.h"
#include "sheets/MazeGradeTable.h"
#include "sheets/MazeSize.h"

class CMazeGrade {
public:
    static constexpr int GRADE_NONE = 0;  // not asked for, or the size cannot be graded
    static constexpr int GRADE_EASY = 1;
    static constexpr int GRADE_MEDIUM = 2;
    static constexpr int GRADE_HARD = 3;

    static constexpr unsigned SAMPLE_FIRST_SEED = 1;  // seeds 0 and 1 give the same maze
    static constexpr int SAMPLE_SEEDS = 10000;
    // A size is graded only when each grade holds at least this share of its mazes, in
    // thousandths: with few possible lengths (a 3x3 maze's way is 5 cells in nine mazes out
    // of ten) there are no thirds to speak of.
    static constexpr int MIN_SHARE = 100;

    // A size's cuts: ways of at most nEasyMost places are easy, of at most nMediumMost
    // medium, longer ones hard; and the share of each grade among the sample, in
    // thousandths.
    struct CCuts {
        int nEasyMost = 0;
        int nMediumMost = 0;
        int nEasyShare = 0;
        int nMediumShare = 0;
        int nHardShare = 0;
        friend bool operator==(const CCuts&, const CCuts&) = default;
    };

    // The cuts from the number of mazes with each way length (index: length). Each cut is
    // the length whose share of ways up to it lies nearest a third (and two thirds), the
    // second above the first; ways of every length but the longest go below it.
    static CCuts FromCounts(const std::vector<int>& counts);
    // The kept cuts of a size; all zero for a size outside the limits.
    static CCuts ForSize(const CMazeSize& size) {
        CCuts cuts;
        if (!size.IsValid()) {
            return cuts;
        }
        const CGradeTableRow& row =
            kGradeTable[size.GetRows() - CMazeSize::MIN_SIDE][size.GetCols() - CMazeSize::MIN_SIDE];
        cuts.nEasyMost = row.nEasyMost;
        cuts.nMediumMost = row.nMediumMost;
        cuts.nEasyShare = row.nEasyShare;
        cuts.nMediumShare = row.nMediumShare;
        cuts.nHardShare = 1000 - row.nEasyShare - row.nMediumShare;
        return cuts;
    }

    static BOOL CanGrade(const CCuts& cuts) {
        return cuts.nEasyShare >= MIN_SHARE && cuts.nMediumShare >= MIN_SHARE &&
               cuts.nHardShare >= MIN_SHARE;
    }

    // The grade of a way of nLength places at a size with these cuts; GRADE_NONE when the
    // size cannot be graded.
    static int GradeOf(const CCuts& cuts, int nLength) {
        if (!CanGrade(cuts)) {
            return GRADE_NONE;
        }
        return nLength <= cuts.nEasyMost     ? GRADE_EASY
               : nLength <= cuts.nMediumMost ? GRADE_MEDIUM
                                             : GRADE_HARD;
    }

    // "easy", "medium", "hard"; "none" for GRADE_NONE.
    static const char* Name(int nGrade) {
        return nGrade == GRADE_EASY     ? "easy"
               : nGrade == GRADE_MEDIUM ? "medium"
               : nGrade == GRADE_HARD   ? "hard"
                                        : "none";
    }

    // The grade a name gives, GRADE_NONE for any other text.
    static int FromName(const char* pszName) {
        for (int nGrade = GRADE_EASY; nGrade <= GRADE_HARD; ++nGrade) {
            if (std::strcmp(pszName, Name(nGrade)) == 0) {
                return nGrade;
            }
        }
        return GRADE_NONE;
    }
};
