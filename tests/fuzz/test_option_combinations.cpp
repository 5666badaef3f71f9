// Every combination of tressaline-render's options, each at no value or at one of the ends of
// its range, with every kind of output and format: the parser accepts exactly the lines that
// the rules of the help text allow, with the values they give, whatever the order of the
// options; every refusal has a message; every accepted set keeps the rules that the option
// fuzzer checks and comes back the same from its canonical line. Where the fuzzer finds odd
// spellings and crashes by chance, this goes through the combinations one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/OptionLines.h"

namespace {

struct COutput {
    const char* pszName;  // nullptr: no -o
    int nFormat;          // the format its extension names
};

const COutput kOutputs[] = {
    {nullptr, CRenderOptions::FORMAT_NONE},
    {"a.png", CRenderOptions::FORMAT_PNG},
    {"dir.x/A.SVG", CRenderOptions::FORMAT_SVG},
    {"d/a.pdf", CRenderOptions::FORMAT_PDF},
    {"-", CRenderOptions::FORMAT_NONE},
    {"a.txt", CRenderOptions::FORMAT_NONE},
    {"dir.png/maze", CRenderOptions::FORMAT_NONE},
};
const char* const kFormats[] = {nullptr, "png", "svg", "pdf"};
const char* const kSeeds[] = {nullptr, "0", "4294967295"};
const char* const kCounts[] = {nullptr, "2", "10000"};
const char* const kUnits[] = {nullptr, "1", "36"};
const char* const kDpis[] = {nullptr, "50", "1200"};

// One line of the table: an index into each list above, and the flags.
struct CLine {
    int nOutput, nFormat, nSeed, nCount, nUnit, nDpi;
    bool bSize, bPaper, bLandscape, bSolution, bFooter, bStats, bJson;
};

// What a line must give when it is accepted.
struct CExpected {
    bool bAccepted = false;
    int nLevel = CRenderOptions::DEFAULT_LEVEL;
    int nFormat = CRenderOptions::FORMAT_NONE;
    int nUnit = CRenderOptions::DEFAULT_UNIT;
    int nCount = 1;
};

// The rules, from the help text: --json needs --stats; the seeds of a batch are all seeds;
// without -o only statistics; "-" takes a PNG or SVG of one maze and no statistics; the
// format comes from --format or the extension, and the two agree; --unit and --dpi exclude
// each other and go with PNG and SVG, --paper and --landscape with PDF; --dpi D sets the
// unit 3*D/100 rounded, halves up.
CExpected Expect(const CLine& l) {
    CExpected e;
    const std::uint64_t nSeed = l.nSeed == 0 ? 0 : std::stoull(kSeeds[l.nSeed]);
    e.nCount = l.nCount == 0 ? 1 : std::stoi(kCounts[l.nCount]);
    e.nLevel = l.bSize ? 8 : CRenderOptions::DEFAULT_LEVEL;
    const bool bUnit = l.nUnit != 0, bDpi = l.nDpi != 0;
    if ((l.bJson && !l.bStats) || (l.nSeed != 0 && nSeed + e.nCount - 1 > 0xFFFFFFFFu)) {
        return e;
    }
    const COutput& out = kOutputs[l.nOutput];
    if (out.pszName == nullptr) {
        e.bAccepted = l.bStats && l.nFormat == 0 && !bUnit && !bDpi && !l.bPaper && !l.bLandscape &&
                      !l.bSolution && !l.bFooter;
        return e;
    }
    const bool bStdout = std::string(out.pszName) == "-";
    e.nFormat = l.nFormat != 0 ? l.nFormat : out.nFormat;
    if (e.nFormat == CRenderOptions::FORMAT_NONE ||
        (out.nFormat != CRenderOptions::FORMAT_NONE && out.nFormat != e.nFormat)) {
        return e;
    }
    if (bStdout && (e.nFormat == CRenderOptions::FORMAT_PDF || e.nCount > 1 || l.bStats)) {
        return e;
    }
    if (bUnit && bDpi) {
        return e;
    }
    if (e.nFormat == CRenderOptions::FORMAT_PDF ? (bUnit || bDpi) : (l.bPaper || l.bLandscape)) {
        return e;
    }
    if (bUnit) {
        e.nUnit = std::stoi(kUnits[l.nUnit]);
    } else if (bDpi) {
        e.nUnit = std::clamp((3 * std::stoi(kDpis[l.nDpi]) + 50) / 100, 1, 36);
    }
    e.bAccepted = true;
    return e;
}

// The line's options, each with its value, in an order turned by nTurn.
std::vector<std::string> Args(const CLine& l, unsigned nTurn) {
    std::vector<std::vector<std::string>> options;
    auto add = [&options](std::vector<std::string> option) { options.push_back(option); };
    if (kOutputs[l.nOutput].pszName != nullptr) {
        add({"-o", kOutputs[l.nOutput].pszName});
    }
    if (l.nFormat != 0) {
        add({std::string("--format=") + kFormats[l.nFormat]});
    }
    if (l.nSeed != 0) {
        add({"--seed", kSeeds[l.nSeed]});
    }
    if (l.nCount != 0) {
        add({std::string("--count=") + kCounts[l.nCount]});
    }
    if (l.nUnit != 0) {
        add({"--unit", kUnits[l.nUnit]});
    }
    if (l.nDpi != 0) {
        add({std::string("--dpi=") + kDpis[l.nDpi]});
    }
    const std::pair<bool, std::vector<std::string>> kFlags[] = {
        {l.bSize, {"--size", "24x32"}},  {l.bPaper, {"--paper=letter"}},
        {l.bLandscape, {"--landscape"}}, {l.bSolution, {"--solution"}},
        {l.bFooter, {"--footer"}},       {l.bStats, {"--stats"}},
        {l.bJson, {"--json"}},
    };
    for (const auto& [bOn, option] : kFlags) {
        if (bOn) {
            add(option);
        }
    }
    std::vector<std::string> args;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const auto& option = options[(i + nTurn) % options.size()];
        args.insert(args.end(), option.begin(), option.end());
    }
    return args;
}

TEST(OptionCombinations, ParserAcceptsExactlyWhatTheRulesAllowWithTheirValues) {
    constexpr int nOutputs = static_cast<int>(sizeof(kOutputs) / sizeof(kOutputs[0]));
    int nLines = 0, nAccepted = 0, nFailures = 0;
    std::vector<int> acceptedByFormat(4, 0);
    for (int nFlags = 0; nFlags < (1 << 7); ++nFlags) {
        for (int nValues = 0; nValues < 3 * 3 * 3 * 3 * 4 * nOutputs; ++nValues) {
            int v = nValues;
            CLine l{};
            l.nSeed = v % 3, v /= 3;
            l.nCount = v % 3, v /= 3;
            l.nUnit = v % 3, v /= 3;
            l.nDpi = v % 3, v /= 3;
            l.nFormat = v % 4, v /= 4;
            l.nOutput = v;
            l.bSize = (nFlags & 1) != 0;
            l.bPaper = (nFlags & 2) != 0;
            l.bLandscape = (nFlags & 4) != 0;
            l.bSolution = (nFlags & 8) != 0;
            l.bFooter = (nFlags & 16) != 0;
            l.bStats = (nFlags & 32) != 0;
            l.bJson = (nFlags & 64) != 0;
            const std::vector<std::string> args = Args(l, static_cast<unsigned>(nLines));
            ++nLines;
            const CExpected e = Expect(l);
            CRenderOptions o;
            const int nResult = optionlines::Parse(o, args);
            std::string strWrong;
            if (nResult != (e.bAccepted ? CRenderOptions::PARSE_OK : CRenderOptions::PARSE_ERROR)) {
                strWrong = e.bAccepted ? "refused (" + o.m_strError + ")" : "accepted";
            } else if (!e.bAccepted && o.m_strError.empty()) {
                strWrong = "refused without a message";
            } else if (e.bAccepted) {
                ++nAccepted;
                ++acceptedByFormat[static_cast<std::size_t>(e.nFormat)];
                CRenderOptions back;
                const unsigned nSeed = l.nSeed == 0 ? 0u : std::stoul(kSeeds[l.nSeed]);
                const int nDpi = l.nDpi == 0 ? 0 : std::stoi(kDpis[l.nDpi]);
                if (o.m_nLevel != e.nLevel || o.m_nFormat != e.nFormat || o.m_nUnit != e.nUnit ||
                    o.m_nCount != e.nCount || o.m_nSeed != nSeed || o.m_bSeed != (l.nSeed != 0) ||
                    o.m_nDpi != nDpi || o.m_bUnit != (l.nUnit != 0) ||
                    o.m_nPaper !=
                        (l.bPaper ? CRenderOptions::PAPER_LETTER : CRenderOptions::PAPER_A4) ||
                    o.m_bLandscape != l.bLandscape || o.m_bSolution != l.bSolution ||
                    o.m_bFooter != l.bFooter || o.m_bStats != l.bStats || o.m_bJson != l.bJson ||
                    o.m_strOutput != (kOutputs[l.nOutput].pszName == nullptr
                                          ? std::string()
                                          : std::string(kOutputs[l.nOutput].pszName))) {
                    strWrong = "accepted with other values:\n" + optionlines::Describe(o);
                } else if (const std::string s = optionlines::Violations(o); !s.empty()) {
                    strWrong = "accepted, breaking " + s;
                } else if (optionlines::Parse(back, optionlines::CanonicalArgs(o)) !=
                               CRenderOptions::PARSE_OK ||
                           optionlines::Describe(back) != optionlines::Describe(o)) {
                    strWrong = "not the same from its canonical line";
                }
            }
            if (!strWrong.empty() && ++nFailures <= 20) {
                ADD_FAILURE() << optionlines::JoinArgs(args) << ": " << strWrong;
            }
        }
    }
    EXPECT_EQ(nFailures, 0) << "of " << nLines << " lines";
    // Each kind of output is among the accepted lines.
    for (int nFormat = 0; nFormat < 4; ++nFormat) {
        EXPECT_GT(acceptedByFormat[static_cast<std::size_t>(nFormat)], 10) << "format " << nFormat;
    }
    std::printf("%d lines, %d accepted\n", nLines, nAccepted);
}

// The options of pictures and worksheets, each absent or at a value, crossed with every kind
// of output and format: margins for pictures; titles, name lines and mazes a page for PDF;
// answer keys after or apart, which ask for the way and need a file; marks on a PDF unless
// refused and on a picture only when asked for; styles and line weights for both.
struct CSheetLine {
    int nOutput, nFormat, nMargin, nPerPage, nAnswers, nMarks, nLineWeight;
    bool bTitle, bNameLine, bInk, bStats, bSolution;
};

const char* const kMargins[] = {nullptr, "0", "1000"};
const char* const kPerPages[] = {nullptr, "6"};
const char* const kAnswers[] = {nullptr, "after", "separate"};
const char* const kMarks[] = {nullptr, "--marks", "--no-marks"};
const char* const kLineWeights[] = {nullptr, "0.5", "3"};

bool ExpectSheet(const CSheetLine& l, int& rFormat) {
    const COutput& out = kOutputs[l.nOutput];
    rFormat = l.nFormat != 0 ? l.nFormat : out.nFormat;
    const bool bPictureOption = l.nMargin != 0 || l.nPerPage != 0 || l.nAnswers != 0 ||
                                l.nMarks != 0 || l.nLineWeight != 0 || l.bTitle || l.bNameLine ||
                                l.bInk || l.bSolution;
    if (out.pszName == nullptr) {
        rFormat = CRenderOptions::FORMAT_NONE;
        return l.bStats && l.nFormat == 0 && !bPictureOption;
    }
    const bool bStdout = std::string(out.pszName) == "-";
    if (rFormat == CRenderOptions::FORMAT_NONE ||
        (out.nFormat != CRenderOptions::FORMAT_NONE && out.nFormat != rFormat)) {
        return false;
    }
    if (bStdout && (rFormat == CRenderOptions::FORMAT_PDF || l.bStats || l.nAnswers == 2)) {
        return false;
    }
    if (rFormat == CRenderOptions::FORMAT_PDF) {
        return l.nMargin == 0;
    }
    return !l.bTitle && !l.bNameLine && l.nPerPage == 0;
}

TEST(OptionCombinations, SheetOptionsGoWithTheirFormats) {
    constexpr int nOutputs = static_cast<int>(sizeof(kOutputs) / sizeof(kOutputs[0]));
    int nLines = 0, nAccepted = 0, nFailures = 0;
    for (int nFlags = 0; nFlags < (1 << 5); ++nFlags) {
        for (int nValues = 0; nValues < 3 * 2 * 3 * 3 * 3 * 4 * nOutputs; ++nValues) {
            int v = nValues;
            CSheetLine l{};
            l.nMargin = v % 3, v /= 3;
            l.nPerPage = v % 2, v /= 2;
            l.nAnswers = v % 3, v /= 3;
            l.nMarks = v % 3, v /= 3;
            l.nLineWeight = v % 3, v /= 3;
            l.nFormat = v % 4, v /= 4;
            l.nOutput = v;
            l.bTitle = (nFlags & 1) != 0;
            l.bNameLine = (nFlags & 2) != 0;
            l.bInk = (nFlags & 4) != 0;
            l.bStats = (nFlags & 8) != 0;
            l.bSolution = (nFlags & 16) != 0;

            // The options, each with its value, in an order turned by the line's number.
            std::vector<std::vector<std::string>> options;
            if (kOutputs[l.nOutput].pszName != nullptr) {
                options.push_back({"-o", kOutputs[l.nOutput].pszName});
            }
            if (l.nFormat != 0) {
                options.push_back({std::string("--format=") + kFormats[l.nFormat]});
            }
            const std::pair<const char* const*, int> kValued[] = {{kMargins, l.nMargin},
                                                                  {kPerPages, l.nPerPage},
                                                                  {kAnswers, l.nAnswers},
                                                                  {kLineWeights, l.nLineWeight}};
            const char* const kNames[] = {"--margin", "--per-page", "--answers", "--line-weight"};
            for (int k = 0; k < 4; ++k) {
                if (kValued[k].second != 0) {
                    options.push_back({kNames[k], kValued[k].first[kValued[k].second]});
                }
            }
            if (l.nMarks != 0) {
                options.push_back({kMarks[l.nMarks]});
            }
            const std::pair<bool, const char*> kFlags[] = {{l.bTitle, "--title=Ab \xc3\xa9"},
                                                           {l.bNameLine, "--name-line"},
                                                           {l.bInk, "--style=ink"},
                                                           {l.bStats, "--stats"},
                                                           {l.bSolution, "--solution"}};
            for (const auto& [bOn, pszArg] : kFlags) {
                if (bOn) {
                    options.push_back({pszArg});
                }
            }
            std::vector<std::string> args;
            for (std::size_t k = 0; k < options.size(); ++k) {
                const auto& option =
                    options[(k + static_cast<std::size_t>(nLines)) % options.size()];
                args.insert(args.end(), option.begin(), option.end());
            }
            ++nLines;

            int nFormat = 0;
            const bool bAccepted = ExpectSheet(l, nFormat);
            CRenderOptions o;
            const int nResult = optionlines::Parse(o, args);
            std::string strWrong;
            if (nResult != (bAccepted ? CRenderOptions::PARSE_OK : CRenderOptions::PARSE_ERROR)) {
                strWrong = bAccepted ? "refused (" + o.m_strError + ")" : "accepted";
            } else if (!bAccepted && o.m_strError.empty()) {
                strWrong = "refused without a message";
            } else if (bAccepted) {
                ++nAccepted;
                const bool bMarks =
                    l.nMarks == 0 ? nFormat == CRenderOptions::FORMAT_PDF : l.nMarks == 1;
                if (o.m_nFormat != nFormat || o.m_bMarks != bMarks ||
                    o.m_nMargin != (l.nMargin == 2 ? 1000 : 0) ||
                    o.m_nPerPage != (l.nPerPage == 1 ? 6 : 1) ||
                    o.m_nAnswers != (l.nAnswers == 2 ? CRenderOptions::ANSWERS_SEPARATE
                                                     : CRenderOptions::ANSWERS_AFTER) ||
                    o.m_bSolution != (l.bSolution || l.nAnswers != 0) ||
                    o.m_nLineWeight != (l.nLineWeight == 0   ? 100
                                        : l.nLineWeight == 1 ? 50
                                                             : 300) ||
                    o.m_nStyle !=
                        (l.bInk ? CRenderOptions::STYLE_INK : CRenderOptions::STYLE_COLOUR) ||
                    o.m_strTitle != (l.bTitle ? "Ab \xc3\xa9" : "") ||
                    o.m_bNameLine != l.bNameLine) {
                    strWrong = "accepted with other values:\n" + optionlines::Describe(o);
                } else if (const std::string s = optionlines::Violations(o); !s.empty()) {
                    strWrong = "accepted, breaking " + s;
                } else {
                    CRenderOptions back;
                    if (optionlines::Parse(back, optionlines::CanonicalArgs(o)) !=
                            CRenderOptions::PARSE_OK ||
                        optionlines::Describe(back) != optionlines::Describe(o)) {
                        strWrong = "not the same from its canonical line";
                    }
                }
            }
            if (!strWrong.empty() && ++nFailures <= 20) {
                ADD_FAILURE() << optionlines::JoinArgs(args) << ": " << strWrong;
            }
        }
    }
    EXPECT_EQ(nFailures, 0) << "of " << nLines << " lines";
    EXPECT_GT(nAccepted, 1000);
    std::printf("%d lines, %d accepted\n", nLines, nAccepted);
}

}  // namespace
