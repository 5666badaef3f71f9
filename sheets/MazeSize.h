// The size of a maze by its interior rows and columns: the seven sizes of the program's Size
// menu, and any other from 2x2 up to what the document's cell array holds inside its
// two-cell border ring. Makes the maze of a size and a seed on a document.
#pragma once

#include <string>

#include "framework/Afx.h"

class CTressalineDoc;

class CMazeSize {
public:
    static constexpr int MIN_SIDE = 2;
    // The cell array is MAX_GRID (50) square and the border ring takes two cells each side.
    static constexpr int MAX_SIDE = 46;
    static constexpr int FIRST_LEVEL = 2;
    static constexpr int LAST_LEVEL = 8;

    constexpr CMazeSize() = default;
    constexpr CMazeSize(int nRows, int nCols) : m_nRows(nRows), m_nCols(nCols) {}
    // The size of a level of the Size menu, 2 to 8: 3 rows and 4 columns per level.
    static constexpr CMazeSize OfLevel(int nLevel) { return CMazeSize(3 * nLevel, 4 * nLevel); }

    // Reads "ROWSxCOLS" (digits, an 'x' or 'X', digits). FALSE, with rError saying why, when
    // it is not that form or a side lies outside MIN_SIDE to MAX_SIDE.
    static BOOL Parse(const std::string& strText, CMazeSize& rSize, std::string& rError) {
        const std::string strLimits =
            "rows and columns from " + std::to_string(MIN_SIDE) + " to " +
            std::to_string(MAX_SIDE) +
            ", as ROWSxCOLS; the program's own sizes are 6x8, 9x12, 12x16, 15x20, 18x24, "
            "21x28 and 24x32";
        const std::size_t nX = strText.find_first_of("xX");
        int nRows = 0;
        int nCols = 0;
        if (nX == std::string::npos || !ParseSide(strText.substr(0, nX), nRows) ||
            !ParseSide(strText.substr(nX + 1), nCols)) {
            rError = "unknown size '" + strText + "' (" + strLimits + ")";
            return FALSE;
        }
        const CMazeSize size(nRows, nCols);
        if (!size.IsValid()) {
            rError = "size '" + strText + "' is out of range (" + strLimits + ")";
            return FALSE;
        }
        rSize = size;
        return TRUE;
    }

    constexpr int GetRows() const { return m_nRows; }
    constexpr int GetCols() const { return m_nCols; }
    // The level whose size this is, or 0 for a size that the Size menu does not offer.
    constexpr int GetLevel() const {
        for (int nLevel = FIRST_LEVEL; nLevel <= LAST_LEVEL; ++nLevel) {
            if (*this == OfLevel(nLevel)) {
                return nLevel;
            }
        }
        return 0;
    }
    // "12x16": rows, then columns.
    std::string Label() const { return std::to_string(m_nRows) + "x" + std::to_string(m_nCols); }
    constexpr BOOL IsValid() const {
        return m_nRows >= MIN_SIDE && m_nRows <= MAX_SIDE && m_nCols >= MIN_SIDE &&
               m_nCols <= MAX_SIDE;
    }

    friend bool operator==(const CMazeSize&, const CMazeSize&) = default;

private:
    // A side of one to three digits, no sign.
    static bool ParseSide(const std::string& s, int& rValue) {
        if (s.empty() || s.size() > 3) {
            return false;
        }
        int n = 0;
        for (char ch : s) {
            if (ch < '0' || ch > '9') {
                return false;
            }
            n = n * 10 + (ch - '0');
        }
        rValue = n;
        return true;
    }

    int m_nRows = 12;
    int m_nCols = 16;
};

// Makes on doc the maze that seed nSeed gives at this size. A size of the Size menu goes
// through its size command and then Maze > Generate, so the maze is the desktop program's
// for the same seed; any other size sets the document's grid counts (its public members,
// which Maze > Generate reads) and then generates in the same way. Seeds the document's
// random sequence.
void MakeMaze(CTressalineDoc& doc, const CMazeSize& size, unsigned nSeed);
