// Command lines of tressaline-render as data, for the option fuzzer and for the test that
// runs the lines it accepts through the real tool: an input split into arguments, what an
// accepted option set must satisfy, and the same option set written back as a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/RenderOptions.h"

namespace optionlines {

constexpr int kMaxArgs = 64;

// Words that the byte 0x01 and the byte after it stand for, so that random changes to an
// input often make whole option lines: 0x01 0x06 is "--unit", 0x01 0x1c is "36".
constexpr const char* kWords[] = {
    "--size", "--seed",    "--count",     "--output",   "-o",       "--format", "--unit",
    "--dpi",  "--paper",   "--landscape", "--solution", "--footer", "--stats",  "--json",
    "--help", "--version", "--",          "-",          "a.png",    "a.svg",    "a.pdf",
    "png",    "svg",       "pdf",         "letter",     "a4",       "24x32",    "6x8",
    "36",     "1200",      "4294967295",  "10000",      "-h",       "-V",       "=",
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

// Interior rows and columns of a level, read from its label ("12x16": 12 rows, 16 columns);
// false for a level without a label.
inline bool RowsAndColumns(int nLevel, int& rRows, int& rColumns) {
    const std::string label = CRenderOptions::SizeLabel(nLevel);
    const std::size_t nX = label.find('x');
    if (nX == std::string::npos || nX == 0 || nX + 1 >= label.size()) {
        return false;
    }
    rRows = std::stoi(label.substr(0, nX));
    rColumns = std::stoi(label.substr(nX + 1));
    return rRows > 0 && rColumns > 0;
}

// Width and height in pixels of the PNG or SVG picture the options ask for: a cell is
// 10 units, and the footer strip 5 units but at least 16 pixels. The sums are done in
// 64 bits so that a bad unit shows as a bad size, not as an overflow.
inline bool PictureSize(const CRenderOptions& o, std::int64_t& rWidth, std::int64_t& rHeight) {
    int nRows = 0, nColumns = 0;
    if (!RowsAndColumns(o.m_nLevel, nRows, nColumns)) {
        return false;
    }
    const std::int64_t nCell = 10 * static_cast<std::int64_t>(o.m_nUnit);
    const std::int64_t nFooter = 5 * static_cast<std::int64_t>(o.m_nUnit);
    rWidth = nCell * nColumns;
    rHeight = nCell * nRows + (o.m_bFooter ? (nFooter < 16 ? 16 : nFooter) : 0);
    return true;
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

    rule(o.m_nLevel >= 2 && o.m_nLevel <= 8, "level from 2 to 8");
    int nRows = 0, nColumns = 0;
    rule(RowsAndColumns(o.m_nLevel, nRows, nColumns), "the level has a size label");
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
    if (bNoOutput) {
        rule(o.m_bStats, "no output only with --stats");
        rule(o.m_nFormat == CRenderOptions::FORMAT_NONE, "no format without an output");
        rule(!o.m_bUnit && o.m_nDpi == 0 && !o.m_bPaper && !o.m_bLandscape && !o.m_bSolution &&
                 !o.m_bFooter,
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
    }
    if (bPdf) {
        rule(!o.m_bUnit && o.m_nDpi == 0, "no --unit or --dpi for a PDF");
    } else {
        rule(!o.m_bPaper && !o.m_bLandscape, "--paper and --landscape only for a PDF");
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
    args.push_back(std::string("--size=") + CRenderOptions::SizeLabel(o.m_nLevel));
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
    const std::pair<BOOL, const char*> kFlags[] = {
        {o.m_bLandscape, "--landscape"}, {o.m_bSolution, "--solution"}, {o.m_bFooter, "--footer"},
        {o.m_bStats, "--stats"},         {o.m_bJson, "--json"},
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
    return "level " + std::to_string(o.m_nLevel) + "\nseed " + std::to_string(o.m_nSeed) + " " +
           std::to_string(o.m_bSeed) + "\ncount " + std::to_string(o.m_nCount) + "\noutput '" +
           o.m_strOutput + "'\nformat " + std::to_string(o.m_nFormat) + "\nunit " +
           std::to_string(o.m_nUnit) + " " + std::to_string(o.m_bUnit) + "\ndpi " +
           std::to_string(o.m_nDpi) + "\npaper " + std::to_string(o.m_nPaper) + " " +
           std::to_string(o.m_bPaper) + "\nflags " + std::to_string(o.m_bLandscape) +
           std::to_string(o.m_bSolution) + std::to_string(o.m_bFooter) +
           std::to_string(o.m_bStats) + std::to_string(o.m_bJson) + "\n";
}

}  // namespace optionlines
