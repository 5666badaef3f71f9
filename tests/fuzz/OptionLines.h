// Command lines of tressaline-render as data, for the option fuzzer and for the test that
// runs the lines it accepts through the real tool: an input split into arguments, what an
// accepted option set must satisfy, and the same option set written back as a command line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sheets/MazeGrade.h"
#include "sheets/MazeSize.h"
#include "tools/render/RenderOptions.h"

namespace optionlines {

constexpr int kMaxArgs = 64;

// Words that the byte 0x01 and the byte after it stand for, so that random changes to an
// input often make whole option lines: 0x01 0x06 is "--unit", 0x01 0x1c is "36".
constexpr const char* kWords[] = {
    "--size",
    "--seed",
    "--count",
    "--output",
    "-o",
    "--format",
    "--unit",
    "--dpi",
    "--paper",
    "--landscape",
    "--solution",
    "--footer",
    "--stats",
    "--json",
    "--help",
    "--version",
    "--",
    "-",
    "a.png",
    "a.svg",
    "a.pdf",
    "png",
    "svg",
    "pdf",
    "letter",
    "a4",
    "24x32",
    "6x8",
    "36",
    "1200",
    "4294967295",
    "10000",
    "-h",
    "-V",
    "=",
    "--marks",
    "--no-marks",
    "--title",
    "--name-line",
    "--style",
    "--line-weight",
    "--per-page",
    "--grade",
    "--answers",
    "--margin",
    "ink",
    "colour",
    "easy",
    "hard",
    "separate",
    "after",
    "46x46",
    "2x2",
    "1000",
    "0.5",
    "3",
    "6",
    "--no-legend",
};
constexpr int kWordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));
constexpr std::uint8_t kWordByte = 0x01;

// The arguments after the program's name: the input split at its NUL bytes; a trailing NUL
// ends the last argument instead of starting an empty one. Inside an argument, kWordByte
// and the byte after it are replaced by a word of kWords. At most kMaxArgs.
inline std::vector<std::string> SplitArgs(const std::uint8_t* pData, std::size_t nSize) {
    std::vector<std::string> args;
    std::string cur;
    for (std::size_t i = 0; i < nSize && static_cast<int>(args.size()) < kMaxArgs; ++i) {
        if (pData[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else if (pData[i] == kWordByte && i + 1 < nSize) {
            cur += kWords[pData[++i] % kWordCount];
        } else {
            cur += static_cast<char>(pData[i]);
        }
    }
    if (!cur.empty() && static_cast<int>(args.size()) < kMaxArgs) {
        args.push_back(cur);
    }
    return args;
}

inline std::string JoinArgs(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) {
        s += (s.empty() ? "'" : " '") + a + "'";
    }
    return s;
}

// Parses args as the tool's command line (a program name is put before them).
inline int Parse(CRenderOptions& rOptions, const std::vector<std::string>& args) {
    std::vector<const char*> argv{"tressaline-render"};
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    argv.push_back(nullptr);
    return rOptions.Parse(static_cast<int>(argv.size()) - 1, argv.data());
}

// Interior rows and columns of the size asked for; false when it is not a size the tool can
// make.
inline bool RowsAndColumns(const CRenderOptions& o, int& rRows, int& rColumns) {
    rRows = o.m_size.GetRows();
    rColumns = o.m_size.GetCols();
    return o.m_size.IsValid() != 0;
}

// Width and height in pixels of the PNG or SVG picture the options ask for: a cell is
// 10 units; the footer strip 5 units but at least 16 pixels; with marks a strip of 6 units,
// at least 18 pixels, above and below the maze; the margin all round. The sums are done in
// 64 bits so that a bad value shows as a bad size, not as an overflow.
// The picture's size as the maze, its strips and its margins make it. A picture whose maze is
// narrower than its footer's text or its marks' words is widened by as much white on either
// side, which this cannot know without the font: its width is then at least rWidth.
inline bool PictureSize(const CRenderOptions& o, std::int64_t& rWidth, std::int64_t& rHeight) {
    int nRows = 0, nColumns = 0;
    if (!RowsAndColumns(o, nRows, nColumns)) {
        return false;
    }
    const std::int64_t nUnit = o.m_nUnit;
    const std::int64_t nFooter = o.m_bFooter ? std::max<std::int64_t>(16, 5 * nUnit) : 0;
    const std::int64_t nMarks = o.m_bMarks ? std::max<std::int64_t>(18, 6 * nUnit) : 0;
    rWidth = 10 * nUnit * nColumns + 2 * std::int64_t{o.m_nMargin};
    rHeight = 10 * nUnit * nRows + nFooter + 2 * nMarks + 2 * std::int64_t{o.m_nMargin};
    return true;
}

// Characters of UTF-8 text: the bytes that do not continue a character.
inline int Utf8Characters(const std::string& s) {
    int n = 0;
    for (const char ch : s) {
        n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// The format that the last extension of a file name names, lower or upper case; a dot
// before the last slash does not count.
inline int FormatOfName(const std::string& strPath) {
    const std::size_t nSlash = strPath.rfind('/');
    const std::size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash)) {
        return CRenderOptions::FORMAT_NONE;
    }
    std::string ext = strPath.substr(nDot + 1);
    for (char& ch : ext) {
        ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return ext == "png"   ? CRenderOptions::FORMAT_PNG
           : ext == "svg" ? CRenderOptions::FORMAT_SVG
           : ext == "pdf" ? CRenderOptions::FORMAT_PDF
                          : CRenderOptions::FORMAT_NONE;
}

// What is wrong with an option set that Parse accepted, one line per broken rule; empty
// when it is a set the tool can carry out.
inline std::string Violations(const CRenderOptions& o) {
    std::string s;
    auto rule = [&s](bool bHolds, const char* pszRule) {
        if (!bHolds) {
            s += pszRule;
            s += '\n';
        }
    };
    const bool bPicture =
        o.m_nFormat == CRenderOptions::FORMAT_PNG || o.m_nFormat == CRenderOptions::FORMAT_SVG;
    const bool bPdf = o.m_nFormat == CRenderOptions::FORMAT_PDF;
    const bool bStdout = o.m_strOutput == "-";
    const bool bNoOutput = o.m_strOutput.empty();

    int nRows = 0, nColumns = 0;
    rule(RowsAndColumns(o, nRows, nColumns), "a size from 2x2 to 46x46");
    rule(o.m_nLevel == o.m_size.GetLevel(), "the level is that of the size");
    rule(o.m_nLevel == 0 || o.m_size.Label() == CRenderOptions::SizeLabel(o.m_nLevel),
         "a level's size is its label");
    rule(o.m_nCount >= 1 && o.m_nCount <= CRenderOptions::MAX_COUNT, "count from 1 to the most");
    rule(!o.m_bSeed || static_cast<std::uint64_t>(o.m_nSeed) + o.m_nCount - 1 <= 0xFFFFFFFFu,
         "the last seed of the batch is a seed");
    rule(o.m_nUnit >= 1 && o.m_nUnit <= CRenderOptions::MAX_UNIT, "unit from 1 to the most");
    rule(o.m_nDpi >= 0 && o.m_nDpi <= CRenderOptions::MAX_DPI, "dpi not given or 1 to the most");
    rule(o.m_bUnit || o.m_nDpi != 0 || o.m_nUnit == CRenderOptions::DEFAULT_UNIT,
         "the default unit when neither --unit nor --dpi is given");
    rule(!(o.m_bUnit && o.m_nDpi != 0), "not both --unit and --dpi");
    rule(o.m_nDpi == 0 || !bPicture || o.m_nUnit == CRenderOptions::UnitForDpi(o.m_nDpi),
         "the unit that --dpi sets");
    rule(o.m_nPaper == CRenderOptions::PAPER_A4 || o.m_nPaper == CRenderOptions::PAPER_LETTER,
         "paper a4 or letter");
    rule(o.m_bPaper || o.m_nPaper == CRenderOptions::PAPER_A4, "a4 when --paper is not given");
    rule(!o.m_bJson || o.m_bStats, "--json only with --stats");
    rule(o.m_nLineWeight >= CRenderOptions::MIN_LINE_WEIGHT &&
             o.m_nLineWeight <= CRenderOptions::MAX_LINE_WEIGHT,
         "line weight from 0.5 to 3");
    rule(o.m_bLineWeight || o.m_nLineWeight == CRenderOptions::DEFAULT_LINE_WEIGHT,
         "line weight 1 when not given");
    rule(o.m_nMargin >= 0 && o.m_nMargin <= CRenderOptions::MAX_MARGIN, "margin from 0 to 1000");
    rule(o.m_bMargin || o.m_nMargin == 0, "no margin when not given");
    rule(o.m_nPerPage == 1 || o.m_nPerPage == 2 || o.m_nPerPage == 4 || o.m_nPerPage == 6,
         "1, 2, 4 or 6 mazes a page");
    rule(o.m_bPerPage || o.m_nPerPage == 1, "one maze a page when not given");
    rule(o.m_nStyle == CRenderOptions::STYLE_COLOUR || o.m_nStyle == CRenderOptions::STYLE_INK,
         "style colour or ink");
    rule(o.m_bStyle || o.m_nStyle == CRenderOptions::STYLE_COLOUR, "colour when not given");
    rule(o.m_nGrade >= CMazeGrade::GRADE_NONE && o.m_nGrade <= CMazeGrade::GRADE_HARD,
         "a grade or none");
    rule(o.m_nAnswers == CRenderOptions::ANSWERS_AFTER ||
             o.m_nAnswers == CRenderOptions::ANSWERS_SEPARATE,
         "answers after or separate");
    rule(o.m_bAnswers || o.m_nAnswers == CRenderOptions::ANSWERS_AFTER, "after when not given");
    rule(!o.m_bAnswers || o.m_bSolution, "--answers asks for the way");
    rule(Utf8Characters(o.m_strTitle) <= CRenderOptions::MAX_TITLE, "a title of at most 100");
    rule(std::none_of(o.m_strTitle.begin(), o.m_strTitle.end(),
                      [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
         "no control characters in the title");
    rule(o.m_bMarksGiven || o.m_bMarks == (o.m_nFormat == CRenderOptions::FORMAT_PDF),
         "marks by default on a PDF only");
    if (bNoOutput) {
        rule(o.m_bStats, "no output only with --stats");
        rule(o.m_nFormat == CRenderOptions::FORMAT_NONE, "no format without an output");
        rule(!o.m_bUnit && o.m_nDpi == 0 && !o.m_bPaper && !o.m_bLandscape && !o.m_bSolution &&
                 !o.m_bFooter && !o.m_bMarksGiven && o.m_strTitle.empty() && !o.m_bNameLine &&
                 !o.m_bStyle && !o.m_bLineWeight && !o.m_bPerPage && !o.m_bAnswers && !o.m_bMargin,
             "no picture options without an output");
    } else {
        rule(bPicture || bPdf, "a format is chosen for an output");
        const int nNamed = bStdout ? CRenderOptions::FORMAT_NONE : FormatOfName(o.m_strOutput);
        rule(nNamed == CRenderOptions::FORMAT_NONE || nNamed == o.m_nFormat,
             "the format agrees with the file's extension");
    }
    if (bStdout) {
        rule(!bPdf, "no PDF on standard output");
        rule(o.m_nCount == 1, "one maze on standard output");
        rule(!o.m_bStats, "no statistics beside a picture on standard output");
        rule(o.m_nAnswers != CRenderOptions::ANSWERS_SEPARATE,
             "no separate answers on standard output");
    }
    if (bPdf) {
        rule(!o.m_bUnit && o.m_nDpi == 0, "no --unit or --dpi for a PDF");
        rule(!o.m_bMargin, "no --margin for a PDF");
    } else {
        rule(!o.m_bPaper && !o.m_bLandscape, "--paper and --landscape only for a PDF");
        rule(o.m_strTitle.empty() && !o.m_bNameLine && !o.m_bPerPage,
             "--title, --name-line and --per-page only for a PDF");
    }
    if (bPicture) {
        std::int64_t nWidth = 0, nHeight = 0;
        const bool bSize = PictureSize(o, nWidth, nHeight);
        rule(bSize, "the picture size can be computed");
        // A 32-bit image of that size stays well inside what an int-indexed image allows.
        rule(!bSize || (nWidth >= 1 && nHeight >= 1 && nWidth <= 32767 && nHeight <= 32767 &&
                        nWidth * nHeight * 4 < (std::int64_t{1} << 31)),
             "the picture fits a 32-bit image");
    }
    return s;
}

// The option set as a command line in one fixed form: every value given with "=", the
// format always named, nothing abbreviated. strOutput, when not empty, replaces the file.
inline std::vector<std::string> CanonicalArgs(const CRenderOptions& o,
                                              const std::string& strOutput = std::string()) {
    static const char* const kFormats[] = {"", "png", "svg", "pdf"};
    std::vector<std::string> args;
    args.push_back("--size=" + o.m_size.Label());
    if (o.m_bSeed) {
        args.push_back("--seed=" + std::to_string(o.m_nSeed));
    }
    args.push_back("--count=" + std::to_string(o.m_nCount));
    if (!o.m_strOutput.empty()) {
        args.push_back("--output=" + (strOutput.empty() ? o.m_strOutput : strOutput));
    }
    if (o.m_nFormat >= CRenderOptions::FORMAT_PNG && o.m_nFormat <= CRenderOptions::FORMAT_PDF) {
        args.push_back(std::string("--format=") + kFormats[o.m_nFormat]);
    }
    if (o.m_bUnit) {
        args.push_back("--unit=" + std::to_string(o.m_nUnit));
    }
    if (o.m_nDpi != 0) {
        args.push_back("--dpi=" + std::to_string(o.m_nDpi));
    }
    if (o.m_bPaper) {
        args.push_back(o.m_nPaper == CRenderOptions::PAPER_LETTER ? "--paper=letter"
                                                                  : "--paper=a4");
    }
    if (o.m_bMarksGiven) {
        args.emplace_back(o.m_bMarks ? "--marks" : "--no-marks");
    }
    if (!o.m_bLegend) {
        args.emplace_back("--no-legend");
    }
    if (!o.m_strTitle.empty()) {
        args.push_back("--title=" + o.m_strTitle);
    }
    if (o.m_bStyle) {
        args.emplace_back(o.m_nStyle == CRenderOptions::STYLE_INK ? "--style=ink"
                                                                  : "--style=colour");
    }
    if (o.m_bLineWeight) {
        const std::string strPart = std::to_string(100 + o.m_nLineWeight % 100).substr(1);
        args.push_back("--line-weight=" + std::to_string(o.m_nLineWeight / 100) + "." + strPart);
    }
    if (o.m_bPerPage) {
        args.push_back("--per-page=" + std::to_string(o.m_nPerPage));
    }
    if (o.m_nGrade != CMazeGrade::GRADE_NONE) {
        args.push_back(std::string("--grade=") + CMazeGrade::Name(o.m_nGrade));
    }
    if (o.m_bAnswers) {
        args.emplace_back(o.m_nAnswers == CRenderOptions::ANSWERS_SEPARATE ? "--answers=separate"
                                                                           : "--answers=after");
    }
    if (o.m_bMargin) {
        args.push_back("--margin=" + std::to_string(o.m_nMargin));
    }
    const std::pair<BOOL, const char*> kFlags[] = {
        {o.m_bLandscape, "--landscape"}, {o.m_bSolution, "--solution"},
        {o.m_bFooter, "--footer"},       {o.m_bStats, "--stats"},
        {o.m_bJson, "--json"},           {o.m_bNameLine, "--name-line"},
    };
    for (const auto& [bOn, pszFlag] : kFlags) {
        if (bOn) {
            args.emplace_back(pszFlag);
        }
    }
    return args;
}

// The members that two parses of the same option set agree on, one per line.
inline std::string Describe(const CRenderOptions& o) {
    auto n = [](int v) { return std::to_string(v); };
    return "size " + o.m_size.Label() + " level " + n(o.m_nLevel) + "\nseed " +
           std::to_string(o.m_nSeed) + " " + n(o.m_bSeed) + "\ncount " + n(o.m_nCount) +
           "\noutput '" + o.m_strOutput + "'\nformat " + n(o.m_nFormat) + "\nunit " + n(o.m_nUnit) +
           " " + n(o.m_bUnit) + "\ndpi " + n(o.m_nDpi) + "\npaper " + n(o.m_nPaper) + " " +
           n(o.m_bPaper) + "\nflags " + n(o.m_bLandscape) + n(o.m_bSolution) + n(o.m_bFooter) +
           n(o.m_bStats) + n(o.m_bJson) + "\nmarks " + n(o.m_bMarks) + " " + n(o.m_bMarksGiven) +
           "\ntitle '" + o.m_strTitle + "'\nname line " + n(o.m_bNameLine) + "\nstyle " +
           n(o.m_nStyle) + " " + n(o.m_bStyle) + "\nline weight " + n(o.m_nLineWeight) + " " +
           n(o.m_bLineWeight) + "\nper page " + n(o.m_nPerPage) + " " + n(o.m_bPerPage) +
           "\ngrade " + n(o.m_nGrade) + "\nanswers " + n(o.m_nAnswers) + " " + n(o.m_bAnswers) +
           "\nmargin " + n(o.m_nMargin) + " " + n(o.m_bMargin) + "\n";
}

}  // namespace optionlines
