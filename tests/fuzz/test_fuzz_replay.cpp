// The command lines that the option parser accepts, taken from the option fuzzer's corpus
// (the seed corpus and what the fuzzer found), run through the real tressaline-render: each
// must end with status 0 and leave exactly the files it names, each of which decodes and has
// the size, pages or resolution its options give; statistics come in the asked-for form.
// A line runs in its canonical form with the file in a scratch folder, and a batch with at
// most kMaxCount mazes, so that the run stays short and touches nothing outside the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "tests/fuzz/OptionLines.h"

namespace {

const QString kTool = QStringLiteral(TRESSALINE_RENDER_TOOL);
constexpr int kMaxCount = 3;
// Different accepted lines that are run, in the order of their corpus files; lines that
// differ only in values that do not change what is made count as one.
constexpr std::size_t kMaxCases = 64;
// Pictures above this many pixels take seconds each; this many of them are run. The very
// largest (up to 356 million pixels, 1.4 GB as an image) are left to the render tool's own
// test of the largest values, which makes one of them.
constexpr std::int64_t kLargePixels = 16'000'000;
constexpr int kMaxLarge = 2;
constexpr std::int64_t kMostPixels = 120'000'000;

struct CCase {
    std::string strSource;  // the corpus file
    std::vector<std::string> args;
    CRenderOptions options;
};

std::vector<std::uint8_t> ReadBytes(const QString& strPath) {
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << strPath.toStdString();
        return {};
    }
    const QByteArray data = f.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// What decides which files are made and how: lines with the same key make the same kind of
// output, so one of them stands for all.
std::string Key(const CRenderOptions& o) {
    const int nUnitClass = o.m_nUnit <= 4 ? 0 : o.m_nUnit <= 12 ? 1 : o.m_nUnit <= 30 ? 2 : 3;
    const int nSizeClass = o.m_nLevel != 0                                 ? 0
                           : o.m_size.GetRows() * o.m_size.GetCols() < 400 ? 1
                                                                           : 2;
    std::string s = std::to_string(o.m_nFormat) + (o.m_strOutput == "-" ? "-" : "f");
    for (const int n : {std::min(o.m_nCount, kMaxCount),
                        int{o.m_bSeed},
                        nSizeClass,
                        nUnitClass,
                        int{o.m_nDpi != 0},
                        int{o.m_bUnit},
                        o.m_nPaper,
                        int{o.m_bLandscape},
                        int{o.m_bSolution},
                        int{o.m_bFooter},
                        int{o.m_bStats},
                        int{o.m_bJson},
                        int{o.m_bMarks},
                        int{!o.m_strTitle.empty()},
                        int{o.m_bNameLine},
                        o.m_nStyle,
                        int{o.m_bLineWeight},
                        o.m_nPerPage,
                        o.m_nGrade,
                        o.m_nAnswers,
                        int{o.m_nMargin > 0}}) {
        s += std::to_string(n) + ",";
    }
    return s;
}

std::int64_t Pixels(const CRenderOptions& o) {
    std::int64_t nWidth = 0, nHeight = 0;
    if (o.m_nFormat == CRenderOptions::FORMAT_PDF || o.m_strOutput.empty() ||
        !optionlines::PictureSize(o, nWidth, nHeight)) {
        return 0;
    }
    return nWidth * nHeight * std::min(o.m_nCount, kMaxCount);
}

// The accepted lines of the corpus folders, one for each key.
std::vector<CCase> AcceptedCases(const QStringList& folders, int& rAccepted, int& rFiles) {
    std::vector<CCase> cases;
    std::set<std::string> keys;
    int nLarge = 0;
    rAccepted = rFiles = 0;
    for (const QString& strFolder : folders) {
        const QDir dir(strFolder);
        for (const QString& strName : dir.entryList(QDir::Files, QDir::Name)) {
            ++rFiles;
            const std::vector<std::uint8_t> data = ReadBytes(dir.filePath(strName));
            CCase c;
            c.strSource = dir.filePath(strName).toStdString();
            c.args = optionlines::SplitArgs(data.data(), data.size());
            if (optionlines::Parse(c.options, c.args) != CRenderOptions::PARSE_OK) {
                continue;
            }
            ++rAccepted;
            const bool bLarge = Pixels(c.options) > kLargePixels;
            if (Pixels(c.options) > kMostPixels) {
                continue;
            }
            if (cases.size() >= kMaxCases || !keys.insert(Key(c.options)).second ||
                (bLarge && nLarge >= kMaxLarge)) {
                continue;
            }
            nLarge += bLarge ? 1 : 0;
            cases.push_back(c);
        }
    }
    return cases;
}

struct CRun {
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

CRun RunProgram(const QString& strProgram, const QStringList& args,
                const QString& strStdoutFile = {}) {
    QProcess p;
    if (!strStdoutFile.isEmpty()) {
        p.setStandardOutputFile(strStdoutFile);
    }
    p.start(strProgram, args);
    CRun r;
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << strProgram.toStdString();
        return r;
    }
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << strProgram.toStdString() << " did not finish";
        return r;
    }
    r.nExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

const char* Extension(int nFormat) {
    return nFormat == CRenderOptions::FORMAT_PNG   ? "png"
           : nFormat == CRenderOptions::FORMAT_SVG ? "svg"
                                                   : "pdf";
}

// Checks one written picture or worksheet against the options it was made with.
void CheckFile(const QString& strPath, const CRenderOptions& o) {
    SCOPED_TRACE(strPath.toStdString());
    std::int64_t nWidth = 0, nHeight = 0;
    ASSERT_TRUE(optionlines::PictureSize(o, nWidth, nHeight));
    switch (o.m_nFormat) {
        case CRenderOptions::FORMAT_PNG: {
            QImageReader reader(strPath, "png");
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
            if (o.m_bFooter || o.m_bMarks) {
                EXPECT_GE(image.width(), nWidth);
                EXPECT_EQ((image.width() - nWidth) % 2, 0) << "the same white on both sides";
            } else {
                EXPECT_EQ(image.width(), nWidth);
            }
            EXPECT_EQ(image.height(), nHeight);
            if (o.m_nDpi != 0) {
                EXPECT_EQ(image.dotsPerMeterX(), std::lround(o.m_nDpi / 0.0254));
                EXPECT_EQ(image.dotsPerMeterY(), std::lround(o.m_nDpi / 0.0254));
            }
            break;
        }
        case CRenderOptions::FORMAT_SVG: {
            QSvgRenderer svg(strPath);
            ASSERT_TRUE(svg.isValid());
            const QRect box = svg.viewBox();
            EXPECT_EQ(box.topLeft(), QPoint(0, 0));
            EXPECT_EQ(box.height(), nHeight);
            if (o.m_bFooter || o.m_bMarks) {
                EXPECT_GE(box.width(), nWidth);
                EXPECT_EQ((box.width() - nWidth) % 2, 0) << "the same white on both sides";
            } else {
                EXPECT_EQ(box.width(), nWidth);
            }
            break;
        }
        default: {
            const CRun info = RunProgram(QStringLiteral("pdfinfo"), {strPath});
            ASSERT_EQ(info.nExit, 0)
                << "pdfinfo (poppler-utils) cannot read it: " << info.err.toStdString();
            const QString text = QString::fromUtf8(info.out);
            const QRegularExpressionMatch pages =
                QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
            ASSERT_TRUE(pages.hasMatch()) << text.toStdString();
            // Pages of mazes, then as many of answer keys when they follow in the same file.
            const int nSheets = (o.m_nCount + o.m_nPerPage - 1) / o.m_nPerPage;
            const bool bKeysAfter = o.m_bSolution && o.m_nAnswers == CRenderOptions::ANSWERS_AFTER;
            EXPECT_EQ(pages.captured(1).toInt(), nSheets * (bKeysAfter ? 2 : 1));
            const QRegularExpressionMatch size =
                QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                    .match(text);
            ASSERT_TRUE(size.hasMatch()) << text.toStdString();
            int nShort = o.m_nPaper == CRenderOptions::PAPER_LETTER ? 612 : 595;
            int nLong = o.m_nPaper == CRenderOptions::PAPER_LETTER ? 792 : 842;
            if (o.m_bLandscape) {
                std::swap(nShort, nLong);
            }
            EXPECT_EQ(std::lround(size.captured(1).toDouble()), nShort);
            EXPECT_EQ(std::lround(size.captured(2).toDouble()), nLong);
            break;
        }
    }
}

QStringList ToQt(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) {
        list << QString::fromStdString(a);
    }
    return list;
}

TEST(FuzzCorpusReplay, AcceptedLinesRenderFilesThatDecode) {
    const QString strFound = QStringLiteral(TRESSALINE_FUZZ_RUN_CORPUS);
    ASSERT_TRUE(QDir(strFound).exists())
        << strFound.toStdString() << " is missing: the fuzz_render_options test makes it";
    // Large pictures are part of the cases; the reader's default limit is below them.
    QImageReader::setAllocationLimit(1024);
    int nAccepted = 0, nFiles = 0;
    const std::vector<CCase> cases =
        AcceptedCases({QStringLiteral(TRESSALINE_FUZZ_SEED_CORPUS), strFound}, nAccepted, nFiles);
    std::printf("%d corpus files, %d accepted lines, %zu run\n", nFiles, nAccepted, cases.size());
    ASSERT_GE(cases.size(), 10u) << "too few accepted lines in the corpus";

    std::map<int, int> formats;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const CCase& c = cases[k];
        SCOPED_TRACE(c.strSource + ": " + optionlines::JoinArgs(c.args));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        CRenderOptions o = c.options;
        o.m_nCount = std::min(o.m_nCount, kMaxCount);
        const bool bStdout = o.m_strOutput == "-";
        const QString strStdout =
            bStdout ? dir.filePath(QStringLiteral("stdout.") + Extension(o.m_nFormat)) : QString();
        const QString strFile = dir.filePath(QStringLiteral("maze.") + Extension(o.m_nFormat));
        const std::vector<std::string> args =
            optionlines::CanonicalArgs(o, bStdout ? std::string("-") : strFile.toStdString());
        SCOPED_TRACE("run as " + optionlines::JoinArgs(args));

        // The line that runs asks for what the corpus line asks for, apart from the file.
        CRenderOptions parsed;
        ASSERT_EQ(optionlines::Parse(parsed, args), CRenderOptions::PARSE_OK) << parsed.m_strError;
        parsed.m_strOutput = o.m_strOutput;
        ASSERT_EQ(optionlines::Describe(parsed), optionlines::Describe(o));

        const CRun r = RunProgram(kTool, ToQt(args), strStdout);
        std::printf("%s: status %d\n",
                    QFileInfo(QString::fromStdString(c.strSource)).fileName().toUtf8().constData(),
                    r.nExit);
        const QString err = QString::fromUtf8(r.err);
        if (o.m_nGrade != 0 && r.nExit == 2 &&
            err.contains(QStringLiteral("mazes of %1 from seed").arg(o.m_nCount)) &&
            err.contains("to the last seed, 4294967295")) {
            // The seeds from --seed on run out before there are enough mazes of the grade: a
            // refusal that only making the mazes can find. Nothing is written.
            EXPECT_TRUE(
                QDir(dir.path())
                    .isEmpty(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden));
            continue;
        }
        ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
        // Standard error: the seed taken from the clock, and the seeds that a grade chose.
        const QString strSeedLine = o.m_bSeed ? QString() : QStringLiteral("seed: \\d+\\n");
        const QString strGradeLine =
            o.m_nGrade == 0 ? QString() : QStringLiteral("seeds:( \\d+)+\\n");
        EXPECT_TRUE(
            QRegularExpression("^" + strSeedLine + strGradeLine + "$").match(err).hasMatch())
            << r.err.toStdString();
        ++formats[o.m_strOutput.empty() ? 0 : o.m_nFormat];

        // The files: numbered in a batch of pictures, and the answer keys in files of their
        // own with --answers separate.
        QStringList expected;
        const bool bSeparate = o.m_nAnswers == CRenderOptions::ANSWERS_SEPARATE;
        const int nFiles = o.m_nFormat == CRenderOptions::FORMAT_PDF ? 1 : o.m_nCount;
        if (bStdout) {
            expected << QFileInfo(strStdout).fileName();
        } else if (!o.m_strOutput.empty()) {
            for (const QString& strBase :
                 bSeparate ? QStringList{"maze", "maze-answers"} : QStringList{"maze"}) {
                for (int i = 1; i <= nFiles; ++i) {
                    expected << (nFiles == 1
                                     ? strBase
                                     : strBase + QStringLiteral("-%1").arg(i, 3, 10, QChar('0'))) +
                                    "." + Extension(o.m_nFormat);
                }
            }
            expected.sort();
        }
        QStringList written =
            QDir(dir.path())
                .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        written.sort();
        ASSERT_EQ(written.join(' ').toStdString(), expected.join(' ').toStdString());
        for (const QString& strName : written) {
            CheckFile(dir.filePath(strName), o);
        }

        if (o.m_bStats && o.m_bJson) {
            QJsonParseError error;
            const QJsonDocument json = QJsonDocument::fromJson(r.out, &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
            EXPECT_EQ(json.array().size(), o.m_nCount);
        } else if (o.m_bStats) {
            EXPECT_EQ(QString::fromUtf8(r.out).count(
                          QRegularExpression(QStringLiteral("(^|\\n)maze \\d+x\\d+ seed "))),
                      o.m_nCount)
                << r.out.toStdString();
        } else if (!bStdout) {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
    }
    // The corpus holds lines of every kind of output: statistics alone, PNG, SVG and PDF.
    for (int nFormat = 0; nFormat <= CRenderOptions::FORMAT_PDF; ++nFormat) {
        EXPECT_GT(formats[nFormat], 0) << "no accepted line with format " << nFormat;
    }
}

}  // namespace
