// The PNG writer: every file it writes is read back by the toolkit's decoder and compared
// pixel by pixel with the image it was given, for mazes drawn by the renderer (palette
// files) and for pictures of more colours (RGB files), odd sizes, and the boundary of 256
// colours; its chunks are walked and their CRCs checked independently of the writer; a
// device that stops taking bytes anywhere in the file makes it fail with the reason.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/qt/PainterDC.h"
#include "sheets/MazeRenderer.h"
#include "tools/render/PngWriter.h"

namespace {

constexpr int kLevel24x32 = 8;
constexpr int kLevel6x8 = 2;
constexpr int kColorTypeRgb = 2;
constexpr int kColorTypePalette = 3;

// The CRC of PNG chunks, bit by bit: slow and plain, so that it shares nothing with the
// writer's.
std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
    }
    return c ^ 0xFFFFFFFF;
}

std::uint32_t U32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

struct CChunk {
    std::string strType;
    std::vector<unsigned char> data;
};

// The chunks of a PNG file, after checking its signature, every length and every CRC, and
// that nothing follows IEND; a failure is reported on the test and gives what was read.
std::vector<CChunk> Chunks(const QByteArray& file) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(file.constData());
    const auto n = static_cast<std::size_t>(file.size());
    std::vector<CChunk> chunks;
    if (n < 8 || !std::equal(kSignature, kSignature + 8, p)) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    std::size_t at = 8;
    while (at < n) {
        if (n - at < 12 || n - at - 12 < U32(p + at)) {
            ADD_FAILURE() << "chunk " << chunks.size() << " runs past the end of the file";
            return chunks;
        }
        const std::uint32_t nLength = U32(p + at);
        CChunk chunk;
        chunk.strType.assign(reinterpret_cast<const char*>(p + at + 4), 4);
        chunk.data.assign(p + at + 8, p + at + 8 + nLength);
        EXPECT_EQ(Crc32(p + at + 4, 4 + nLength), U32(p + at + 8 + nLength))
            << "CRC of chunk " << chunks.size() << ", " << chunk.strType;
        chunks.push_back(std::move(chunk));
        at += 12 + nLength;
        if (chunks.back().strType == "IEND") {
            EXPECT_EQ(at, n) << "bytes after IEND";
            break;
        }
    }
    return chunks;
}

// The chunk types in order, runs of IDAT as one: "IHDR PLTE pHYs IDAT IEND".
std::string Layout(const std::vector<CChunk>& chunks) {
    std::string s;
    for (const CChunk& c : chunks) {
        if (c.strType == "IDAT" && s.size() >= 4 && s.compare(s.size() - 4, 4, "IDAT") == 0) {
            continue;
        }
        s += (s.empty() ? "" : " ") + c.strType;
    }
    return s;
}

QByteArray Write(const QImage& image, int nDpi) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::string strError;
    EXPECT_TRUE(WritePng(image, nDpi, &buffer, &strError)) << strError;
    return bytes;
}

QByteArray QtPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// Where two images first differ, or "" when they have the same size and the same colour
// in every pixel.
std::string FirstDifference(const QImage& want, const QImage& got) {
    if (got.size() != want.size()) {
        return "size " + std::to_string(got.width()) + "x" + std::to_string(got.height()) +
               " instead of " + std::to_string(want.width()) + "x" + std::to_string(want.height());
    }
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = want.pixel(x, y) & 0xFFFFFF;
            const QRgb b = got.pixel(x, y) & 0xFFFFFF;
            if (a != b) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "pixel %d,%d is %06X instead of %06X", x, y,
                              static_cast<unsigned>(b), static_cast<unsigned>(a));
                return buf;
            }
        }
    }
    return "";
}

std::size_t DistinctColors(const QImage& image) {
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colors.insert(image.pixel(x, y) & 0xFFFFFF);
        }
    }
    return colors.size();
}

// A maze drawn by the renderer as the tool draws it.
QImage Maze(int nLevel, unsigned nSeed, int nUnit, BOOL bSolution, const QString& strFooter) {
    CMazeRenderer renderer;
    renderer.Generate(nLevel, nSeed);
    const CSize size = renderer.PictureSize(nUnit, !strFooter.isEmpty());
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    QPainter painter(&image);
    CPainterDC dc(&painter, FALSE);
    renderer.PaintPicture(&dc, nUnit, bSolution, strFooter.toStdString());
    return image;
}

// Red across, green down, blue along the diagonal: w*h different colours up to 256x256.
QImage Gradient(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) / 2 % 256));
        }
    }
    return image;
}

// n different colours drawn at random from the whole cube, in an image of w*h pixels, each
// pixel one of them; the first n pixels show each once.
QImage RandomColors(int w, int h, int n, unsigned nSeed) {
    std::mt19937 random(nSeed);
    std::set<QRgb> seen;
    std::vector<QRgb> colors;
    while (static_cast<int>(colors.size()) < n) {
        const QRgb c = random() & 0xFFFFFF;
        if (seen.insert(c).second) {
            colors.push_back(c);
        }
    }
    QImage image(w, h, QImage::Format_RGB32);
    for (int i = 0; i < w * h; ++i) {
        const QRgb c = i < n ? colors[i] : colors[random() % n];
        image.setPixel(i % w, i / w, 0xFF000000 | c);
    }
    return image;
}

// One flat colour, then in the last row 256 more: the 257th colour comes in the last row.
QImage LateColors() {
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(qRgb(128, 255, 128));
    for (int x = 0; x < 256; ++x) {
        image.setPixel(x, 39, qRgb(x, 0, 255 - x));
    }
    return image;
}

QImage Flat(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 0));
    return image;
}

// The colour type that a picture of nColors colours must get.
int ColorTypeFor(std::size_t nColors) {
    return nColors <= 256 ? kColorTypePalette : kColorTypeRgb;
}

struct CPictureCase {
    const char* pszName;
    std::function<QImage()> make;
    bool bSeveralIdat = false;  // image data of more than one IDAT chunk
};

void PrintTo(const CPictureCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

const CPictureCase kPictures[] = {
    {"maze_24x32_unit2", [] { return Maze(kLevel24x32, 1, 2, FALSE, QString()); }},
    {"maze_24x32_unit2_way", [] { return Maze(kLevel24x32, 1, 2, TRUE, QString()); }},
    {"maze_24x32_unit1_solution_footer",
     [] { return Maze(kLevel24x32, 7, 1, TRUE, QStringLiteral("24 x 32   seed 7")); }},
    {"maze_6x8_unit5_solution", [] { return Maze(kLevel6x8, 42, 5, TRUE, QString()); }},
    {"gradient_300x200", [] { return Gradient(300, 200); }},
    {"colors_256", [] { return RandomColors(40, 30, 256, 3); }},
    {"colors_257", [] { return RandomColors(40, 30, 257, 4); }},
    {"colors_257th_in_last_row", LateColors},
    {"one_colour", [] { return Flat(17, 9); }},
    {"pixel_1x1", [] { return Flat(1, 1); }},
    {"width_1", [] { return Gradient(1, 333); }},
    {"height_1", [] { return Gradient(333, 1); }},
    {"width_1_palette", [] { return RandomColors(1, 77, 5, 5); }},
    {"height_1_palette", [] { return RandomColors(77, 1, 5, 6); }},
    // Hardly compressible: more than one IDAT chunk of image data.
    {"noise_1024x768", [] { return RandomColors(1024, 768, 65536, 8); }, true},
};

class PngWriterPicture : public ::testing::TestWithParam<CPictureCase> {};

TEST_P(PngWriterPicture, DecodesToTheDrawnPixelsWithTheDpiAsked) {
    const CPictureCase& c = GetParam();
    const QImage image = c.make();
    ASSERT_FALSE(image.isNull());
    const std::size_t nColors = DistinctColors(image);
    const int nColorType = ColorTypeFor(nColors);
    const QImage qtDecoded = QImage::fromData(QtPng(image), "PNG");
    ASSERT_EQ(FirstDifference(image, qtDecoded), "") << "the toolkit's own file";

    // Without a dpi the file has no pHYs; 300 and 1200 dpi are 11811 and 47244 dots per
    // metre.
    const struct {
        int nDpi;
        int nDpm;
    } kDpis[] = {{0, 0}, {300, 11811}, {1200, 47244}};
    for (const auto& d : kDpis) {
        SCOPED_TRACE("dpi " + std::to_string(d.nDpi));
        const QByteArray file = Write(image, d.nDpi);
        const std::vector<CChunk> chunks = Chunks(file);
        const bool bPalette = nColorType == kColorTypePalette;
        EXPECT_EQ(Layout(chunks), std::string("IHDR") + (bPalette ? " PLTE" : "") +
                                      (d.nDpi != 0 ? " pHYs" : "") + " IDAT IEND");
        ASSERT_FALSE(chunks.empty());
        ASSERT_EQ(chunks[0].data.size(), 13u);
        EXPECT_EQ(U32(&chunks[0].data[0]), static_cast<std::uint32_t>(image.width()));
        EXPECT_EQ(U32(&chunks[0].data[4]), static_cast<std::uint32_t>(image.height()));
        EXPECT_EQ(chunks[0].data[8], 8) << "bit depth";
        EXPECT_EQ(chunks[0].data[9], nColorType) << nColors << " colours";
        int nIdat = 0;
        for (const CChunk& chunk : chunks) {
            nIdat += chunk.strType == "IDAT" ? 1 : 0;
            if (chunk.strType == "PLTE") {
                EXPECT_EQ(chunk.data.size(), 3 * nColors) << "one entry per colour";
            }
            if (chunk.strType == "IDAT") {
                EXPECT_LE(chunk.data.size(), std::size_t{1} << 20);
            }
        }
        EXPECT_EQ(nIdat > 1, c.bSeveralIdat) << nIdat << " IDAT chunks";

        const QImage decoded = QImage::fromData(file, "PNG");
        ASSERT_FALSE(decoded.isNull()) << "the decoder refused the file";
        EXPECT_EQ(FirstDifference(image, decoded), "");
        EXPECT_EQ(FirstDifference(qtDecoded, decoded), "");
        if (d.nDpi != 0) {
            EXPECT_EQ(decoded.dotsPerMeterX(), d.nDpm);
            EXPECT_EQ(decoded.dotsPerMeterY(), d.nDpm);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriterPicture, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(PngWriter, MazesGetAPaletteExactlyWhenTheyHaveAtMost256Colours) {
    // Antialiased edges give a maze more colours at a larger unit, and the way more still;
    // at the tool's default unit of 2 a maze has about a hundred.
    bool bSawPalette = false;
    bool bSawRgb = false;
    for (BOOL bSolution : {FALSE, TRUE}) {
        for (int nUnit : {1, 2, 3, 5, 8}) {
            const QImage image = Maze(kLevel24x32, 1, nUnit, bSolution, QString());
            const std::size_t nColors = DistinctColors(image);
            const QByteArray file = Write(image, 0);
            ASSERT_GT(file.size(), 25);
            EXPECT_EQ(file.at(25), ColorTypeFor(nColors))
                << "unit " << nUnit << (bSolution ? " with the way, " : ", ") << nColors
                << " colours";
            bSawPalette = bSawPalette || ColorTypeFor(nColors) == kColorTypePalette;
            bSawRgb = bSawRgb || ColorTypeFor(nColors) == kColorTypeRgb;
            if (nUnit == 2 && !bSolution) {
                EXPECT_EQ(ColorTypeFor(nColors), kColorTypePalette) << nColors << " colours";
            }
        }
    }
    EXPECT_TRUE(bSawPalette && bSawRgb) << "the mazes no longer show both kinds of file";
}

TEST(PngWriter, OtherFormatsAreWrittenAsTheirRgb32Conversion) {
    const QImage gradient = Gradient(64, 48);
    for (QImage::Format f : {QImage::Format_RGB888, QImage::Format_Grayscale8,
                             QImage::Format_ARGB32_Premultiplied, QImage::Format_Indexed8}) {
        const QImage image = gradient.convertToFormat(f);
        const QImage decoded = QImage::fromData(Write(image, 0), "PNG");
        EXPECT_EQ(FirstDifference(image.convertToFormat(QImage::Format_RGB32), decoded), "")
            << "format " << f;
    }
}

// Takes the first nLimit bytes written to it; then refuses, with -1 or, when bShort, by
// taking only what is left of the limit.
class CFailingDevice : public QIODevice {
public:
    CFailingDevice(qint64 nLimit, bool bShort) : m_nLimit(nLimit), m_bShort(bShort) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    qint64 Taken() const { return m_nTaken; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 n) override {
        if (n <= m_nLimit - m_nTaken) {
            m_nTaken += n;
            return n;
        }
        setErrorString(QStringLiteral("No space left on device"));
        if (m_bShort) {
            const qint64 nPart = m_nLimit - m_nTaken;
            m_nTaken = m_nLimit;
            return nPart;
        }
        return -1;
    }

private:
    qint64 m_nLimit;
    bool m_bShort;
    qint64 m_nTaken = 0;
};

TEST(PngWriter, FailsWithTheReasonWhereverTheDeviceStopsTakingBytes) {
    struct {
        const char* pszName;
        std::function<QImage()> make;
    } const kCases[] = {
        {"palette maze", [] { return Maze(kLevel6x8, 3, 2, FALSE, QString()); }},
        {"rgb noise", [] { return RandomColors(1024, 768, 65536, 9); }},
    };
    for (const auto& c : kCases) {
        const QImage image = c.make();
        const auto nTotal = static_cast<qint64>(Write(image, 300).size());
        ASSERT_GT(nTotal, 60);
        // Inside the signature, the header chunks, the first and a later IDAT, and IEND.
        const qint64 kStops[] = {
            0, 1, 7, 8, 20, 33, 40, nTotal / 2, nTotal - 13, nTotal - 12, nTotal - 1, 1048576 + 40};
        for (bool bShort : {false, true}) {
            for (qint64 nStop : kStops) {
                if (nStop >= nTotal) {
                    continue;
                }
                SCOPED_TRACE(std::string(c.pszName) + (bShort ? ", short write" : ", -1") +
                             ", stops after " + std::to_string(nStop) + " of " +
                             std::to_string(nTotal) + " bytes");
                CFailingDevice device(nStop, bShort);
                std::string strError;
                EXPECT_FALSE(WritePng(image, 300, &device, &strError));
                EXPECT_NE(strError.find("No space left on device"), std::string::npos) << strError;
                EXPECT_LE(device.Taken(), nStop);
            }
        }
        CFailingDevice exact(nTotal, false);
        std::string strError;
        EXPECT_TRUE(WritePng(image, 300, &exact, &strError)) << c.pszName << ": " << strError;
        EXPECT_EQ(exact.Taken(), nTotal) << c.pszName;
    }
}

TEST(PngWriter, RefusesWhatItCannotWriteAndWritesNothing) {
    const QImage maze = Maze(kLevel6x8, 3, 1, FALSE, QString());
    struct {
        const char* pszName;
        QImage image;
        int nDpi;
        QIODevice::OpenMode mode;
    } const kCases[] = {
        {"empty image", QImage(), 0, QIODevice::WriteOnly},
        {"device not open", maze, 0, QIODevice::NotOpen},
        {"device open for reading", maze, 0, QIODevice::ReadOnly},
        {"negative dpi", maze, -300, QIODevice::WriteOnly},
        {"dpi beyond 31 bits of dots per metre", maze, 60000000, QIODevice::WriteOnly},
    };
    for (const auto& c : kCases) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (c.mode != QIODevice::NotOpen) {
            buffer.open(c.mode);
        }
        std::string strError;
        EXPECT_FALSE(WritePng(c.image, c.nDpi, &buffer, &strError)) << c.pszName;
        EXPECT_FALSE(strError.empty()) << c.pszName;
        EXPECT_TRUE(bytes.isEmpty()) << c.pszName;
    }
    std::string strError;
    EXPECT_FALSE(WritePng(maze, 0, nullptr, &strError));
    EXPECT_FALSE(strError.empty());
    // Without a place for the reason it still fails, and does not crash.
    CFailingDevice device(10, false);
    EXPECT_FALSE(WritePng(maze, 0, &device, nullptr));
}

}  // namespace
