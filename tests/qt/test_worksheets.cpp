// tressaline-render's worksheets, run as a process and probed in its pictures and pages:
// start and finish marks, titles and name lines located in the PDF's text, page numbers,
// the ink style's contrast in grey, line weights in device pixels at 300 dpi, the quarter
// turn on portrait pages, several mazes a page with their keys, mazes of any size that are
// one tree reaching every cell, grades against the solver's way length, answer keys in a
// file of their own, margins, fixed PDF dates, and a table of bad input for every option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/qt/PainterDC.h"
#include "maze/MazeSolver.h"
#include "maze/TressalineDoc.h"
#include "sheets/MazeGrade.h"
#include "sheets/MazeRenderer.h"
#include "sheets/MazeSize.h"
#include "sheets/PageComposer.h"
#include "sheets/StyleDC.h"
#include "tools/render/PdfDateDevice.h"
#include "tools/render/RenderOptions.h"

namespace {

const QString kTool = QStringLiteral(TRESSALINE_BINARY_DIR "/tools/render/tressaline-render");

struct CRun {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

CRun RunTool(const QStringList& args,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kTool, args);
    CRun r;
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << kTool.toStdString();
        return r;
    }
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "tressaline-render did not finish: " << args.join(' ').toStdString();
        return r;
    }
    r.nExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs the tool and expects it to succeed.
void Render(const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    const CRun r = RunTool(args, env);
    ASSERT_EQ(r.nExit, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
}

// Runs a helper program of poppler-utils and returns its standard output.
QByteArray Helper(const QString& strProgram, const QStringList& args) {
    QProcess p;
    p.start(strProgram, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << strProgram.toStdString() << " " << args.join(' ').toStdString()
                      << " failed (poppler-utils is needed)";
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

QByteArray ReadAll(const QString& strPath) {
    QFile f(strPath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << strPath.toStdString();
    return f.readAll();
}

int PdfPages(const QString& strPath) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString(Helper("pdfinfo", {strPath})));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PageText(const QString& strPdf, int nPage) {
    const QString page = QString::number(nPage);
    return QString::fromUtf8(Helper("pdftotext", {"-layout", "-f", page, "-l", page, strPdf, "-"}));
}

// A page of a PDF as pixels at nDpi dots per inch.
QImage Raster(const QString& strPdf, int nPage, int nDpi) {
    const QString page = QString::number(nPage);
    const QString prefix = strPdf + QStringLiteral("-p%1-r%2").arg(nPage).arg(nDpi);
    Helper("pdftoppm", {"-png", "-r", QString::number(nDpi), "-f", page, "-l", page, "-singlefile",
                        strPdf, prefix});
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// A word of a PDF page and its box, in points from the page's top-left corner.
struct CWord {
    QString text;
    QRectF box;
};

std::vector<CWord> Words(const QString& strPdf, int nPage) {
    const QString page = QString::number(nPage);
    const QString html =
        QString::fromUtf8(Helper("pdftotext", {"-bbox", "-f", page, "-l", page, strPdf, "-"}));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    std::vector<CWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

const CWord* FindWord(const std::vector<CWord>& words, const QString& strText, int nNth = 0) {
    for (const CWord& w : words) {
        if (w.text == strText && nNth-- == 0) {
            return &w;
        }
    }
    return nullptr;
}

// The box of the pixels that hold a colour close to clr (each channel within nTolerance),
// in pixels; empty when there are none. With pCount, how many there are.
QRect ColourBox(const QImage& image, QRgb clr, int nTolerance, int* pCount = nullptr,
                const QRect& within = QRect()) {
    const QRect area = within.isNull() ? image.rect() : within & image.rect();
    int nLeft = INT_MAX, nTop = INT_MAX, nRight = -1, nBottom = -1, nCount = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(clr)) <= nTolerance &&
                std::abs(qGreen(p) - qGreen(clr)) <= nTolerance &&
                std::abs(qBlue(p) - qBlue(clr)) <= nTolerance) {
                nLeft = std::min(nLeft, x);
                nTop = std::min(nTop, y);
                nRight = std::max(nRight, x);
                nBottom = std::max(nBottom, y);
                ++nCount;
            }
        }
    }
    if (pCount != nullptr) {
        *pCount = nCount;
    }
    return nCount == 0 ? QRect() : QRect(QPoint(nLeft, nTop), QPoint(nRight, nBottom));
}

const QRgb kField = qRgb(128, 255, 128);
const QRgb kStart = qRgb(0, 130, 100);
const QRgb kFinish = qRgb(150, 0, 0);
const QRgb kWay = qRgb(220, 20, 20);

// The thickness of the walls in a picture: the most common length of a run of dark pixels
// (grey below 100) across a row or down a column, from 1 to 60 pixels. Walls are the only
// dark lines, and a wall crossed at right angles gives a run of its thickness.
int WallThickness(const QImage& image) {
    std::map<int, int> runs;
    auto scan = [&](int nLines, int nLength, bool bRows) {
        for (int a = 0; a < nLines; ++a) {
            int nRun = 0;
            for (int b = 0; b <= nLength; ++b) {
                const bool bDark =
                    b < nLength && qGray(bRows ? image.pixel(b, a) : image.pixel(a, b)) < 100;
                if (bDark) {
                    ++nRun;
                } else if (nRun > 0) {
                    if (nRun <= 60) {
                        ++runs[nRun];
                    }
                    nRun = 0;
                }
            }
        }
    };
    scan(image.height(), image.width(), true);
    scan(image.width(), image.height(), false);
    int nBest = 0;
    int nBestCount = 0;
    for (const auto& [nLength, nCount] : runs) {
        if (nCount > nBestCount) {
            nBest = nLength;
            nBestCount = nCount;
        }
    }
    return nBest;
}

class WorksheetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& strName) const { return dir.filePath(strName); }
    QStringList Files() const {
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir dir;
};

// ---- start and finish marks --------------------------------------------------------

// A picture with --marks gains a strip above and below the maze; the maze itself is the
// plain picture to the pixel, the start arrow stands over the entrance (the first cell's
// middle) and the finish arrow under the exit (the last cell's), each with its label
// beside it.
TEST_F(WorksheetTest, PictureMarksStandAtTheEntranceAndTheExit) {
    constexpr int u = 8;
    constexpr int nBand = 6 * u;
    Render({"--size", "6x8", "--seed", "5", "--unit", "8", "-o", Path("plain.png")});
    Render({"--size", "6x8", "--seed", "5", "--unit", "8", "--marks", "-o", Path("marks.png")});
    const QImage plain(Path("plain.png"));
    const QImage marks(Path("marks.png"));
    ASSERT_EQ(plain.size(), QSize(640, 480));
    ASSERT_EQ(marks.size(), QSize(640, 480 + 2 * nBand));
    EXPECT_EQ(marks.copy(0, nBand, 640, 480).convertToFormat(QImage::Format_RGB32),
              plain.convertToFormat(QImage::Format_RGB32));

    // The arrows' shafts, in the middle of their strips.
    EXPECT_EQ(marks.pixel(5 * u, nBand / 2), kStart);
    EXPECT_EQ(marks.pixel(640 - 5 * u, nBand + 480 + nBand / 2), kFinish);
    // Nothing at the other ends of the strips but the labels' own side.
    EXPECT_EQ(marks.pixel(640 - 5 * u, nBand / 2), qRgb(255, 255, 255));
    EXPECT_EQ(marks.pixel(5 * u, nBand + 480 + nBand / 2), qRgb(255, 255, 255));
    // The labels: pixels of the start colour to the right of the start arrow, of the finish
    // colour to the left of the finish arrow.
    int nStartLabel = 0, nFinishLabel = 0;
    ColourBox(marks, kStart, 40, &nStartLabel, QRect(10 * u, 0, 300, nBand));
    ColourBox(marks, kFinish, 40, &nFinishLabel,
              QRect(640 - 10 * u - 300, nBand + 480, 300, nBand));
    EXPECT_GT(nStartLabel, 50);
    EXPECT_GT(nFinishLabel, 50);

    // PNG and SVG have none by default, and the same size as always.
    Render({"--size", "6x8", "--seed", "5", "--unit", "8", "--marks", "--no-marks", "-o",
            Path("none.png")});
    EXPECT_EQ(ReadAll(Path("none.png")), ReadAll(Path("plain.png")));
    Render({"--size", "6x8", "--seed", "5", "--marks", "-o", Path("marks.svg")});
    EXPECT_TRUE(ReadAll(Path("marks.svg")).contains("viewBox=\"0 0 320 288\""));
}

// A PDF worksheet has the marks by default: "Start" above the maze at its left, "Finish"
// below it at its right, outside the field; --no-marks takes them away.
TEST_F(WorksheetTest, PdfMarksAreOnByDefaultOutsideTheField) {
    // 16 rows by 12 columns: portrait-shaped, so not turned on a portrait page; without the
    // legend, whose crossing shows the field's green too.
    Render({"--size", "16x12", "--seed", "8", "--no-legend", "-o", Path("m.pdf")});
    const std::vector<CWord> words = Words(Path("m.pdf"), 1);
    const CWord* pStart = FindWord(words, "Start");
    const CWord* pFinish = FindWord(words, "Finish");
    ASSERT_NE(pStart, nullptr);
    ASSERT_NE(pFinish, nullptr);
    const QImage page = Raster(Path("m.pdf"), 1, 72);  // a pixel a point
    const QRectF field = ColourBox(page, kField, 40);
    ASSERT_FALSE(field.isEmpty());
    EXPECT_LE(pStart->box.bottom(), field.top() + 1);
    EXPECT_LT(pStart->box.left(), field.left() + field.width() / 4);
    EXPECT_GE(pFinish->box.top(), field.bottom() - 1);
    EXPECT_GT(pFinish->box.right(), field.right() - field.width() / 4);
    // The arrows: start colour just above the first cell, finish colour just below the last.
    const double fCell = field.width() / 12;
    int nStart = 0, nFinish = 0;
    ColourBox(page, kStart, 60, &nStart,
              QRectF(field.left(), field.top() - 20, fCell, 20).toAlignedRect());
    ColourBox(page, kFinish, 60, &nFinish,
              QRectF(field.right() - fCell, field.bottom() + 1, fCell, 20).toAlignedRect());
    EXPECT_GT(nStart, 3);
    EXPECT_GT(nFinish, 3);

    Render({"--size", "16x12", "--seed", "8", "--no-marks", "-o", Path("n.pdf")});
    const QString text = PageText(Path("n.pdf"), 1);
    EXPECT_FALSE(text.contains("Start")) << text.toStdString();
    EXPECT_FALSE(text.contains("Finish")) << text.toStdString();
    int nMarks = 0;
    const QImage plain = Raster(Path("n.pdf"), 1, 72);
    ColourBox(plain, kStart, 40, &nMarks);
    EXPECT_EQ(nMarks, 0);
    ColourBox(plain, kFinish, 40, &nMarks);
    EXPECT_EQ(nMarks, 0);
}

// A maze narrower than its footer or its marks' labels gets white on both sides, as much as
// they need: the whole footer and both labels show, the maze in the middle, the picture as
// high as always.
TEST_F(WorksheetTest, NarrowPictureIsWidenedForItsFooterAndMarks) {
    Render({"--size", "2x2", "--unit", "1", "--footer", "--marks", "--seed", "5", "-o",
            Path("small.png")});
    const QImage image = QImage(Path("small.png")).convertToFormat(QImage::Format_RGB32);
    constexpr int nBand = 18;
    constexpr int nStrip = 16;
    ASSERT_EQ(image.height(), nBand + 20 + nBand + nStrip);
    ASSERT_GT(image.width(), 20);
    const int nSide = (image.width() - 20) / 2;
    EXPECT_EQ(image.width(), 20 + 2 * nSide);
    const QRect field = ColourBox(image, kField, 0);
    EXPECT_EQ(field, QRect(nSide, nBand, 20, 20));
    // The labels, beside their arrows toward the middle, each in its own colour.
    int nStart = 0, nFinish = 0;
    ColourBox(image, kStart, 60, &nStart, QRect(nSide + 10, 0, image.width(), nBand));
    ColourBox(image, kFinish, 60, &nFinish, QRect(0, nBand + 20, nSide + 10, nBand));
    EXPECT_GT(nStart, 4);
    EXPECT_GT(nFinish, 4);
    // The footer's words, with white on both sides of them.
    int nText = 0;
    const QRect text = ColourBox(image, qRgb(0, 0, 0), 160, &nText,
                                 QRect(0, 2 * nBand + 20, image.width(), nStrip));
    EXPECT_GT(nText, 20);
    EXPECT_GT(text.left(), 0);
    EXPECT_LT(text.right(), image.width() - 1);
}

// The footer goes under the finish mark's strip, never over it: with --footer the picture is
// the one without it, and the footer's words lie in the strip beneath.
TEST_F(WorksheetTest, PictureFooterGoesBeneathTheFinishMark) {
    Render({"--size", "6x8", "--seed", "5", "--unit", "8", "--marks", "-o", Path("marks.png")});
    Render({"--size", "6x8", "--seed", "5", "--unit", "8", "--marks", "--footer", "-o",
            Path("footer.png")});
    const QImage marks = QImage(Path("marks.png")).convertToFormat(QImage::Format_RGB32);
    const QImage footer = QImage(Path("footer.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(footer.size(), QSize(marks.width(), marks.height() + 40));
    EXPECT_EQ(footer.copy(0, 0, marks.width(), marks.height()), marks);
    int nText = 0;
    ColourBox(footer, qRgb(0, 0, 0), 160, &nText, QRect(0, marks.height(), marks.width(), 40));
    EXPECT_GT(nText, 50);
}

// ---- the worksheet page -------------------------------------------------------------

// The title stands centred at the top of every page, the name and date lines under it on
// the maze pages only, and both above the maze.
TEST_F(WorksheetTest, TitleAndNameLinesStandAboveTheMazes) {
    const QString out = Path("sheet.pdf");
    Render({"--count", "2", "--seed", "3", "--solution", "--title", "Weave mazes for class 4B",
            "--name-line", "-o", out});
    ASSERT_EQ(PdfPages(out), 4);
    for (int nPage = 1; nPage <= 4; ++nPage) {
        SCOPED_TRACE("page " + std::to_string(nPage));
        const std::vector<CWord> words = Words(out, nPage);
        const CWord* pFirst = FindWord(words, "Weave");
        const CWord* pLast = FindWord(words, "4B");
        ASSERT_NE(pFirst, nullptr);
        ASSERT_NE(pLast, nullptr);
        EXPECT_NEAR((pFirst->box.left() + pLast->box.right()) / 2, 595.28 / 2, 3.0);
        const QRectF field = ColourBox(Raster(out, nPage, 72), kField, 40);
        ASSERT_FALSE(field.isEmpty());
        EXPECT_LT(pFirst->box.bottom(), field.top());
        const CWord* pName = FindWord(words, "Name");
        const CWord* pDate = FindWord(words, "Date");
        if (nPage <= 2) {
            ASSERT_NE(pName, nullptr);
            ASSERT_NE(pDate, nullptr);
            EXPECT_GT(pName->box.top(), pFirst->box.bottom());
            EXPECT_LT(pName->box.bottom(), field.top());
            EXPECT_NEAR(pName->box.top(), pDate->box.top(), 1.0);
            EXPECT_LT(pName->box.right(), pDate->box.left());
        } else {
            EXPECT_EQ(pName, nullptr);
            EXPECT_EQ(pDate, nullptr);
        }
    }
    EXPECT_TRUE(QString(Helper("pdfinfo", {out})).contains("Weave mazes for class 4B"));

    // A title of the most characters stays inside the page's margins; one that is not
    // ASCII is printed as it was given.
    const QString strLong = QString(99, QChar('W')) + "!";
    Render({"--seed", "3", "--title", strLong, "-o", Path("long.pdf")});
    const std::vector<CWord> longWords = Words(Path("long.pdf"), 1);
    ASSERT_FALSE(longWords.empty());
    const CWord& w = longWords.front();
    EXPECT_GE(w.box.left(), 15 / 25.4 * 72 - 1);
    EXPECT_LE(w.box.right(), 595.28 - 15 / 25.4 * 72 + 1);
    Render({"--seed", "3", "--title", "Labyrinthe d'été – n° 5", "-o", Path("utf.pdf")});
    EXPECT_TRUE(PageText(Path("utf.pdf"), 1)
                    .simplified()
                    .contains(QString::fromUtf8("Labyrinthe d'été – n° 5")));
}

// A title that reaches far above its line (a letter under 99 combining marks) is cut at its
// box: nothing of it reaches into the page's top margin, and the letter shows in its line.
TEST_F(WorksheetTest, TitleStaysInsideItsBox) {
    const QString strTitle = QStringLiteral("a") + QString(99, QChar(0x0301));
    Render({"--seed", "3", "--title", strTitle, "-o", Path("marks.pdf")});
    const QImage page = Raster(Path("marks.pdf"), 1, 72);
    const int nMargin = static_cast<int>(15 / 25.4 * 72);
    const int nLine = static_cast<int>(12 / 25.4 * 72);
    int nWhite = 0;
    ColourBox(page, qRgb(255, 255, 255), 0, &nWhite, QRect(0, 0, page.width(), nMargin));
    EXPECT_EQ(nWhite, page.width() * nMargin);
    int nInk = 0;
    ColourBox(page, qRgb(0, 0, 0), 128, &nInk, QRect(0, nMargin, page.width(), nLine));
    EXPECT_GT(nInk, 5);
}

// With --grade the captions say the grade: after the size and before the seed with --footer
// ("Maze 3 of 10   18x24   hard   seed 2024"), after the number without it, alone under a
// single maze; a picture's footer says it too.
TEST_F(WorksheetTest, GradeIsInTheCaptions) {
    const CRun r = RunTool({"--size", "9x12", "--grade", "hard", "--count", "2", "--seed", "500",
                            "--footer", "--solution", "-o", Path("g.pdf")});
    ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
    const QStringList seeds = QString(r.err).trimmed().remove("seeds: ").split(' ');
    ASSERT_EQ(seeds.size(), 2);
    for (int nPage = 1; nPage <= 4; ++nPage) {
        SCOPED_TRACE("page " + std::to_string(nPage));
        const int i = (nPage - 1) % 2;
        EXPECT_TRUE(PageText(Path("g.pdf"), nPage)
                        .contains(QRegularExpression(
                            QStringLiteral("%1 %2 of 2\\s+9x12\\s+hard\\s+seed %3\\s")
                                .arg(nPage <= 2 ? "Maze" : "Answer")
                                .arg(i + 1)
                                .arg(seeds[i]))));
    }
    Render({"--size", "9x12", "--grade", "easy", "--count", "2", "--seed", "500", "-o",
            Path("e.pdf")});
    const QString text = PageText(Path("e.pdf"), 1);
    EXPECT_TRUE(text.contains(QRegularExpression("Maze 1 of 2\\s+easy\\s"))) << text.toStdString();
    EXPECT_FALSE(text.contains("seed"));
    Render({"--size", "9x12", "--grade", "medium", "--seed", "500", "-o", Path("m.pdf")});
    EXPECT_TRUE(PageText(Path("m.pdf"), 1).contains(QRegularExpression("\\smedium\\s")));
    Render({"--size", "9x12", "--grade", "easy", "--seed", "500", "--footer", "-o", Path("e.svg")});
    EXPECT_TRUE(
        QString(ReadAll(Path("e.svg"))).contains(QRegularExpression("9x12   easy   seed \\d+<")));
}

struct NumberCase {
    const char* name;
    QStringList args;
    int nCount;
    int nPerPage;
};

// Every maze of a batch is numbered, on its page and on its key, with the size and seed
// that make it again.
TEST_F(WorksheetTest, PagesAreNumberedWithSizeAndSeed) {
    const NumberCase kCases[] = {
        {"OneAPage", {"--count", "5"}, 5, 1},
        {"TwoAPage", {"--count", "5", "--per-page", "2"}, 5, 2},
        {"SixAPage", {"--count", "7", "--per-page", "6", "--size", "7x9"}, 7, 6},
    };
    static const QRegularExpression caption(
        QStringLiteral("(Maze|Answer) (\\d+) of (\\d+)\\s+(\\d+x\\d+)\\s+seed (\\d+)"));
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString out = Path(QStringLiteral("%1.pdf").arg(c.name));
        Render(QStringList(c.args) << "--seed"
                                   << "40"
                                   << "--solution"
                                   << "--footer"
                                   << "-o" << out);
        const int nSheets = (c.nCount + c.nPerPage - 1) / c.nPerPage;
        ASSERT_EQ(PdfPages(out), 2 * nSheets);
        const QString strSize = c.args.contains("--size") ? "7x9" : "12x16";
        for (int nPage = 1; nPage <= 2 * nSheets; ++nPage) {
            SCOPED_TRACE("page " + std::to_string(nPage));
            const bool bKey = nPage > nSheets;
            const int nFirst = ((nPage - 1) % nSheets) * c.nPerPage + 1;
            std::set<int> numbers;
            for (auto it = caption.globalMatch(PageText(out, nPage)); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                EXPECT_EQ(m.captured(1), bKey ? "Answer" : "Maze");
                EXPECT_EQ(m.captured(3).toInt(), c.nCount);
                EXPECT_EQ(m.captured(4), strSize);
                EXPECT_EQ(m.captured(5).toInt(), 40 + m.captured(2).toInt() - 1);
                numbers.insert(m.captured(2).toInt());
            }
            std::set<int> expected;
            for (int n = nFirst; n < nFirst + c.nPerPage && n <= c.nCount; ++n) {
                expected.insert(n);
            }
            EXPECT_EQ(numbers, expected);
        }
    }
    // A single maze has no number; its key says what it is.
    Render({"--seed", "9", "--solution", "--footer", "-o", Path("one.pdf")});
    EXPECT_FALSE(PageText(Path("one.pdf"), 1).contains(" of "));
    EXPECT_TRUE(
        PageText(Path("one.pdf"), 2).contains(QRegularExpression("Answer\\s+12x16\\s+seed 9")));
}

// ---- the ink style -------------------------------------------------------------------

// Ink: every pixel a grey, no field green, the shadow beneath a crossing a light grey, and
// the way, converted to grey, apart from the walls and from the passages by a quarter of
// the grey range at least, beneath crossings (dashed) as much as elsewhere.
TEST_F(WorksheetTest, InkStyleKeepsTheWayApartInGrey) {
    constexpr int u = 8;
    CTressalineDoc doc;
    CMazeSolver solver;
    unsigned nSeed = 0;
    bool bUnder = false;
    for (unsigned s = 1; s < 300 && !bUnder; ++s) {
        MakeMaze(doc, CMazeSize(9, 12), s);
        ASSERT_TRUE(solver.Solve(doc));
        for (int i = 0; i < solver.GetPathLength(); ++i) {
            if (solver.GetPlace(i).nLayer == CMazeSolver::LAYER_UNDER) {
                nSeed = s;
                bUnder = true;
            }
        }
    }
    ASSERT_TRUE(bUnder) << "no seed with a way beneath a crossing";
    const QString out = Path("ink.png");
    Render({"--size", "9x12", "--seed", QString::number(nSeed), "--unit", "8", "--style", "ink",
            "--solution", "-o", out});
    const QImage image(out);
    ASSERT_EQ(image.size(), QSize(960, 720));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p))
                << "not grey at " << x << "," << y;
        }
    }
    auto grey = [&](int nCol, int nRow, int a, int b) {
        return qGray(image.pixel(10 * u * (nCol - 2) + a, 10 * u * (nRow - 2) + b));
    };
    std::vector<int> way, wayUnder, walls, passages, shadows;
    bool aOnWay[MAX_GRID][MAX_GRID] = {};
    for (int i = 0; i < solver.GetPathLength(); ++i) {
        const CMazeSolver::CPlace& p = solver.GetPlace(i);
        aOnWay[p.nRow][p.nCol] = true;
        const int nCode = doc.m_aCell[p.nRow][p.nCol];
        if (p.nLayer == CMazeSolver::LAYER_UNDER) {
            wayUnder.push_back(grey(p.nCol, p.nRow, 5 * u, 6 * u));  // in the arch's shadow
        } else if (nCode == CELL_CROSSING) {
            way.push_back(grey(p.nCol, p.nRow, 5 * u, 3 * u));
        } else if (nCode != 3 && nCode != 6 && nCode != 9 && nCode != 12) {
            way.push_back(grey(p.nCol, p.nRow, 5 * u, 5 * u));
        }
    }
    for (int r = 2; r < 11; ++r) {
        for (int c = 2; c < 14; ++c) {
            const int nCode = doc.m_aCell[r][c];
            if (nCode == CELL_EAST + CELL_WEST) {
                walls.push_back(grey(c, r, 5 * u, 3 * u));
                if (!aOnWay[r][c]) {
                    passages.push_back(grey(c, r, 5 * u, 5 * u));
                }
            } else if (nCode == CELL_NORTH + CELL_SOUTH) {
                walls.push_back(grey(c, r, 7 * u, 5 * u));
            } else if (nCode == CELL_CROSSING) {
                shadows.push_back(grey(c, r, 5 * u / 2, 13 * u / 2));
                EXPECT_EQ(grey(c, r, u, u), 255) << "the field is white";
            }
        }
    }
    ASSERT_FALSE(way.empty());
    ASSERT_FALSE(wayUnder.empty());
    ASSERT_FALSE(walls.empty());
    ASSERT_FALSE(passages.empty());
    ASSERT_FALSE(shadows.empty());
    constexpr int kQuarter = 64;  // a quarter of 0 to 255, rounded up
    for (int g : way) {
        for (int w : walls) {
            EXPECT_GE(std::abs(g - w), kQuarter) << "way " << g << " wall " << w;
        }
        for (int p : passages) {
            EXPECT_GE(std::abs(g - p), kQuarter) << "way " << g << " passage " << p;
        }
    }
    for (int g : wayUnder) {
        EXPECT_EQ(g, way.front()) << "the way beneath a crossing has the way's grey";
    }
    for (int s : shadows) {
        EXPECT_GT(s, 150) << "a light grey";
        EXPECT_LT(s, 240) << "a grey that shows";
    }
}

// Beneath a crossing the way is hidden where the arch covers it and shows, lighter or in
// dashes, only where the passage beneath shows: in both styles the middle of an arch that
// the way passes under but not over is the arch's white, and its walls are whole across
// the way; below the arch, in its shadow, the way beneath shows in its own colour.
TEST_F(WorksheetTest, WayBeneathACrossingIsHiddenByTheArch) {
    constexpr int u = 8;
    struct CStyleCase {
        const char* name;
        QRgb under;  // the way beneath a crossing
    };
    const CStyleCase kStyles[] = {{"colour", qRgb(245, 140, 140)}, {"ink", qRgb(80, 80, 80)}};
    CTressalineDoc doc;
    CMazeSolver solver;
    // A seed whose way passes under crossings that it does not also pass over, more than one.
    unsigned nSeed = 0;
    std::vector<CMazeSolver::CPlace> beneath;
    for (unsigned s = 1; s < 300 && beneath.size() < 2; ++s) {
        beneath.clear();
        MakeMaze(doc, CMazeSize(9, 12), s);
        ASSERT_TRUE(solver.Solve(doc));
        std::set<std::pair<int, int>> over;
        for (int i = 0; i < solver.GetPathLength(); ++i) {
            const CMazeSolver::CPlace& p = solver.GetPlace(i);
            if (p.nLayer != CMazeSolver::LAYER_UNDER) {
                over.insert({p.nCol, p.nRow});
            }
        }
        for (int i = 0; i < solver.GetPathLength(); ++i) {
            const CMazeSolver::CPlace& p = solver.GetPlace(i);
            if (p.nLayer == CMazeSolver::LAYER_UNDER && over.count({p.nCol, p.nRow}) == 0) {
                beneath.push_back(p);
                nSeed = s;
            }
        }
    }
    ASSERT_GE(beneath.size(), 2u) << "no seed with a way beneath two crossings only";
    for (const CStyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        const QString out = Path(QStringLiteral("%1.png").arg(c.name));
        Render({"--size", "9x12", "--seed", QString::number(nSeed), "--unit", "8", "--style",
                c.name, "--solution", "-o", out});
        const QImage image = QImage(out).convertToFormat(QImage::Format_RGB32);
        for (const CMazeSolver::CPlace& p : beneath) {
            SCOPED_TRACE("cell " + std::to_string(p.nCol) + "," + std::to_string(p.nRow));
            auto at = [&](int a, int b) {
                return image.pixel(10 * u * (p.nCol - 2) + a, 10 * u * (p.nRow - 2) + b);
            };
            // Down the middle of the cell: the arch's passage between its walls is white,
            // and each wall is dark where the way runs beneath it.
            for (int b = u + 2; b <= 5 * u - 2; ++b) {
                EXPECT_EQ(at(5 * u, b), qRgb(255, 255, 255)) << "at " << b;
            }
            EXPECT_LT(qGray(at(5 * u, u)), 60);
            EXPECT_LT(qGray(at(5 * u, 5 * u)), 60);
            EXPECT_EQ(at(5 * u, 6 * u), c.under);
        }
    }
}

// The style's device context keeps its tools apart by all that they were asked as: two pens
// alike but for their colour (a black wall and the ink style's grey way, both 3 units wide,
// as at --unit 1) stay two pens, each drawing in its own colour.
TEST(WorksheetStyle, PensAlikeButForTheirColourStayApart) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        CPainterDC target(&painter, FALSE);
        CStyleDC styled(&target, CRenderStyle(TRUE), CStrokeRule());
        CPen wall(PS_SOLID, 3, RGB(0, 0, 0));
        CPen way(PS_SOLID, 3, CRenderStyle::INK_WAY);
        CPen* pOld = styled.SelectObject(&wall);
        styled.MoveTo(2, 5);
        styled.LineTo(38, 5);
        styled.SelectObject(&way);
        styled.MoveTo(2, 15);
        styled.LineTo(38, 15);
        styled.SelectObject(pOld);
    }
    painter.end();
    EXPECT_EQ(image.pixel(20, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 15), qRgb(80, 80, 80));
}

// ---- line weight ---------------------------------------------------------------------

struct WeightCase {
    const char* name;
    QStringList args;
};

// Walls measured in device pixels on a page printed at 300 dpi: at line weight 1 at least
// 0.3 mm (3.54 pixels) whatever the maze's size or the mazes a page; weight 2 doubles them
// and 0.5 halves them, and the passages stay where they were.
TEST_F(WorksheetTest, LineWeightInDevicePixelsAt300Dpi) {
    const double fLeast = 0.3 / 25.4 * 300;
    const WeightCase kSmall[] = {
        {"Largest", {"--size", "46x46"}},
        {"SixLargestAPage", {"--size", "46x46", "--per-page", "6", "--count", "6"}},
        {"Letter24x32", {"--size", "24x32", "--paper", "letter"}},
    };
    for (const WeightCase& c : kSmall) {
        SCOPED_TRACE(c.name);
        const QString out = Path(QStringLiteral("%1.pdf").arg(c.name));
        Render(QStringList(c.args) << "--seed"
                                   << "12"
                                   << "--no-marks"
                                   << "-o" << out);
        EXPECT_GE(WallThickness(Raster(out, 1, 300)), fLeast);
    }

    std::map<QString, int> thickness;
    std::map<QString, QRect> fields;
    for (const char* pszWeight : {"0.5", "1", "2"}) {
        const QString out = Path(QStringLiteral("w%1.pdf").arg(pszWeight));
        Render({"--size", "24x32", "--seed", "12", "--no-marks", "--line-weight", pszWeight, "-o",
                out});
        const QImage page = Raster(out, 1, 300);
        thickness[pszWeight] = WallThickness(page);
        fields[pszWeight] = ColourBox(page, kField, 40);
    }
    EXPECT_GE(thickness["1"], fLeast);
    EXPECT_NEAR(thickness["2"] / static_cast<double>(thickness["1"]), 2.0, 0.35);
    EXPECT_NEAR(thickness["0.5"] / static_cast<double>(thickness["1"]), 0.5, 0.2);
    EXPECT_EQ(fields["0.5"], fields["1"]);
    EXPECT_EQ(fields["2"], fields["1"]);

    // A PNG for printing at 300 dpi: walls in proportion to its 0.3-inch cells.
    Render({"--size", "6x8", "--seed", "12", "--dpi", "300", "-o", Path("print.png")});
    EXPECT_GE(WallThickness(QImage(Path("print.png"))), fLeast);
    // A picture for the screen keeps the program's 3-pixel walls, and weight 3 triples them.
    Render({"--size", "6x8", "--seed", "12", "--unit", "8", "-o", Path("screen.png")});
    Render({"--size", "6x8", "--seed", "12", "--unit", "8", "--line-weight", "3", "-o",
            Path("heavy.png")});
    EXPECT_EQ(WallThickness(QImage(Path("screen.png"))), 3);
    EXPECT_EQ(WallThickness(QImage(Path("heavy.png"))), 9);
}

// ---- the quarter turn ---------------------------------------------------------------

// A landscape-shaped maze on a portrait page is turned a quarter turn, because it is larger
// so: its field is taller than wide, its start mark at the bottom left and its finish at the
// top right, their words upright, and its key is turned the same way. On a landscape page it
// is not turned. (Without the legend, whose crossing shows the field's green too.)
TEST_F(WorksheetTest, LandscapeMazeIsTurnedOnAPortraitPage) {
    const QString out = Path("turned.pdf");
    Render({"--size", "12x16", "--seed", "21", "--solution", "--no-legend", "-o", out});
    const QImage maze = Raster(out, 1, 72);
    const QImage key = Raster(out, 2, 72);
    const QRect field = ColourBox(maze, kField, 40);
    ASSERT_FALSE(field.isEmpty());
    EXPECT_NEAR(field.height() / static_cast<double>(field.width()), 16.0 / 12.0, 0.03);
    // Unturned, 16 columns across the 180 mm inside the margins would give 11.25 mm cells.
    EXPECT_GT(field.height() / 16.0, 11.25 / 25.4 * 72 * 1.1);
    EXPECT_EQ(ColourBox(key, kField, 40), field);
    const std::vector<CWord> words = Words(out, 1);
    const CWord* pStart = FindWord(words, "Start");
    const CWord* pFinish = FindWord(words, "Finish");
    ASSERT_NE(pStart, nullptr);
    ASSERT_NE(pFinish, nullptr);
    EXPECT_LE(pStart->box.right(), field.left() + 1);
    EXPECT_GT(pStart->box.center().y(), field.center().y());
    EXPECT_GE(pFinish->box.left(), field.right() - 1);
    EXPECT_LT(pFinish->box.center().y(), field.center().y());
    // A word turned with the maze would stand taller than wide.
    EXPECT_GT(pStart->box.width(), 2 * pStart->box.height());
    EXPECT_GT(pFinish->box.width(), 2 * pFinish->box.height());
    // The key's way starts at the bottom left: red next to the field's bottom-left corner.
    int nRed = 0;
    ColourBox(key, kWay, 60, &nRed,
              QRect(field.left(), field.bottom() - field.width() / 12, field.width() / 12,
                    field.width() / 12));
    EXPECT_GT(nRed, 0);

    Render(
        {"--size", "12x16", "--seed", "21", "--landscape", "--no-legend", "-o", Path("flat.pdf")});
    const QImage flat = Raster(Path("flat.pdf"), 1, 72);
    const QRect flatField = ColourBox(flat, kField, 40);
    EXPECT_NEAR(flatField.width() / static_cast<double>(flatField.height()), 16.0 / 12.0, 0.03);
    const std::vector<CWord> flatWords = Words(Path("flat.pdf"), 1);
    const CWord* pFlatStart = FindWord(flatWords, "Start");
    ASSERT_NE(pFlatStart, nullptr);
    EXPECT_LE(pFlatStart->box.bottom(), flatField.top() + 1);

    // A square maze stays upright, though on a landscape page its mark strips would take
    // less of the page's height turned; so does a portrait-shaped one on a portrait page.
    for (const QStringList& args :
         {QStringList{"--size", "20x20", "--landscape", "--paper", "letter"},
          QStringList{"--size", "20x20"}, QStringList{"--size", "16x12"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        Render(QStringList(args) << "--seed"
                                 << "21"
                                 << "-o" << Path("upright.pdf"));
        const QRect upright = ColourBox(Raster(Path("upright.pdf"), 1, 72), kField, 40);
        const std::vector<CWord> uprightWords = Words(Path("upright.pdf"), 1);
        const CWord* pUprightStart = FindWord(uprightWords, "Start");
        ASSERT_NE(pUprightStart, nullptr);
        EXPECT_LE(pUprightStart->box.bottom(), upright.top() + 1);
        EXPECT_LT(pUprightStart->box.left(), upright.center().x());
    }
}

// ---- several mazes a page -------------------------------------------------------------

// A page as the tool makes it: A4 or letter, upright or on its side, inside 15 mm margins, at
// the PDF writer's 200 dots per inch.
struct CPage {
    bool bLetter = false;
    bool bLandscape = false;
};

// The layout that the tool uses, in points from the page's top-left corner.
struct CLayout {
    std::vector<QRectF> mazes;
    QRectF legend;  // empty without one
    bool bTurned = false;
    double fCell = 0;
    double fWall = 0;
};

CLayout LayoutOf(const CSheetContent& content, bool bCaptions, const CPage& page = CPage()) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(200);
    writer.setPageLayout(
        QPageLayout(QPageSize(page.bLetter ? QPageSize::Letter : QPageSize::A4),
                    page.bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    static CMazeRenderer renderer;
    CPageComposer composer(renderer, content);
    // Measured on the page as the tool measures it.
    QPainter painter(&writer);
    CPainterDC dc(&painter, TRUE);
    composer.LayOutPage(&dc, CRectF(0, 0, writer.width(), writer.height()), bCaptions);
    CLayout layout;
    layout.bTurned = composer.IsTurned();
    const double f = 72.0 / writer.resolution();
    const double fMargin = 15 / 25.4 * 72;
    auto points = [&](const CRectF& r) {
        return QRectF(fMargin + r.x * f, fMargin + r.y * f, r.cx * f, r.cy * f);
    };
    for (int i = 0; i < composer.GetSlots(); ++i) {
        layout.mazes.push_back(points(composer.SlotMaze(i)));
    }
    const CRectF legend = composer.LegendBox();
    if (legend.cx > 0 && legend.cy > 0) {
        layout.legend = points(legend);
    }
    layout.fCell = composer.CellSize() * f;
    layout.fWall = composer.WallWidth() * f;
    return layout;
}

// The same for the tool's defaults (and its legend) on A4 portrait.
CLayout LayoutOf(const CMazeSize& size, int nPerPage, bool bMarks, bool bCaptions) {
    CSheetContent content;
    content.size = size;
    content.bMarks = bMarks;
    content.nPerPage = nPerPage;
    content.bLegend = TRUE;
    return LayoutOf(content, bCaptions);
}

// N mazes a page, each in its own place that no other overlaps, inside the margins; each
// with its number under it; the keys in the same places, each with its way, and no way on
// the maze pages.
TEST_F(WorksheetTest, SeveralMazesAPageWithTheirKeys) {
    for (const int nPerPage : {2, 4, 6}) {
        SCOPED_TRACE("per page " + std::to_string(nPerPage));
        const QString out = Path(QStringLiteral("n%1.pdf").arg(nPerPage));
        Render({"--per-page", QString::number(nPerPage), "--count", QString::number(nPerPage),
                "--seed", "100", "--solution", "-o", out});
        ASSERT_EQ(PdfPages(out), 2);
        const CLayout layout = LayoutOf(CMazeSize(12, 16), nPerPage, true, true);
        ASSERT_EQ(static_cast<int>(layout.mazes.size()), nPerPage);
        const QRectF inside(15 / 25.4 * 72, 15 / 25.4 * 72, 595.28 - 30 / 25.4 * 72,
                            841.89 - 30 / 25.4 * 72);
        for (int i = 0; i < nPerPage; ++i) {
            EXPECT_TRUE(inside.contains(layout.mazes[i])) << "maze " << i;
            EXPECT_NEAR(layout.mazes[i].width(), layout.mazes[0].width(), 0.01);
            for (int k = 0; k < i; ++k) {
                EXPECT_FALSE(layout.mazes[i].intersects(layout.mazes[k])) << i << " and " << k;
            }
        }
        const QImage mazes = Raster(out, 1, 72);
        const QImage keys = Raster(out, 2, 72);
        const std::vector<CWord> mazeWords = Words(out, 1);
        const std::vector<CWord> keyWords = Words(out, 2);
        int nRedOnMazes = 0;
        ColourBox(mazes, kWay, 40, &nRedOnMazes);
        EXPECT_EQ(nRedOnMazes, 0);
        for (int i = 0; i < nPerPage; ++i) {
            SCOPED_TRACE("maze " + std::to_string(i + 1));
            const QRect place = layout.mazes[i].toAlignedRect();
            int nGreen = 0, nRed = 0;
            const QRect green = ColourBox(mazes, kField, 40, &nGreen, place);
            EXPECT_GT(nGreen, place.width() * place.height() / 4);
            EXPECT_NEAR(green.width(), place.width(), 3);
            EXPECT_NEAR(green.height(), place.height(), 3);
            ColourBox(keys, kWay, 60, &nRed, place);
            EXPECT_GT(nRed, 20);
            // "Maze i of N" and "Answer i of N" under the maze, across its middle.
            for (const auto& [pWords, pszWord] :
                 {std::pair{&mazeWords, "Maze"}, std::pair{&keyWords, "Answer"}}) {
                bool bFound = false;
                for (std::size_t w = 0; w + 1 < pWords->size(); ++w) {
                    const CWord& a = (*pWords)[w];
                    const CWord& b = (*pWords)[w + 1];
                    if (a.text == pszWord && b.text == QString::number(i + 1)) {
                        bFound = true;
                        EXPECT_GT(a.box.top(), layout.mazes[i].bottom());
                        EXPECT_LT(a.box.top(), layout.mazes[i].bottom() + 40);
                        EXPECT_GT(a.box.left(), layout.mazes[i].left() - 40);
                        EXPECT_LT(a.box.left(), layout.mazes[i].center().x());
                    }
                }
                EXPECT_TRUE(bFound) << pszWord;
            }
        }
    }
}

// ---- the legend ---------------------------------------------------------------------

const QString kLegendWords = QStringLiteral("Where two passages cross, one runs under the other.");

// Every page of a worksheet, mazes and keys, one to six mazes a page, shows the legend where
// the layout puts it: its words, and its crossing drawn by the cell painter (the light grey
// where the passage beneath shows), apart from every maze and every other word of the page.
// --no-legend leaves it out.
TEST_F(WorksheetTest, LegendIsOnEveryPageApartFromTheMazes) {
    for (const int nPerPage : {1, 2, 4, 6}) {
        SCOPED_TRACE("per page " + std::to_string(nPerPage));
        const QString out = Path(QStringLiteral("l%1.pdf").arg(nPerPage));
        Render({"--per-page", QString::number(nPerPage), "--count", QString::number(nPerPage),
                "--seed", "30", "--solution", "--footer", "-o", out});
        const CLayout layout = LayoutOf(CMazeSize(12, 16), nPerPage, true, true);
        ASSERT_FALSE(layout.legend.isEmpty());
        const QRectF inside(15 / 25.4 * 72, 15 / 25.4 * 72, 595.28 - 30 / 25.4 * 72,
                            841.89 - 30 / 25.4 * 72);
        EXPECT_TRUE(inside.contains(layout.legend));
        for (const QRectF& maze : layout.mazes) {
            EXPECT_FALSE(maze.intersects(layout.legend));
        }
        const QStringList legendWords = kLegendWords.split(' ');
        for (int nPage = 1; nPage <= 2; ++nPage) {
            SCOPED_TRACE("page " + std::to_string(nPage));
            // The legend's words, whole, and no other word, in the legend's box.
            QStringList inLegend;
            for (const CWord& w : Words(out, nPage)) {
                if (w.box.intersects(layout.legend)) {
                    EXPECT_TRUE(layout.legend.contains(w.box.adjusted(1, 1, -1, -1)))
                        << w.text.toStdString();
                    inLegend << w.text;
                }
            }
            EXPECT_EQ(inLegend, legendWords);
            int nShadow = 0;
            ColourBox(Raster(out, nPage, 100), qRgb(192, 192, 192), 8, &nShadow,
                      QRectF(layout.legend.topLeft() * 100 / 72, layout.legend.size() * 100 / 72)
                          .toAlignedRect());
            EXPECT_GT(nShadow, 3);
        }
    }
    Render({"--count", "2", "--seed", "30", "--solution", "--no-legend", "-o", Path("none.pdf")});
    for (int nPage = 1; nPage <= 4; ++nPage) {
        EXPECT_FALSE(PageText(Path("none.pdf"), nPage).contains("passages"));
    }
}

// The legend takes little from the mazes: on A4 and letter, upright and on their side, with
// and without a title and name lines, one to six a page, mazes of the program's shape (its
// seven sizes, lying and standing) and square ones keep at least 95% of the size they have
// without it; the default page of each count keeps all of it.
TEST(WorksheetLegend, MazesKeepNearlyTheirSize) {
    double fLeast = 1;
    for (const bool bLetter : {false, true}) {
        for (const bool bLandscape : {false, true}) {
            for (const int nPerPage : {1, 2, 4, 6}) {
                for (const bool bFurniture : {false, true}) {
                    for (const CMazeSize& size :
                         {CMazeSize(12, 16), CMazeSize(16, 12), CMazeSize(6, 8), CMazeSize(24, 32),
                          CMazeSize(32, 24), CMazeSize(20, 20), CMazeSize(46, 46)}) {
                        SCOPED_TRACE(size.Label() + (bLetter ? " letter" : " A4") +
                                     (bLandscape ? " landscape " : " portrait ") +
                                     std::to_string(nPerPage) + (bFurniture ? " title" : ""));
                        CSheetContent content;
                        content.size = size;
                        content.bMarks = TRUE;
                        content.nPerPage = nPerPage;
                        if (bFurniture) {
                            content.strTitle = "Mazes";
                            content.bNameLine = TRUE;
                        }
                        const CLayout without = LayoutOf(content, TRUE, {bLetter, bLandscape});
                        content.bLegend = TRUE;
                        const CLayout with = LayoutOf(content, TRUE, {bLetter, bLandscape});
                        ASSERT_FALSE(with.legend.isEmpty());
                        const double fShare = with.fCell / without.fCell;
                        EXPECT_GE(fShare, 0.95);
                        fLeast = std::min(fLeast, fShare);
                        if (!bLetter && !bLandscape && !bFurniture && size.GetRows() == 12 &&
                            size.GetCols() == 16) {
                            EXPECT_EQ(with.fCell, without.fCell);
                        }
                    }
                }
            }
        }
    }
    RecordProperty("least_share", std::to_string(fLeast));
}

// The walls of a page's mazes never take more than half a passage (a wall is at most a fifth
// of the cell, half of it reaching into the passage on each side), and are never thinner
// than 0.36 mm times the line weight where that leaves half the passage open; the largest
// mazes six a page keep their passages open even at weight 3.
TEST(WorksheetWalls, WallsKeepHalfThePassageAndTheThinnestWidth) {
    struct CCase {
        const char* name;
        CMazeSize size;
        int nPerPage;
        int nWeight;  // hundredths
    };
    const CCase kCases[] = {
        {"LargestSixAPage", CMazeSize(46, 46), 6, 100},
        {"LargestSixAPageHeavy", CMazeSize(46, 46), 6, 300},
        {"LargestLight", CMazeSize(46, 46), 1, 50},
        {"ProgramsLargestLight", CMazeSize(24, 32), 1, 50},
        {"ProgramsLargestSixAPageLight", CMazeSize(24, 32), 6, 50},
        {"Default", CMazeSize(12, 16), 1, 100},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CSheetContent content;
        content.size = c.size;
        content.bMarks = TRUE;
        content.nPerPage = c.nPerPage;
        content.bLegend = TRUE;
        content.style = CRenderStyle(FALSE, c.nWeight);
        const CLayout layout = LayoutOf(content, TRUE);
        const double fMm = 25.4 / 72;
        const double fFifth = layout.fCell / 5;
        EXPECT_LE(layout.fWall, fFifth + 1e-9);
        EXPECT_GE(layout.fWall * fMm,
                  std::min(CPageComposer::MIN_WALL_MM * c.nWeight / 100, fFifth * fMm) - 1e-9);
    }
}

// ---- any size ------------------------------------------------------------------------

// Every size from 2x2 to 46x46 gives one tree of passages that reaches every cell, a
// crossing counting as two places, with its entrance and exit, and the border ring intact;
// over many seeds at the corners of the range, thin and odd sizes.
TEST(AnySize, MazesAreOneTreeReachingEveryCell) {
    struct CCase {
        int nRows, nCols, nSeeds;
    };
    const CCase kCases[] = {{2, 2, 2000}, {2, 46, 1000}, {46, 2, 1000}, {46, 46, 150},
                            {3, 5, 2000}, {7, 9, 1000},  {13, 27, 300}, {45, 31, 150},
                            {5, 44, 300}, {2, 3, 2000},  {3, 2, 2000},  {29, 7, 300}};
    auto pDoc = std::make_unique<CTressalineDoc>();
    auto pSolver = std::make_unique<CMazeSolver>();
    for (const CCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nRows) + "x" + std::to_string(c.nCols));
        int nCrossings = 0;
        for (int s = 0; s < c.nSeeds; ++s) {
            const unsigned nSeed = 7919u * static_cast<unsigned>(s) + 1;
            MakeMaze(*pDoc, CMazeSize(c.nRows, c.nCols), nSeed);
            ASSERT_EQ(pDoc->m_nRows, c.nRows + 4);
            ASSERT_EQ(pDoc->m_nCols, c.nCols + 4);
            ASSERT_TRUE(pSolver->Solve(*pDoc)) << "seed " << nSeed;
            const CMazeSolver::CStats& st = pSolver->GetStats();
            ASSERT_TRUE(st.bTree) << "seed " << nSeed;
            ASSERT_EQ(st.nReached, st.nPlaces);
            ASSERT_EQ(st.nPlaces, c.nRows * c.nCols + st.nCrossings);
            nCrossings += st.nCrossings;
            for (int r = 0; r < pDoc->m_nRows; ++r) {
                for (int col = 0; col < pDoc->m_nCols; ++col) {
                    const bool bRing =
                        r < 2 || col < 2 || r >= pDoc->m_nRows - 2 || col >= pDoc->m_nCols - 2;
                    const std::int32_t n = pDoc->m_aCell[r][col];
                    if (bRing) {
                        ASSERT_EQ(n, CELL_BORDER) << col << "," << r << " seed " << nSeed;
                    } else {
                        ASSERT_TRUE((n >= 1 && n <= 15) || n == CELL_CROSSING)
                            << col << "," << r << " seed " << nSeed;
                    }
                }
            }
            ASSERT_TRUE(pDoc->m_aCell[2][2] & CELL_NORTH);
            ASSERT_TRUE(pDoc->m_aCell[pDoc->m_nRows - 3][pDoc->m_nCols - 3] & CELL_SOUTH);
        }
        if (c.nRows >= 7 && c.nCols >= 7) {
            EXPECT_GT(nCrossings, 0) << "large mazes cross";
        }
    }
}

// The program's seven sizes through the document's grid counts give exactly the mazes of
// the program's size commands, whatever size the document had before.
TEST(AnySize, NamedSizesGiveTheProgramsMazes) {
    auto pSized = std::make_unique<CTressalineDoc>();
    auto pCommand = std::make_unique<CTressalineDoc>();
    void (CTressalineDoc::*const kCommands[])() = {
        &CTressalineDoc::OnSize6x8,   &CTressalineDoc::OnSize9x12,  &CTressalineDoc::OnSize12x16,
        &CTressalineDoc::OnSize15x20, &CTressalineDoc::OnSize18x24, &CTressalineDoc::OnSize21x28,
        &CTressalineDoc::OnSize24x32};
    for (int nLevel = 2; nLevel <= 8; ++nLevel) {
        for (unsigned nSeed : {1u, 2u, 77u, 4294967295u}) {
            // The document comes from another size first, as in a batch.
            pSized->m_nRows = 50;
            pSized->m_nCols = 50;
            pSized->ClearMaze();
            pCommand->m_random.Seed(nSeed);
            (pCommand.get()->*kCommands[nLevel - 2])();
            pCommand->OnMazeGenerate();
            // The grid counts alone, then generation, as for a size of no level.
            pSized->m_nRows = 3 * nLevel + 4;
            pSized->m_nCols = 4 * nLevel + 4;
            pSized->m_random.Seed(nSeed);
            pSized->OnMazeGenerate();
            for (int r = 0; r < pCommand->m_nRows; ++r) {
                for (int c = 0; c < pCommand->m_nCols; ++c) {
                    ASSERT_EQ(pSized->m_aCell[r][c], pCommand->m_aCell[r][c])
                        << "level " << nLevel << " seed " << nSeed << " at " << c << "," << r;
                }
            }
            MakeMaze(*pSized, CMazeSize::OfLevel(nLevel), nSeed);
            EXPECT_EQ(pSized->m_nLevel, nLevel);
        }
    }
}

// Any size on the command line: the picture's size, and the statistics' tree.
TEST_F(WorksheetTest, AnySizeOnTheCommandLine) {
    Render({"--size", "7x9", "--seed", "1", "--unit", "2", "-o", Path("odd.png")});
    EXPECT_EQ(QImage(Path("odd.png")).size(), QSize(180, 140));
    Render({"--size", "2X46", "--seed", "1", "--unit", "1", "-o", Path("thin.png")});
    EXPECT_EQ(QImage(Path("thin.png")).size(), QSize(460, 20));
    const CRun r = RunTool({"--size", "46x46", "--count", "3", "--seed", "5", "--stats", "--json"});
    ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
    const QJsonArray mazes = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(mazes.size(), 3);
    for (const QJsonValue& m : mazes) {
        EXPECT_EQ(m["size"].toString(), "46x46");
        EXPECT_TRUE(m["tree"].toBool());
        EXPECT_EQ(m["reached"].toInt(), m["places"].toInt());
    }
    // A named size keeps giving the desktop program's maze: the same file as by its name.
    Render({"--size", "012x016", "--seed", "5", "-o", Path("padded.png")});
    Render({"--size", "12x16", "--seed", "5", "-o", Path("named.png")});
    EXPECT_EQ(ReadAll(Path("padded.png")), ReadAll(Path("named.png")));
}

// ---- grades --------------------------------------------------------------------------

// The kept cuts are those that the ways of the sample of mazes give, made again here for a
// few sizes, and they split a size's mazes into thirds as near as its way lengths allow.
TEST(Grades, KeptCutsAreTheSamplesThirds) {
    auto pDoc = std::make_unique<CTressalineDoc>();
    auto pSolver = std::make_unique<CMazeSolver>();
    for (const CMazeSize& size : {CMazeSize(6, 8), CMazeSize(2, 46), CMazeSize(12, 16),
                                  CMazeSize(3, 3), CMazeSize(11, 5)}) {
        SCOPED_TRACE(size.Label());
        std::vector<int> counts;
        for (int i = 0; i < CMazeGrade::SAMPLE_SEEDS; ++i) {
            MakeMaze(*pDoc, size, CMazeGrade::SAMPLE_FIRST_SEED + static_cast<unsigned>(i));
            ASSERT_TRUE(pSolver->Solve(*pDoc));
            const std::size_t n = static_cast<std::size_t>(pSolver->GetStats().nSolutionLength);
            counts.resize(std::max(counts.size(), n + 1), 0);
            ++counts[n];
        }
        const CMazeGrade::CCuts cuts = CMazeGrade::FromCounts(counts);
        EXPECT_EQ(CMazeGrade::ForSize(size), cuts);
        // The shares are what the counts say.
        int nEasy = 0, nMedium = 0;
        for (std::size_t n = 0; n < counts.size(); ++n) {
            const int nGrade = CMazeGrade::GradeOf(cuts, static_cast<int>(n));
            nEasy += nGrade == CMazeGrade::GRADE_EASY ? counts[n] : 0;
            nMedium += nGrade == CMazeGrade::GRADE_MEDIUM ? counts[n] : 0;
        }
        if (CMazeGrade::CanGrade(cuts)) {
            // Each share is rounded, the medium one as the difference of two rounded ones.
            EXPECT_NEAR(nEasy / 10.0, cuts.nEasyShare, 0.5);
            EXPECT_NEAR(nMedium / 10.0, cuts.nMediumShare, 1.0);
        }
    }
    // Where the lengths vary enough, near thirds.
    const CMazeGrade::CCuts c = CMazeGrade::ForSize(CMazeSize(12, 16));
    ASSERT_TRUE(CMazeGrade::CanGrade(c));
    for (int nShare : {c.nEasyShare, c.nMediumShare, c.nHardShare}) {
        EXPECT_GT(nShare, 250);
        EXPECT_LT(nShare, 420);
    }
    EXPECT_FALSE(CMazeGrade::CanGrade(CMazeGrade::ForSize(CMazeSize(2, 2))));
    EXPECT_FALSE(CMazeGrade::CanGrade(CMazeGrade::ForSize(CMazeSize(3, 3))));
    // Every size of at least four rows and four columns can be graded.
    for (int r = 4; r <= CMazeSize::MAX_SIDE; ++r) {
        for (int col = 4; col <= CMazeSize::MAX_SIDE; ++col) {
            EXPECT_TRUE(CMazeGrade::CanGrade(CMazeGrade::ForSize(CMazeSize(r, col))))
                << r << "x" << col;
        }
    }
}

// The cuts from made-up counts: each at the length nearest a third and two thirds.
TEST(Grades, CutsFromCounts) {
    // Lengths 3 to 8, ten mazes each: thirds after 4 (20) and 6 (40) of 60.
    std::vector<int> counts(9, 0);
    for (int n = 3; n <= 8; ++n) {
        counts[static_cast<std::size_t>(n)] = 10;
    }
    CMazeGrade::CCuts cuts = CMazeGrade::FromCounts(counts);
    EXPECT_EQ(cuts.nEasyMost, 4);
    EXPECT_EQ(cuts.nMediumMost, 6);
    EXPECT_EQ(cuts.nEasyShare, 333);
    EXPECT_EQ(cuts.nMediumShare, 334);  // 667 thousandths up to it, less the easy 333
    EXPECT_EQ(cuts.nHardShare, 333);
    EXPECT_EQ(CMazeGrade::GradeOf(cuts, 4), CMazeGrade::GRADE_EASY);
    EXPECT_EQ(CMazeGrade::GradeOf(cuts, 5), CMazeGrade::GRADE_MEDIUM);
    EXPECT_EQ(CMazeGrade::GradeOf(cuts, 7), CMazeGrade::GRADE_HARD);
    // The longest length is never medium: one way of length 1 and two of length 2 cut after
    // 1, and both ways of length 2 are hard.
    cuts = CMazeGrade::FromCounts({0, 1, 2});
    EXPECT_EQ(cuts.nEasyMost, 1);
    EXPECT_EQ(cuts.nMediumMost, 1);
    EXPECT_EQ(cuts.nHardShare, 667);
    // One length only: nothing to grade by.
    cuts = CMazeGrade::FromCounts({0, 0, 0, 50});
    EXPECT_FALSE(CMazeGrade::CanGrade(cuts));
    EXPECT_EQ(CMazeGrade::GradeOf(cuts, 3), CMazeGrade::GRADE_NONE);
}

// --grade walks the seeds upward from --seed, keeps the mazes of that grade by the solver's
// way length against the size's cuts, skips every other, reports the seeds it used, and
// makes the same mazes again from them; --stats shows each maze's grade.
TEST_F(WorksheetTest, GradeMatchesTheSolversWayLength) {
    auto pDoc = std::make_unique<CTressalineDoc>();
    auto pSolver = std::make_unique<CMazeSolver>();
    const CMazeSize size(9, 12);
    const CMazeGrade::CCuts cuts = CMazeGrade::ForSize(size);
    ASSERT_TRUE(CMazeGrade::CanGrade(cuts));
    for (const char* pszGrade : {"easy", "medium", "hard"}) {
        SCOPED_TRACE(pszGrade);
        const int nGrade = CMazeGrade::FromName(pszGrade);
        const CRun r = RunTool({"--size", "9x12", "--grade", pszGrade, "--count", "12", "--seed",
                                "500", "--stats", "--json"});
        ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
        const QJsonArray mazes = QJsonDocument::fromJson(r.out).array();
        ASSERT_EQ(mazes.size(), 12);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^seeds: ([\\d ]+)\\n$")).match(QString(r.err));
        ASSERT_TRUE(m.hasMatch()) << r.err.toStdString();
        const QStringList reported = m.captured(1).split(' ');
        ASSERT_EQ(reported.size(), 12);
        unsigned nNext = 500;
        for (qsizetype i = 0; i < mazes.size(); ++i) {
            const unsigned nSeed = static_cast<unsigned>(mazes[i]["seed"].toInteger());
            EXPECT_EQ(reported[i].toUInt(), nSeed);
            EXPECT_EQ(mazes[i]["grade"].toString(), pszGrade);
            ASSERT_GE(nSeed, nNext);
            // Every seed passed over has another grade.
            for (unsigned s = nNext; s < nSeed; ++s) {
                MakeMaze(*pDoc, size, s);
                ASSERT_TRUE(pSolver->Solve(*pDoc));
                EXPECT_NE(CMazeGrade::GradeOf(cuts, pSolver->GetStats().nSolutionLength), nGrade)
                    << "seed " << s;
            }
            MakeMaze(*pDoc, size, nSeed);
            ASSERT_TRUE(pSolver->Solve(*pDoc));
            const int nLength = pSolver->GetStats().nSolutionLength;
            EXPECT_EQ(mazes[i]["solution_length"].toInt(), nLength);
            EXPECT_EQ(nGrade == CMazeGrade::GRADE_EASY ? nLength <= cuts.nEasyMost
                      : nGrade == CMazeGrade::GRADE_MEDIUM
                          ? nLength > cuts.nEasyMost && nLength <= cuts.nMediumMost
                          : nLength > cuts.nMediumMost,
                      true)
                << "length " << nLength;
            nNext = nSeed + 1;
        }
    }
    // Without --grade every maze is shown with its own grade.
    const CRun all = RunTool({"--size", "9x12", "--count", "30", "--seed", "500", "--stats"});
    ASSERT_EQ(all.nExit, 0);
    static const QRegularExpression entry(
        QStringLiteral("maze 9x12 seed (\\d+)\\n(?:.*\\n)*?  solution length: (\\d+) places\\n"
                       "  grade: (\\w+)\\n"));
    int nEntries = 0;
    for (auto it = entry.globalMatch(QString(all.out)); it.hasNext(); ++nEntries) {
        const QRegularExpressionMatch e = it.next();
        EXPECT_EQ(e.captured(3), CMazeGrade::Name(CMazeGrade::GradeOf(cuts, e.captured(2).toInt())))
            << "seed " << e.captured(1).toStdString();
    }
    EXPECT_EQ(nEntries, 30);
}

// The seeds that --grade reports make the same worksheet again without it.
TEST_F(WorksheetTest, GradedSeedsMakeTheSameMazesAgain) {
    const CRun r = RunTool({"--size", "6x8", "--grade", "hard", "--count", "3", "--seed", "10",
                            "--unit", "2", "-o", Path("g.png")});
    ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
    const QStringList seeds = QString(r.err).trimmed().remove("seeds: ").split(' ');
    ASSERT_EQ(seeds.size(), 3);
    for (int i = 0; i < 3; ++i) {
        Render({"--size", "6x8", "--seed", seeds[i], "--unit", "2", "-o", Path("again.png")});
        EXPECT_EQ(ReadAll(Path(QStringLiteral("g-00%1.png").arg(i + 1))),
                  ReadAll(Path("again.png")))
            << "seed " << seeds[i].toStdString();
    }
}

// ---- answer keys apart ------------------------------------------------------------------

// --answers separate: the mazes in the file named, their keys in NAME-answers, in the same
// order and with the same numbers; pictures likewise, with and without the way.
TEST_F(WorksheetTest, SeparateAnswerFiles) {
    Render({"--count", "3", "--seed", "60", "--footer", "--answers", "separate", "-o",
            Path("ws.pdf")});
    EXPECT_EQ(Files(), QStringList({"ws-answers.pdf", "ws.pdf"}));
    ASSERT_EQ(PdfPages(Path("ws.pdf")), 3);
    ASSERT_EQ(PdfPages(Path("ws-answers.pdf")), 3);
    for (int nPage = 1; nPage <= 3; ++nPage) {
        const QString n = QString::number(nPage);
        EXPECT_TRUE(PageText(Path("ws.pdf"), nPage)
                        .contains(QRegularExpression("Maze " + n + " of 3\\s+12x16\\s+seed " +
                                                     QString::number(59 + nPage))));
        EXPECT_TRUE(PageText(Path("ws-answers.pdf"), nPage)
                        .contains(QRegularExpression("Answer " + n + " of 3\\s+12x16\\s+seed " +
                                                     QString::number(59 + nPage))));
        int nRed = 0;
        ColourBox(Raster(Path("ws.pdf"), nPage, 50), kWay, 40, &nRed);
        EXPECT_EQ(nRed, 0);
        ColourBox(Raster(Path("ws-answers.pdf"), nPage, 50), kWay, 40, &nRed);
        EXPECT_GT(nRed, 50);
    }
    // The keys after the mazes, in one file, are the same pages.
    Render(
        {"--count", "3", "--seed", "60", "--footer", "--answers", "after", "-o", Path("one.pdf")});
    ASSERT_EQ(PdfPages(Path("one.pdf")), 6);
    EXPECT_EQ(Raster(Path("one.pdf"), 5, 50), Raster(Path("ws-answers.pdf"), 2, 50));

    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    Render({"--count", "2", "--seed", "61", "--size", "6x8", "--answers", "separate", "-o",
            Path("m.png")});
    EXPECT_EQ(Files(),
              QStringList({"m-001.png", "m-002.png", "m-answers-001.png", "m-answers-002.png"}));
    Render({"--seed", "62", "--size", "6x8", "-o", Path("plain.png")});
    Render({"--seed", "62", "--size", "6x8", "--solution", "-o", Path("solved.png")});
    EXPECT_EQ(ReadAll(Path("m-002.png")), ReadAll(Path("plain.png")));
    EXPECT_EQ(ReadAll(Path("m-answers-002.png")), ReadAll(Path("solved.png")));
}

// ---- margins -----------------------------------------------------------------------------

TEST_F(WorksheetTest, MarginPutsAWhiteBorderRoundThePicture) {
    Render({"--size", "6x8", "--seed", "4", "-o", Path("plain.png")});
    Render({"--size", "6x8", "--seed", "4", "--margin", "12", "-o", Path("framed.png")});
    const QImage plain = QImage(Path("plain.png")).convertToFormat(QImage::Format_RGB32);
    const QImage framed = QImage(Path("framed.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(framed.size(), QSize(320 + 24, 240 + 24));
    EXPECT_EQ(framed.copy(12, 12, 320, 240), plain);
    // White all round, but for the walls' outer halves at the maze's edge, which the plain
    // picture cuts off: a wall 3 pixels wide reaches beyond its line, and its round end
    // beyond its end, by a pixel and a half.
    int nWhite = 0;
    const int nBorder = 2 * 10 * (320 + 24) + 2 * 10 * 244;
    for (int y = 0; y < framed.height(); ++y) {
        for (int x = 0; x < framed.width(); ++x) {
            const bool bBorder = x < 10 || y < 10 || x >= 334 || y >= 254;
            nWhite += bBorder && framed.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    EXPECT_EQ(nWhite, nBorder);
    Render({"--size", "6x8", "--seed", "4", "--margin", "12", "--footer", "--marks", "-o",
            Path("framed.svg")});
    // 240 + 2 * 24 for the marks (6 units) + 20 for the footer (5 units) + 2 * 12.
    EXPECT_TRUE(ReadAll(Path("framed.svg")).contains("viewBox=\"0 0 344 332\""));
}

// ---- fixed dates ---------------------------------------------------------------------------

// With SOURCE_DATE_EPOCH the same options give the same PDF, byte for byte, whatever the
// clock or the time zone says (it is written in universal time); the file still reads.
TEST_F(WorksheetTest, SourceDateEpochMakesPdfsReproducible) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SOURCE_DATE_EPOCH", "1700000000");  // 2023-11-14 22:13:20 UTC
    env.insert("TZ", "UTC");
    // Every kind of text: a title, name lines, marks, captions; each in its own font.
    const QStringList args = {"--count",  "2",       "--seed",       "7",          "--solution",
                              "--footer", "--title", "Reproducible", "--name-line"};
    Render(QStringList(args) << "-o" << Path("a.pdf"), env);
    env.insert("TZ", "Asia/Kolkata");
    Render(QStringList(args) << "-o" << Path("b.pdf"), env);
    const QByteArray a = ReadAll(Path("a.pdf"));
    EXPECT_TRUE(a.contains("/CreationDate (D:20231114221320Z)")) << a.left(400).toStdString();
    // The date is written in universal time, so the time zone changes nothing.
    const QByteArray b = ReadAll(Path("b.pdf"));
    EXPECT_EQ(b, a);
    // Runs in new processes, each with its own seed of the hash tables from which a PDF
    // writer takes the order of the faces it embeds.
    for (int i = 0; i < 4; ++i) {
        Render(QStringList(args) << "-o" << Path("c.pdf"), env);
        EXPECT_EQ(ReadAll(Path("c.pdf")), b) << "run " << i;
    }
    // A longer batch with its keys, where each page draws the arches over the way beneath
    // its crossings after many other figures.
    const QStringList batch = {"--count", "30", "--seed", "100", "--solution"};
    Render(QStringList(batch) << "-o" << Path("d.pdf"), env);
    const QByteArray d = ReadAll(Path("d.pdf"));
    for (int i = 0; i < 5; ++i) {
        Render(QStringList(batch) << "-o" << Path("e.pdf"), env);
        EXPECT_EQ(ReadAll(Path("e.pdf")), d) << "run " << i;
    }
    for (const char* pszFile : {"a.pdf", "b.pdf"}) {
        EXPECT_EQ(PdfPages(Path(pszFile)), 4);
        EXPECT_TRUE(QString(Helper("pdfinfo", {"-isodates", Path(pszFile)}))
                        .contains(QRegularExpression("CreationDate:\\s+2023-11-14T22:13:20")));
    }
}

// The date is found and rewritten however the writes split it.
TEST(PdfDateDevice, RewritesTheDateWhereverTheWritesSplit) {
    const QByteArray pdf =
        "%PDF-1.4\n1 0 obj\n<<\n/Producer (x)\n/CreationDate (D:20261218200235Z)"
        "\n>>\nendobj\n% the rest (D:1999)\n";
    QByteArray expected = pdf;
    expected.replace("D:20261218200235Z", "D:19700101000042Z");
    for (int nChunk : {1, 2, 3, 7, 17, 18, 19, 40, 1000}) {
        SCOPED_TRACE("chunks of " + std::to_string(nChunk));
        QByteArray out;
        QBuffer target(&out);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        {
            CPdfDateDevice dated(&target, 42);
            for (qsizetype i = 0; i < pdf.size(); i += nChunk) {
                const QByteArray part = pdf.mid(i, nChunk);
                ASSERT_EQ(dated.write(part), part.size());
            }
            ASSERT_TRUE(dated.Flush());
            EXPECT_TRUE(dated.HasStamped());
        }
        EXPECT_EQ(out, expected);
    }
    // A file without the key passes unchanged, the bytes held back included.
    QByteArray out;
    QBuffer target(&out);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    CPdfDateDevice dated(&target, 42);
    ASSERT_EQ(dated.write("no date here /CreationDat"), 25);
    ASSERT_TRUE(dated.Flush());
    EXPECT_EQ(out, QByteArray("no date here /CreationDat"));
    EXPECT_FALSE(dated.HasStamped());
}

// ---- bad input -------------------------------------------------------------------------------

// Titles that are not text are refused by the parser itself: bytes that no command line made
// by a process of this test could carry.
TEST(WorksheetOptions, TitleMustBeUtf8Text) {
    struct CCase {
        const char* name;
        const char* pszTitle;
        const char* pszMessage;  // null: accepted
    };
    const CCase kCases[] = {
        {"Latin1", "caf\xe9", "--title: the title is not UTF-8 text"},
        {"Overlong", "a\xc0\xaf", "--title: the title is not UTF-8 text"},
        {"Surrogate", "\xed\xa0\x80", "--title: the title is not UTF-8 text"},
        {"PastTheLastCodePoint", "\xf4\x90\x80\x80", "--title: the title is not UTF-8 text"},
        {"CutShort", "\xe2\x80", "--title: the title is not UTF-8 text"},
        {"Delete", "a\x7f", "--title: the title holds a control character"},
        {"C1Control", "a\xc2\x85", "--title: the title holds a control character"},
        {"Accents", "\xc3\xa9t\xc3\xa9 \xe2\x80\x93 \xf0\x9f\x99\x82", nullptr},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CRenderOptions options;
        const char* argv[] = {"tressaline-render", "--title", c.pszTitle, "-o", "x.pdf", nullptr};
        const int nResult = options.Parse(5, argv);
        if (c.pszMessage == nullptr) {
            EXPECT_EQ(nResult, CRenderOptions::PARSE_OK) << options.m_strError;
            EXPECT_EQ(options.m_strTitle, c.pszTitle);
        } else {
            EXPECT_EQ(nResult, CRenderOptions::PARSE_ERROR);
            EXPECT_EQ(options.m_strError, c.pszMessage);
        }
    }
    // A hundred characters of two bytes each are a hundred characters.
    std::string strHundred;
    for (int i = 0; i < 100; ++i) {
        strHundred += "\xc3\xa9";
    }
    CRenderOptions options;
    const char* argv[] = {
        "tressaline-render", "--title", strHundred.c_str(), "-o", "x.pdf", nullptr};
    EXPECT_EQ(options.Parse(5, argv), CRenderOptions::PARSE_OK) << options.m_strError;
}

struct BadCase {
    const char* name;
    QStringList args;  // "@" stands for the temporary directory
    const char* pszMessage;
    const char* pszEpoch = nullptr;  // SOURCE_DATE_EPOCH, when set
};

// Every new option refuses what it cannot do with a message naming the option and what it
// takes, exit status 2, nothing on standard output and no file.
TEST_F(WorksheetTest, BadInputForEveryWorksheetOption) {
    const QString strLong = QString(101, QChar('x'));
    const BadCase kCases[] = {
        {"SizeTooSmall",
         {"--size", "1x5", "-o", "@/a.png"},
         "size '1x5' is out of range (rows and columns from 2 to 46"},
        {"SizeTooLarge", {"--size", "47x3", "-o", "@/a.png"}, "size '47x3' is out of range"},
        {"SizeZero", {"--size", "0x0", "-o", "@/a.png"}, "out of range"},
        {"SizeNoColumns",
         {"--size", "12x", "-o", "@/a.png"},
         "unknown size '12x' (rows and columns"},
        {"SizeNoRows", {"--size", "x12", "-o", "@/a.png"}, "unknown size 'x12'"},
        {"SizeThreeSides", {"--size", "12x16x2", "-o", "@/a.png"}, "unknown size '12x16x2'"},
        {"SizeNegative", {"--size", "-3x4", "-o", "@/a.png"}, "unknown size '-3x4'"},
        {"SizeWord", {"--size", "large", "-o", "@/a.png"}, "unknown size 'large'"},
        {"MarksWithValue", {"--marks=yes", "-o", "@/a.png"}, "option '--marks' takes no value"},
        {"NoMarksWithValue",
         {"--no-marks=1", "-o", "@/a.pdf"},
         "option '--no-marks' takes no value"},
        {"TitleEmpty", {"--title", "", "-o", "@/a.pdf"}, "--title: the title is empty"},
        {"TitleTooLong",
         {"--title", strLong, "-o", "@/a.pdf"},
         "--title: the title is longer than 100 characters"},
        {"TitleControl",
         {"--title", "a\tb", "-o", "@/a.pdf"},
         "--title: the title holds a control character"},
        {"TitleWithPng",
         {"--title", "Mazes", "-o", "@/a.png"},
         "--title applies to PDF worksheets only"},
        {"NameLineWithSvg",
         {"--name-line", "-o", "@/a.svg"},
         "--name-line applies to PDF worksheets only"},
        {"StyleUnknown",
         {"--style", "plain", "-o", "@/a.png"},
         "unknown style 'plain' (choose colour or ink)"},
        {"StyleMissing", {"-o", "@/a.png", "--style"}, "option '--style' needs a value"},
        {"WeightTooLight",
         {"--line-weight", "0.4", "-o", "@/a.png"},
         "--line-weight: '0.4' is not a number from 0.5 to 3"},
        {"WeightTooHeavy",
         {"--line-weight", "3.01", "-o", "@/a.png"},
         "--line-weight: '3.01' is not a number from 0.5 to 3"},
        {"WeightThreeDecimals",
         {"--line-weight", "1.234", "-o", "@/a.png"},
         "at most two decimals"},
        {"WeightWord", {"--line-weight", "thick", "-o", "@/a.png"}, "--line-weight: 'thick'"},
        {"WeightNoWhole", {"--line-weight", ".5", "-o", "@/a.png"}, "--line-weight: '.5'"},
        {"WeightNoFraction", {"--line-weight", "1.", "-o", "@/a.png"}, "--line-weight: '1.'"},
        {"WeightNegative", {"--line-weight=-1", "-o", "@/a.png"}, "--line-weight: '-1'"},
        {"PerPageThree",
         {"--per-page", "3", "-o", "@/a.pdf"},
         "--per-page: '3' is not 1, 2, 4 or 6"},
        {"PerPageZero",
         {"--per-page", "0", "-o", "@/a.pdf"},
         "--per-page: '0' is not 1, 2, 4 or 6"},
        {"PerPageWord", {"--per-page", "two", "-o", "@/a.pdf"}, "--per-page: 'two'"},
        {"PerPageWithPng", {"--per-page", "4", "-o", "@/a.png"}, "--per-page applies to PDF only"},
        {"PerPageWithSvg", {"--per-page", "2", "-o", "@/a.svg"}, "--per-page applies to PDF only"},
        {"GradeUnknown",
         {"--grade", "tricky", "-o", "@/a.png"},
         "unknown grade 'tricky' (choose easy, medium or hard)"},
        {"GradeTooSmall",
         {"--grade", "hard", "--size", "2x2", "-o", "@/a.png"},
         "--grade: 2x2 mazes cannot be graded"},
        {"GradeThreeByThree",
         {"--grade", "easy", "--size", "3x3", "--stats"},
         "--grade: 3x3 mazes cannot be graded"},
        {"GradeRunsOut",
         {"--grade", "hard", "--seed", "4294967290", "--count", "5", "-o", "@/a.png"},
         "to the last seed, 4294967295"},
        {"AnswersUnknown",
         {"--answers", "both", "-o", "@/a.pdf"},
         "unknown answers 'both' (choose after or separate)"},
        {"AnswersApartOnStdout",
         {"--answers", "separate", "--format", "png", "-o", "-"},
         "--answers separate writes a second file"},
        {"AnswersWithoutOutput",
         {"--answers", "separate", "--stats"},
         "picture options need an output file"},
        {"MarginTooLarge",
         {"--margin", "1001", "-o", "@/a.png"},
         "--margin: '1001' is not a number from 0 to 1000"},
        {"MarginNegative", {"--margin", "-5", "-o", "@/a.png"}, "--margin: '-5' is not a number"},
        {"MarginWithPdf",
         {"--margin", "10", "-o", "@/a.pdf"},
         "--margin applies to PNG and SVG only"},
        {"StyleWithoutOutput",
         {"--style", "ink", "--stats"},
         "picture options need an output file"},
        {"EpochNotANumber", {"-o", "@/a.pdf"}, "SOURCE_DATE_EPOCH: 'soon' is not a number", "soon"},
        {"EpochNegative", {"-o", "@/a.pdf"}, "SOURCE_DATE_EPOCH: '-1'", "-1"},
        {"EpochPastYear9999",
         {"-o", "@/a.pdf"},
         "SOURCE_DATE_EPOCH: '253402300800'",
         "253402300800"},
    };
    for (const BadCase& c : kCases) {
        SCOPED_TRACE(c.name);
        QStringList args;
        for (const QString& a : c.args) {
            args << QString(a).replace("@", dir.path());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("SOURCE_DATE_EPOCH");
        if (c.pszEpoch != nullptr) {
            env.insert("SOURCE_DATE_EPOCH", c.pszEpoch);
        }
        const CRun r = RunTool(args, env);
        EXPECT_EQ(r.nExit, 2);
        EXPECT_TRUE(r.err.startsWith("tressaline-render: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.pszMessage)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
    }
}

}  // namespace
