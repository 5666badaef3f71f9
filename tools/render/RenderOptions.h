// The command line of tressaline-render: GNU-style options (long options with "=" or a
// separate value, unambiguous abbreviations, -o FILE or -oFILE, "--" ending the options),
// read into plain members and checked against one another.
#pragma once

#include <string>

#include "framework/Afx.h"
#include "sheets/MazeSize.h"

class CRenderOptions {
public:
    // Results of Parse.
    static constexpr int PARSE_OK = 0;
    static constexpr int PARSE_HELP = 1;     // --help: print HelpText, exit 0
    static constexpr int PARSE_VERSION = 2;  // --version: print VersionText, exit 0
    static constexpr int PARSE_ERROR = 3;    // m_strError says what is wrong; exit 2

    static constexpr int FORMAT_NONE = 0;
    static constexpr int FORMAT_PNG = 1;
    static constexpr int FORMAT_SVG = 2;
    static constexpr int FORMAT_PDF = 3;

    static constexpr int PAPER_A4 = 0;
    static constexpr int PAPER_LETTER = 1;

    static constexpr int STYLE_COLOUR = 0;  // the program's own colours
    static constexpr int STYLE_INK = 1;     // black on white, greys, for printing

    static constexpr int ANSWERS_AFTER = 0;     // the keys after the mazes, in the same file
    static constexpr int ANSWERS_SEPARATE = 1;  // the keys in NAME-answers.EXT

    static constexpr int DEFAULT_LEVEL = 4;  // "12x16"
    static constexpr int DEFAULT_UNIT = 4;
    static constexpr int MAX_UNIT = 36;
    static constexpr int MAX_DPI = 1200;
    static constexpr int MAX_COUNT = 10000;
    // Line weight in hundredths: 0.5 to 3.
    static constexpr int MIN_LINE_WEIGHT = 50;
    static constexpr int MAX_LINE_WEIGHT = 300;
    static constexpr int DEFAULT_LINE_WEIGHT = 100;
    static constexpr int MAX_MARGIN = 1000;  // pixels
    static constexpr int MAX_TITLE = 100;    // characters
    static constexpr int MAX_JOBS = 256;     // worker threads

    static constexpr int PROGRESS_AUTO = 0;    // on a terminal, for long runs
    static constexpr int PROGRESS_ALWAYS = 1;  // on a terminal, for any run
    static constexpr int PROGRESS_NEVER = 2;

    // Reads argv[1] to argv[argc - 1]. Leaves the members as the command line sets them,
    // with the format settled (from --format or the file's extension) and the defaults that
    // depend on it (the marks) applied.
    int Parse(int argc, const char* const* argv);

    // The size label of a level 2 to 8, e.g. "12x16"; empty for any other.
    static const char* SizeLabel(int nLevel);
    // The unit for printing a PNG at nDpi dots per inch: a cell of about 0.3 inch.
    static int UnitForDpi(int nDpi);
    static std::string HelpText();
    static std::string VersionText();

    std::string m_strError;

    // The maze size; m_nLevel is its level of the Size menu, or 0 for any other size.
    CMazeSize m_size = CMazeSize::OfLevel(DEFAULT_LEVEL);
    int m_nLevel = DEFAULT_LEVEL;
    unsigned m_nSeed = 0;
    BOOL m_bSeed = FALSE;  // FALSE: the caller takes a seed from the clock
    int m_nCount = 1;
    std::string m_strOutput;  // "-": standard output; empty: none (only with --stats)
    int m_nFormat = FORMAT_NONE;
    int m_nUnit = DEFAULT_UNIT;  // PNG and SVG; set from --dpi when that is given
    int m_nDpi = 0;              // 0: not given
    BOOL m_bUnit = FALSE;
    int m_nPaper = PAPER_A4;
    BOOL m_bPaper = FALSE;
    BOOL m_bLandscape = FALSE;
    BOOL m_bSolution = FALSE;  // the way is drawn: on the picture, or on answer keys
    BOOL m_bFooter = FALSE;
    BOOL m_bStats = FALSE;
    BOOL m_bJson = FALSE;

    // Start and finish marks: on by default for PDF worksheets, off for pictures.
    BOOL m_bMarks = FALSE;
    BOOL m_bMarksGiven = FALSE;  // --marks or --no-marks was given
    BOOL m_bLegend = TRUE;       // PDF: the legend to the crossings on every page
    std::string m_strTitle;      // PDF: printed above the mazes; UTF-8
    BOOL m_bNameLine = FALSE;    // PDF: "Name" and "Date" lines on the maze pages
    int m_nStyle = STYLE_COLOUR;
    BOOL m_bStyle = FALSE;
    int m_nLineWeight = DEFAULT_LINE_WEIGHT;  // hundredths
    BOOL m_bLineWeight = FALSE;
    int m_nPerPage = 1;  // PDF: 1, 2, 4 or 6 mazes a page
    BOOL m_bPerPage = FALSE;
    int m_nGrade = 0;  // CMazeGrade::GRADE_*; 0: every maze
    int m_nAnswers = ANSWERS_AFTER;
    BOOL m_bAnswers = FALSE;
    int m_nMargin = 0;  // PNG and SVG: white border, pixels
    BOOL m_bMargin = FALSE;
    int m_nJobs = 0;  // worker threads; 0: as many as the cores the process may use
    int m_nProgress = PROGRESS_AUTO;

private:
    // Applies one option with its value (empty when it takes none); FALSE with
    // m_strError set when the value is bad.
    BOOL Apply(int nOption, const std::string& strName, const std::string& strValue);
    // Checks the options against one another and settles the format.
    BOOL Check();
    // Whether --grade can pick mazes at the size asked for.
    BOOL CheckGrade();
    int Fail(const std::string& strMessage);
};
