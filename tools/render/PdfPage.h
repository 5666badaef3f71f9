// One PDF page painted with a QPainter into a content stream of its own, with no file
// behind it, so that pages can be made on any thread and put together in order by
// CPdfDocument. Every coordinate is written as a whole number of a fine grid (1/600 inch)
// under one transform for the page: figures that the painter draws under any transform are
// mapped onto the page here, and their numbers stay short. Text is written as text, in the
// faces that Qt lays it out in, which the document embeds; the page notes the glyphs it uses.
// The content is compressed with libdeflate when the page ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <QByteArray>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QString>

class CPdfPageEngine;

// A TrueType face as a page found it: its tables, which the document embeds a subset of.
struct CPdfFace {
    std::string strKey;   // names the face across pages and threads: family, style, checksum
    std::string strName;  // the face's name without spaces, for the font's name
    QByteArray head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm, prep, os2;
    int nUnitsPerEm = 1000;
    bool bLongLoca = false;
    int nGlyphs = 0;
    int nMetrics = 0;  // hhea's number of horizontal metrics
    // Advance of glyph g in font units.
    int Advance(int g) const;
    // Where glyph g's outline lies in glyf, and its length; 0 for an empty glyph.
    std::uint32_t GlyphOffset(int g) const;
    std::uint32_t GlyphLength(int g) const;
};

// The glyphs of one face that a page uses, with the text each stands for.
struct CPdfFontUse {
    std::shared_ptr<const CPdfFace> pFace;
    std::map<int, std::u16string> glyphs;  // glyph index: its characters (empty: unknown)
};

// A finished page: its compressed content and what it names in the document's resources.
struct CPdfPage {
    std::string strContent;                    // zlib stream of the page's operators
    std::map<std::string, CPdfFontUse> fonts;  // by resource name
    std::set<int> alphas;                      // opacities used, 0 to 255
};

// The paper: its size in points, its margins, and the resolution the painter draws at.
struct CPdfPaper {
    QPageLayout layout;
    int nDpi = 200;
    // The page in points, and the area inside the margins in device pixels.
    QSizeF SizePoints() const;
    QRect PaintRect() const;
};

// A page's device: QPainter draws onto it at the paper's resolution, the origin at the
// top-left corner of the area inside the margins.
class CPdfPageDevice : public QPaintDevice {
public:
    explicit CPdfPageDevice(const CPdfPaper& paper);
    ~CPdfPageDevice() override;
    CPdfPageDevice(const CPdfPageDevice&) = delete;
    CPdfPageDevice& operator=(const CPdfPageDevice&) = delete;

    QPaintEngine* paintEngine() const override;
    // The page painted since the painter began on the device, taken when it has ended;
    // the device is then ready for the next page.
    CPdfPage TakePage();
    const CPdfPaper& Paper() const { return m_paper; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    CPdfPaper m_paper;
    std::unique_ptr<CPdfPageEngine> m_pEngine;
};

// Pages one after another on one device: a fresh painter for each page, so that a page is
// the same whatever was painted before it.
class CPdfPageMaker {
public:
    explicit CPdfPageMaker(const CPdfPaper& paper) : m_device(paper) {}
    ~CPdfPageMaker();
    CPdfPageMaker(const CPdfPageMaker&) = delete;
    CPdfPageMaker& operator=(const CPdfPageMaker&) = delete;

    // A painter for a new page; null when it cannot begin.
    QPainter* NewPage();
    // The page painted since NewPage.
    CPdfPage EndPage();
    // Where a page is painted, in device pixels, and the device's dots per inch.
    QRectF PageArea() const;
    double Dpi() const { return m_device.Paper().nDpi; }

private:
    CPdfPageDevice m_device;
    QPainter m_painter;
};
