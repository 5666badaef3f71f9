// A PDF file put together from pages made apart (CPdfPage): the pages are written out as
// they come, in order, so that only one page at a time is held; what they share (the fonts,
// with the subset of each face that the pages used, and the opacities) is written at the
// end. The same pages give the same bytes, whichever thread made each of them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QSizeF>
#include <QString>

#include "tools/render/PdfPage.h"

class CPdfDocument {
public:
    // Writes nBytes of the file; false when they could not be written.
    using CSink = std::function<bool(const char* pData, std::size_t nBytes)>;

    struct CInfo {
        QString strTitle;
        QString strCreator;
        // The creation date, seconds since 1970 UTC.
        std::int64_t nCreated = 0;
    };

    CPdfDocument(CSink sink, QSizeF pagePoints, const CInfo& info);
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    // Writes the header; false when it cannot be written.
    bool Begin();
    // Writes the page and keeps what it uses; false when it cannot be written.
    bool AddPage(CPdfPage&& page);
    // Writes the fonts, the page tree, the catalogue and the cross-reference table.
    bool End();

    int Pages() const { return static_cast<int>(m_pages.size()); }

    // "D:20231114221320Z": the date as the document writes it, in UTC.
    static std::string Date(std::int64_t nEpoch);
    // The face's tables with only the glyphs used (and those they are made of) kept, under
    // their own numbers: a TrueType file.
    static std::string SubsetFont(const CPdfFace& face, const std::vector<int>& glyphs);

private:
    // Starts object nObject at the current offset.
    void Object(int nObject);
    bool Put(const std::string& s);
    int NewObject() { return m_nNextObject++; }
    // A stream object of its own, compressed when bCompress.
    void Stream(int nObject, const std::string& strDict, const std::string& strData,
                bool bCompress);
    void WriteFont(const std::string& strName, const CPdfFontUse& use, int nObject);

    CSink m_sink;
    QSizeF m_pagePoints;
    CInfo m_info;
    std::uint64_t m_nOffset = 0;
    bool m_bOk = true;
    int m_nNextObject = 5;                 // 1 catalogue, 2 page tree, 3 resources, 4 information
    std::vector<std::uint64_t> m_offsets;  // of each object, by number
    std::vector<int> m_pages;              // the page objects, in order
    std::map<std::string, CPdfFontUse> m_fonts;
    std::set<int> m_alphas;
    std::string m_buffer;  // what waits to go to the sink
};
