#include "tools/render/PngWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <QIODevice>
#include <QImage>

namespace {

// libdeflate's fastest level: on a maze's long runs of one colour it packs nearly as
// tightly as the higher levels at a fraction of their time.
constexpr int kCompressionLevel = 1;
// The most image data in one IDAT chunk; a large picture is split over several.
constexpr std::size_t kMaxIdat = std::size_t{1} << 20;
constexpr int kMaxPalette = 256;

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char kColorTypeRgb = 2;
constexpr unsigned char kColorTypePalette = 3;

void Fail(std::string* pError, const std::string& s) {
    if (pError != nullptr) {
        *pError = s;
    }
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t n) {
    out.push_back(static_cast<unsigned char>(n >> 24));
    out.push_back(static_cast<unsigned char>(n >> 16));
    out.push_back(static_cast<unsigned char>(n >> 8));
    out.push_back(static_cast<unsigned char>(n));
}

// Appends a whole chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<unsigned char>& out, const char* pszType, const unsigned char* pData,
              std::size_t nData) {
    PutU32(out, static_cast<std::uint32_t>(nData));
    const std::size_t nTypeAt = out.size();
    out.insert(out.end(), pszType, pszType + 4);
    out.insert(out.end(), pData, pData + nData);
    PutU32(out, libdeflate_crc32(0, out.data() + nTypeAt, 4 + nData));
}

// Hands all n bytes to the device; false, with the reason, when it takes fewer.
bool Put(QIODevice* pDevice, const unsigned char* p, std::size_t n, std::string* pError) {
    while (n > 0) {
        // QIODevice counts in qint64; a piece of at most 1 GiB fits any platform's size.
        const std::size_t nPiece = std::min<std::size_t>(n, std::size_t{1} << 30);
        const qint64 nTaken =
            pDevice->write(reinterpret_cast<const char*>(p), static_cast<qint64>(nPiece));
        if (nTaken != static_cast<qint64>(nPiece)) {
            std::string s = "writing the PNG failed";
            if (nTaken >= 0) {
                s += " (" + std::to_string(nTaken) + " of " + std::to_string(nPiece) +
                     " bytes taken)";
            }
            Fail(pError, s + ": " + pDevice->errorString().toStdString());
            return false;
        }
        p += nPiece;
        n -= nPiece;
    }
    return true;
}

// The colours of a picture in the order they first appear, at most 256 of them, found by
// open addressing on the 24-bit colour: 4,096 slots keep the table at most a sixteenth
// full, so that nearly every colour sits in its first slot and a lookup is one probe.
class CPalette {
public:
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFF;  // no 24-bit colour is this

    CPalette() { std::fill(std::begin(m_keys), std::end(m_keys), EMPTY); }

    // The palette index of colour c (0x00RRGGBB), adding it when new; -1 when it would be
    // the 257th.
    int IndexOf(std::uint32_t c) {
        std::uint32_t h = Slot(c);
        if (m_keys[h] == c) {
            return m_index[h];
        }
        return Probe(c, h);
    }

    int Count() const { return m_nColors; }
    std::uint32_t Color(int i) const { return m_colors[i]; }

private:
    static constexpr int kBits = 12;
    static constexpr std::uint32_t kSlots = 1u << kBits;

    static std::uint32_t Slot(std::uint32_t c) { return (c * 0x9E3779B1u) >> (32 - kBits); }

    // The rest of the lookup of c, whose first slot h holds another colour or none.
    int Probe(std::uint32_t c, std::uint32_t h) {
        for (;;) {
            if (m_keys[h] == c) {
                return m_index[h];
            }
            if (m_keys[h] == EMPTY) {
                if (m_nColors == kMaxPalette) {
                    return -1;
                }
                m_keys[h] = c;
                m_index[h] = static_cast<unsigned char>(m_nColors);
                m_colors[m_nColors] = c;
                return m_nColors++;
            }
            h = (h + 1) & (kSlots - 1);
        }
    }

    std::uint32_t m_keys[kSlots];
    unsigned char m_index[kSlots];
    std::uint32_t m_colors[kMaxPalette];
    int m_nColors = 0;
};

// Fills pRaw with the rows of image as palette indices, each row led by its filter byte
// (0, none), and pPalette with the colours; false as soon as a 257th colour turns up.
// Every pixel is looked up: antialiased edges change colour too often for a test against
// the pixel before to pay.
bool ToIndices(const QImage& image, CPalette* pPalette, unsigned char* pRaw) {
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        const auto* pRow = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        *pRaw++ = 0;
        for (int x = 0; x < w; ++x) {
            const int i = pPalette->IndexOf(pRow[x] & 0xFFFFFF);
            if (i < 0) {
                return false;
            }
            pRaw[x] = static_cast<unsigned char>(i);
        }
        pRaw += w;
    }
    return true;
}

// Fills pRaw with the rows of image as red, green, blue bytes, each row led by its filter
// byte (0, none).
void ToRgb(const QImage& image, unsigned char* pRaw) {
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        const auto* pRow = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        *pRaw++ = 0;
        for (int x = 0; x < w; ++x) {
            const QRgb c = pRow[x];
            pRaw[0] = static_cast<unsigned char>(c >> 16);
            pRaw[1] = static_cast<unsigned char>(c >> 8);
            pRaw[2] = static_cast<unsigned char>(c);
            pRaw += 3;
        }
    }
}

struct CCompressorDeleter {
    void operator()(libdeflate_compressor* p) const { libdeflate_free_compressor(p); }
};
using CCompressor = std::unique_ptr<libdeflate_compressor, CCompressorDeleter>;

// Everything but the image data: signature, IHDR, PLTE for a palette, pHYs for a dpi.
std::vector<unsigned char> Header(int w, int h, const CPalette* pPalette, int nDpi) {
    std::vector<unsigned char> out(std::begin(kSignature), std::end(kSignature));
    std::vector<unsigned char> data;
    PutU32(data, static_cast<std::uint32_t>(w));
    PutU32(data, static_cast<std::uint32_t>(h));
    // Bit depth 8, colour type, then deflate, adaptive filtering (each row says none),
    // no interlace.
    const unsigned char tail[5] = {8, pPalette != nullptr ? kColorTypePalette : kColorTypeRgb, 0, 0,
                                   0};
    data.insert(data.end(), std::begin(tail), std::end(tail));
    PutChunk(out, "IHDR", data.data(), data.size());
    if (pPalette != nullptr) {
        data.clear();
        for (int i = 0; i < pPalette->Count(); ++i) {
            const std::uint32_t c = pPalette->Color(i);
            data.push_back(static_cast<unsigned char>(c >> 16));
            data.push_back(static_cast<unsigned char>(c >> 8));
            data.push_back(static_cast<unsigned char>(c));
        }
        PutChunk(out, "PLTE", data.data(), data.size());
    }
    if (nDpi > 0) {
        // Pixels per metre on both axes, then the unit: 1, the metre.
        const auto nDpm = static_cast<std::uint32_t>(std::lround(nDpi / 0.0254));
        data.clear();
        PutU32(data, nDpm);
        PutU32(data, nDpm);
        data.push_back(1);
        PutChunk(out, "pHYs", data.data(), data.size());
    }
    return out;
}

bool Encode(const QImage& image, int nDpi, QIODevice* pDevice, std::string* pError) {
    const auto w = static_cast<std::size_t>(image.width());
    const auto h = static_cast<std::size_t>(image.height());
    // Filled before it is read: no need to clear it first.
    auto pRaw = std::make_unique_for_overwrite<unsigned char[]>(h * (1 + 3 * w));
    auto pPalette = std::make_unique<CPalette>();
    std::size_t nRaw = h * (1 + w);
    if (!ToIndices(image, pPalette.get(), pRaw.get())) {
        pPalette.reset();
        nRaw = h * (1 + 3 * w);
        ToRgb(image, pRaw.get());
    }

    const CCompressor compressor(libdeflate_alloc_compressor(kCompressionLevel));
    if (compressor == nullptr) {
        throw std::bad_alloc();
    }
    // The bound is far above what a picture needs; the pages that stay unwritten cost no
    // memory.
    const std::size_t nBound = libdeflate_zlib_compress_bound(compressor.get(), nRaw);
    auto pPacked = std::make_unique_for_overwrite<unsigned char[]>(nBound);
    const std::size_t nPacked =
        libdeflate_zlib_compress(compressor.get(), pRaw.get(), nRaw, pPacked.get(), nBound);
    if (nPacked == 0) {
        Fail(pError, "compressing the PNG's image data failed");
        return false;
    }
    pRaw.reset();

    std::vector<unsigned char> out = Header(image.width(), image.height(), pPalette.get(), nDpi);
    if (!Put(pDevice, out.data(), out.size(), pError)) {
        return false;
    }
    for (std::size_t nAt = 0; nAt < nPacked; nAt += kMaxIdat) {
        out.clear();
        PutChunk(out, "IDAT", pPacked.get() + nAt, std::min(kMaxIdat, nPacked - nAt));
        if (!Put(pDevice, out.data(), out.size(), pError)) {
            return false;
        }
    }
    out.clear();
    PutChunk(out, "IEND", nullptr, 0);
    return Put(pDevice, out.data(), out.size(), pError);
}

}  // namespace

bool WritePng(const QImage& image, int nDpi, QIODevice* pDevice, std::string* pError) {
    if (image.isNull()) {
        Fail(pError, "there is no picture to write as PNG");
        return false;
    }
    if (pDevice == nullptr || !pDevice->isWritable()) {
        Fail(pError, "the PNG's output is not open for writing");
        return false;
    }
    // A PNG counts pixels per metre in 31 bits.
    if (nDpi < 0 || nDpi / 0.0254 > 2147483647.0) {
        Fail(pError, "a PNG cannot record " + std::to_string(nDpi) + " dots per inch");
        return false;
    }
    const std::string strOutOfMemory = "out of memory for a PNG of " +
                                       std::to_string(image.width()) + "x" +
                                       std::to_string(image.height()) + " pixels";
    try {
        if (image.format() == QImage::Format_RGB32) {
            return Encode(image, nDpi, pDevice, pError);
        }
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        if (rgb.isNull()) {
            Fail(pError, strOutOfMemory);
            return false;
        }
        return Encode(rgb, nDpi, pDevice, pError);
    } catch (const std::bad_alloc&) {
        Fail(pError, strOutOfMemory);
        return false;
    }
}
