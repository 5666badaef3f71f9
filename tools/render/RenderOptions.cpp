#include "tools/render/RenderOptions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifndef TRESSALINE_VERSION
#define TRESSALINE_VERSION "0"
#endif

namespace {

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
    OPT_HELP,
    OPT_VERSION,
};

struct COptionDef {
    const char* pszLong;
    char cShort;  // 0: none
    bool bValue;
    EOption nOption;
};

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
    {"help", 'h', false, OPT_HELP},
    {"version", 'V', false, OPT_VERSION},
};

constexpr const char* kSizeLabels[] = {"6x8", "9x12", "12x16", "15x20", "18x24", "21x28", "24x32"};
constexpr int kFirstLevel = 2;
constexpr int kLastLevel = 8;

// A whole decimal number from nMin to nMax: digits only, no sign, no spaces.
bool ParseNumber(const std::string& s, std::uint64_t nMin, std::uint64_t nMax,
                 std::uint64_t& rValue) {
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
    rValue = n;
    return true;
}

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
    if (nLevel < kFirstLevel || nLevel > kLastLevel) {
        return "";
    }
    return kSizeLabels[nLevel - kFirstLevel];
}

// A cell of 0.3 inch at nDpi dots per inch is 0.3 * nDpi pixels, that is 10 * unit.
int CRenderOptions::UnitForDpi(int nDpi) {
    const long nUnit = std::lround(nDpi * 3 / 100.0);
    return nUnit < 1 ? 1 : (nUnit > MAX_UNIT ? MAX_UNIT : static_cast<int>(nUnit));
}

int CRenderOptions::Fail(const std::string& strMessage) {
    m_strError = strMessage;
    return PARSE_ERROR;
}

BOOL CRenderOptions::Apply(int nOption, const std::string& strName, const std::string& strValue) {
    std::uint64_t n = 0;
    switch (nOption) {
        case OPT_SIZE:
            for (int nLevel = kFirstLevel; nLevel <= kLastLevel; ++nLevel) {
                if (strValue == SizeLabel(nLevel)) {
                    m_nLevel = nLevel;
                    return TRUE;
                }
            }
            m_strError = "unknown size '" + strValue +
                         "' (choose 6x8, 9x12, 12x16, 15x20, 18x24, 21x28 or 24x32)";
            return FALSE;
        case OPT_SEED:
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
            m_strOutput = strValue;
            return TRUE;
        case OPT_FORMAT: {
            const std::string f = Lower(strValue);
            m_nFormat = f == "png"   ? FORMAT_PNG
                        : f == "svg" ? FORMAT_SVG
                        : f == "pdf" ? FORMAT_PDF
                                     : FORMAT_NONE;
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
        default:
            return TRUE;
    }
}

int CRenderOptions::Parse(int argc, const char* const* argv) {
    bool bHelp = false;
    bool bVersion = false;
    bool bOptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (bOptionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            return Fail("unexpected argument '" + arg + "'");
        }
        if (arg == "--") {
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
            const std::string name = arg.substr(2, nEq == std::string::npos ? nEq : nEq - 2);
            if (nEq != std::string::npos) {
                strValue = arg.substr(nEq + 1);
                bHasValue = true;
            }
            std::vector<const COptionDef*> matches;
            for (const COptionDef& def : kOptions) {
                if (name == def.pszLong) {
                    matches.assign(1, &def);
                    break;
                }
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
            strName = std::string("--") + pDef->pszLong;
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
                if (!pDef->bValue) {
                    return Fail("unknown option '" + arg + "'");
                }
                strValue = arg.substr(2);
                bHasValue = true;
            }
        }
        if (pDef->bValue && !bHasValue) {
            if (i + 1 >= argc) {
                return Fail("option '" + strName + "' needs a value");
            }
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
    if (bHelp) {
        return PARSE_HELP;
    }
    if (bVersion) {
        return PARSE_VERSION;
    }
    return Check() ? PARSE_OK : PARSE_ERROR;
}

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
        return fail("--seed " + std::to_string(m_nSeed) + " with --count " +
                    std::to_string(m_nCount) + " runs past the last seed, 4294967295");
    }
    if (m_strOutput.empty()) {
        if (!m_bStats) {
            return fail("no output file: give -o FILE");
        }
        if (m_nFormat != FORMAT_NONE || m_bUnit || m_nDpi != 0 || m_bPaper || m_bLandscape ||
            m_bSolution || m_bFooter) {
            return fail("picture options need an output file (-o FILE)");
        }
        return TRUE;
    }

    const bool bStdout = m_strOutput == "-";
    const int nFromPath = bStdout ? FORMAT_NONE : FormatOfPath(m_strOutput);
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
    }

    if (m_bUnit && m_nDpi != 0) {
        return fail("--unit and --dpi exclude each other: give one of them");
    }
    if (m_nFormat == FORMAT_PDF) {
        if (m_bUnit || m_nDpi != 0) {
            return fail(std::string(m_bUnit ? "--unit" : "--dpi") +
                        " applies to PNG and SVG only: a PDF is scaled to its paper");
        }
    } else {
        if (m_bPaper || m_bLandscape) {
            return fail(std::string(m_bPaper ? "--paper" : "--landscape") + " applies to PDF only");
        }
        if (m_nDpi != 0) {
            m_nUnit = UnitForDpi(m_nDpi);
        }
    }
    return TRUE;
}

std::string CRenderOptions::VersionText() {
    return std::string("tressaline-render ") + TRESSALINE_VERSION + "\n";
}

std::string CRenderOptions::HelpText() {
    return R"(Usage: tressaline-render [OPTION]... -o FILE
Makes Tressaline mazes without a display and writes them as PNG or SVG pictures or as
a PDF worksheet with answer keys.

Maze:
      --size SIZE      interior rows x columns: 6x8, 9x12, 12x16 (default), 15x20,
                       18x24, 21x28 or 24x32
      --seed N         seed of the random generator, 0 to 4294967295: the same seed and
                       size give the same maze. Without it a seed is taken from the
                       clock and printed on standard error as "seed: N"
      --count N        N mazes (1 to 10000) from the seeds N, N+1, ...
Output:
  -o, --output FILE    the file to write; "-" is standard output (PNG and SVG, one
                       maze). With --count above 1, PNG and SVG go to numbered files:
                       maze.png becomes maze-001.png, maze-002.png, ...
      --format FORMAT  png, svg or pdf; by default from the extension of FILE
      --solution       draw the way from the entrance to the exit in red, dashed and
                       lighter where it runs beneath a crossing. A PDF then carries the
                       mazes first and their answer keys after them
      --footer         print the size and the seed under each maze
PNG and SVG:
      --unit U         a cell is 10*U pixels and a wall 3 pixels, as on screen; the
                       picture is 10*U*columns by 10*U*rows, and a footer strip of
                       5*U pixels (at least 16) with --footer (1 to 36, default 4)
      --dpi D          for printing at D dots per inch (1 to 1200): U is 3*D/100
                       rounded, so that a cell is about 0.3 inch (7.6 mm), and the file
                       records D
PDF (one maze a page, scaled to fill the page inside 15 mm margins):
      --paper PAPER    a4 (default) or letter
      --landscape      landscape pages
Statistics:
      --stats          print each maze's crossings, dead ends, junctions, solution
                       length and whether it is one tree reaching every cell (a crossing
                       counting as two places) on standard output; -o may then be left out
      --json           with --stats: a JSON array, one object per maze
  -h, --help           show this help and exit
  -V, --version        show the version and exit

Files are written to a temporary name beside the target and renamed when complete.
Exit status: 0 on success, 1 when writing fails or a maze fails its check, 2 for a bad
command line or an output that cannot be created.
)";
}
