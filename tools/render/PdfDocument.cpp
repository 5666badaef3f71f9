/*
 * Writes the file front to back through Put, which counts the bytes, so that Object can note where
 * each object starts and End can turn those notes into the cross-reference table. The calls go
 * Begin, then AddPage for each page, then End once. Pages refer to objects 2 and 3 long before End
 * writes them, which works because their numbers are reserved. AddPage merges the fonts and
 * opacities of each page into m_fonts and m_alphas, and End writes them once for the whole
 * document. A failed write leaves m_bOk false for good, and the public methods return it.
 */
#include "tools/render/PdfDocument.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

namespace {

// Bytes gathered before the sink is called. This is a threshold and not a limit: a longer string
// goes out whole in one call.
constexpr std::size_t kFlushAt = 64 * 1024;

// Font tables are big-endian. A read past the end gives 0, so a short table yields harmless values
// instead of a read out of bounds.
std::uint16_t Get16(const std::string& s, std::size_t nAt) {
    if (nAt + 2 > s.size()) {
        return 0;
    }
    return static_cast<std::uint16_t>((static_cast<unsigned char>(s[nAt]) << 8) |
                                      static_cast<unsigned char>(s[nAt + 1]));
}

// Appends the low 16 bits, high byte first; higher bits are dropped, which Put32 relies on for its
// second half.
void Put16(std::string& s, std::uint32_t n) {
    s += static_cast<char>((n >> 8) & 0xff);
    s += static_cast<char>(n & 0xff);
}

void Put32(std::string& s, std::uint32_t n) {
    Put16(s, n >> 16);
    Put16(s, n & 0xffff);
}

// Overwrites in place and ignores a position past the end, so SubsetFont can clear metrics without
// first checking that hmtx reaches that far.
void Set16(std::string& s, std::size_t nAt, std::uint32_t n) {
    if (nAt + 2 <= s.size()) {
        s[nAt] = static_cast<char>((n >> 8) & 0xff);
        s[nAt + 1] = static_cast<char>(n & 0xff);
    }
}

void Set32(std::string& s, std::size_t nAt, std::uint32_t n) {
    Set16(s, nAt, n >> 16);
    Set16(s, nAt + 2, n & 0xffff);
}

// Sum of the big-endian 32-bit words, modulo 2^32. A last partial word counts as if filled with
// zeros, so the result is the same before and after a table is padded: 00 01 00 02 03 gives
// 0x00010002 + 0x03000000 = 0x03010002.
std::uint32_t CheckSum(const std::string& s) {
    std::uint32_t nSum = 0;
    for (std::size_t i = 0; i < s.size(); i += 4) {
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            n = (n << 8) | (i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u);
        }
        nSum += n;
    }
    return nSum;
}

std::string Bytes(const QByteArray& a) {
    return std::string(a.constData(), static_cast<std::size_t>(a.size()));
}

// Packs into zlib format, as FlateDecode expects. The buffer starts at the library's upper bound,
// so the result fits, and is then cut to the size really used.
std::string Compress(const std::string& s) {
    libdeflate_compressor* pCompressor = libdeflate_alloc_compressor(9);
    if (pCompressor == nullptr) {
        return std::string();
    }
    std::string out(libdeflate_zlib_compress_bound(pCompressor, s.size()), '\0');
    out.resize(libdeflate_zlib_compress(pCompressor, s.data(), s.size(), out.data(), out.size()));
    libdeflate_free_compressor(pCompressor);
    return out;
}

// A text string of the document: UTF-16 with its byte order mark, in hexadecimal.
std::string TextString(const QString& s) {
    // Hexadecimal needs no escaping of brackets or backslashes. "A" becomes <FEFF0041>; a
    // character outside the basic plane comes out as its two surrogates, eight digits.
    std::string out = "<FEFF";
    char sz[8];
    for (const QChar ch : s) {
        std::snprintf(sz, sizeof sz, "%04X", ch.unicode());
        out += sz;
    }
    return out + ">";
}

// The mask keeps the result at exactly four digits, the two-byte codes that the fonts here use.
std::string Hex4(unsigned n) {
    char sz[8];
    std::snprintf(sz, sizeof sz, "%04X", n & 0xffff);
    return sz;
}

// Font units to thousandths of the em, the unit of PDF font metrics: 1024 units at 2048 per em
// give 500. ReadFace keeps nPerEm at 16 or more, so the division is sound.
std::string Scaled(int nUnits, int nPerEm) {
    return std::to_string(std::lround(nUnits * 1000.0 / nPerEm));
}

// Reads a table's 16 bits as two's complement: 0xFF38 is -200.
std::int16_t Signed(std::uint16_t n) {
    return static_cast<std::int16_t>(n);
}

}  // namespace

// Uses UTC, so the time zone of the machine does not show in the file. What follows "D:" is
// fourteen digits and a Z, one of the forms that CPdfDateDevice can replace at equal length.
std::string CPdfDocument::Date(std::int64_t nEpoch) {
    const std::time_t t = static_cast<std::time_t>(nEpoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char sz[96];
    std::snprintf(sz, sizeof sz, "D:%04d%02d%02d%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return sz;
}

// Glyph numbers must not change: the page contents are already written with them, and the font
// maps codes to glyphs one to one. Dropped glyphs therefore stay in loca as empty entries. No cmap
// table is written, as the text addresses glyphs by number. A requested number beyond the face's
// glyphs adds nothing.
std::string CPdfDocument::SubsetFont(const CPdfFace& face, const std::vector<int>& glyphs) {
    // The glyphs kept: those asked for, the missing glyph, and every component of a
    // composite one.
    std::set<int> kept(glyphs.begin(), glyphs.end());
    kept.insert(0);
    const std::string glyf = Bytes(face.glyf);
    std::vector<int> todo(kept.begin(), kept.end());
    // Follows composites of composites. A glyph is queued only when newly inserted into kept, so
    // components that refer to each other in a circle still end the loop.
    while (!todo.empty()) {
        const int g = todo.back();
        todo.pop_back();
        const std::uint32_t nLength = face.GlyphLength(g);
        // A glyph description starts with ten bytes, a contour count and a bounding box. Anything
        // shorter, such as an empty space glyph, has no components.
        if (nLength < 10) {
            continue;
        }
        const std::size_t nAt = face.GlyphOffset(g);
        // A negative contour count marks a composite glyph.
        if (Signed(Get16(glyf, nAt)) >= 0) {
            continue;  // a simple glyph
        }
        std::size_t p = nAt + 10;
        for (;;) {
            const std::uint16_t nFlags = Get16(glyf, p);
            const int nComponent = Get16(glyf, p + 2);
            if (nComponent < face.nGlyphs && kept.insert(nComponent).second) {
                todo.push_back(nComponent);
            }
            // Steps over one component record: flags and glyph number (4 bytes), then two
            // arguments as words (4) or bytes (2). Flags 0x0021 mean word arguments and no scale,
            // so the step is 8.
            p += 4 + ((nFlags & 0x0001) ? 4 : 2);
            // The optional transform is one scale (2 bytes), separate x and y scales (4) or a
            // two-by-two matrix (8).
            p += (nFlags & 0x0008) ? 2 : (nFlags & 0x0040) ? 4 : (nFlags & 0x0080) ? 8 : 0;
            // 0x0020 says that another component follows. The length test stops a damaged record
            // from running on into the next glyph.
            if (!(nFlags & 0x0020) || p >= nAt + nLength) {
                break;
            }
        }
    }
    // glyf and loca with the other glyphs empty; hmtx without their metrics.
    std::string newGlyf;
    std::string newLoca;
    std::string hmtx = Bytes(face.hmtx);
    for (int g = 0; g < face.nGlyphs; ++g) {
        // The start is noted before the glyph is added. A dropped glyph thus gets the same offset
        // as its successor, which is how loca expresses an empty glyph.
        Put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
        if (kept.count(g) != 0) {
            newGlyf += glyf.substr(face.GlyphOffset(g), face.GlyphLength(g));
            // Rounds up to four bytes, 13 to 16 for example, so the next glyph starts aligned.
            newGlyf.resize((newGlyf.size() + 3) & ~std::size_t{3}, '\0');
        } else if (g < face.nMetrics) {
            // The first nMetrics glyphs have four bytes each, advance and left bearing. They are
            // zeroed and not removed, so later records keep their places and hhea still fits.
            Set32(hmtx, 4 * static_cast<std::size_t>(g), 0);
        } else {
            // Glyphs past nMetrics have just a two-byte bearing after the full records: with
            // nMetrics 3, glyph 5 lies at 12 + 4 = 16.
            Set16(hmtx,
                  4 * static_cast<std::size_t>(face.nMetrics) +
                      2 * static_cast<std::size_t>(g - face.nMetrics),
                  0);
        }
    }
    // loca has one entry more than there are glyphs; it marks the end of the last one.
    Put32(newLoca, static_cast<std::uint32_t>(newGlyf.size()));
    std::string head = Bytes(face.head);
    Set32(head, 8, 0);   // the checksum of the whole, set below
    // The new loca has 32-bit offsets even where the face used short ones, and head must say so or
    // readers would misread the table.
    Set16(head, 50, 1);  // long offsets in loca
    // The map sorts by tag, and the table directory has to be in ascending order of tag. The same
    // iteration order serves both the directory and the data below.
    std::map<std::string, std::string> tables = {
        {"glyf", newGlyf}, {"head", head},    {"hhea", Bytes(face.hhea)},
        {"hmtx", hmtx},    {"loca", newLoca}, {"maxp", Bytes(face.maxp)}};
    // The tables for glyph instructions are optional, so an empty one gets no directory entry.
    // Tags are four bytes, hence the trailing space.
    if (!face.cvt.isEmpty()) {
        tables["cvt "] = Bytes(face.cvt);
    }
    if (!face.fpgm.isEmpty()) {
        tables["fpgm"] = Bytes(face.fpgm);
    }
    if (!face.prep.isEmpty()) {
        tables["prep"] = Bytes(face.prep);
    }
    // The file: its table directory, then the tables in the same order, each on four bytes.
    const std::uint32_t nTables = static_cast<std::uint32_t>(tables.size());
    // The header wants the largest power of two not above the table count, its logarithm and the
    // remainder, the first and last times 16. Nine tables give 8 and 3, so 128, 3 and 16 are
    // written.
    std::uint32_t nPower = 1;
    std::uint32_t nLog = 0;
    while (nPower * 2 <= nTables) {
        nPower *= 2;
        ++nLog;
    }
    std::string out;
    Put32(out, 0x00010000);
    Put16(out, nTables);
    Put16(out, nPower * 16);
    Put16(out, nLog);
    Put16(out, nTables * 16 - nPower * 16);
    // The data begins after the 12-byte header and 16 bytes per directory entry: 156 for nine
    // tables.
    std::uint32_t nOffset = 12 + 16 * nTables;
    std::size_t nHeadAt = 0;
    for (const auto& [tag, data] : tables) {
        out += tag;
        Put32(out, CheckSum(data));
        Put32(out, nOffset);
        Put32(out, static_cast<std::uint32_t>(data.size()));
        if (tag == "head") {
            nHeadAt = nOffset;
        }
        // The directory gives the true length, but the next offset counts the padding. This
        // rounding must match that of the loop below, or the offsets would miss their tables.
        nOffset += (static_cast<std::uint32_t>(data.size()) + 3) & ~3u;
    }
    for (const auto& [tag, data] : tables) {
        out += data;
        out.resize((out.size() + 3) & ~std::size_t{3}, '\0');
    }
    // With this field still zero the file is summed, and the difference is stored so that the
    // finished file sums to 0xB1B0AFBA. Unsigned wrap-around is intended, and nothing in the font
    // may change afterwards.
    Set32(out, nHeadAt + 8, 0xB1B0AFBAu - CheckSum(out));
    return out;
}

// Five offsets exist from the start: entry 0, which is no object, and the four reserved numbers
// that End fills.
CPdfDocument::CPdfDocument(CSink sink, QSizeF pagePoints, const CInfo& info)
    : m_sink(std::move(sink)), m_pagePoints(pagePoints), m_info(info), m_offsets(5, 0) {}

// All output has to pass here, since m_nOffset is the position in the file of the next byte,
// including bytes that still wait in m_buffer. Once the sink has failed it is not called again.
bool CPdfDocument::Put(const std::string& s) {
    m_buffer += s;
    m_nOffset += s.size();
    if (m_buffer.size() >= kFlushAt && m_bOk) {
        m_bOk = m_sink(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
    return m_bOk;
}

// Call it directly before the object's body, as it records the current position. Objects may be
// written in any order, whatever their numbers.
void CPdfDocument::Object(int nObject) {
    if (static_cast<std::size_t>(nObject) >= m_offsets.size()) {
        m_offsets.resize(static_cast<std::size_t>(nObject) + 1, 0);
    }
    m_offsets[static_cast<std::size_t>(nObject)] = m_nOffset;
    Put(std::to_string(nObject) + " 0 obj\n");
}

// The data is compressed first because the dictionary before it needs the final length. The line
// break before endstream is not part of that length. A non-empty strDict has to bring its own
// leading space.
void CPdfDocument::Stream(int nObject, const std::string& strDict, const std::string& strData,
                          bool bCompress) {
    const std::string strBody = bCompress ? Compress(strData) : strData;
    Object(nObject);
    Put("<<" + strDict + " /Length " + std::to_string(strBody.size()) +
        (bCompress ? " /Filter /FlateDecode" : "") + " >>\nstream\n");
    Put(strBody);
    Put("\nendstream\nendobj\n");
}

bool CPdfDocument::Begin() {
    // The second line is a comment of bytes above 127, the customary sign to transfer programs
    // that the file is binary.
    return Put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

// The content comes already compressed from the page's engine, so it is written here directly;
// Stream would compress it a second time.
bool CPdfDocument::AddPage(CPdfPage&& page) {
    const int nContent = NewObject();
    const int nPage = NewObject();
    m_pages.push_back(nPage);
    Object(nContent);
    Put("<< /Length " + std::to_string(page.strContent.size()) +
        " /Filter /FlateDecode >>\nstream\n");
    Put(page.strContent);
    Put("\nendstream\nendobj\n");
    char sz[64];
    std::snprintf(sz, sizeof sz, "%g %g", m_pagePoints.width(), m_pagePoints.height());
    Object(nPage);
    Put(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ") + sz +
        "] /Resources 3 0 R /Contents " + std::to_string(nContent) + " 0 R >>\nendobj\n");
    // Pages made by different engines give the same face the same name, which is derived from the
    // face itself, so their glyph sets merge here. Characters for a glyph come from the first page
    // that knew them; a glyph without characters is still recorded, so that it gets embedded.
    for (auto& [strName, use] : page.fonts) {
        CPdfFontUse& mine = m_fonts[strName];
        if (!mine.pFace) {
            mine.pFace = use.pFace;
        }
        for (auto& [g, chars] : use.glyphs) {
            std::u16string& kept = mine.glyphs[g];
            if (kept.empty()) {
                kept = chars;
            }
        }
    }
    m_alphas.insert(page.alphas.begin(), page.alphas.end());
    return m_bOk;
}

// Writes five objects: the composite font under nType0, which End reserved, and its descendant,
// descriptor, font file and character map under new numbers.
void CPdfDocument::WriteFont(const std::string& strName, const CPdfFontUse& use, int nType0) {
    const CPdfFace& face = *use.pFace;
    std::vector<int> glyphs;
    for (const auto& [g, chars] : use.glyphs) {
        glyphs.push_back(g);
    }
    // A subset's name begins with six capitals of its own.
    std::uint64_t nHash = 14695981039346656037ULL;
    // The glyphs come from a map and so are in ascending order; the same set gives the same hash
    // and the same tag on every run.
    for (const int g : glyphs) {
        nHash = (nHash ^ static_cast<std::uint64_t>(g)) * 1099511628211ULL;
    }
    std::string strTag;
    for (int i = 0; i < 6; ++i) {
        strTag += static_cast<char>('A' + nHash % 26);
        nHash /= 26;
    }
    const std::string strBase = strTag + "+" + face.strName;
    const int nCid = NewObject();
    const int nDescriptor = NewObject();
    const int nFile = NewObject();
    const int nUnicode = NewObject();
    const int e = face.nUnitsPerEm;

    Object(nType0);
    Put("<< /Type /Font /Subtype /Type0 /BaseFont /" + strBase +
        " /Encoding /Identity-H /DescendantFonts [" + std::to_string(nCid) + " 0 R] /ToUnicode " +
        std::to_string(nUnicode) + " 0 R >>\nendobj\n");

    std::string strWidths;
    // Widths are grouped by runs of consecutive glyph numbers: glyphs 3, 4, 5 and 9 give "3 [a b
    // c] 9 [d] ". The first test of the inner loop holds for k equal to i, so each round moves on
    // by at least one glyph.
    for (std::size_t i = 0; i < glyphs.size();) {
        std::size_t k = i;
        strWidths += std::to_string(glyphs[i]) + " [";
        while (k < glyphs.size() && glyphs[k] == glyphs[i] + static_cast<int>(k - i)) {
            // Rounded the same way as in drawTextItem, which computes its position corrections
            // from these widths. A change to one needs the same change to the other.
            strWidths += (k > i ? " " : "") + Scaled(face.Advance(glyphs[k]), e);
            ++k;
        }
        strWidths += "] ";
        i = k;
    }
    Object(nCid);
    // Identity here means that the code in the text is the glyph number in the font file, which
    // holds because SubsetFont keeps the numbers.
    Put("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + strBase +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
        " /FontDescriptor " +
        std::to_string(nDescriptor) + " 0 R /CIDToGIDMap /Identity /W [" + strWidths +
        "] >>\nendobj\n");

    const std::string head = Bytes(face.head);
    const std::string hhea = Bytes(face.hhea);
    const std::string os2 = Bytes(face.os2);
    const int nAscent = Signed(Get16(hhea, 4));
    const int nDescent = Signed(Get16(hhea, 6));
    // The capital height exists only in longer versions of the OS/2 table; otherwise the ascent
    // stands in.
    const int nCap = os2.size() >= 90 ? Signed(Get16(os2, 88)) : nAscent;
    Object(nDescriptor);
    Put("<< /Type /FontDescriptor /FontName /" + strBase + " /Flags 4 /FontBBox [" +
        Scaled(Signed(Get16(head, 36)), e) + " " + Scaled(Signed(Get16(head, 38)), e) + " " +
        Scaled(Signed(Get16(head, 40)), e) + " " + Scaled(Signed(Get16(head, 42)), e) +
        "] /ItalicAngle 0 /Ascent " + Scaled(nAscent, e) + " /Descent " + Scaled(nDescent, e) +
        " /CapHeight " + Scaled(nCap, e) + " /StemV 80 /FontFile2 " + std::to_string(nFile) +
        " 0 R >>\nendobj\n");

    const std::string strFont = SubsetFont(face, glyphs);
    // Length1 is the size of the font before compression, while Stream adds the compressed length.
    Stream(nFile, " /Length1 " + std::to_string(strFont.size()), strFont, true);

    // What each glyph stands for, so that the text can be found and copied.
    std::vector<std::pair<int, std::u16string>> mapped;
    for (const auto& [g, chars] : use.glyphs) {
        if (!chars.empty()) {
            mapped.emplace_back(g, chars);
        }
    }
    std::string strMap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // One block may hold at most 100 entries, so 250 glyphs are written as 100, 100 and 50.
    for (std::size_t i = 0; i < mapped.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
        strMap += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            strMap += "<" + Hex4(static_cast<unsigned>(mapped[k].first)) + "> <";
            for (const char16_t ch : mapped[k].second) {
                strMap += Hex4(ch);
            }
            strMap += ">\n";
        }
        strMap += "endbfchar\n";
    }
    strMap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    Stream(nUnicode, "", strMap, true);
    (void)strName;
}

// Everything shared is written now that all pages are known. The cross-reference table must come
// last, when each object has its offset.
bool CPdfDocument::End() {
    // The fonts, each under the name its pages use.
    std::map<std::string, int> fontObjects;
    // The numbers are handed out before any font is written, in order of name, so they do not
    // depend on which page used a font first.
    for (const auto& [strName, use] : m_fonts) {
        fontObjects[strName] = NewObject();
    }
    for (const auto& [strName, use] : m_fonts) {
        WriteFont(strName, use, fontObjects[strName]);
    }
    std::string strResources = "<< /ProcSet [/PDF /Text]";
    if (!fontObjects.empty()) {
        strResources += " /Font <<";
        for (const auto& [strName, nObject] : fontObjects) {
            strResources += " /" + strName + " " + std::to_string(nObject) + " 0 R";
        }
        strResources += " >>";
    }
    if (!m_alphas.empty()) {
        strResources += " /ExtGState <<";
        // Undoes the packing of SetAlpha: key 33023 is 128 * 256 + 255, a fill opacity of 0.502
        // and a stroke opacity of 1.
        for (const int nKey : m_alphas) {
            char sz[96];
            std::snprintf(sz, sizeof sz, " /A%d << /ca %.4g /CA %.4g >>", nKey,
                          (nKey / 256) / 255.0, (nKey % 256) / 255.0);
            strResources += sz;
        }
        strResources += " >>";
    }
    Object(3);
    Put(strResources + " >>\nendobj\n");

    std::string strKids;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        strKids += (i == 0 ? "" : " ") + std::to_string(m_pages[i]) + " 0 R";
    }
    Object(2);
    Put("<< /Type /Pages /Kids [" + strKids + "] /Count " + std::to_string(m_pages.size()) +
        " >>\nendobj\n");
    Object(1);
    Put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    Object(4);
    // The key and the opening "(D:" are spelled exactly as CPdfDateDevice looks for them.
    Put("<< /Title " + TextString(m_info.strTitle) + " /Creator " + TextString(m_info.strCreator) +
        " /Producer " + TextString(m_info.strCreator) + " /CreationDate (" + Date(m_info.nCreated) +
        ") >>\nendobj\n");

    // Taken before the table itself is written, because startxref has to point to its first byte.
    // No object may be numbered after this.
    const std::uint64_t nXref = m_nOffset;
    const int nObjects = m_nNextObject;
    m_offsets.resize(static_cast<std::size_t>(nObjects), 0);
    std::string xref = "xref\n0 " + std::to_string(nObjects) + "\n0000000000 65535 f \n";
    char sz[32];
    for (int i = 1; i < nObjects; ++i) {
        // An entry is exactly 20 bytes, the space before the line break included, since readers
        // find an entry by multiplying its number.
        std::snprintf(sz, sizeof sz, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(m_offsets[static_cast<std::size_t>(i)]));
        xref += sz;
    }
    Put(xref);
    Put("trailer\n<< /Size " + std::to_string(nObjects) +
        " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(nXref) + "\n%%EOF\n");
    // The rest, shorter than kFlushAt, still waits in the buffer; without this the end of the file
    // would be lost.
    if (m_bOk && !m_buffer.empty()) {
        m_bOk = m_sink(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
    return m_bOk;
}
