// The command line: what the framework's syntax makes of each argument and the message it
// gives for one it refuses, and the two options that are answered on standard output
// without starting (--help, --version): finding them, their texts, writing them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Tressaline.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "res/Resources.h"
#include "tests/support/TempDir.h"

#ifndef TRESSALINE_VERSION
#error "TRESSALINE_VERSION is not set by the build"
#endif

namespace {

// argv for a program "tressaline" with these arguments; holds the strings.
class CArgv {
public:
    // The program name goes in first, so argv[0] is the program and the arguments start at index
    // 1, as main() receives them.
    explicit CArgv(std::vector<std::string> args, std::string program = "tressaline") {
        m_strings.push_back(std::move(program));
        m_strings.insert(m_strings.end(), args.begin(), args.end());
        // Pointers are taken only once m_strings is complete. A later push_back could reallocate
        // the vector and move the strings, leaving the earlier pointers dangling.
        for (std::string& s : m_strings) {
            m_argv.push_back(s.data());
        }
        // argv[argc] is a null pointer, as C and C++ promise to main(). argc() counts m_strings
        // instead of m_argv, so the terminator is not included: two arguments give argc 3 and four
        // pointers.
        m_argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(m_strings.size()); }
    char** argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_strings;
    // Points into the buffers of m_strings, so the pointers are good only while this object lives
    // and its strings stay unchanged.
    std::vector<char*> m_argv;
};

// ---------------------------------------------------------------------------------------
// The framework's syntax.

TEST(CommandLine, EachLineGivesItsCommandAndRefusalsNameTheArgumentAsTyped) {
    using C = CCommandLineInfo;
    // args leaves out the program name. An empty pszError means that the line is accepted.
    struct Case {
        const char* pszName;
        std::vector<std::string> args;
        int nCommand;
        const char* pszFile;
        const char* pszPrinter;
        const char* pszError;
    };
    // A refusal does not undo what was already understood: "maze.txt -x" still yields FileOpen
    // with maze.txt beside its error. A leading slash alone does not make an option either, since
    // "/tmp/maze.txt" is a file while "/p" is a flag.
    const Case cases[] = {
        {"nothing", {}, C::FileNew, "", "", ""},
        {"a file", {"maze.txt"}, C::FileOpen, "maze.txt", "", ""},
        {"a path from the root", {"/tmp/maze.txt"}, C::FileOpen, "/tmp/maze.txt", "", ""},
        {"a lone dash is a file", {"-"}, C::FileOpen, "-", "", ""},
        {"print", {"/p", "maze.txt"}, C::FilePrint, "maze.txt", "", ""},
        {"print with a dash, in capitals", {"-P", "maze.txt"}, C::FilePrint, "maze.txt", "", ""},
        {"print to", {"/pt", "maze.txt", "Office"}, C::FilePrintTo, "maze.txt", "Office", ""},
        {"print to with driver and port",
         {"/PT", "maze.txt", "Office", "drv", "port"},
         C::FilePrintTo,
         "maze.txt",
         "Office",
         ""},
        {"an unknown single-dash option",
         {"-bogus"},
         C::FileNew,
         "",
         "",
         "Unknown option \"-bogus\"."},
        {"an unknown double-dash option",
         {"--bogus"},
         C::FileNew,
         "",
         "",
         "Unknown option \"--bogus\"."},
        {"--help is no flag of the syntax",
         {"--help"},
         C::FileNew,
         "",
         "",
         "Unknown option \"--help\"."},
        {"an unknown option after a file",
         {"maze.txt", "-x"},
         C::FileOpen,
         "maze.txt",
         "",
         "Unknown option \"-x\"."},
        {"the first refusal counts",
         {"--first", "-second"},
         C::FileNew,
         "",
         "",
         "Unknown option \"--first\"."},
        {"an unsupported flag",
         {"/dde"},
         C::FileNew,
         "",
         "",
         "The option \"/dde\" is not supported on this system."},
        {"an unsupported flag with a dash",
         {"-Embedding"},
         C::FileNew,
         "",
         "",
         "The option \"-Embedding\" is not supported on this system."},
        {"two files",
         {"a.txt", "b.txt"},
         C::FileOpen,
         "a.txt",
         "",
         "Unexpected argument \"b.txt\": only one file can be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A fresh object for each case, because the first refusal is the one kept and would
        // otherwise carry over into the next case.
        CCommandLineInfo info;
        // The arguments are put straight into the application object, which is where
        // ParseCommandLine gets them; no argv is involved.
        theApp.m_args = c.args;
        theApp.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.nCommand);
        EXPECT_EQ(info.m_strFileName, c.pszFile);
        EXPECT_EQ(info.m_strPrinterName, c.pszPrinter);
        EXPECT_EQ(info.m_strError, c.pszError);
    }
    // theApp is global and outlives this test, so the last case's arguments must not stay behind
    // in it.
    theApp.m_args.clear();
}

TEST(CommandLine, ParseParamOnItsOwnNamesTheArgumentItWasGiven) {
    CCommandLineInfo info;
    // Called directly, without ParseCommandLine, there is no typed form with a dash or slash to
    // quote, so the message shows the bare parameter.
    info.ParseParam("bogus", TRUE, TRUE);
    EXPECT_EQ(info.m_strError, "Unknown option \"bogus\".");
}

// ---------------------------------------------------------------------------------------
// --help and --version.

TEST(InfoOption, IsFoundAnywhereSpelledExactlyAndTheFirstCounts) {
    struct Case {
        std::vector<std::string> args;
        CInfoOption nExpected;
    };
    // Besides the plain hits, the rows cover near misses: one dash, capitals, a value after "=", a
    // shortened word, short forms, a slash and no prefix at all. With both options present, the
    // earlier one wins in either order.
    const Case cases[] = {
        {{}, CInfoOption::None},
        {{"--help"}, CInfoOption::Help},
        {{"--version"}, CInfoOption::Version},
        {{"maze.txt", "--help"}, CInfoOption::Help},
        {{"/p", "maze.txt", "--version"}, CInfoOption::Version},
        {{"--version", "--help"}, CInfoOption::Version},
        {{"--help", "--version"}, CInfoOption::Help},
        {{"-help"}, CInfoOption::None},
        {{"-version"}, CInfoOption::None},
        {{"--HELP"}, CInfoOption::None},
        {{"--help=all"}, CInfoOption::None},
        {{"--hel"}, CInfoOption::None},
        {{"-h"}, CInfoOption::None},
        {{"-V"}, CInfoOption::None},
        {{"/help"}, CInfoOption::None},
        {{"help"}, CInfoOption::None},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += " " + a;
        }
        SCOPED_TRACE("arguments:" + line);
        CArgv argv(c.args);
        EXPECT_EQ(AfxFindInfoOption(argv.argc(), argv.argv()), c.nExpected);
    }
    // The program's name is not an argument.
    CArgv named({}, "--help");
    // argc is 1 here and argv[0] is "--help", so a search that began at index 0 would wrongly
    // report Help.
    EXPECT_EQ(AfxFindInfoOption(named.argc(), named.argv()), CInfoOption::None);
    // With a count of zero the null argv must not be read at all.
    EXPECT_EQ(AfxFindInfoOption(0, nullptr), CInfoOption::None);
}

TEST(InfoOption, ProgramNameIsTheLastPartOfArgvZero) {
    // The fallback is expected when nothing follows the last slash, so "build/" is treated like an
    // empty argv[0].
    const struct {
        const char* pszArgv0;
        const char* pszExpected;
    } cases[] = {
        {"/usr/bin/tressaline", "tressaline"},
        {"tressaline", "tressaline"},
        {"./build/maze-tool", "maze-tool"},
        {"", "fallback"},
        {"build/", "fallback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszArgv0);
        CArgv argv({}, c.pszArgv0);
        EXPECT_EQ(AfxProgramName(argv.argc(), argv.argv(), "fallback"), c.pszExpected);
    }
    EXPECT_EQ(AfxProgramName(0, nullptr, "fallback"), "fallback");
}

// The lines of a text; the text must end with a line feed.
std::vector<std::string> Lines(const std::string& text) {
    // EXPECT rather than ASSERT: the fatal form returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << text;
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line feeds, and the final one starts no further line: "a\nb\n" gives two
    // entries. Blank lines in between are kept as empty strings.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(InfoOption, HelpNamesTheProgramAndEveryOptionInLinesThatFitATerminal) {
    const std::string help = CTressalineApp::HelpText("maze-prog");
    const std::vector<std::string> lines = Lines(help);
    // Fatal, because the next checks index the first three lines.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Usage: maze-prog [FILE]");
    EXPECT_EQ(lines[1], "  or:  maze-prog /p FILE");
    EXPECT_EQ(lines[2], "  or:  maze-prog /pt FILE PRINTER");
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 80u) << line;
        // The empty test must come first, since back() on an empty string is undefined.
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
    }
    // The blanks in the patterns matter. "  /p FILE " needs two blanks before and one after, so it
    // matches the entry in the option list and not the usage line, where "/p FILE" ends the line.
    for (const char* pszOption : {"  /p FILE ", "  /pt FILE PRINTER ", "  --help ", "  --version ",
                                  "-display", "-platform", "Exit status: 0"}) {
        EXPECT_NE(help.find(pszOption), std::string::npos) << pszOption;
    }
    // The program's own lines stand between the usage lines and the options.
    EXPECT_LT(help.find("Generates random mazes"), help.find("  /p FILE "));
    // The line feed picks the usage line, as the option entry has a blank after PRINTER. If the
    // usage line were missing, find would return npos, the largest value, and the check would
    // fail.
    EXPECT_GT(help.find("Generates random mazes"), help.find("/pt FILE PRINTER\n"));
}

TEST(InfoOption, VersionIsTheProductVersionAndCopyrightOfTheVersionBlock) {
    // The resource set is global state that AfxVersionText reads, so it must be installed before
    // the call below.
    AfxSetResourceSet(&TressalineResources());
    const CVersionRes* pVersion = TressalineResources().pVersion;
    ASSERT_NE(pVersion, nullptr);
    std::string strProductVersion, strCopyright;
    for (const CVersionStringRes& entry : pVersion->strings) {
        // Wrapped in std::string so that the characters are compared and not the pointers.
        if (std::string(entry.pszKey) == "ProductVersion") {
            strProductVersion = entry.pszValue;
        } else if (std::string(entry.pszKey) == "LegalCopyright") {
            strCopyright = entry.pszValue;
        }
    }
    ASSERT_FALSE(strCopyright.empty());
    // "1, 0, 0, 1" in the string table is the build's version 1.0.0.1.
    std::string strDotted = strProductVersion;
    for (std::size_t i; (i = strDotted.find(", ")) != std::string::npos;) {
        strDotted.replace(i, 2, ".");
    }
    EXPECT_EQ(strDotted, TRESSALINE_VERSION);

    const std::vector<std::string> lines = Lines(AfxVersionText("tressaline"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("tressaline ") + TRESSALINE_VERSION);
    EXPECT_EQ(lines[1], strCopyright);
    AfxSetResourceSet(nullptr);
}

TEST(InfoOption, VersionOfAnotherVersionBlockAndOfNone) {
    static constexpr CVersionStringRes kStrings[] = {{"ProductVersion", "2, 3, 40, 5"}};
    static constexpr CVersionRes kVersion = {{9, 9, 9, 9}, {2, 3, 40, 5}, 0,    0,       0, 0, 0, 0,
                                             "040904b0",   0x0409,        1200, kStrings};
    const CResourceSet withVersion = {{}, {}, {}, {}, {}, &kVersion};
    AfxSetResourceSet(&withVersion);
    EXPECT_EQ(AfxVersionText("prog"), "prog 2.3.40.5\n");  // no copyright line without one
    const CResourceSet withoutVersion = {{}, {}, {}, {}, {}, nullptr};
    AfxSetResourceSet(&withoutVersion);
    EXPECT_EQ(AfxVersionText("prog"), "prog\n");
    // Uninstalls the local set before it goes out of scope, and also covers the case of no set at
    // all, where only the name is printed.
    AfxSetResourceSet(nullptr);
    EXPECT_EQ(AfxVersionText("prog"), "prog\n");
}

// Standard output sent into the file fd for the length of one call.
class CStdoutInto {
public:
    explicit CStdoutInto(int fd) {
        // Text already buffered belongs to the real standard output. Unflushed, it would end up in
        // fd.
        std::fflush(stdout);
        // Keeps a duplicate of the original descriptor, since dup2 below closes the one at
        // STDOUT_FILENO.
        m_nSaved = ::dup(STDOUT_FILENO);
        ::dup2(fd, STDOUT_FILENO);
    }
    ~CStdoutInto() {
        __fpurge(stdout);  // what a failed write left in the buffer goes nowhere
        // The stream's error flag is sticky; left set after a failed write, it would make later
        // checks of stdout see a failure.
        std::clearerr(stdout);
        ::dup2(m_nSaved, STDOUT_FILENO);
        ::close(m_nSaved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    CStdoutInto(const CStdoutInto&) = delete;
    CStdoutInto& operator=(const CStdoutInto&) = delete;

private:
    int m_nSaved = -1;
};

TEST(InfoOption, WritingToStandardOutputReportsAFailureOnStandardError) {
    CTempDir dir;
    ASSERT_FALSE(dir.m_path.empty());
    const std::string path = (dir.m_path / "out.txt").string();
    const std::string text = CTressalineApp::HelpText("tressaline");
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Neither of the expected results, 0 and 1, so a value that was never assigned shows.
        int nResult = -1;
        testing::internal::CaptureStderr();
        {
            // The inner block ends the redirection before any expectation runs, because the test
            // framework reports failures on standard output.
            CStdoutInto redirect(fd);
            nResult = AfxWriteStandardOutput(text, "tressaline");
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ::close(fd);
        EXPECT_EQ(nResult, 0);
        std::ifstream in(path, std::ios::binary);
        // This also proves that the function flushes by itself: the destructor of CStdoutInto
        // discards whatever is still buffered, so text merely left in the buffer would be missing
        // from the file.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
    {
        // On Linux this device opens normally but fails every write with ENOSPC, whose error text
        // ends the message expected below.
        const int fd = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0) << "this test needs /dev/full";
        int nResult = -1;
        testing::internal::CaptureStderr();
        {
            CStdoutInto redirect(fd);
            nResult = AfxWriteStandardOutput(text, "tressaline");
        }
        ::close(fd);
        // stdout is buffered, so the failure may appear only at the flush; a check of the write
        // call alone could miss it.
        EXPECT_EQ(nResult, 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "tressaline: cannot write to standard output: No space left on device\n");
    }
}

}  // namespace
