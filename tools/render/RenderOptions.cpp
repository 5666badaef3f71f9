/*
 * Turns the command line into checked settings for a render run. Parse walks the arguments, finds
 * each option in the kOptions table and hands its value to Apply, which tests that value alone and
 * stores it. Only when the whole line is read does Check test how the settings go together and
 * fill in what depends on several of them: the format, the unit and the marks. CheckGrade comes
 * last, as it needs the final size. The first error ends the parse, with its message in m_strError
 * and PARSE_ERROR as the result.
 */
#include "tools/render/RenderOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sheets/MazeGrade.h"

#ifndef TRESSALINE_VERSION
// Stands in when the build defines no version. It must be a string literal, since VersionText
// joins it to other text.
#define TRESSALINE_VERSION "0"
#endif

namespace {

// Ties a row of kOptions to its case in Apply. The numbers are not kept anywhere else here, so the
// order is free.
enum EOption {
    OPT_SIZE,
    OPT_SEED,
    OPT_COUNT,
    OPT_OUTPUT,
    OPT_FORMAT,
    OPT_UNIT,
    OPT_DPI,
    OPT_PAPER,
    OPT_LANDSCAPE,
    OPT_SOLUTION,
    OPT_FOOTER,
    OPT_STATS,
    OPT_JSON,
    OPT_MARKS,
    OPT_NO_MARKS,
    OPT_NO_LEGEND,
    OPT_TITLE,
    OPT_NAME_LINE,
    OPT_STYLE,
    OPT_LINE_WEIGHT,
    OPT_PER_PAGE,
    OPT_GRADE,
    OPT_ANSWERS,
    OPT_MARGIN,
    OPT_JOBS,
    OPT_PROGRESS,
    OPT_NO_PROGRESS,
    OPT_HELP,
    OPT_VERSION,
};

// One option as Parse sees it: bValue decides whether the next argument is consumed, and whether
// "--name=value" is allowed.
struct COptionDef {
    const char* pszLong;
    char cShort;  // 0: none
    bool bValue;
    EOption nOption;
};

// Parse takes any unambiguous beginning of a long name, so a new row can make a shorthand
// ambiguous that worked before. Short letters must differ, because the search for them keeps the
// last row that fits. The order of rows shows only in the list of an "is ambiguous" message.
constexpr COptionDef kOptions[] = {
    {"size", 0, true, OPT_SIZE},
    {"seed", 0, true, OPT_SEED},
    {"count", 0, true, OPT_COUNT},
    {"output", 'o', true, OPT_OUTPUT},
    {"format", 0, true, OPT_FORMAT},
    {"unit", 0, true, OPT_UNIT},
    {"dpi", 0, true, OPT_DPI},
    {"paper", 0, true, OPT_PAPER},
    {"landscape", 0, false, OPT_LANDSCAPE},
    {"solution", 0, false, OPT_SOLUTION},
    {"footer", 0, false, OPT_FOOTER},
    {"stats", 0, false, OPT_STATS},
    {"json", 0, false, OPT_JSON},
    {"marks", 0, false, OPT_MARKS},
    {"no-marks", 0, false, OPT_NO_MARKS},
    {"no-legend", 0, false, OPT_NO_LEGEND},
    {"title", 0, true, OPT_TITLE},
    {"name-line", 0, false, OPT_NAME_LINE},
    {"style", 0, true, OPT_STYLE},
    {"line-weight", 0, true, OPT_LINE_WEIGHT},
    {"per-page", 0, true, OPT_PER_PAGE},
    {"grade", 0, true, OPT_GRADE},
    {"answers", 0, true, OPT_ANSWERS},
    {"margin", 0, true, OPT_MARGIN},
    {"jobs", 'j', true, OPT_JOBS},
    {"progress", 0, false, OPT_PROGRESS},
    {"no-progress", 0, false, OPT_NO_PROGRESS},
    {"help", 'h', false, OPT_HELP},
    {"version", 'V', false, OPT_VERSION},
};

// Indexed by level less kFirstLevel, so it needs one entry for each level up to kLastLevel, in the
// order of the levels.
constexpr const char* kSizeLabels[] = {"6x8", "9x12", "12x16", "15x20", "18x24", "21x28", "24x32"};
constexpr int kFirstLevel = CMazeSize::FIRST_LEVEL;
constexpr int kLastLevel = CMazeSize::LAST_LEVEL;

// A whole decimal number from nMin to nMax: digits only, no sign, no spaces.
bool ParseNumber(const std::string& s, std::uint64_t nMin, std::uint64_t nMax,
                 std::uint64_t& rValue) {
    // Twelve digits at most keep n below 10^12, so the sum below cannot overflow 64 bits before
    // the range is tested. Leading zeros count as digits: "007" is 7, but thirteen zeros are
    // refused.
    if (s.empty() || s.size() > 12) {
        return false;
    }
    std::uint64_t n = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        n = n * 10 + static_cast<unsigned>(ch - '0');
    }
    if (n < nMin || n > nMax) {
        return false;
    }
    // Written only on success, so a refused text leaves the caller's value as it was.
    rValue = n;
    return true;
}

// A decimal number with at most two decimals ("1", "0.5", "2.25"), in hundredths, from nMin
// to nMax hundredths.
bool ParseHundredths(const std::string& s, int nMin, int nMax, int& rValue) {
    // Without a dot nDot is npos, and substr then takes the whole text as the whole part.
    const std::size_t nDot = s.find('.');
    const std::string whole = s.substr(0, nDot);
    const std::string part = nDot == std::string::npos ? std::string() : s.substr(nDot + 1);
    std::uint64_t nWhole = 0;
    // Digits are needed on both sides of a dot: ".5" and "1." are refused. The limit of 1000 on
    // the whole part keeps the result at 100099 or less, which fits an int.
    if (whole.empty() || !ParseNumber(whole, 0, 1000, nWhole) ||
        (nDot != std::string::npos && (part.empty() || part.size() > 2))) {
        return false;
    }
    std::uint64_t nPart = 0;
    // Catches what the length test lets through, such as "1.x" or "1..".
    if (!part.empty() && !ParseNumber(part, 0, 99, nPart)) {
        return false;
    }
    // A single decimal means tenths: "0.5" gives 0 * 100 + 5 * 10 = 50, while "1.05" has the
    // two-digit part "05" and gives 105.
    const std::uint64_t n = nWhole * 100 + (part.size() == 1 ? nPart * 10 : nPart);
    if (n < static_cast<std::uint64_t>(nMin) || n > static_cast<std::uint64_t>(nMax)) {
        return false;
    }
    rValue = static_cast<int>(n);
    return true;
}

// What is wrong with a title, or empty when it can be printed: UTF-8 text of at most
// nMost characters, without control characters.
std::string TitleProblem(const std::string& s, int nMost) {
    if (s.empty()) {
        return "the title is empty";
    }
    int nChars = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading byte tells the length of the sequence. A continuation byte (0x80 to 0xBF) in
        // this place, or a byte from 0xF8 up, gives 0 and is refused.
        std::size_t nLen = c < 0x80         ? 1
                           : (c >> 5) == 6  ? 2
                           : (c >> 4) == 14 ? 3
                           : (c >> 3) == 30 ? 4
                                            : 0;
        // A sequence cut off by the end of the text is refused here, before the loop below reads
        // its further bytes.
        if (nLen == 0 || i + nLen > s.size()) {
            return "the title is not UTF-8 text";
        }
        // The mask keeps the payload bits of the leading byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For the bytes C3 A9 that leaves 3, and the loop makes 3 << 6 | 0x29 =
        // 0xE9.
        std::uint32_t nCode = nLen == 1 ? c : c & (0x7F >> nLen);
        for (std::size_t k = 1; k < nLen; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            // Every byte after the first must have the form 10xxxxxx.
            if ((cc >> 6) != 2) {
                return "the title is not UTF-8 text";
            }
            nCode = nCode << 6 | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not text.
        constexpr std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast holds the smallest code point that needs each length. The bytes C0 80 decode to
        // 0, below the 0x80 that two bytes must reach, and so are refused.
        if (nCode < kLeast[nLen] || (nCode >= 0xD800 && nCode <= 0xDFFF) || nCode > 0x10FFFF) {
            return "the title is not UTF-8 text";
        }
        // Covers the controls below the space, tab and line feed among them, then DEL and the
        // range 0x80 to 0x9F.
        if (nCode < 0x20 || (nCode >= 0x7F && nCode < 0xA0)) {
            return "the title holds a control character";
        }
        // Counts code points, not bytes: a hundred two-byte letters are 200 bytes and count as
        // 100. A letter followed by a combining accent counts as two.
        ++nChars;
        i += nLen;
    }
    // Tested after the loop, so a long title that is also malformed is reported as malformed.
    if (nChars > nMost) {
        return "the title is longer than " + std::to_string(nMost) + " characters";
    }
    return std::string();
}

// Changes ASCII letters only and does not depend on the locale. Bytes of multi-byte characters
// pass through, so a value quoted in a message can stay in its original spelling while its lowered
// copy is compared.
std::string Lower(std::string s) {
    for (char& ch : s) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return s;
}

// The format that a file name's extension names, FORMAT_NONE for any other.
int FormatOfPath(const std::string& strPath) {
    const std::size_t nSlash = strPath.find_last_of('/');
    const std::size_t nDot = strPath.find_last_of('.');
    // A dot before the last slash belongs to a directory: "out.d/maze" has no extension.
    // "maze.PNG" counts as png, and "maze." has an empty extension that matches none.
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash)) {
        return CRenderOptions::FORMAT_NONE;
    }
    const std::string ext = Lower(strPath.substr(nDot + 1));
    if (ext == "png") {
        return CRenderOptions::FORMAT_PNG;
    }
    if (ext == "svg") {
        return CRenderOptions::FORMAT_SVG;
    }
    if (ext == "pdf") {
        return CRenderOptions::FORMAT_PDF;
    }
    return CRenderOptions::FORMAT_NONE;
}

// The spelling used in messages, the same as --format accepts.
const char* FormatName(int nFormat) {
    switch (nFormat) {
        case CRenderOptions::FORMAT_PNG:
            return "png";
        case CRenderOptions::FORMAT_SVG:
            return "svg";
        case CRenderOptions::FORMAT_PDF:
            return "pdf";
        default:
            return "none";
    }
}

}  // namespace

const char* CRenderOptions::SizeLabel(int nLevel) {
    // Guards the table: a level outside the program's own sizes has no label and gives an empty
    // string.
    if (nLevel < kFirstLevel || nLevel > kLastLevel) {
        return "";
    }
    return kSizeLabels[nLevel - kFirstLevel];
}

// A cell of 0.3 inch at nDpi dots per inch is 0.3 * nDpi pixels, that is 10 * unit.
int CRenderOptions::UnitForDpi(int nDpi) {
    // Dividing by 100.0 keeps the fraction for rounding: 96 dpi gives 2.88 and so 3, where
    // whole-number division would give 2. 300 dpi gives 9.
    const long nUnit = std::lround(nDpi * 3 / 100.0);
    // Very low resolutions round to 0 (1 dpi gives 0.03), which would leave a cell no pixels, so 1
    // is the least.
    return nUnit < 1 ? 1 : (nUnit > MAX_UNIT ? MAX_UNIT : static_cast<int>(nUnit));
}

// Lets Parse store a message and leave in one statement.
int CRenderOptions::Fail(const std::string& strMessage) {
    m_strError = strMessage;
    return PARSE_ERROR;
}

// Stores one option, judged without regard to the others, since those may still follow on the
// line. A repeated option overwrites its earlier value. Flags such as m_bUnit record that an
// option was given, which Check could not tell from a value that has a default. strName is the
// name for messages, "-o" or "--output" as used.
BOOL CRenderOptions::Apply(int nOption, const std::string& strName, const std::string& strValue) {
    std::uint64_t n = 0;
    switch (nOption) {
        case OPT_SIZE: {
            CMazeSize size;
            // Parse words its own message into m_strError. The result goes to a local first, so
            // m_size and m_nLevel change together.
            if (!CMazeSize::Parse(strValue, size, m_strError)) {
                return FALSE;
            }
            m_size = size;
            m_nLevel = size.GetLevel();
            return TRUE;
        }
        case OPT_SEED:
            // The range is that of a 32-bit unsigned, so the cast below loses nothing.
            if (!ParseNumber(strValue, 0, 0xFFFFFFFFu, n)) {
                m_strError = strName + ": '" + strValue + "' is not a number from 0 to 4294967295";
                return FALSE;
            }
            m_nSeed = static_cast<unsigned>(n);
            m_bSeed = TRUE;
            return TRUE;
        case OPT_COUNT:
            if (!ParseNumber(strValue, 1, MAX_COUNT, n)) {
                m_strError = strName + ": '" + strValue + "' is not a number from 1 to " +
                             std::to_string(MAX_COUNT);
                return FALSE;
            }
            m_nCount = static_cast<int>(n);
            return TRUE;
        case OPT_OUTPUT:
            if (strValue.empty()) {
                m_strError = strName + ": the file name is empty";
                return FALSE;
            }
            // "-" is stored like any name; Check gives it the meaning of standard output.
            m_strOutput = strValue;
            return TRUE;
        case OPT_FORMAT: {
            const std::string f = Lower(strValue);
            m_nFormat = f == "png"   ? FORMAT_PNG
                        : f == "svg" ? FORMAT_SVG
                        : f == "pdf" ? FORMAT_PDF
                                     : FORMAT_NONE;
            // FORMAT_NONE serves both as "not given" and as "not known", so it must never be
            // accepted as a choice.
            if (m_nFormat == FORMAT_NONE) {
                m_strError = "unknown format '" + strValue + "' (choose png, svg or pdf)";
                return FALSE;
            }
            return TRUE;
        }
        case OPT_UNIT:
            if (!ParseNumber(strValue, 1, MAX_UNIT, n)) {
                m_strError = strName + ": '" + strValue + "' is not a number from 1 to " +
                             std::to_string(MAX_UNIT);
                return FALSE;
            }
            m_nUnit = static_cast<int>(n);
            m_bUnit = TRUE;
            return TRUE;
        case OPT_DPI:
            // Zero is refused, which lets Check read m_nDpi != 0 as "--dpi was given" without a
            // flag of its own.
            if (!ParseNumber(strValue, 1, MAX_DPI, n)) {
                m_strError = strName + ": '" + strValue + "' is not a number from 1 to " +
                             std::to_string(MAX_DPI);
                return FALSE;
            }
            m_nDpi = static_cast<int>(n);
            return TRUE;
        case OPT_PAPER: {
            const std::string p = Lower(strValue);
            if (p == "a4") {
                m_nPaper = PAPER_A4;
            } else if (p == "letter") {
                m_nPaper = PAPER_LETTER;
            } else {
                m_strError = "unknown paper '" + strValue + "' (choose a4 or letter)";
                return FALSE;
            }
            m_bPaper = TRUE;
            return TRUE;
        }
        case OPT_LANDSCAPE:
            m_bLandscape = TRUE;
            return TRUE;
        case OPT_SOLUTION:
            m_bSolution = TRUE;
            return TRUE;
        case OPT_FOOTER:
            m_bFooter = TRUE;
            return TRUE;
        case OPT_STATS:
            m_bStats = TRUE;
            return TRUE;
        case OPT_JSON:
            m_bJson = TRUE;
            return TRUE;
        case OPT_MARKS:
        case OPT_NO_MARKS:
            // Of --marks and --no-marks the last one on the line wins. m_bMarksGiven then stops
            // Check from putting the format's default in its place.
            m_bMarks = nOption == OPT_MARKS ? TRUE : FALSE;
            m_bMarksGiven = TRUE;
            return TRUE;
        case OPT_NO_LEGEND:
            m_bLegend = FALSE;
            return TRUE;
        case OPT_TITLE: {
            // An empty title counts as a problem, so an empty m_strTitle can mean that no title
            // was given.
            const std::string strProblem = TitleProblem(strValue, MAX_TITLE);
            if (!strProblem.empty()) {
                m_strError = strName + ": " + strProblem;
                return FALSE;
            }
            m_strTitle = strValue;
            return TRUE;
        }
        case OPT_NAME_LINE:
            m_bNameLine = TRUE;
            return TRUE;
        case OPT_STYLE: {
            const std::string st = Lower(strValue);
            if (st == "colour" || st == "color") {
                m_nStyle = STYLE_COLOUR;
            } else if (st == "ink") {
                m_nStyle = STYLE_INK;
            } else {
                m_strError = "unknown style '" + strValue + "' (choose colour or ink)";
                return FALSE;
            }
            m_bStyle = TRUE;
            return TRUE;
        }
        case OPT_LINE_WEIGHT:
            // Kept in hundredths, so that "1.5" is stored as 150 and the limits are compared as
            // whole numbers.
            if (!ParseHundredths(strValue, MIN_LINE_WEIGHT, MAX_LINE_WEIGHT, m_nLineWeight)) {
                m_strError = strName + ": '" + strValue +
                             "' is not a number from 0.5 to 3 (at most two decimals)";
                return FALSE;
            }
            m_bLineWeight = TRUE;
            return TRUE;
        case OPT_PER_PAGE:
            // Compared as text, so "02" or "4 " is refused and the first character is the whole
            // number.
            if (strValue != "1" && strValue != "2" && strValue != "4" && strValue != "6") {
                m_strError = strName + ": '" + strValue + "' is not 1, 2, 4 or 6";
                return FALSE;
            }
            m_nPerPage = strValue[0] - '0';
            m_bPerPage = TRUE;
            return TRUE;
        case OPT_GRADE:
            m_nGrade = CMazeGrade::FromName(Lower(strValue).c_str());
            if (m_nGrade == CMazeGrade::GRADE_NONE) {
                m_strError = "unknown grade '" + strValue + "' (choose easy, medium or hard)";
                return FALSE;
            }
            return TRUE;
        case OPT_ANSWERS: {
            const std::string a = Lower(strValue);
            if (a == "after") {
                m_nAnswers = ANSWERS_AFTER;
            } else if (a == "separate") {
                m_nAnswers = ANSWERS_SEPARATE;
            } else {
                m_strError = "unknown answers '" + strValue + "' (choose after or separate)";
                return FALSE;
            }
            m_bAnswers = TRUE;
            // It also means that Check treats --answers without an output file as a picture option
            // twice over, through m_bSolution and m_bAnswers.
            m_bSolution = TRUE;  // asking where the keys go asks for keys
            return TRUE;
        }
        case OPT_MARGIN:
            if (!ParseNumber(strValue, 0, MAX_MARGIN, n)) {
                m_strError = strName + ": '" + strValue + "' is not a number from 0 to " +
                             std::to_string(MAX_MARGIN);
                return FALSE;
            }
            m_nMargin = static_cast<int>(n);
            m_bMargin = TRUE;
            return TRUE;
        case OPT_JOBS:
            if (!ParseNumber(strValue, 1, MAX_JOBS, n)) {
                m_strError = strName + ": '" + strValue + "' is not a number from 1 to " +
                             std::to_string(MAX_JOBS);
                return FALSE;
            }
            m_nJobs = static_cast<int>(n);
            return TRUE;
        case OPT_PROGRESS:
            m_nProgress = PROGRESS_ALWAYS;
            return TRUE;
        case OPT_NO_PROGRESS:
            m_nProgress = PROGRESS_NEVER;
            return TRUE;
        // Parse handles --help and --version itself, and the other rows of kOptions have a case
        // above. A new option without a case would be accepted and do nothing.
        default:
            return TRUE;
    }
}

// Returns PARSE_HELP or PARSE_VERSION when asked for, PARSE_OK when the options are complete and
// agree, else PARSE_ERROR with the message set.
int CRenderOptions::Parse(int argc, const char* const* argv) {
    // Help and version are noted, not acted on at once, so a wrong option later on the line is
    // still reported.
    bool bHelp = false;
    bool bVersion = false;
    bool bOptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // No argument stands on its own here; files are named with -o. After this test the
        // argument has at least two characters, so arg[1] can be read. A "-" meant for -o does not
        // come this way, because it is consumed as a value further down.
        if (bOptionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            return Fail("unexpected argument '" + arg + "'");
        }
        if (arg == "--") {
            // Nothing may follow "--" either: the next argument fails the test above.
            bOptionsEnded = true;
            continue;
        }
        const COptionDef* pDef = nullptr;
        std::string strName;
        std::string strValue;
        bool bHasValue = false;
        if (arg[1] == '-') {
            // --name, --name=value, or an unambiguous beginning of a name.
            const std::size_t nEq = arg.find('=');
            // The first "=" ends the name, so "--title=a=b" has the value "a=b". For "--size=6x8"
            // nEq is 6 and the name is the 4 characters from position 2.
            const std::string name = arg.substr(2, nEq == std::string::npos ? nEq : nEq - 2);
            if (nEq != std::string::npos) {
                strValue = arg.substr(nEq + 1);
                bHasValue = true;
            }
            std::vector<const COptionDef*> matches;
            for (const COptionDef& def : kOptions) {
                // An exact name wins over beginnings found earlier in the table, which assign
                // throws away.
                if (name == def.pszLong) {
                    matches.assign(1, &def);
                    break;
                }
                // "--se" fits seed alone, while "--s" fits size, seed, solution, stats and style
                // and is refused as ambiguous. An empty name, as in "--=x", would fit every row,
                // hence the first test.
                if (!name.empty() && std::strncmp(def.pszLong, name.c_str(), name.size()) == 0) {
                    matches.push_back(&def);
                }
            }
            if (matches.empty()) {
                return Fail("unknown option '--" + name + "'");
            }
            if (matches.size() > 1) {
                std::string list;
                for (const COptionDef* m : matches) {
                    list += std::string(list.empty() ? "" : ", ") + "--" + m->pszLong;
                }
                return Fail("option '--" + name + "' is ambiguous (" + list + ")");
            }
            pDef = matches.front();
            // Messages show the full name even when it was shortened: "--si" is reported as
            // "--size".
            strName = std::string("--") + pDef->pszLong;
            // bHasValue and not the text decides, so "--json=" is refused too.
            if (!pDef->bValue && bHasValue) {
                return Fail("option '" + strName + "' takes no value");
            }
        } else {
            // -o FILE, -oFILE; flags may not be bundled with anything.
            for (const COptionDef& def : kOptions) {
                if (def.cShort != 0 && def.cShort == arg[1]) {
                    pDef = &def;
                }
            }
            if (pDef == nullptr) {
                return Fail("unknown option '" + arg.substr(0, 2) + "'");
            }
            strName = arg.substr(0, 2);
            if (arg.size() > 2) {
                // A flag must stand alone: "-hV" is an unknown option, not -h and -V.
                if (!pDef->bValue) {
                    return Fail("unknown option '" + arg + "'");
                }
                // The rest of the argument is the value as it stands: "-j4" gives "4", and an "="
                // after the letter would be part of the value.
                strValue = arg.substr(2);
                bHasValue = true;
            }
        }
        if (pDef->bValue && !bHasValue) {
            if (i + 1 >= argc) {
                return Fail("option '" + strName + "' needs a value");
            }
            // The next argument is taken whatever it looks like, which is how "-o -" works.
            // "--size=" already has a value, an empty one, and takes nothing from the line.
            strValue = argv[++i];
        }
        if (pDef->nOption == OPT_HELP) {
            bHelp = true;
        } else if (pDef->nOption == OPT_VERSION) {
            bVersion = true;
        } else if (!Apply(pDef->nOption, strName, strValue)) {
            return PARSE_ERROR;
        }
    }
    // Comes before Check, so that --help works without an output file. With both given, help wins.
    if (bHelp) {
        return PARSE_HELP;
    }
    if (bVersion) {
        return PARSE_VERSION;
    }
    return Check() ? PARSE_OK : PARSE_ERROR;
}

// Tests the settings together, once all are known. The order matters: the format must be settled
// before the rules of PDF, PNG and SVG can be applied, and the marks' default follows from it.
BOOL CRenderOptions::Check() {
    auto fail = [this](const std::string& s) {
        m_strError = s;
        return FALSE;
    };
    if (m_bJson && !m_bStats) {
        return fail("--json goes with --stats");
    }
    // A batch uses the seeds m_nSeed to m_nSeed + m_nCount - 1, all of them seeds.
    if (m_bSeed &&
        static_cast<std::uint64_t>(m_nSeed) + static_cast<unsigned>(m_nCount) - 1 > 0xFFFFFFFFu) {
        // The sum is made in 64 bits, as 32 would wrap: seed 4294967295 with count 2 gives
        // 4294967296 and is refused, with count 1 it passes.
        return fail("--seed " + std::to_string(m_nSeed) + " with --count " +
                    std::to_string(m_nCount) + " runs past the last seed, 4294967295");
    }
    if (m_strOutput.empty()) {
        if (!m_bStats) {
            return fail("no output file: give -o FILE");
        }
        // With statistics alone nothing is drawn. Options that concern the mazes or the run, such
        // as --size, --count, --grade and --jobs, stay allowed.
        if (m_nFormat != FORMAT_NONE || m_bUnit || m_nDpi != 0 || m_bPaper || m_bLandscape ||
            m_bSolution || m_bFooter || m_bMarksGiven || !m_strTitle.empty() || m_bNameLine ||
            m_bStyle || m_bLineWeight || m_bPerPage || m_bAnswers || m_bMargin) {
            return fail("picture options need an output file (-o FILE)");
        }
        // A grade also chooses the mazes of a run that only prints statistics, so it is checked on
        // this way out too.
        return CheckGrade();
    }

    const bool bStdout = m_strOutput == "-";
    const int nFromPath = bStdout ? FORMAT_NONE : FormatOfPath(m_strOutput);
    // A given format serves where the extension tells nothing ("maze.dat" with --format png), but
    // may not contradict one that does ("maze.svg" with --format png).
    if (m_nFormat == FORMAT_NONE) {
        if (nFromPath == FORMAT_NONE) {
            return fail(bStdout ? "writing to standard output needs --format png or svg"
                                : "cannot tell the format of '" + m_strOutput +
                                      "' from its extension: use --format png|svg|pdf");
        }
        m_nFormat = nFromPath;
    } else if (nFromPath != FORMAT_NONE && nFromPath != m_nFormat) {
        return fail(std::string("--format ") + FormatName(m_nFormat) +
                    " does not match the extension of '" + m_strOutput + "'");
    }

    // Standard output is one stream, so whatever would need a second file, or would mix text into
    // the picture, is refused.
    if (bStdout) {
        if (m_nFormat == FORMAT_PDF) {
            return fail("a PDF cannot be written to standard output: give a file name");
        }
        if (m_nCount > 1) {
            return fail("--count above 1 writes numbered files: give a file name, not '-'");
        }
        if (m_bStats) {
            return fail("--stats and a picture cannot both go to standard output");
        }
        if (m_nAnswers == ANSWERS_SEPARATE) {
            return fail("--answers separate writes a second file: give a file name, not '-'");
        }
    }

    // Both set the size of a cell, and --dpi would overwrite m_nUnit below.
    if (m_bUnit && m_nDpi != 0) {
        return fail("--unit and --dpi exclude each other: give one of them");
    }
    if (m_nFormat == FORMAT_PDF) {
        if (m_bUnit || m_nDpi != 0) {
            return fail(std::string(m_bUnit ? "--unit" : "--dpi") +
                        " applies to PNG and SVG only: a PDF is scaled to its paper");
        }
        if (m_bMargin) {
            return fail("--margin applies to PNG and SVG only: a PDF page keeps its 15 mm margins");
        }
    } else {
        if (m_bPaper || m_bLandscape) {
            return fail(std::string(m_bPaper ? "--paper" : "--landscape") + " applies to PDF only");
        }
        if (!m_strTitle.empty() || m_bNameLine) {
            return fail(std::string(m_bNameLine ? "--name-line" : "--title") +
                        " applies to PDF worksheets only");
        }
        if (m_bPerPage) {
            return fail("--per-page applies to PDF only: a PNG or SVG picture holds one maze");
        }
        if (m_nDpi != 0) {
            // From here the unit holds whichever option set it: --dpi 300 leaves m_nUnit at 9.
            m_nUnit = UnitForDpi(m_nDpi);
        }
    }
    // The default depends on the format, which may come from the extension, so it cannot be set
    // before this point.
    if (!m_bMarksGiven) {
        m_bMarks = m_nFormat == FORMAT_PDF ? TRUE : FALSE;
    }
    return CheckGrade();
}

// Refuses a grade for a size whose mazes do not spread over the three grades. Run from Check
// because --size may follow --grade on the line.
BOOL CRenderOptions::CheckGrade() {
    if (m_nGrade == CMazeGrade::GRADE_NONE) {
        return TRUE;
    }
    const CMazeGrade::CCuts cuts = CMazeGrade::ForSize(m_size);
    if (!CMazeGrade::CanGrade(cuts)) {
        // The shares are in tenths of a percent, so the message rounds them: 874 becomes (874 + 5)
        // / 10 = 87%.
        const int nMost = std::max(cuts.nEasyShare, std::max(cuts.nMediumShare, cuts.nHardShare));
        m_strError = "--grade: " + m_size.Label() +
                     " mazes cannot be graded: their ways vary too little (" +
                     std::to_string((nMost + 5) / 10) +
                     "% of them fall in one grade; each grade needs at least " +
                     std::to_string(CMazeGrade::MIN_SHARE / 10) + "%)";
        return FALSE;
    }
    return TRUE;
}

std::string CRenderOptions::VersionText() {
    return std::string("tressaline-render ") + TRESSALINE_VERSION + "\n";
}

// The limits and defaults in this text are written out by hand, so a change to a constant such as
// MAX_COUNT or to the kOptions table has to be made here as well. As a raw string it is printed
// exactly as laid out, and a closing parenthesis directly followed by a double quote would end it
// early.
std::string CRenderOptions::HelpText() {
    return R"(Usage: tressaline-render [OPTION]... -o FILE
Makes Tressaline mazes without a display and writes them as PNG or SVG pictures or as
PDF worksheets with answer keys.

Maze:
      --size ROWSxCOLS the interior's rows and columns, rows first, from 2x2 to 46x46
                       (12x16 is 12 rows of 16 cells); the program's own sizes 6x8,
                       9x12, 12x16 (default), 15x20, 18x24, 21x28 and 24x32 give exactly
                       its mazes for the same seed
      --seed N         seed of the random generator, 0 to 4294967295: the same seed and
                       size give the same maze. Without it a seed is taken from the
                       clock and printed on standard error as "seed: N"
      --count N        N mazes (1 to 10000), from the seeds S, S+1, ... where S is
                       the seed (--seed S, or the one from the clock)
      --grade GRADE    easy, medium or hard: only mazes whose way from the entrance to
                       the exit is in the shortest, middle or longest third for their
                       size; seeds are tried upward from --seed, and the seeds used are
                       printed on standard error as "seeds: A B C ..."
Output:
  -o, --output FILE    the file to write; "-" is standard output (PNG and SVG, one
                       maze), and so is any name of a stream (a pipe, a device). With
                       --count above 1, PNG and SVG go to numbered files: maze.png
                       becomes maze-001.png, maze-002.png, ...
      --format FORMAT  png, svg or pdf; by default from the extension of FILE
      --solution       draw the way from the entrance to the exit, dashed and lighter
                       where it runs beneath a crossing. A PDF then carries answer keys
      --answers WHERE  after (default): a PDF's answer keys follow its mazes, and a
                       picture shows the way; separate: the keys go to a second file,
                       FILE-answers.pdf (maze-answers.png, maze-answers-001.png, ...).
                       Implies --solution
      --footer         print the size and the seed under each maze
      --marks          mark the entrance and the exit with arrows and "Start" and
                       "Finish" outside the maze (the default in a PDF)
      --no-marks       no marks, also in a PDF
      --style STYLE    colour (default): the program's picture; ink: black walls on
                       white, grey beneath crossings and a dark grey way, for printing
                       in black and white
      --line-weight W  walls and way W times as thick, 0.5 to 3 (default 1); passages
                       stay where they are
PNG and SVG:
      --unit U         a cell is 10*U pixels and a wall 3 pixels, as on screen; the
                       picture is 10*U*columns by 10*U*rows, and a footer strip of
                       5*U pixels (at least 16) with --footer (1 to 36, default 4)
      --dpi D          for printing at D dots per inch (1 to 1200): U is 3*D/100
                       rounded, so that a cell is about 0.3 inch (7.6 mm), walls are as
                       thick as on a printed page (at least 0.36 mm), and the file
                       records D
      --margin PX      a white border of PX pixels round the picture (0 to 1000)
      With --marks the picture has a strip of 6*U pixels (at least 18) above and
      below the maze for them. A picture whose maze is narrower than its footer or
      its marks' words is widened, with white on both sides.
PDF (mazes scaled to fill the page inside 15 mm margins, numbered "Maze 3 of 10" and
"Answer 3 of 10" in a batch; a maze is turned a quarter turn when that makes it larger):
      --paper PAPER    a4 (default) or letter
      --landscape      landscape pages
      --per-page N     1 (default), 2, 4 or 6 mazes a page, in a grid
      --title TEXT     a title above the mazes on every page (at most 100 characters)
      --name-line      "Name" and "Date" lines above the mazes
      --no-legend      no legend (by default every page shows a crossing and says
                       that a passage may run under another)
Running:
  -j, --jobs N         make the mazes, pages and pictures on N threads at once (1 to
                       256; by default as many as the process may use cores); the
                       files are the same whatever N is
      --progress       show how far the run is ("page 412 of 1000, 3.1 s left") on
                       standard error, also for short runs; only ever on a terminal,
                       and by default there for runs of 20 pages or pictures or more
      --no-progress    never show it
Statistics:
      --stats          print each maze's crossings, dead ends, junctions, solution
                       length, grade and whether it is one tree reaching every cell (a
                       crossing counting as two places) on standard output; -o may then
                       be left out
      --json           with --stats: a JSON array, one object per maze
  -h, --help           show this help and exit
  -V, --version        show the version and exit

Files are made beside their targets and take their names only when every file of the
run is complete.
A PDF records the time SOURCE_DATE_EPOCH gives, when it is set, so that the same
options give the same file.
Exit status: 0 on success, 1 when writing fails or a maze fails its check, 2 for a bad
command line or an output that cannot be created.
)";
}
