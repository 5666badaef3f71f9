/*
 * Turns QPainter calls into the compressed content of one PDF page, with coordinates as whole grid
 * units. CPdfPageMaker starts its painter on a CPdfPageDevice, whose CPdfPageEngine receives the
 * drawing. A figure passes through Prepare, which writes changed clip, opacity, colour and line
 * settings, then a path writer, then Paint, which writes the operator or leaves it waiting so that
 * similar figures share one. The engine remembers what the content has set, and that memory must
 * be reset whenever the content restores its state. Ending the painter compresses the content,
 * after which EndPage hands over the page with its fonts, glyphs and opacities.
 */
#include "tools/render/PdfPage.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>
#include <QTextLayout>

namespace {

// Grid units per inch: every coordinate is a whole number of them, as fine as the dots of
// a 600 dpi printer (0.04 mm).
constexpr int kGridPerInch = 600;
// The page's content is compressed at this level: 24x32 pages of 48.7 KB in 9.4 ms, against
// 50.6 KB in 8.1 ms at level 3 and 48.5 KB in 10.8 ms at level 6 (libdeflate's levels).
constexpr int kDeflateLevel = 5;

// Big-endian, as font tables are. A position outside the table reads as 0, so callers need no
// check of their own.
std::uint16_t U16(const QByteArray& a, int nAt) {
    if (nAt < 0 || nAt + 2 > a.size()) {
        return 0;
    }
    return static_cast<std::uint16_t>((static_cast<unsigned char>(a[nAt]) << 8) |
                                      static_cast<unsigned char>(a[nAt + 1]));
}

std::uint32_t U32(const QByteArray& a, int nAt) {
    return (static_cast<std::uint32_t>(U16(a, nAt)) << 16) | U16(a, nAt + 2);
}

// Appends a whole number.
void AppendInt(std::string& s, long long n) {
    // The digits are written from the back of the buffer forward. The longest result, the smallest
    // long long with its sign, takes 20 characters.
    char sz[24];
    char* p = sz + sizeof sz;
    const bool bNegative = n < 0;
    // Negated as unsigned, because the smallest long long has no positive counterpart.
    unsigned long long u =
        bNegative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    // Runs at least once, so zero is written as "0".
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (bNegative) {
        *--p = '-';
    }
    s.append(p, static_cast<std::size_t>(sz + sizeof sz - p));
}

// Appends a number with at most nDecimals decimals, without trailing zeros.
void AppendNumber(std::string& s, double f, int nDecimals) {
    double fScale = 1;
    for (int i = 0; i < nDecimals; ++i) {
        fScale *= 10;
    }
    // Rounding to a whole number of the last decimal first lets tiny values become plain 0, with
    // no minus sign: -0.004 at two decimals gives "0".
    const long long n = std::llround(f * fScale);
    if (nDecimals == 0 || n % static_cast<long long>(fScale) == 0) {
        AppendInt(s, n / static_cast<long long>(fScale));
        return;
    }
    char sz[40];
    std::snprintf(sz, sizeof sz, "%.*f", nDecimals, static_cast<double>(n) / fScale);
    std::string t = sz;
    // Whole numbers have returned above, so a nonzero decimal stops this loop before it reaches
    // the point: 12.5 at two decimals is "12.50" and ends as "12.5".
    while (!t.empty() && t.back() == '0') {
        t.pop_back();
    }
    s += t;
}

// A colour channel as PDF writes it, 0 to 1 with three decimals at most.
const std::string& Channel(int n) {
    // Built once, on first use; the language makes this initialisation safe between threads. Level
    // 128 is "0.502".
    static const std::vector<std::string> kChannels = [] {
        std::vector<std::string> v;
        for (int i = 0; i < 256; ++i) {
            std::string s;
            AppendNumber(s, i / 255.0, 3);
            v.push_back(s);
        }
        return v;
    }();
    return kChannels[static_cast<std::size_t>(std::clamp(n, 0, 255))];
}

// Colours given in another model are converted first. Opacity is not part of the operator;
// SetAlpha deals with it.
std::string ColourOp(const QColor& c, const char* pszOp) {
    const QColor rgb = c.toRgb();
    return Channel(rgb.red()) + ' ' + Channel(rgb.green()) + ' ' + Channel(rgb.blue()) + ' ' +
           pszOp + '\n';
}

// FNV-1a, written out so that the result is the same in every run. Resource names are made from
// it, and pages from different engines must agree on them.
std::uint64_t Fnv(const std::string& s) {
    std::uint64_t h = 14695981039346656037ULL;
    for (unsigned char ch : s) {
        h = (h ^ ch) * 1099511628211ULL;
    }
    return h;
}

}  // namespace

// ---- faces --------------------------------------------------------------------------------

int CPdfFace::Advance(int g) const {
    // Glyphs past the last full record share its advance, the way monospaced faces save space:
    // with 3 records, glyph 7 uses record 2, at byte 8.
    if (nMetrics <= 0) {
        return 0;
    }
    return U16(hmtx, 4 * std::min(g, nMetrics - 1));
}

// The short form of loca stores half the offset, so 150 there means byte 300. g may equal nGlyphs,
// the entry that ends the last glyph.
std::uint32_t CPdfFace::GlyphOffset(int g) const {
    return bLongLoca ? U32(loca, 4 * g) : 2u * U16(loca, 2 * g);
}

// Gives 0 for a number out of range, an empty glyph, offsets that run backwards or an end beyond
// glyf, so callers can treat such glyphs as having no outline.
std::uint32_t CPdfFace::GlyphLength(int g) const {
    if (g < 0 || g >= nGlyphs) {
        return 0;
    }
    const std::uint32_t a = GlyphOffset(g);
    const std::uint32_t b = GlyphOffset(g + 1);
    return b > a && b <= static_cast<std::uint32_t>(glyf.size()) ? b - a : 0;
}

namespace {

// The face of a raw font as the document embeds it; null when it is no TrueType face whose
// tables can be read (its glyphs are then drawn as outlines).
std::shared_ptr<CPdfFace> ReadFace(const QRawFont& font) {
    auto pFace = std::make_shared<CPdfFace>();
    CPdfFace& f = *pFace;
    f.head = font.fontTable("head");
    f.hhea = font.fontTable("hhea");
    f.maxp = font.fontTable("maxp");
    f.loca = font.fontTable("loca");
    f.glyf = font.fontTable("glyf");
    f.hmtx = font.fontTable("hmtx");
    // The sizes cover the fields read from these tables here and in CPdfDocument: the last one
    // read in hhea, for instance, is at byte 34.
    if (f.head.size() < 54 || f.hhea.size() < 36 || f.maxp.size() < 6 || f.glyf.isEmpty() ||
        f.loca.isEmpty() || f.hmtx.isEmpty()) {
        return nullptr;
    }
    f.cvt = font.fontTable("cvt ");
    f.fpgm = font.fontTable("fpgm");
    f.prep = font.fontTable("prep");
    f.os2 = font.fontTable("OS/2");
    // The em size is a divisor for widths later on, so a zero in the table must not get through.
    f.nUnitsPerEm = std::max<int>(16, U16(f.head, 18));
    f.bLongLoca = U16(f.head, 50) != 0;
    f.nGlyphs = U16(f.maxp, 4);
    // The count is cut to what hmtx really holds: 300 announced but 800 bytes present gives 200.
    f.nMetrics = std::min<int>(U16(f.hhea, 34), f.hmtx.size() / 4);
    // One offset more than there are glyphs is needed, for the end of the last glyph.
    if (f.nMetrics <= 0 || f.loca.size() < (f.nGlyphs + 1) * (f.bLongLoca ? 4 : 2)) {
        return nullptr;
    }
    // A space or a slash would end a PDF name, so just ASCII letters and digits are kept: "DejaVu
    // Sans" with "Book" becomes DejaVuSansBook.
    for (const QChar ch : font.familyName() + font.styleName()) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
            f.strName += static_cast<char>(ch.unicode());
        }
    }
    // A family name wholly in another script leaves nothing.
    if (f.strName.empty()) {
        f.strName = "Font";
    }
    char szSum[16];
    std::snprintf(szSum, sizeof szSum, "%08x", U32(f.head, 8));
    // The key is made of what the face says of itself, including the checksum stored in head,
    // which tells apart versions of a face with equal names. It holds nothing that differs from
    // one engine to another.
    f.strKey = font.familyName().toStdString() + "|" + font.styleName().toStdString() + "|" +
               std::to_string(f.nGlyphs) + "|" + szSum;
    return pFace;
}

}  // namespace

// ---- the engine ---------------------------------------------------------------------------

class CPdfPageEngine : public QPaintEngine {
public:
    // The features removed are those this engine tells QPainter it lacks. m_fGrid is the number of
    // grid units per device pixel: 6.25 at 96 dpi, 1 at 600 dpi.
    explicit CPdfPageEngine(const CPdfPaper& paper)
        : QPaintEngine(QPaintEngine::AllFeatures &
                       ~(QPaintEngine::PorterDuff | QPaintEngine::PerspectiveTransform |
                         QPaintEngine::ObjectBoundingModeGradients |
                         QPaintEngine::ConicalGradientFill)),
          m_paper(paper),
          m_fGrid(static_cast<double>(kGridPerInch) / paper.nDpi),
          m_pCompressor(libdeflate_alloc_compressor(kDeflateLevel)) {}
    ~CPdfPageEngine() override {
        if (m_pCompressor != nullptr) {
            libdeflate_free_compressor(m_pCompressor);
        }
    }
    // The engine owns its compressor; a copy would free it twice.
    CPdfPageEngine(const CPdfPageEngine&) = delete;
    CPdfPageEngine& operator=(const CPdfPageEngine&) = delete;

    bool begin(QPaintDevice* pDevice) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawRects(const QRect* pRects, int nCount) override;
    void drawRects(const QRectF* pRects, int nCount) override;
    void drawLines(const QLine* pLines, int nCount) override;
    void drawLines(const QLineF* pLines, int nCount) override;
    void drawPoints(const QPointF* pPoints, int nCount) override;
    void drawPoints(const QPoint* pPoints, int nCount) override;
    void drawPolygon(const QPointF* pPoints, int nCount, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* pPoints, int nCount, PolygonDrawMode mode) override;
    void drawPath(const QPainterPath& path) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    // Pictures are not part of any page this program makes: they draw nothing.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return static_cast<Type>(QPaintEngine::User + 7); }

    // Moves the page out, so take it once, after end() has filled in the content; begin() starts a
    // fresh one.
    CPdfPage TakePage() { return std::move(m_page); }

private:
    // A point of the painter's coordinates on the page's grid.
    long long X(double x, double y) const {
        // Rounding comes after the whole transform, so equal points give equal numbers however
        // they were reached. At 96 dpi, x = 10 is 62.5 units and becomes 63.
        return std::llround((m_xform.m11() * x + m_xform.m21() * y + m_xform.dx()) * m_fGrid);
    }
    long long Y(double x, double y) const {
        return std::llround((m_xform.m12() * x + m_xform.m22() * y + m_xform.dy()) * m_fGrid);
    }
    // Leaves a space at the end, so that another point or the operator can follow directly.
    void Point(double x, double y) {
        AppendInt(m_out, X(x, y));
        m_out += ' ';
        AppendInt(m_out, Y(x, y));
        m_out += ' ';
    }
    void PathOf(const QPainterPath& path, bool bClose);
    void Polygon(const QPointF* pPoints, int nCount, bool bClose);
    void Rect(const QRectF& r);

    // What a figure is painted with: runs of figures painted alike in one colour (strokes,
    // and rectangles filled, all of one orientation) are painted as one path, which paints
    // the same where the paint is opaque.
    enum EKind { KIND_NONE, KIND_STROKES, KIND_RECTS, KIND_OTHER };
    // Sets the clip, the colours and the stroke for what is drawn next, a figure of kind
    // nKind; false when it draws nothing.
    bool Prepare(bool bFill, bool bStroke, EKind nKind = KIND_OTHER);
    void ApplyClip();
    void SetFill(std::string& rOps, const QColor& colour);
    void SetStroke(std::string& rOps);
    void SetAlpha(std::string& rOps, int nFill, int nStroke);
    void Paint(bool bFill, bool bStroke, bool bOddEven, EKind nKind = KIND_OTHER);
    // Paints the run of figures that waits for its operator.
    void FlushPending();
    bool HasPen() const {
        return m_pen.style() != Qt::NoPen && m_pen.brush().style() != Qt::NoBrush;
    }
    bool HasBrush() const { return m_brush.style() != Qt::NoBrush; }
    double PenWidth() const;  // in grid units
    // Forgets what the content has set, after its state was restored to the page's.
    void ForgetState();

    void DrawGlyphOutlines(const QGlyphRun& run, QPointF origin);
    CPdfFontUse* FontFor(const QRawFont& font, std::string* pName);

    CPdfPaper m_paper;
    double m_fGrid;
    libdeflate_compressor* m_pCompressor;
    // Text is laid out again for this device, so that font sizes resolve at its resolution.
    QPaintDevice* m_pDevice = nullptr;
    // The page's content so far, not yet compressed.
    std::string m_out;
    CPdfPage m_page;

    QTransform m_xform;
    QPen m_pen;
    QBrush m_brush;
    double m_fOpacity = 1;
    bool m_bClipEnabled = false;
    std::vector<QPainterPath> m_clips;  // on the device, each one narrowing the others
    // A new clip is written just before the next figure, so clips that change again without any
    // drawing in between cost nothing.
    bool m_bClipChanged = false;

    // What the content has set.
    std::string m_strFill;
    std::string m_strStroke;
    std::string m_strLine;  // width, cap, join, miter and dashes
    int m_nFillAlpha = 255;
    int m_nStrokeAlpha = 255;
    EKind m_nPending = KIND_NONE;  // the run whose operator has not been written yet

    // The faces met by this engine, by what QRawFont names them.
    struct CFaceSeen {
        std::shared_ptr<const CPdfFace> pFace;  // null: drawn as outlines
        std::string strName;                    // resource name
    };
    // Kept from page to page, as begin() does not clear it: the tables of a face are read once per
    // engine, also when the face turned out to be unusable.
    std::map<std::string, CFaceSeen> m_faces;
};

// Resets everything that belongs to a page and nothing that belongs to the faces.
bool CPdfPageEngine::begin(QPaintDevice* pDevice) {
    m_pDevice = pDevice;
    m_page = CPdfPage();
    m_out.clear();
    m_out.reserve(256 * 1024);
    m_xform = QTransform();
    m_pen = QPen();
    m_brush = QBrush();
    m_fOpacity = 1;
    m_bClipEnabled = false;
    m_clips.clear();
    m_bClipChanged = false;
    m_nPending = KIND_NONE;
    // From the grid, its origin at the top-left corner of the area inside the margins and
    // y growing downward, to the page's points.
    const double fScale = 72.0 / kGridPerInch;
    const QRect area = m_paper.PaintRect();
    const double fHeight = m_paper.SizePoints().height();
    AppendNumber(m_out, fScale, 6);
    m_out += " 0 0 ";
    AppendNumber(m_out, -fScale, 6);
    m_out += ' ';
    // A margin of 100 pixels at 600 dpi is 12 points. On a page 842 points high with that margin
    // at the top and left, the matrix is 0.12 0 0 -0.12 12 830.
    AppendNumber(m_out, area.left() * 72.0 / m_paper.nDpi, 4);
    m_out += ' ';
    AppendNumber(m_out, fHeight - area.top() * 72.0 / m_paper.nDpi, 4);
    // The matrix is set before the state is saved. Later restores therefore return to the grid and
    // not to the page's points, and the matrix need not be written again.
    m_out += " cm\nq\n";
    ForgetState();
    return true;
}

bool CPdfPageEngine::end() {
    // A run still waiting would otherwise leave its path without an operator and be lost.
    FlushPending();
    m_out += "Q\n";
    const std::size_t nBound = libdeflate_zlib_compress_bound(m_pCompressor, m_out.size());
    m_page.strContent.resize(nBound);
    const std::size_t nSize = libdeflate_zlib_compress(m_pCompressor, m_out.data(), m_out.size(),
                                                       m_page.strContent.data(), nBound);
    m_page.strContent.resize(nSize);
    m_out.clear();
    // Gives the memory back while no page is being made; begin() reserves it again.
    m_out.shrink_to_fit();
    // The compressor reports failure as size 0.
    return nSize > 0;
}

// The strings have the form that SetFill and SetStroke build, so painting in black at first writes
// no colour. The line string lacks the miter part, which SetStroke adds for mitred joins, so it
// matches none of them and the first stroke sets its line in full.
void CPdfPageEngine::ForgetState() {
    m_strFill = "0 0 0 rg\n";  // the initial state of a page
    m_strStroke = "0 0 0 RG\n";
    m_strLine = "1 w 0 J 0 j\n";
    m_nFillAlpha = 255;
    m_nStrokeAlpha = 255;
}

void CPdfPageEngine::updateState(const QPaintEngineState& state) {
    // Only the parts flagged as changed are copied. Nothing is written to the content here;
    // Prepare compares later, so settings changed back before drawing leave no trace.
    const DirtyFlags flags = state.state();
    if (flags & DirtyTransform) {
        m_xform = state.transform();
    }
    if (flags & DirtyPen) {
        m_pen = state.pen();
    }
    if (flags & DirtyBrush) {
        m_brush = state.brush();
    }
    if (flags & DirtyOpacity) {
        m_fOpacity = state.opacity();
    }
    if (flags & DirtyClipEnabled) {
        // Switching clipping off keeps the list, so switching it on again brings back the same
        // clip.
        m_bClipEnabled = state.isClipEnabled();
        m_bClipChanged = true;
    }
    // A clip comes in the painter's coordinates at the time it is set.
    auto clip = [&](QPainterPath path, Qt::ClipOperation op) {
        if (op == Qt::NoClip) {
            m_clips.clear();
            m_bClipEnabled = false;
        } else {
            // Mapped to the device at once, because a later change of the transform must not move
            // the clip.
            path = state.transform().map(path);
            // Replacing starts the list anew; the other operation adds one more path that narrows
            // those before it.
            if (op == Qt::ReplaceClip) {
                m_clips.clear();
            }
            m_clips.push_back(path);
            m_bClipEnabled = true;
        }
        m_bClipChanged = true;
    };
    if (flags & DirtyClipPath) {
        clip(state.clipPath(), state.clipOperation());
    }
    if (flags & DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(state.clipRegion());
        clip(path, state.clipOperation());
    }
}

// A clip is taken back only by restoring the state of the page, which then has to set its
// colours and lines again.
void CPdfPageEngine::ApplyClip() {
    if (!m_bClipChanged) {
        return;
    }
    m_bClipChanged = false;
    // The waiting run was drawn under the old clip and has to be painted before that clip goes.
    FlushPending();
    m_out += "Q q\n";
    ForgetState();
    if (!m_bClipEnabled) {
        return;
    }
    // The clips are already in device coordinates, but PathOf maps through m_xform, so it is the
    // identity meanwhile.
    const QTransform xform = m_xform;
    m_xform = QTransform();
    // Each W intersects with the clip in force, and n then ends the path without painting it.
    for (const QPainterPath& path : m_clips) {
        PathOf(path, true);
        m_out += path.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    }
    m_xform = xform;
}

// Fill and stroke opacity are set together by one named state. The key goes into the page's set,
// from which CPdfDocument::End defines the name; both sides have to build it alike. Fully opaque
// is 255 * 256 + 255, so /A65535.
void CPdfPageEngine::SetAlpha(std::string& rOps, int nFill, int nStroke) {
    if (nFill == m_nFillAlpha && nStroke == m_nStrokeAlpha) {
        return;
    }
    m_nFillAlpha = nFill;
    m_nStrokeAlpha = nStroke;
    const int nKey = nFill * 256 + nStroke;
    m_page.alphas.insert(nKey);
    rOps += "/A";
    AppendInt(rOps, nKey);
    rOps += " gs\n";
}

void CPdfPageEngine::SetFill(std::string& rOps, const QColor& colour) {
    // The finished operator is compared as text, and written only when it differs from the one in
    // force.
    std::string s = ColourOp(colour, "rg");
    if (s != m_strFill) {
        rOps += s;
        m_strFill = std::move(s);
    }
}

double CPdfPageEngine::PenWidth() const {
    // A transform that turns and scales alike in every direction (all that this program
    // uses) scales widths by the square root of its determinant.
    const double fWidth = m_pen.widthF();
    // A cosmetic pen is measured in device pixels, whatever the transform. Width 0 stays 0, which
    // PDF takes as the thinnest line the device can draw.
    if (m_pen.isCosmetic()) {
        return std::max(fWidth, 0.0) * m_fGrid;
    }
    // A transform that doubles both directions has determinant 4, so a pen of 1.5 becomes 3
    // pixels, or 18.75 units at 96 dpi.
    return fWidth * std::sqrt(std::abs(m_xform.determinant())) * m_fGrid;
}

void CPdfPageEngine::SetStroke(std::string& rOps) {
    std::string s = ColourOp(m_pen.color(), "RG");
    if (s != m_strStroke) {
        rOps += s;
        m_strStroke = std::move(s);
    }
    // Width, cap, join, miter and dashes are built as one string and compared together, so a
    // change in one of them writes the whole line again.
    std::string line;
    const double fWidth = PenWidth();
    AppendNumber(line, fWidth, 2);
    line += " w ";
    switch (m_pen.capStyle()) {
        case Qt::RoundCap:
            line += "1 J ";
            break;
        case Qt::SquareCap:
            line += "2 J ";
            break;
        default:
            line += "0 J ";
            break;
    }
    switch (m_pen.joinStyle()) {
        case Qt::RoundJoin:
            line += "1 j";
            break;
        case Qt::BevelJoin:
            line += "2 j";
            break;
        default:
            // Qt measures the miter from the line's middle, PDF across the whole width.
            line += "0 j ";
            // PDF allows no miter limit below 1. Qt's default of 2 becomes 4.
            AppendNumber(line, std::max(1.0, 2 * m_pen.miterLimit()), 2);
            line += " M";
            break;
    }
    if (m_pen.style() != Qt::SolidLine) {
        // Dashes are counted in pen widths (a pixel for the thinnest pen).
        const double fUnit = std::max(fWidth, m_fGrid);
        line += " [";
        // A pattern of 3 and 1 with a pen 12 units wide gives dashes of 36 and gaps of 12.
        for (const double f : m_pen.dashPattern()) {
            AppendNumber(line, f * fUnit, 2);
            line += ' ';
        }
        line += "] ";
        AppendNumber(line, m_pen.dashOffset() * fUnit, 2);
        line += " d";
    } else if (m_strLine.find('[') != std::string::npos) {
        // Dashes stay in force until cleared, so a solid line after a dashed one says so. The
        // brackets remain in m_strLine, and the next identical solid line then compares equal and
        // writes nothing.
        line += " [] 0 d";
    }
    line += '\n';
    if (line != m_strLine) {
        rOps += line;
        m_strLine = std::move(line);
    }
}

bool CPdfPageEngine::Prepare(bool bFill, bool bStroke, EKind nKind) {
    if (!bFill && !bStroke) {
        return false;
    }
    // A run holds figures of one kind, since a single operator paints them. A figure of another
    // kind ends it.
    if (nKind != m_nPending) {
        FlushPending();
    }
    // Must come before the colours: a new clip restores the state, and settings written earlier
    // would be undone by it.
    ApplyClip();
    // The colour's own opacity times the painter's: an opaque brush at opacity 0.5 gives 127.5,
    // rounded to 128.
    const int nFillAlpha =
        bFill ? static_cast<int>(std::lround(m_brush.color().alphaF() * m_fOpacity * 255)) : 255;
    const int nStrokeAlpha =
        bStroke ? static_cast<int>(std::lround(m_pen.color().alphaF() * m_fOpacity * 255)) : 255;
    std::string ops;
    // The side that is not painted keeps its current value, so filling does not disturb the
    // opacity of strokes.
    SetAlpha(ops, bFill ? nFillAlpha : m_nFillAlpha, bStroke ? nStrokeAlpha : m_nStrokeAlpha);
    if (bFill) {
        SetFill(ops, m_brush.color());
    }
    if (bStroke) {
        SetStroke(ops);
    }
    if (!ops.empty()) {
        // Settings may not stand between a path and its operator, and the waiting run belongs to
        // the old settings. That is why they are gathered in ops first.
        FlushPending();
        m_out += ops;
    }
    return true;
}

// Call it before writing anything but further path segments. The operator suits both kinds of run:
// strokes, or rectangles filled.
void CPdfPageEngine::FlushPending() {
    if (m_nPending == KIND_STROKES) {
        m_out += "S\n";
    } else if (m_nPending == KIND_RECTS) {
        m_out += "f\n";
    }
    m_nPending = KIND_NONE;
}

void CPdfPageEngine::Paint(bool bFill, bool bStroke, bool bOddEven, EKind nKind) {
    // Translucent paint shows where figures overlap: each is painted on its own.
    if (nKind != KIND_OTHER && m_nFillAlpha == 255 && m_nStrokeAlpha == 255) {
        // The path stays open for the next figure of its kind; Prepare, a clip change or end()
        // writes the operator later.
        m_nPending = nKind;
        return;
    }
    // B fills first and then strokes, so the outline lies on top of the fill.
    if (bFill && bStroke) {
        m_out += bOddEven ? "B*\n" : "B\n";
    } else if (bFill) {
        m_out += bOddEven ? "f*\n" : "f\n";
    } else {
        m_out += "S\n";
    }
}

// With bClose each subpath is closed before the next begins, as fills and clips need; without it
// open lines stay open.
void CPdfPageEngine::PathOf(const QPainterPath& path, bool bClose) {
    const int n = path.elementCount();
    QPointF start;
    QPointF last;
    bool bOpen = false;
    auto close = [&] {
        if (bOpen && bClose) {
            m_out += "h\n";
        }
    };
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                close();
                Point(e.x, e.y);
                m_out += "m\n";
                start = last = QPointF(e.x, e.y);
                bOpen = true;
                break;
            case QPainterPath::LineToElement:
                Point(e.x, e.y);
                m_out += "l\n";
                last = QPointF(e.x, e.y);
                break;
            case QPainterPath::CurveToElement:
                // Qt stores a curve as three elements, the end point last. They are taken
                // together, and an incomplete triple is passed over.
                if (i + 2 < n) {
                    const QPainterPath::Element& b = path.elementAt(i + 1);
                    const QPainterPath::Element& c = path.elementAt(i + 2);
                    Point(e.x, e.y);
                    Point(b.x, b.y);
                    Point(c.x, c.y);
                    m_out += "c\n";
                    last = QPointF(c.x, c.y);
                    i += 2;
                }
                break;
            default:
                break;
        }
    }
    // A figure whose last point is its first is a closed one, with joins all round.
    if (bOpen && !bClose && last == start && n > 2) {
        m_out += "h\n";
    }
    close();
}

void CPdfPageEngine::Polygon(const QPointF* pPoints, int nCount, bool bClose) {
    for (int i = 0; i < nCount; ++i) {
        Point(pPoints[i].x(), pPoints[i].y());
        m_out += i == 0 ? "m\n" : "l\n";
    }
    if (bClose && nCount > 0) {
        m_out += "h\n";
    }
}

void CPdfPageEngine::Rect(const QRectF& r) {
    // Upright or turned a quarter turn, a rectangle stays one on the page.
    if ((m_xform.m12() == 0 && m_xform.m21() == 0) || (m_xform.m11() == 0 && m_xform.m22() == 0)) {
        const long long x0 = X(r.left(), r.top());
        const long long y0 = Y(r.left(), r.top());
        const long long x1 = X(r.right(), r.bottom());
        const long long y1 = Y(r.right(), r.bottom());
        // Smallest corner and positive size give all rectangles the same direction, also after a
        // mirroring or a quarter turn. Overlapping ones in a run then add up under the nonzero
        // rule and do not cut holes.
        AppendInt(m_out, std::min(x0, x1));
        m_out += ' ';
        AppendInt(m_out, std::min(y0, y1));
        m_out += ' ';
        // The size is the difference of rounded edges, so neighbours meet without a gap: at 6.25
        // units per pixel, 0 to 1.5 and 1.5 to 3 give widths 9 and 10, sharing the edge at 9.
        AppendInt(m_out, std::abs(x1 - x0));
        m_out += ' ';
        AppendInt(m_out, std::abs(y1 - y0));
        m_out += " re\n";
        return;
    }
    // Turned by another angle it is no longer upright, so its four corners are written as a
    // polygon.
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    Polygon(corners, 4, true);
}

void CPdfPageEngine::drawRects(const QRectF* pRects, int nCount) {
    const bool bFill = HasBrush();
    const bool bStroke = HasPen();
    const bool bUpright =
        (m_xform.m12() == 0 && m_xform.m21() == 0) || (m_xform.m11() == 0 && m_xform.m22() == 0);
    // Only upright rectangles without an outline join a run. Turned ones go through Polygon, whose
    // direction depends on the transform.
    const EKind nKind = bFill && !bStroke && bUpright ? KIND_RECTS : KIND_OTHER;
    if (nCount <= 0 || !Prepare(bFill, bStroke, nKind)) {
        return;
    }
    for (int i = 0; i < nCount; ++i) {
        Rect(pRects[i]);
    }
    Paint(bFill, bStroke, false, nKind);
}

void CPdfPageEngine::drawRects(const QRect* pRects, int nCount) {
    // QRectF takes over width and height, so the right edge is left plus width and not the last
    // pixel inside, as QRect::right() has it.
    std::vector<QRectF> rects(pRects, pRects + nCount);
    drawRects(rects.data(), nCount);
}

void CPdfPageEngine::drawLines(const QLineF* pLines, int nCount) {
    // Lines use the pen alone; each is a subpath of its own within the shared run.
    if (nCount <= 0 || !Prepare(false, HasPen(), KIND_STROKES)) {
        return;
    }
    for (int i = 0; i < nCount; ++i) {
        Point(pLines[i].x1(), pLines[i].y1());
        m_out += "m\n";
        Point(pLines[i].x2(), pLines[i].y2());
        m_out += "l\n";
    }
    Paint(false, true, false, KIND_STROKES);
}

void CPdfPageEngine::drawLines(const QLine* pLines, int nCount) {
    std::vector<QLineF> lines(pLines, pLines + nCount);
    drawLines(lines.data(), nCount);
}

// A point is a dot of the pen: a square, or a disc with a round cap.
void CPdfPageEngine::drawPoints(const QPointF* pPoints, int nCount) {
    if (nCount <= 0 || !HasPen()) {
        return;
    }
    const QBrush brush = m_brush;
    // A dot is a filled figure, so the pen's paint takes the place of the brush until the end of
    // the method.
    m_brush = m_pen.brush();
    // Half the dot's side in device pixels, with one grid unit as the least width, so that a pen
    // of width 0 still leaves a mark.
    const double fHalf = std::max(PenWidth(), 1.0) / m_fGrid / 2;
    const QTransform xform = m_xform;
    Prepare(true, false);
    for (int i = 0; i < nCount; ++i) {
        // The centre is mapped to the device and the dot drawn there under the identity, because
        // PenWidth has already applied the scale.
        const QPointF c = xform.map(pPoints[i]);
        m_xform = QTransform();
        if (m_pen.capStyle() == Qt::RoundCap) {
            QPainterPath disc;
            disc.addEllipse(c, fHalf, fHalf);
            PathOf(disc, true);
        } else {
            Rect(QRectF(c.x() - fHalf, c.y() - fHalf, 2 * fHalf, 2 * fHalf));
        }
        m_xform = xform;
    }
    Paint(true, false, false);
    m_brush = brush;
}

void CPdfPageEngine::drawPoints(const QPoint* pPoints, int nCount) {
    std::vector<QPointF> points(pPoints, pPoints + nCount);
    drawPoints(points.data(), nCount);
}

void CPdfPageEngine::drawPolygon(const QPointF* pPoints, int nCount, PolygonDrawMode mode) {
    // A polyline is neither filled nor closed, whatever the brush.
    const bool bFill = mode != PolylineMode && HasBrush();
    const bool bStroke = HasPen();
    // Without a fill the outline can share the stroke operator with lines and other outlines.
    const EKind nKind = bFill ? KIND_OTHER : KIND_STROKES;
    if (nCount <= 0 || !Prepare(bFill, bStroke, nKind)) {
        return;
    }
    Polygon(pPoints, nCount, mode != PolylineMode);
    Paint(bFill, bStroke, mode == OddEvenMode, nKind);
}

void CPdfPageEngine::drawPolygon(const QPoint* pPoints, int nCount, PolygonDrawMode mode) {
    std::vector<QPointF> points(pPoints, pPoints + nCount);
    drawPolygon(points.data(), nCount, mode);
}

void CPdfPageEngine::drawPath(const QPainterPath& path) {
    const bool bFill = HasBrush();
    const bool bStroke = HasPen();
    // As with polygons, an unfilled path joins the run of strokes.
    const EKind nKind = bFill ? KIND_OTHER : KIND_STROKES;
    if (path.isEmpty() || !Prepare(bFill, bStroke, nKind)) {
        return;
    }
    PathOf(path, bFill);
    Paint(bFill, bStroke, path.fillRule() == Qt::OddEvenFill, nKind);
}

CPdfFontUse* CPdfPageEngine::FontFor(const QRawFont& font, std::string* pName) {
    const QByteArray head = font.fontTable("head");
    // A key that is cheap to build, from names, weight, style and the head checksum, so that
    // ReadFace runs just for faces not met before.
    const std::string strSeen =
        font.familyName().toStdString() + "|" + font.styleName().toStdString() + "|" +
        std::to_string(font.weight()) + "|" + std::to_string(static_cast<int>(font.style())) + "|" +
        std::to_string(head.size() >= 12 ? U32(head, 8) : 0);
    auto it = m_faces.find(strSeen);
    if (it == m_faces.end()) {
        CFaceSeen seen;
        seen.pFace = ReadFace(font);
        if (seen.pFace) {
            char sz[24];
            // The name comes from the face's key and not from a counter. Thus CPdfDocument can
            // merge pages by name and share one resource object among them.
            std::snprintf(sz, sizeof sz, "T%08llx",
                          static_cast<unsigned long long>(Fnv(seen.pFace->strKey) & 0xffffffffu));
            seen.strName = sz;
        }
        it = m_faces.emplace(strSeen, std::move(seen)).first;
    }
    // The failure is remembered too. No font is entered in the page then, and the caller draws
    // outlines.
    if (!it->second.pFace) {
        return nullptr;
    }
    *pName = it->second.strName;
    CPdfFontUse& use = m_page.fonts[it->second.strName];
    use.pFace = it->second.pFace;
    return &use;
}

// A face that cannot be embedded: its glyphs filled as figures, in the text's colour.
void CPdfPageEngine::DrawGlyphOutlines(const QGlyphRun& run, QPointF origin) {
    const QBrush brush = m_brush;
    m_brush = m_pen.brush();
    // One call serves the whole run of glyphs, as PathOf and Paint change none of the settings.
    if (Prepare(true, false)) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPainterPath path =
                font.pathForGlyph(glyphs[i]).translated(origin + positions[i]);
            // A space has no outline and needs no operator.
            if (!path.isEmpty()) {
                PathOf(path, true);
                Paint(true, false, path.fillRule() == Qt::OddEvenFill);
            }
        }
    }
    m_brush = brush;
}

// The item is laid out again, as Qt laid it out, to learn its glyphs and their places and
// faces (a face that stands in for characters that the font lacks included).
void CPdfPageEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
    const QString strText = item.text();
    // Text is painted with the pen, so without one there is nothing to draw.
    if (strText.isEmpty() || !HasPen()) {
        return;
    }
    QTextLayout layout(strText, item.font(), m_pDevice);
    layout.beginLayout();
    // No width is set, so the whole item stays on one line.
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        return;
    }
    // Glyph positions are on the line's baseline, from the layout's origin.
    const QPointF origin(p.x() - line.x(), p.y() - line.ascent() - line.y());
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // Without one position per glyph the text cannot be placed.
        if (glyphs.isEmpty() || glyphs.size() != positions.size()) {
            continue;
        }
        const QRawFont font = run.rawFont();
        std::string strName;
        CPdfFontUse* pUse = FontFor(font, &strName);
        if (pUse == nullptr) {
            DrawGlyphOutlines(run, origin);
            continue;
        }
        // The characters of each glyph, as far as the face's character map tells.
        for (qsizetype i = 0; i < strText.size(); ++i) {
            // A surrogate pair is one character and has to be looked up whole; the counter skips
            // its second half below.
            const int nLength = strText[i].isHighSurrogate() && i + 1 < strText.size() ? 2 : 1;
            const QString ch = strText.mid(i, nLength);
            const QList<quint32> mapped = font.glyphIndexesForString(ch);
            // Glyph 0 stands for a character that the face lacks, and says nothing about which
            // one.
            if (!mapped.isEmpty() && mapped.front() != 0) {
                std::u16string& chars = pUse->glyphs[static_cast<int>(mapped.front())];
                // Several characters can share a glyph; the first one found is kept, so copied
                // text is the same each time.
                if (chars.empty()) {
                    chars.assign(reinterpret_cast<const char16_t*>(ch.utf16()),
                                 static_cast<std::size_t>(ch.size()));
                }
            }
            i += nLength - 1;
        }
        for (const quint32 g : glyphs) {
            // Adds the glyphs really drawn, such as ligatures, to which no single character led.
            // Entries that already have characters are left as they are.
            pUse->glyphs.emplace(static_cast<int>(g), std::u16string());
        }
        const QBrush brush = m_brush;
        // Glyphs are filled, in the pen's colour. Prepare alone needs the swap, so the brush is
        // put back straight after it.
        m_brush = m_pen.brush();
        const bool bDraw = Prepare(true, false);
        m_brush = brush;
        FlushPending();
        if (!bDraw) {
            continue;
        }
        // Text space: the glyphs' em square of fSize pixels, upright on the device.
        const double fSize = font.pixelSize();
        const QPointF at = origin + positions.front();
        m_out += "BT\n/";
        m_out += strName;
        m_out += " 1 Tf\n";
        // The font is selected at size 1 and the matrix carries the size, here the grid units per
        // em. A font of 20 pixels at 600 dpi gives 20.
        const double g = m_fGrid * fSize;
        AppendNumber(m_out, g * m_xform.m11(), 3);
        m_out += ' ';
        AppendNumber(m_out, g * m_xform.m12(), 3);
        m_out += ' ';
        // The second column is negated because glyphs have y upward and the grid has it downward.
        // Upright text of 20 units gets 20 0 0 -20; without the minus it would stand on its head.
        AppendNumber(m_out, -g * m_xform.m21(), 3);
        m_out += ' ';
        AppendNumber(m_out, -g * m_xform.m22(), 3);
        m_out += ' ';
        Point(at.x(), at.y());
        m_out += "Tm\n[<";
        // Each glyph where the layout put it: the width the document gives the glyph, and
        // the difference to where the next one lies, in thousandths of the em.
        const CPdfFace& face = *pUse->pFace;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (i > 0) {
                const int nPrev = static_cast<int>(glyphs[i - 1]);
                // The width as the reader will know it, rounded exactly as WriteFont rounds it.
                // The correction below is only right against that value.
                const long long nWidth =
                    std::llround(face.Advance(nPrev) * 1000.0 / face.nUnitsPerEm);
                // A number in TJ is subtracted from the position. With a width of 500 and the next
                // glyph 12 pixels on in a font of 20, the step wanted is 600, so -100 is written
                // and moves it to the right.
                const long long nAdjust = std::llround(
                    nWidth - (positions[i].x() - positions[i - 1].x()) / fSize * 1000.0);
                if (nAdjust != 0) {
                    m_out += '>';
                    AppendInt(m_out, nAdjust);
                    m_out += '<';
                }
            }
            char sz[8];
            // The two-byte code is the glyph number itself, under the font's Identity-H encoding.
            std::snprintf(sz, sizeof sz, "%04X", static_cast<unsigned>(glyphs[i] & 0xffff));
            m_out += sz;
        }
        m_out += ">]TJ\nET\n";
    }
}

// ---- the paper and the device -------------------------------------------------------------

QSizeF CPdfPaper::SizePoints() const {
    return layout.fullRectPoints().size();
}

QRect CPdfPaper::PaintRect() const {
    // The area inside the margins, in pixels at nDpi. Its corner becomes the painter's origin
    // through the matrix that begin() writes.
    return layout.paintRectPixels(nDpi);
}

CPdfPageDevice::CPdfPageDevice(const CPdfPaper& paper)
    : m_paper(paper), m_pEngine(std::make_unique<CPdfPageEngine>(paper)) {}

// Defined here because destroying the engine needs its full class, which is declared in this file.
CPdfPageDevice::~CPdfPageDevice() = default;

QPaintEngine* CPdfPageDevice::paintEngine() const {
    return m_pEngine.get();
}

// The page is complete only after the painter has ended, since end() is what fills in its content.
CPdfPage CPdfPageDevice::TakePage() {
    return m_pEngine->TakePage();
}

int CPdfPageDevice::metric(PaintDeviceMetric metric) const {
    // Sizes are those of the area inside the margins and not of the sheet, to agree with where the
    // engine puts the origin.
    const QRect area = m_paper.PaintRect();
    switch (metric) {
        case PdmWidth:
            return area.width();
        case PdmHeight:
            return area.height();
        case PdmWidthMM:
            // 4800 pixels at 600 dpi are 8 inches, 203.2 mm, reported as 203.
            return static_cast<int>(std::lround(area.width() * 25.4 / m_paper.nDpi));
        case PdmHeightMM:
            return static_cast<int>(std::lround(area.height() * 25.4 / m_paper.nDpi));
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // Logical and physical resolution are the same, so a font size in points comes out at
            // its true size on paper.
            return m_paper.nDpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt wants this ratio multiplied by its fixed factor; the ratio itself is 1.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
    }
}

// ---- pages one after another --------------------------------------------------------------

CPdfPageMaker::~CPdfPageMaker() {
    // A painter must not outlive its device, so it is ended here while both members still exist.
    if (m_painter.isActive()) {
        m_painter.end();
    }
}

QPainter* CPdfPageMaker::NewPage() {
    // A page begun but not taken by EndPage is dropped, because beginning again clears it in the
    // engine. The painter returned stays the maker's; null means that it could not start.
    if (m_painter.isActive()) {
        m_painter.end();
    }
    return m_painter.begin(&m_device) ? &m_painter : nullptr;
}

CPdfPage CPdfPageMaker::EndPage() {
    // Ending the painter makes the engine finish and compress the content, so it has to come
    // before the page is taken.
    if (m_painter.isActive()) {
        m_painter.end();
    }
    return m_device.TakePage();
}

// Starts at 0, 0 because the painter's origin is the corner of the margins, not that of the sheet.
QRectF CPdfPageMaker::PageArea() const {
    const QRect area = m_device.Paper().PaintRect();
    return QRectF(0, 0, area.width(), area.height());
}
