// tressaline-render, run as a process: repeatable files, picture sizes, the colours of a
// known maze, PDF pages in order, well-formed SVG, statistics that agree with the solver,
// and a clear message, exit status 2 (1 when writing fails) and no file for bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "maze/MazeSolver.h"
#include "maze/TressalineDoc.h"

namespace {

// TRESSALINE_BINARY_DIR has to be a string literal supplied by the build, because it is joined to
// the rest of the path at compile time. The tool must have been built at that place before these
// tests run.
const QString kTool = QStringLiteral(TRESSALINE_BINARY_DIR "/tools/render/tressaline-render");

// What one run of the tool left behind. An nExit of -1 stands for a run that never started, timed
// out or crashed; the tests here expect 0, 1 or 2, so such a run fails the caller's comparison as
// well.
struct CRun {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the tool without a shell, so arguments need no quoting and reach it exactly as listed.
// Failures are reported with ADD_FAILURE rather than ASSERT, since a fatal assertion can only
// stand in a function returning void; the caller gets the partly filled CRun back.
CRun RunTool(const QStringList& args, const QString& strStdoutFile = QString(),
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
             int nTimeoutMs = 120000) {
    QProcess p;
    // With standard output sent to a file, nothing arrives through the pipe and r.out stays empty.
    if (!strStdoutFile.isEmpty()) {
        p.setStandardOutputFile(strStdoutFile);
    }
    p.setProcessEnvironment(env);
    p.start(kTool, args);
    CRun r;
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << kTool.toStdString();
        return r;
    }
    if (!p.waitForFinished(nTimeoutMs)) {
        p.kill();
        ADD_FAILURE() << "tressaline-render did not finish: " << args.join(' ').toStdString();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1 instead of
    // passing on whatever number is there.
    r.nExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs a helper program (pdfinfo, pdftotext) and returns its standard output.
QString Tool(const QString& strProgram, const QStringList& args) {
    QProcess p;
    p.start(strProgram, args);
    // The waits come before exitCode() and stop the chain when one fails. A failure yields an
    // empty string, so callers that look for text in the result go on without a crash.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << strProgram.toStdString() << " failed (poppler-utils is needed)";
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An unreadable file is reported and gives an empty array. Two such arrays compare equal, which is
// why tests that compare files also check that one of them is not empty.
QByteArray ReadAll(const QString& strPath) {
    QFile f(strPath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << strPath.toStdString();
    return f.readAll();
}

// Takes the number from the "Pages:" line that pdfinfo prints. The result is -1 when that line is
// missing, a value no real document can have.
int PdfPages(const QString& strPath) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Tool("pdfinfo", {strPath}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The maze the tool makes for a size command and a seed, made here the same way.
void MakeMaze(CTressalineDoc& doc, void (CTressalineDoc::*size)(), unsigned nSeed) {
    (doc.*size)();
    doc.m_random.Seed(nSeed);
    doc.OnMazeGenerate();
}

// Googletest builds a new fixture for each test, so each has its own empty directory, and
// QTemporaryDir removes it with its contents when the fixture goes. Files() can therefore list
// exactly what the one test produced.
class RenderToolTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a path that
    // does not exist.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& strName) const { return dir.filePath(strName); }
    // Everything the tool left in the directory.
    QStringList Files() const {
        // Directories are listed too, so a stray one is noticed. QDir sorts by name by default,
        // which lets callers compare with a list written in that order.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(RenderToolTest, SameSeedAndSizeGiveIdenticalFilesAndOtherSeedsOthers) {
    for (const char* ext : {"png", "svg"}) {
        SCOPED_TRACE(ext);
        const QString a = Path(QStringLiteral("a.") + ext);
        const QString b = Path(QStringLiteral("b.") + ext);
        const QString c = Path(QStringLiteral("c.") + ext);
        // The three runs also cover three ways to write options: the value as its own argument,
        // the value after an equals sign with the options in another order, and the short option
        // with its value attached.
        ASSERT_EQ(RunTool({"--size", "9x12", "--seed", "123", "-o", a}).nExit, 0);
        ASSERT_EQ(RunTool({"--seed=123", "--size=9x12", "--output", b}).nExit, 0);
        ASSERT_EQ(RunTool({"--size", "9x12", "--seed", "124", "-o" + c}).nExit, 0);
        EXPECT_FALSE(ReadAll(a).isEmpty());
        // The comparison is by bytes and not by pixels, so a time stamp or the file's own name
        // inside the output would already make it fail.
        EXPECT_EQ(ReadAll(a), ReadAll(b));
        EXPECT_NE(ReadAll(a), ReadAll(c));
    }
}

TEST_F(RenderToolTest, SeedFromTheClockIsShownAndMakesTheMazeAgain) {
    // No seed is given, so the tool has to choose one and tell it on standard error.
    const CRun first = RunTool({"-o", Path("clock.png")});
    ASSERT_EQ(first.nExit, 0) << first.err.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^seed: (\\d+)\\n$")).match(QString(first.err));
    ASSERT_TRUE(m.hasMatch()) << first.err.toStdString();
    ASSERT_EQ(RunTool({"--seed", m.captured(1), "-o", Path("again.png")}).nExit, 0);
    // Equal files show that the printed seed is the one the maze was made from, and that giving it
    // explicitly leaves no other trace in the picture.
    EXPECT_EQ(ReadAll(Path("clock.png")), ReadAll(Path("again.png")));
}

struct SizeCase {
    const char* name;
    QStringList args;
    int nWidth;
    int nHeight;
    int nDotsPerMeter;  // 0: not checked
};

TEST_F(RenderToolTest, PngSizeFollowsTheUnit) {
    // Sizes are rows by columns, and a cell is 10 units square: 12x16 at unit 4 is 16*40 = 640
    // wide and 12*40 = 480 high. The footer case adds 5*8 = 40 to 480. The resolution is stored
    // per metre, 300 / 0.0254 = 11811 when rounded.
    const SizeCase kCases[] = {
        {"Default12x16Unit4", {}, 640, 480, 0},
        {"6x8Unit1", {"--size", "6x8", "--unit", "1"}, 80, 60, 0},
        {"24x32Unit2", {"--size", "24x32", "--unit", "2"}, 640, 480, 0},
        {"9x12Unit5", {"--size", "9x12", "--unit", "5"}, 600, 450, 0},
        // A footer adds a strip of 5 units, at least 16 pixels.
        {"FooterStrip", {"--size", "6x8", "--unit", "8", "--footer"}, 640, 520, 0},
        // 300 dpi: a cell of 0.3 inch is 90 pixels, unit 9; the file records 300 dpi.
        {"Dpi300", {"--size", "6x8", "--dpi", "300"}, 720, 540, 11811},
    };
    for (const SizeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString out = Path(QStringLiteral("%1.png").arg(c.name));
        // The list is copied before anything is appended, because the case is const. Each case
        // names its own file, so one case cannot pass on the picture of another.
        ASSERT_EQ(RunTool(QStringList(c.args) << "--seed"
                                              << "5"
                                              << "-o" << out)
                      .nExit,
                  0);
        const QImage image(out);
        // QImage is null when the file is missing or cannot be decoded; its sizes would then be 0
        // and hide the real cause.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.nWidth);
        EXPECT_EQ(image.height(), c.nHeight);
        if (c.nDotsPerMeter != 0) {
            EXPECT_EQ(image.dotsPerMeterX(), c.nDotsPerMeter);
        }
    }
}

// The colours of a known maze: seed 2 at 6x8 has crossings. The maze is made here too, so
// that the probes land on cells whose codes are known.
TEST_F(RenderToolTest, PicturePixelsShowTheMazesColours) {
    constexpr int u = 8;
    const QString out = Path("probe.png");
    ASSERT_EQ(RunTool({"--size", "6x8", "--seed", "2", "--unit", "8", "-o", out}).nExit, 0);
    const QImage image(out);
    // The size is checked with a fatal assertion, because the pixel probes below are valid only
    // inside the picture.
    ASSERT_EQ(image.size(), QSize(640, 480));
    CTressalineDoc doc;
    MakeMaze(doc, &CTressalineDoc::OnSize6x8, 2);

    const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);
    const QRgb kGreen = qRgb(128, 255, 128), kDarkGreen = qRgb(0, 128, 0);
    const QRgb kLightGrey = qRgb(192, 192, 192);
    int nCrossings = 0, nStraights = 0, nTurns = 0;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c) {
            // The document keeps the maze two places in from the edge of its array, so cell (0,0)
            // of the picture is m_aCell[2][2].
            const int nCode = doc.m_aCell[r + 2][c + 2];
            // Takes an offset in pixels from the cell's top-left corner, across then down. With u
            // = 8 a cell is 80 pixels wide: for column 3, row 1, at(5 * u, 5 * u) reads pixel
            // (280, 120).
            auto at = [&](int a, int b) { return image.pixel(10 * u * c + a, 10 * u * r + b); };
            SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r) + " code " +
                         std::to_string(nCode));
            if (nCode == CELL_CROSSING) {
                ++nCrossings;
                // Under the arch: the east-west band west of the north-south passage, and
                // the square over that passage, between the arch's lower edge and 7u.
                EXPECT_EQ(at(5 * u / 2, 13 * u / 2), kDarkGreen);
                EXPECT_EQ(at(5 * u, 6 * u), kLightGrey);
                EXPECT_EQ(at(5 * u, 3 * u), kWhite);  // the arch itself
                EXPECT_EQ(at(3 * u, 9 * u), kBlack);  // the passage's west wall below it
            } else if (nCode == (CELL_EAST | CELL_WEST) || nCode == (CELL_NORTH | CELL_SOUTH)) {
                ++nStraights;
                EXPECT_EQ(at(5 * u, 5 * u), kWhite);
                // A wall lies 3 units in from the side that has no opening: below the north edge
                // for an east-west passage, right of the west edge for a north-south one. One unit
                // in from the same side is still background.
                EXPECT_EQ(nCode == CELL_EAST + CELL_WEST ? at(5 * u, 3 * u) : at(3 * u, 5 * u),
                          kBlack);
                EXPECT_EQ(nCode == CELL_EAST + CELL_WEST ? at(5 * u, u) : at(u, 5 * u), kGreen);
            } else if (nCode == 3 || nCode == 6 || nCode == 9 || nCode == 12) {
                ++nTurns;
                // The corner that the quarter ring turns about, in units: north-east for
                // code 3, north-west 6, south-east 9, south-west 12.
                const int cx = (nCode & CELL_EAST) != 0 ? 10 : 0;
                const int cy = (nCode & CELL_SOUTH) != 0 ? 10 : 0;
                // sx and sy point from the corner into the cell, so one pair of formulas serves
                // all four turns.
                const int sx = cx == 0 ? 1 : -1;
                // For code 3 the corner is (10, 0) with sx = -1 and sy = 1. The first probe is
                // then at (52, 28), 3.5 units from the corner each way and so about 4.95 in a
                // straight line; the second is at (8, 72), 9 units each way.
                const int sy = cy == 0 ? 1 : -1;
                // Halfway round the ring, five units from the corner: the passage. Near the
                // opposite corner: the background.
                EXPECT_EQ(at((cx * 2 + sx * 7) * u / 2, (cy * 2 + sy * 7) * u / 2), kWhite);
                EXPECT_EQ(at((cx + sx * 9) * u, (cy + sy * 9) * u), kGreen);
            }
        }
    }
    // Without these counts the test would pass on a maze that lacks one of the shapes, having
    // checked nothing about it.
    EXPECT_GT(nCrossings, 0);
    EXPECT_GT(nStraights, 0);
    EXPECT_GT(nTurns, 0);
}

// The way over the maze: red along it, lighter and broken beneath a crossing. Finds a seed
// whose way runs beneath a crossing, with the solver, and draws that maze.
TEST_F(RenderToolTest, SolutionIsRedAndLighterBeneathACrossing) {
    constexpr int u = 8;
    CTressalineDoc doc;
    CMazeSolver solver;
    unsigned nSeed = 0;
    int nUnder = -1;
    for (unsigned s = 1; s < 200 && nUnder < 0; ++s) {
        MakeMaze(doc, &CTressalineDoc::OnSize6x8, s);
        ASSERT_TRUE(solver.Solve(doc));
        for (int i = 0; i < solver.GetPathLength(); ++i) {
            if (solver.GetPlace(i).nLayer == CMazeSolver::LAYER_UNDER) {
                nSeed = s;
                nUnder = i;
            }
        }
    }
    ASSERT_GE(nUnder, 0) << "no seed with a way beneath a crossing";
    const QString plain = Path("plain.png");
    const QString solved = Path("solved.png");
    const QString seed = QString::number(nSeed);
    ASSERT_EQ(RunTool({"--size", "6x8", "--seed", seed, "--unit", "8", "-o", plain}).nExit, 0);
    ASSERT_EQ(
        RunTool({"--size", "6x8", "--seed", seed, "--unit", "8", "--solution", "-o", solved}).nExit,
        0);
    const QImage a(plain), b(solved);
    ASSERT_EQ(a.size(), b.size());
    auto at = [&](const QImage& im, const CMazeSolver::CPlace& p, int x, int y) {
        return im.pixel(10 * u * (p.nCol - 2) + x, 10 * u * (p.nRow - 2) + y);
    };
    // Every place of the way that is not a turn has the line through its centre, or over
    // the top of the arch; beneath a crossing the dash in the arch's shadow is the lighter red.
    for (int i = 0; i < solver.GetPathLength(); ++i) {
        const CMazeSolver::CPlace& p = solver.GetPlace(i);
        const int nCode = doc.m_aCell[p.nRow][p.nCol];
        SCOPED_TRACE("place " + std::to_string(i));
        if (p.nLayer == CMazeSolver::LAYER_UNDER) {
            EXPECT_EQ(at(b, p, 5 * u, 6 * u), qRgb(245, 140, 140));
            EXPECT_EQ(at(b, p, 5 * u, 7 * u), at(a, p, 5 * u, 7 * u));  // a gap
        } else if (nCode == CELL_CROSSING) {
            EXPECT_EQ(at(b, p, 5 * u, 3 * u), qRgb(220, 20, 20));
        } else if (nCode != 3 && nCode != 6 && nCode != 9 && nCode != 12) {
            EXPECT_EQ(at(b, p, 5 * u, 5 * u), qRgb(220, 20, 20));
        }
    }
    // Cells off the way are the same in both pictures, to the pixel.
    bool aOnWay[6][8] = {};
    for (int i = 0; i < solver.GetPathLength(); ++i) {
        aOnWay[solver.GetPlace(i).nRow - 2][solver.GetPlace(i).nCol - 2] = true;
    }
    int nOffWay = 0;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c) {
            if (aOnWay[r][c]) {
                continue;
            }
            ++nOffWay;
            const QRect cell(10 * u * c, 10 * u * r, 10 * u, 10 * u);
            EXPECT_EQ(a.copy(cell), b.copy(cell)) << "cell " << c << "," << r;
        }
    }
    EXPECT_GT(nOffWay, 0);
}

TEST_F(RenderToolTest, SvgIsWellFormedAndSizedLikeThePng) {
    const QString out = Path("m.svg");
    ASSERT_EQ(
        RunTool({"--size", "15x20", "--seed", "9", "--solution", "--footer", "-o", out}).nExit, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    int nElements = 0;
    QString strRoot, strViewBox;
    // atEnd() also becomes true once the reader meets an error, so malformed input ends the loop;
    // hasError() afterwards tells this from a normal end.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            // Only the first start element is the root, and only its name and viewBox are kept.
            // The count goes on over all the others.
            if (nElements++ == 0) {
                strRoot = xml.name().toString();
                strViewBox = xml.attributes().value("viewBox").toString();
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(strRoot, "svg");
    // 20 columns by 15 rows at unit 4, and a footer strip of 20 pixels.
    EXPECT_EQ(strViewBox, "0 0 800 620");
    // The maze has 15 * 20 = 300 cells, so this asks for more elements than cells and rules out a
    // nearly empty drawing.
    EXPECT_GT(nElements, 300);
}

TEST_F(RenderToolTest, PdfHasMazePagesThenTheirAnswerKeys) {
    const QString out = Path("sheet.pdf");
    ASSERT_EQ(RunTool({"--count", "3", "--solution", "--footer", "--no-marks", "--no-legend",
                       "--seed", "40", "-o", out})
                  .nExit,
              0);
    EXPECT_EQ(PdfPages(out), 6);
    const QString info = Tool("pdfinfo", {out});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842")))
        << info.toStdString();
    // Mazes with seeds 40, 41, 42 first, then the answer keys in the same order.
    const char* kFooters[] = {"Maze 1 of 3 12x16 seed 40",   "Maze 2 of 3 12x16 seed 41",
                              "Maze 3 of 3 12x16 seed 42",   "Answer 1 of 3 12x16 seed 40",
                              "Answer 2 of 3 12x16 seed 41", "Answer 3 of 3 12x16 seed 42"};
    for (int nPage = 1; nPage <= 6; ++nPage) {
        const QString page = QString::number(nPage);
        const QString text = Tool("pdftotext", {"-f", page, "-l", page, out, "-"}).simplified();
        EXPECT_EQ(text, kFooters[nPage - 1]) << "page " << nPage;
    }

    const QString plain = Path("plain.pdf");
    ASSERT_EQ(
        RunTool({"--count", "3", "--seed", "40", "--paper", "letter", "--landscape", "-o", plain})
            .nExit,
        0);
    EXPECT_EQ(PdfPages(plain), 3);
    EXPECT_TRUE(Tool("pdfinfo", {plain}).contains(QRegularExpression("Page size:\\s+792 x 612")));
}

TEST_F(RenderToolTest, CountWritesNumberedFilesFromConsecutiveSeeds) {
    ASSERT_EQ(RunTool({"--count", "3", "--seed", "70", "--size", "6x8", "-o", Path("m.png")}).nExit,
              0);
    // This is checked before single.png is written, so the list has to hold the three numbered
    // files alone, without a plain m.png beside them.
    EXPECT_EQ(Files(), QStringList({"m-001.png", "m-002.png", "m-003.png"}));
    ASSERT_EQ(RunTool({"--seed", "71", "--size", "6x8", "-o", Path("single.png")}).nExit, 0);
    // The second file of the batch has seed 70 + 1 = 71. Equal bytes show that a maze in a batch
    // does not depend on the ones generated before it.
    EXPECT_EQ(ReadAll(Path("m-002.png")), ReadAll(Path("single.png")));
    EXPECT_NE(ReadAll(Path("m-001.png")), ReadAll(Path("m-002.png")));
}

TEST_F(RenderToolTest, StatsAgreeWithTheSolver) {
    // With --stats no output file is needed: the JSON goes to standard output, as one array with
    // an object for each maze.
    const CRun r =
        RunTool({"--stats", "--json", "--count", "4", "--seed", "300", "--size", "18x24"});
    ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(r.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray mazes = json.array();
    ASSERT_EQ(mazes.size(), 4);
    CTressalineDoc doc;
    CMazeSolver solver;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        MakeMaze(doc, &CTressalineDoc::OnSize18x24, 300 + i);
        // Solving comes before GetStats() in each round, since the statistics belong to the maze
        // solved last. Document and solver are reused, so the rounds also follow one another as in
        // a batch.
        ASSERT_TRUE(solver.Solve(doc));
        const CMazeSolver::CStats& st = solver.GetStats();
        const QJsonObject m = mazes[i].toObject();
        EXPECT_EQ(m["size"].toString(), "18x24");
        EXPECT_EQ(m["seed"].toInt(), 300 + i);
        EXPECT_EQ(m["crossings"].toInt(), st.nCrossings);
        EXPECT_EQ(m["dead_ends"].toInt(), st.nDeadEnds);
        EXPECT_EQ(m["junctions"].toInt(), st.nJunctions);
        EXPECT_EQ(m["solution_length"].toInt(), st.nSolutionLength);
        // A crossing counts as two places, one on each layer: the 18 * 24 = 432 cells plus one
        // more for each crossing.
        EXPECT_EQ(m["places"].toInt(), 18 * 24 + st.nCrossings);
        EXPECT_TRUE(m["tree"].toBool());
    }

    const CRun text = RunTool({"--stats", "--seed", "300", "--size", "18x24"});
    ASSERT_EQ(text.nExit, 0);
    // The opening of the text is compared to the character, including the two blanks of
    // indentation.
    EXPECT_TRUE(text.out.startsWith("maze 18x24 seed 300\n  crossings: "))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("one tree reaching every cell: yes"));
}

TEST_F(RenderToolTest, HelpAndVersion) {
    const CRun help = RunTool({"--help"});
    EXPECT_EQ(help.nExit, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: tressaline-render"));
    const CRun version = RunTool({"-V"});
    EXPECT_EQ(version.nExit, 0);
    EXPECT_TRUE(version.out.startsWith("tressaline-render 1."));
    // Standard output that takes nothing fails them, as it does the desktop program's.
    for (const char* pszOption : {"--help", "--version"}) {
        SCOPED_TRACE(pszOption);
        const CRun full = RunTool({pszOption}, "/dev/full");
        EXPECT_EQ(full.nExit, 1);
        EXPECT_EQ(full.err,
                  "tressaline-render: cannot write to standard output: No space left on device\n");
    }
}

// One command line that has to be refused. pszMessage is only a part of the expected message,
// enough to tell the reason from others.
struct BadCase {
    const char* name;
    QStringList args;  // "@" stands for the temporary directory
    int nExit;
    const char* pszMessage;
};

TEST_F(RenderToolTest, BadInputGetsAMessageAStatusAndNoFile) {
    QDir(dir.path()).mkdir("taken.png");  // a directory where a file should go
    // Several cases sit right at a limit. 4294967296 is 2^32, one more than a 32-bit unsigned seed
    // can hold. A batch from 4294957297 of 10000 mazes would end at 4294957297 + 9999 =
    // 4294967296, again one too far. Sizes fail at 47 rows, where 46 is accepted elsewhere in
    // these tests, and --dpi fails at 0 and at 1201.
    const BadCase kCases[] = {
        {"UnknownSize", {"--size", "6x", "-o", "@/a.png"}, 2, "unknown size '6x'"},
        {"SizeTooSmall", {"--size", "1x7", "-o", "@/a.png"}, 2, "size '1x7' is out of range"},
        {"SizeTooLarge", {"--size", "47x2", "-o", "@/a.png"}, 2, "size '47x2' is out of range"},
        {"SeedNotANumber", {"--seed", "12a", "-o", "@/a.png"}, 2, "--seed: '12a' is not a number"},
        {"SeedTooLarge", {"--seed", "4294967296", "-o", "@/a.png"}, 2, "is not a number"},
        {"NegativeCount", {"--count", "-2", "-o", "@/a.png"}, 2, "--count: '-2' is not a number"},
        {"UnitTooLarge", {"--unit", "99", "-o", "@/a.png"}, 2, "from 1 to 36"},
        {"UnknownFormat", {"--format", "gif", "-o", "@/a.png"}, 2, "unknown format 'gif'"},
        {"UnknownExtension", {"-o", "@/a.gif"}, 2, "cannot tell the format of"},
        {"FormatAgainstExtension", {"--format", "pdf", "-o", "@/a.png"}, 2, "does not match"},
        {"NoSuchDirectory", {"-o", "@/none/a.png"}, 2, "cannot write"},
        {"TargetIsADirectory", {"-o", "@/taken.png"}, 2, "cannot write"},
        {"PdfInNoSuchDirectory", {"-o", "@/none/a.pdf"}, 2, "cannot write"},
        {"UnitWithDpi", {"--unit", "2", "--dpi", "300", "-o", "@/a.png"}, 2, "exclude each other"},
        {"PaperWithPng", {"--paper", "a4", "-o", "@/a.png"}, 2, "--paper applies to PDF only"},
        {"LandscapeWithSvg", {"--landscape", "-o", "@/a.svg"}, 2, "applies to PDF only"},
        {"UnitWithPdf", {"--unit", "3", "-o", "@/a.pdf"}, 2, "applies to PNG and SVG only"},
        {"UnknownPaper", {"--paper", "a5", "-o", "@/a.pdf"}, 2, "unknown paper 'a5'"},
        {"PdfToStandardOutput", {"--format", "pdf", "-o", "-"}, 2, "cannot be written to standard"},
        {"CountToStandardOutput", {"--count", "2", "--format", "png", "-o", "-"}, 2, "numbered"},
        {"NoOutput", {"--size", "6x8"}, 2, "no output file"},
        {"JsonWithoutStats", {"--json", "-o", "@/a.png"}, 2, "--json goes with --stats"},
        {"AmbiguousOption", {"--s", "1", "-o", "@/a.png"}, 2, "ambiguous"},
        {"UnknownOption", {"--colour", "-o", "@/a.png"}, 2, "unknown option '--colour'"},
        {"MissingValue", {"-o", "@/a.png", "--seed"}, 2, "'--seed' needs a value"},
        {"StrayArgument", {"-o", "@/a.png", "maze"}, 2, "unexpected argument 'maze'"},
        {"FlagWithValue", {"--footer=yes", "-o", "@/a.png"}, 2, "takes no value"},
        {"SeedsRunPastTheLast",
         {"--seed", "4294957297", "--count", "10000", "--stats"},
         2,
         "--seed 4294957297 with --count 10000 runs past the last seed, 4294967295"},
        {"LastSeedInABatch",
         {"--seed", "4294967295", "--count", "2", "-o", "@/a.png"},
         2,
         "runs past the last seed"},
        {"CountTooLarge", {"--count", "10001", "--stats"}, 2, "from 1 to 10000"},
        {"DpiTooLarge", {"--dpi", "1201", "-o", "@/a.png"}, 2, "--dpi: '1201' is not a number"},
        {"DpiZero", {"--dpi", "0", "-o", "@/a.png"}, 2, "--dpi: '0' is not a number"},
        {"UnitZero", {"--unit=0", "-o", "@/a.png"}, 2, "--unit: '0' is not a number"},
    };
    for (const BadCase& c : kCases) {
        SCOPED_TRACE(c.name);
        QStringList args;
        for (const QString& a : c.args) {
            // replace() changes the string in place, so it works on a copy of the const argument.
            // The directory's name is known only at run time, hence the placeholder.
            args << QString(a).replace("@", dir.path());
        }
        const CRun r = RunTool(args);
        // Non-fatal checks throughout, so that one wrong case does not hide the results of the
        // rest.
        EXPECT_EQ(r.nExit, c.nExit);
        EXPECT_TRUE(r.err.startsWith("tressaline-render: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.pszMessage)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // The directory made at the start must be the only entry after each case. Since all cases
        // share it, a file left by one would show up in the following ones too.
        EXPECT_EQ(Files(), QStringList({"taken.png"}));
    }
}

TEST_F(RenderToolTest, FailedWritingExitsWithOne) {
    // /dev/full is a Linux device that can be opened but refuses each write as if the disk were
    // full. The arguments are thus valid and only the writing goes wrong, which separates status 1
    // from status 2.
    const CRun r = RunTool({"--seed", "1", "--format", "png", "-o", "-"}, "/dev/full");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_TRUE(r.err.contains("tressaline-render: writing to standard output failed"))
        << r.err.toStdString();
}

// Bytes that are no UTF-8 text, through a shell, which QProcess's text arguments cannot
// carry: "$T" is the tool.
CRun RunShell(const QString& strLine, const QString& strFolder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("T"), kTool);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(strFolder);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), strLine});
    CRun r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        ADD_FAILURE() << "bash did not run: " << strLine.toStdString();
        return r;
    }
    r.nExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A title is UTF-8 text: overlong forms (another spelling of "/" among them), halves of
// surrogate pairs and values past the last character are refused; real text is taken.
TEST_F(RenderToolTest, TitleMustBeUtf8Text) {
    const struct {
        const char* pszName;
        const char* pszTitle;  // as bash's $'...' spells it
        int nExit;
    } kCases[] = {
        {"OverlongInTwoBytes", "\\xc0\\xaf", 2},
        {"OverlongInThreeBytes", "\\xe0\\x80\\xaf", 2},
        {"OverlongInFourBytes", "\\xf0\\x80\\x80\\xaf", 2},
        {"Surrogate", "\\xed\\xa0\\x80", 2},
        {"PastTheLastCharacter", "\\xf4\\x90\\x80\\x80", 2},
        {"CutShort", "Maze \\xe2\\x86", 2},
        {"Text", "Caf\\xc3\\xa9 \\xe2\\x86\\x92 \\xf0\\x9f\\x99\\x82", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CRun r = RunShell(
            QStringLiteral("\"$T\" --seed 1 --title $'%1' -o t.pdf").arg(c.pszTitle), dir.path());
        EXPECT_EQ(r.nExit, c.nExit) << r.err.toStdString();
        if (c.nExit != 0) {
            EXPECT_EQ(r.err.left(r.err.indexOf('\n')),
                      "tressaline-render: --title: the title is not UTF-8 text");
            EXPECT_TRUE(Files().isEmpty());
        }
    }
    EXPECT_EQ(Files(), QStringList{"t.pdf"});
}

// With the keys apart, each key picture is its maze with the way: the first as much as
// the others.
TEST_F(RenderToolTest, SeparateKeyPicturesShowTheWay) {
    ASSERT_EQ(RunTool({"--size", "6x8", "--seed", "5", "--count", "2", "--answers", "separate",
                       "-o", Path("p.png")})
                  .nExit,
              0);
    EXPECT_EQ(Files(),
              QStringList({"p-001.png", "p-002.png", "p-answers-001.png", "p-answers-002.png"}));
    for (const int nSeed : {5, 6}) {
        SCOPED_TRACE(nSeed);
        const QString seed = QString::number(nSeed);
        ASSERT_EQ(RunTool({"--size", "6x8", "--seed", seed, "-o", Path("plain.png")}).nExit, 0);
        ASSERT_EQ(
            RunTool({"--size", "6x8", "--seed", seed, "--solution", "-o", Path("way.png")}).nExit,
            0);
        const QString number = QStringLiteral("%1").arg(nSeed - 4, 3, 10, QChar('0'));
        EXPECT_EQ(ReadAll(Path("p-" + number + ".png")), ReadAll(Path("plain.png")));
        EXPECT_EQ(ReadAll(Path("p-answers-" + number + ".png")), ReadAll(Path("way.png")));
        EXPECT_NE(ReadAll(Path("way.png")), ReadAll(Path("plain.png")));
    }
}

// Each maze's statistics come once, however many times it is drawn (on its page and its
// key's, in one file or two).
TEST_F(RenderToolTest, StatisticsComeOncePerMaze) {
    const struct {
        const char* pszName;
        QStringList args;
    } kCases[] = {
        {"PdfWithKeysAfter", {"--solution", "-o", Path("a.pdf")}},
        {"PdfWithKeysApart", {"--answers", "separate", "-o", Path("s.pdf")}},
        {"PicturesWithKeysApart", {"--answers", "separate", "-o", Path("p.png")}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CRun r =
            RunTool(QStringList{"--seed", "20", "--count", "3", "--stats", "--json"} << c.args);
        ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
        const QJsonArray mazes = QJsonDocument::fromJson(r.out).array();
        ASSERT_EQ(mazes.size(), 3) << r.out.toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mazes[i].toObject()["seed"].toInt(), 20 + i);
        }
    }
}

// The key of a single maze says "Answer" under it; the maze itself says nothing.
TEST_F(RenderToolTest, KeyOfASingleMazeIsCaptionedAnswer) {
    const QString out = Path("one.pdf");
    ASSERT_EQ(RunTool({"--seed", "3", "--solution", "--no-marks", "--no-legend", "-o", out}).nExit,
              0);
    ASSERT_EQ(PdfPages(out), 2);
    EXPECT_EQ(Tool("pdftotext", {"-f", "1", "-l", "1", out, "-"}).simplified(), "");
    EXPECT_EQ(Tool("pdftotext", {"-f", "2", "-l", "2", out, "-"}).simplified(), "Answer");
}

// A hidden name without an extension (".png") is numbered at its end, as any name without
// one is.
TEST_F(RenderToolTest, HiddenNameIsNumberedAtItsEnd) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("dir"));
    ASSERT_EQ(RunTool({"--seed", "1", "--count", "2", "-o", Path("dir/.png")}).nExit, 0);
    EXPECT_EQ(QDir(Path("dir")).entryList(QDir::Files | QDir::Hidden),
              QStringList({".png-001", ".png-002"}));
}

// Every seed of a batch at the most mazes of the largest size, up to the last seed there is,
// in well under the time of a CI job; the time it took is shown.
TEST_F(RenderToolTest, MostMazesUpToTheLastSeedAllComeOut) {
    QElapsedTimer timer;
    timer.start();
    // The last seed is 4294957296 + 9999 = 4294967295, exactly the highest allowed. The default
    // limit of two minutes is raised to ten, and the arguments before it must be spelled out to
    // reach it.
    const CRun r = RunTool(
        {"--size", "46x46", "--seed", "4294957296", "--count", "10000", "--stats", "--json"},
        QString(), QProcessEnvironment::systemEnvironment(), 600000);
    // For the log only; the time is not compared with anything but the limit given to RunTool.
    std::printf("10000 mazes 46x46 with statistics: %lld ms\n",
                static_cast<long long>(timer.elapsed()));
    ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QJsonParseError error;
    const QJsonArray mazes = QJsonDocument::fromJson(r.out, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    ASSERT_EQ(mazes.size(), 10000);
    for (qsizetype i = 0; i < mazes.size(); ++i) {
        const QJsonObject m = mazes[i].toObject();
        // These seeds exceed the range of int, for which toInt() would give its default value, so
        // the 64-bit toInteger() is used. Fatal checks end the loop at the first wrong maze
        // instead of reporting up to 10000.
        ASSERT_EQ(m["seed"].toInteger(), 4294957296LL + i) << "maze " << i;
        ASSERT_EQ(m["size"].toString(), "46x46") << "maze " << i;
        ASSERT_TRUE(m["tree"].toBool()) << "maze " << i;
    }
    EXPECT_TRUE(Files().isEmpty());
}

// One very large picture with the measures expected of it. The rows, columns and position of the
// maze are needed to find the centre of each cell for comparison with a small drawing.
struct LargestCase {
    const char* name;
    QStringList args;  // "@" stands for the temporary directory
    const char* pszFile;
    int nWidth;
    int nHeight;
    int nDotsPerMeter;  // 0: not given
    int nRows;
    int nColumns;
    QPoint maze;  // where the maze's top-left corner lies in the picture
};

// The largest pictures: the largest size at unit 36 with the widest margin, the marks, the
// footer and the way (18560 by 19172 pixels, 1.4 GB as an image), its SVG, and --dpi 1200,
// which chooses unit 36. Each has its size and resolution, and at the centre of every cell
// the colour of the same maze drawn at unit 8, where that picture is of one colour all round
// the centre (not where a wall passes near it, as round a turn).
TEST_F(RenderToolTest, LargestPicturesRenderTheSameMaze) {
    // At unit 36 a cell is 360 pixels, so 46 of them make 16560. The height adds a footer of 5 *
    // 36 = 180, two bands of marks of 6 * 36 = 216 and two margins of 1000: 19172. At 1200 dpi the
    // picture is 32 * 360 = 11520 by 24 * 360 = 8640, with 1200 / 0.0254 = 47244 dots per metre.
    const LargestCase kCases[] = {
        {"Size46x46Unit36Margin1000",
         {"--size", "46x46", "--unit", "36", "--margin", "1000", "--marks", "--footer",
          "--solution", "-o", "@/unit.png"},
         "unit.png",
         16560 + 2000,
         16560 + 180 + 2 * 216 + 2000,
         0,
         46,
         46,
         QPoint(1000, 1000 + 216)},
        {"Dpi1200",
         {"--size", "24x32", "--dpi", "1200", "-o", "@/dpi.png"},
         "dpi.png",
         11520,
         8640,
         47244,
         24,
         32,
         QPoint(0, 0)},
        {"Size46x46Unit36Svg",
         {"--size", "46x46", "--unit", "36", "--margin", "1000", "--marks", "--footer", "-o",
          "@/unit.svg"},
         "unit.svg",
         18560,
         19172,
         0,
         46,
         46,
         QPoint(1000, 1216)},
    };
    // Qt refuses to decode an image above this limit, and its default is far too low for these.
    // The setting is static and stays in force for the rest of the test process.
    QImageReader::setAllocationLimit(2048);  // megabytes: the largest picture is 1358
    for (const LargestCase& c : kCases) {
        SCOPED_TRACE(c.name);
        QStringList args{"--seed", "4294967295"};
        for (const QString& a : c.args) {
            args << QString(a).replace("@", dir.path());
        }
        QElapsedTimer timer;
        timer.start();
        const CRun r = RunTool(args, QString(), QProcessEnvironment::systemEnvironment(), 600000);
        std::printf("%s: %lld ms\n", c.name, static_cast<long long>(timer.elapsed()));
        ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
        const QString out = Path(c.pszFile);
        if (out.endsWith(".svg")) {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&f);
            // The body is empty on purpose: the loop stops with the reader standing on the root
            // element, whose name and attributes are read next.
            while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
            }
            EXPECT_EQ(xml.name().toString(), "svg");
            EXPECT_EQ(xml.attributes().value("viewBox").toString(),
                      QStringLiteral("0 0 %1 %2").arg(c.nWidth).arg(c.nHeight));
            // An SVG has no pixels to compare, so its check ends with the root element.
            continue;
        }
        // The same maze at unit 8, with the same marks and way, and no margin or footer.
        QStringList small{"--seed", "4294967295", "--unit", "8", "-o", Path("small.png")};
        // Takes over only what changes the maze, the bands or the way. --size brings its value
        // along, hence two arguments, while the flags are one each. --dpi has to be left out
        // because it cannot be combined with --unit.
        for (const char* pszKept : {"--size", "--marks", "--solution"}) {
            const int i = args.indexOf(pszKept);
            if (i >= 0) {
                small << args.mid(i, QString(pszKept) == "--size" ? 2 : 1);
            }
        }
        ASSERT_EQ(RunTool(small).nExit, 0);
        const QImage little(Path("small.png"));
        const int nBand = args.contains("--marks") ? 48 : 0;  // 6 units of 8
        // Cells are 80 pixels at unit 8. With marks, 46x46 gives 3680 by 3680 + 96 = 3776.
        ASSERT_EQ(little.size(), QSize(80 * c.nColumns, 80 * c.nRows + 2 * nBand));

        // A reader object is used instead of loading by file name, because it can say why decoding
        // failed.
        QImageReader reader(out);
        const QImage big = reader.read();
        ASSERT_FALSE(big.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(big.size(), QSize(c.nWidth, c.nHeight));
        if (c.nDotsPerMeter != 0) {
            EXPECT_EQ(big.dotsPerMeterX(), c.nDotsPerMeter);
            EXPECT_EQ(big.dotsPerMeterY(), c.nDotsPerMeter);
        }
        int nCompared = 0, nDiffer = 0;
        for (int row = 0; row < c.nRows; ++row) {
            for (int col = 0; col < c.nColumns; ++col) {
                // The centre of the same cell in both pictures: with marks, column 2 of row 0 is
                // at (200, 88) here and at (1000 + 720 + 180, 1216 + 180) = (1900, 1396) in the
                // largest one.
                const int x = 80 * col + 40, y = nBand + 80 * row + 40;
                const QRgb centre = little.pixel(x, y);
                bool bEven = true;
                // Looks at a square of 7 by 7 pixels round the centre and stops at the first other
                // colour. Near an edge the two scales may round or blend differently, so a
                // mismatch there would say nothing.
                for (int dy = -3; dy <= 3 && bEven; ++dy) {
                    for (int dx = -3; dx <= 3 && bEven; ++dx) {
                        bEven = little.pixel(x + dx, y + dy) == centre;
                    }
                }
                if (!bEven) {
                    continue;
                }
                ++nCompared;
                const QRgb at =
                    big.pixel(c.maze.x() + 360 * col + 180, c.maze.y() + 360 * row + 180);
                // The order of the conditions matters: nDiffer rises for each difference, but only
                // the first ten are printed in full.
                if (at != centre && ++nDiffer <= 10) {
                    ADD_FAILURE() << "cell " << col << "," << row << ": " << std::hex << at
                                  << " instead of " << centre;
                }
            }
        }
        EXPECT_EQ(nDiffer, 0);
        // More than a third of the cells must really have been compared, above 705 of 2116 for
        // 46x46; otherwise skipping uneven cells could empty the test.
        EXPECT_GT(nCompared, c.nRows * c.nColumns / 3);
        // The margin is white all round.
        for (const QPoint p : {QPoint(0, 0), QPoint(c.nWidth - 1, c.nHeight - 1),
                               QPoint(c.maze.x() / 2, c.nHeight / 2)}) {
            // Without a margin these points fall on the maze itself, so they are probed only where
            // there is one. The third point lies in the middle of the left margin, half way down.
            if (c.maze.x() > 0) {
                EXPECT_EQ(big.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
            }
        }
    }
}

struct AmbiguousCase {
    const char* name;
    QStringList args;
    const char* pszMessage;
};

// A beginning of more than one long option is refused, naming every option it could mean;
// one that fits a single option is that option.
TEST_F(RenderToolTest, AmbiguousAbbreviationNamesItsCandidates) {
    const AmbiguousCase kCases[] = {
        {"S",
         {"--s", "6x8"},
         "option '--s' is ambiguous (--size, --seed, --solution, --stats, --style)"},
        {"SWithValue",
         {"--s=6x8"},
         "option '--s' is ambiguous (--size, --seed, --solution, --stats, --style)"},
        {"St", {"--st"}, "option '--st' is ambiguous (--stats, --style)"},
        {"F", {"--f"}, "option '--f' is ambiguous (--format, --footer)"},
        {"Fo", {"--fo=png"}, "option '--fo' is ambiguous (--format, --footer)"},
        {"Ma", {"--ma"}, "option '--ma' is ambiguous (--marks, --margin)"},
        {"N",
         {"--n"},
         "option '--n' is ambiguous (--no-marks, --no-legend, --name-line, --no-progress)"},
        {"L", {"--l", "2"}, "option '--l' is ambiguous (--landscape, --line-weight)"},
        {"P", {"--p=1"}, "option '--p' is ambiguous (--paper, --per-page, --progress)"},
    };
    for (const AmbiguousCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const CRun r = RunTool(QStringList(c.args) << "-o" << Path("a.png"));
        EXPECT_EQ(r.nExit, 2);
        EXPECT_TRUE(r.err.startsWith(QByteArray("tressaline-render: ") + c.pszMessage + "\n"))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(Files().isEmpty());
    }
    // The shortest unambiguous beginnings give the file of the full names.
    ASSERT_EQ(RunTool({"--si", "6x8", "--se=8", "--so", "--foo", "--u", "2", "--sty", "ink",
                       "--li=1.5", "--marg", "5", "--mark", "--ou", Path("abbr.png")})
                  .nExit,
              0);
    ASSERT_EQ(RunTool({"--size", "6x8", "--seed=8", "--solution", "--footer", "--unit", "2",
                       "--style", "ink", "--line-weight=1.5", "--margin", "5", "--marks",
                       "--output", Path("full.png")})
                  .nExit,
              0);
    ASSERT_EQ(RunTool({"--size", "6x8", "--seed=8", "--unit", "2", "-o", Path("plain.png")}).nExit,
              0);
    EXPECT_NE(ReadAll(Path("full.png")), ReadAll(Path("plain.png")));
    EXPECT_FALSE(ReadAll(Path("abbr.png")).isEmpty());
    EXPECT_EQ(ReadAll(Path("abbr.png")), ReadAll(Path("full.png")));
}

struct DpiCase {
    int nDpi;
    int nUnit;  // 3 * dpi / 100, halves rounded up, at least 1
};

// --dpi chooses the unit 3*D/100 rounded to the nearest whole number, halves up, and at least
// 1; the file records D. Around the halves (D = 50, 150, ... 1150) and the ends of the range.
TEST_F(RenderToolTest, DpiChoosesTheRoundedUnit) {
    // 49 gives 1.47 and so 1, while 50 gives exactly 1.5 and goes up to 2. 16 gives 0.48, which
    // would round to 0 and is raised to 1. 1183 gives 35.49 and stays at 35; 1184 gives 35.52 and
    // becomes 36.
    const DpiCase kCases[] = {
        {1, 1},     {16, 1},    {17, 1},    {49, 1},    {50, 2},    {51, 2},    {83, 2},
        {84, 3},    {96, 3},    {149, 4},   {150, 5},   {300, 9},   {316, 9},   {317, 10},
        {1149, 34}, {1150, 35}, {1183, 35}, {1184, 36}, {1199, 36}, {1200, 36},
    };
    for (const DpiCase& c : kCases) {
        SCOPED_TRACE("dpi " + std::to_string(c.nDpi));
        const QString out = Path(QStringLiteral("dpi%1.png").arg(c.nDpi));
        const CRun r =
            RunTool({"--size", "6x8", "--seed", "3", "--dpi", QString::number(c.nDpi), "-o", out});
        ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        // 8 columns and 6 rows of 10 units each, so the size of the picture reveals which unit was
        // chosen.
        EXPECT_EQ(image.size(), QSize(80 * c.nUnit, 60 * c.nUnit));
        // The resolution follows the requested dpi and not the rounded unit: 50 and 51 dpi both
        // draw at unit 2 but record 1969 and 2008 dots per metre.
        EXPECT_EQ(image.dotsPerMeterX(), std::lround(c.nDpi / 0.0254));
        const QString svg = Path(QStringLiteral("dpi%1.svg").arg(c.nDpi));
        ASSERT_EQ(
            RunTool({"--size", "6x8", "--seed", "3", "--dpi", QString::number(c.nDpi), "-o", svg})
                .nExit,
            0);
        // The SVG has to choose the same unit as the PNG, which its viewBox shows.
        EXPECT_TRUE(ReadAll(svg).contains(
            QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(80 * c.nUnit).arg(60 * c.nUnit).toUtf8()));
    }
}

struct PlatformCase {
    const char* name;
    const char* pszPlatform;
    QStringList args;  // "@" stands for the temporary directory
    const char* pszFile;
};

// The tool draws offscreen whatever platform the environment names, so a desktop session's
// settings or a missing display change nothing.
TEST_F(RenderToolTest, RunsOffscreenWhateverPlatformTheEnvironmentNames) {
    const PlatformCase kCases[] = {
        {"XcbWithoutDisplayPng", "xcb", {"-o", "@/xcb.png"}, "xcb.png"},
        // The footer's text needs fonts, and so the platform.
        {"XcbWithoutDisplayPngFooter", "xcb", {"--footer", "-o", "@/footer.png"}, "footer.png"},
        {"XcbWithoutDisplaySvg", "xcb", {"-o", "@/xcb.svg"}, "xcb.svg"},
        {"XcbWithoutDisplayPdf", "xcb", {"--footer", "-o", "@/xcb.pdf"}, "xcb.pdf"},
        {"WaylandWithoutDisplay", "wayland", {"--footer", "-o", "@/wayland.png"}, "wayland.png"},
        {"NoSuchPlatform", "nosuchplatform", {"-o", "@/none.svg"}, "none.svg"},
    };
    // Starts from the full environment, so that library paths and the like remain, and then takes
    // away the means of reaching a display. Using one of the named platforms would then fail.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("XAUTHORITY");
    for (const PlatformCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // insert() replaces the value of the previous round, so each run sees only its own
        // platform name.
        env.insert("QT_QPA_PLATFORM", c.pszPlatform);
        QStringList args{"--seed", "11", "--size", "6x8"};
        for (const QString& a : c.args) {
            args << QString(a).replace("@", dir.path());
        }
        const CRun r = RunTool(args, QString(), env);
        EXPECT_EQ(r.nExit, 0) << r.err.toStdString();
        // The seed is given, so no seed line is due, and a complaint from Qt about the platform or
        // the display would show up here.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        const QString out = Path(c.pszFile);
        if (!QFile::exists(out)) {
            ADD_FAILURE() << "no file";
            // Goes on to the next case, since the checks below would only repeat that the file is
            // missing.
            continue;
        }
        if (out.endsWith(".png")) {
            // 6x8 at unit 4, and a footer strip of 5 units.
            EXPECT_EQ(QImage(out).size(), QSize(320, args.contains("--footer") ? 260 : 240));
        } else if (out.endsWith(".svg")) {
            EXPECT_TRUE(ReadAll(out).contains("viewBox=\"0 0 320 240\""));
        } else {
            // The PDF case asks for a footer, so its text can be looked for. Here contains() is
            // enough, where the test of the PDF pages compares the full text.
            EXPECT_EQ(PdfPages(out), 1);
            const QString text = Tool("pdftotext", {out, "-"}).simplified();
            EXPECT_TRUE(text.contains("6x8 seed 11")) << text.toStdString();
        }
    }
    // The same picture, footer text and all, as under the platform the tests use.
    ASSERT_EQ(
        RunTool({"--seed", "11", "--size", "6x8", "--footer", "-o", Path("offscreen.png")}).nExit,
        0);
    // footer.png comes from the second case of the loop, with the same seed, size and footer, and
    // must still be in the directory. Equal bytes mean that the same fonts and text drawing were
    // used in both environments.
    EXPECT_EQ(ReadAll(Path("offscreen.png")), ReadAll(Path("footer.png")));
}

}  // namespace
