// The PDF page engine and the document that puts pages together: what a page's content says
// for figures drawn under a transform, runs of strokes, text and clips; the font subset that
// the document embeds; and a document that poppler reads, the same bytes for the same pages.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <string>
#include <vector>

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tools/render/PdfDocument.h"
#include "tools/render/PdfPage.h"
#include "tools/render/SheetWriter.h"

namespace {

CPdfPaper A4() {
    CPdfSetup setup;
    return PdfPaper(setup);
}

// A page's operators, uncompressed.
std::string Content(const CPdfPage& page) {
    libdeflate_decompressor* pDecompressor = libdeflate_alloc_decompressor();
    std::string out(page.strContent.size() * 40 + 1024, '\0');
    std::size_t nOut = 0;
    const libdeflate_result r =
        libdeflate_zlib_decompress(pDecompressor, page.strContent.data(), page.strContent.size(),
                                   out.data(), out.size(), &nOut);
    libdeflate_free_decompressor(pDecompressor);
    EXPECT_EQ(r, LIBDEFLATE_SUCCESS);
    out.resize(nOut);
    return out;
}

template <typename Paint>
CPdfPage PaintPage(Paint paint) {
    CPdfPageMaker maker(A4());
    QPainter* pPainter = maker.NewPage();
    EXPECT_NE(pPainter, nullptr);
    if (pPainter != nullptr) {
        paint(*pPainter);
    }
    return maker.EndPage();
}

std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// One transform for the page; figures under the painter's transforms become whole numbers of
// 1/600 inch (three a pixel at 200 dpi), a quarter turn keeping a rectangle a rectangle.
TEST(PdfPage, FiguresUnderAnyTransformAreWholeGridUnits) {
    const CPdfPage page = PaintPage([](QPainter& p) {
        p.fillRect(QRectF(10.25, 20.5, 30.125, 40), Qt::red);
        p.translate(100, 200);
        p.rotate(-90);
        p.scale(0.5, 0.5);
        p.fillRect(QRectF(0, 0, 20, 10), QColor(0, 128, 0));
    });
    const std::string s = Content(page);
    EXPECT_EQ(Count(s, " cm\n"), 1u) << s;
    EXPECT_NE(s.find("1 0 0 rg\n31 62 90 120 re\n"), std::string::npos) << s;
    // (0, 0) to (20, 10) at half size turned: x from 300 to 315, y from 570 to 600.
    EXPECT_NE(s.find("0 0.502 0 rg\n300 570 15 30 re\nf\n"), std::string::npos) << s;
}

TEST(PdfPage, RunsOfStrokesAlikeArePaintedAsOnePath) {
    const CPdfPage page = PaintPage([](QPainter& p) {
        p.setPen(QPen(Qt::black, 2));
        for (int i = 0; i < 10; ++i) {
            p.drawLine(QPointF(0, i * 10), QPointF(100, i * 10));
        }
        p.setPen(QPen(Qt::blue, 2));
        p.drawLine(QPointF(0, 0), QPointF(0, 100));
        // Translucent strokes each on their own: where they cross, both show.
        p.setPen(QPen(QColor(0, 0, 255, 128), 2));
        p.drawLine(QPointF(0, 0), QPointF(50, 50));
        p.drawLine(QPointF(0, 50), QPointF(50, 0));
    });
    const std::string s = Content(page);
    EXPECT_EQ(Count(s, "S\n"), 4u) << s;
    EXPECT_EQ(Count(s, " m\n"), 13u) << s;
    EXPECT_EQ(page.alphas.size(), 1u);
    EXPECT_EQ(*page.alphas.begin(), 255 * 256 + 128);
}

// A clip narrows what follows and is taken back by going back to the page's state, after
// which colours are set again.
TEST(PdfPage, ClipsAreSetAndTakenBack) {
    const CPdfPage page = PaintPage([](QPainter& p) {
        p.fillRect(QRectF(0, 0, 10, 10), Qt::red);
        p.save();
        p.setClipRect(QRectF(0, 0, 5, 5));
        p.fillRect(QRectF(0, 0, 10, 10), Qt::red);
        p.restore();
        p.fillRect(QRectF(0, 0, 10, 10), Qt::red);
    });
    const std::string s = Content(page);
    EXPECT_EQ(Count(s, "W"), 1u) << s;
    EXPECT_EQ(Count(s, "Q q\n"), 2u) << s;
    EXPECT_EQ(Count(s, "1 0 0 rg\n"), 3u) << s;
}

// Text is written as the glyphs of the face that laid it out, which the page notes with the
// characters they stand for; the document embeds a subset of the face with those glyphs.
TEST(PdfPage, TextNotesItsGlyphsAndTheSubsetKeepsThem) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const CPdfPage page = PaintPage([&](QPainter& p) {
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(50, 100), QStringLiteral("Maze Ä"));
    });
    const std::string s = Content(page);
    EXPECT_NE(s.find("BT\n/"), std::string::npos) << s;
    EXPECT_NE(s.find("TJ\nET\n"), std::string::npos) << s;
    ASSERT_EQ(page.fonts.size(), 1u);
    const CPdfFontUse& use = page.fonts.begin()->second;
    ASSERT_TRUE(use.pFace);
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("MazeÄ"));
    std::vector<int> used;
    for (const quint32 g : glyphs) {
        ASSERT_EQ(use.glyphs.count(static_cast<int>(g)), 1u) << g;
        used.push_back(static_cast<int>(g));
    }
    EXPECT_EQ(use.glyphs.at(static_cast<int>(glyphs[0])), u"M");
    EXPECT_EQ(use.glyphs.at(static_cast<int>(glyphs[4])), u"\u00c4");

    const std::string strSubset = CPdfDocument::SubsetFont(*use.pFace, used);
    EXPECT_LT(strSubset.size(), static_cast<std::size_t>(use.pFace->glyf.size()) / 10);
    const QRawFont subset(QByteArray(strSubset.data(), static_cast<qsizetype>(strSubset.size())),
                          40);
    ASSERT_TRUE(subset.isValid());
    for (const quint32 g : glyphs) {
        EXPECT_EQ(subset.pathForGlyph(g), raw.pathForGlyph(g)) << g;  // Ä and its parts too
    }
    const quint32 nOther = raw.glyphIndexesForString(QStringLiteral("q")).front();
    EXPECT_TRUE(subset.pathForGlyph(nOther).isEmpty());
    EXPECT_FALSE(raw.pathForGlyph(nOther).isEmpty());
}

// Pages put together: a file that poppler reads, with the text found again, and the same
// bytes for the same pages.
TEST(PdfDocument, PagesMakeAFileThatReadsAndIsTheSameEachTime) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto make = [](std::string& rOut) {
        CPdfDocument::CInfo info;
        info.strTitle = QStringLiteral("Pages ✓");
        info.strCreator = QStringLiteral("test");
        info.nCreated = 1700000000;
        CPdfDocument doc(
            [&](const char* p, std::size_t n) {
                rOut.append(p, n);
                return true;
            },
            A4().SizePoints(), info);
        EXPECT_TRUE(doc.Begin());
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(20);
        for (const char* pszText : {"First page", "Second page"}) {
            EXPECT_TRUE(doc.AddPage(PaintPage([&](QPainter& p) {
                p.setFont(font);
                p.drawText(QPointF(100, 100), QString::fromLatin1(pszText));
                p.fillRect(QRectF(100, 200, 300, 300), QColor(128, 255, 128));
            })));
        }
        EXPECT_TRUE(doc.End());
    };
    std::string a;
    std::string b;
    make(a);
    make(b);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("/CreationDate (D:20231114221320Z)"), std::string::npos);
    const QString strPath = dir.filePath("p.pdf");
    QFile f(strPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(a.data(), static_cast<qint64>(a.size()));
    f.close();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {strPath});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_EQ(info.exitCode(), 0);
    const QString strInfo = QString::fromUtf8(info.readAll());
    EXPECT_TRUE(strInfo.contains(QRegularExpression("Pages:\\s+2"))) << strInfo.toStdString();
    EXPECT_TRUE(strInfo.contains(QStringLiteral("Title:           Pages ✓")))
        << strInfo.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {strPath, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_EQ(text.readAllStandardError(), QByteArray());  // no complaint about the font
    const QString strText = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_EQ(strText, QStringLiteral("First page Second page")) << strText.toStdString();
}

}  // namespace
