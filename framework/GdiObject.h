// Drawing tools: pens, brushes and fonts. A tool holds its drawing object from creation until
// DeleteObject or its destruction; the framework counts the objects alive so that tests
// can see each one deleted.
#pragma once

#include <cstdint>
#include <string>

#include "Object.h"

class CGdiObject : public CObject {
public:
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // TRUE while the tool holds a drawing object.
    BOOL IsCreated() const { return m_bCreated; }
    // A number that names the tool as it is now, for a device context to know it again: no
    // two tools have the same, not even a tool made where a freed one lay, and a tool takes
    // a new one whenever its drawing object is made.
    std::uint64_t GetId() const { return m_nId; }
    // Deletes the drawing object; FALSE when there was none.
    BOOL DeleteObject();

protected:
    CGdiObject() = default;
    // Takes a drawing object for this tool; FALSE when creation fails (see
    // AfxFailGdiCreation) or the tool already holds one.
    BOOL Attach();

private:
    friend class CDC;
    // A device context's own default tool: always there, never counted or failed.
    void AttachStock() {
        m_bCreated = m_bStock = true;
        m_nId = NextId();
    }

    static std::uint64_t NextId();

    std::uint64_t m_nId = NextId();
    bool m_bCreated = false;
    bool m_bStock = false;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // Creates the pen at once; throws CResourceException when it cannot be created.
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    CPen(int nPenStyle, double fWidth, COLORREF crColor);
    // nPenStyle is a line style with, optionally, an end cap and a join (PS_ENDCAP_...,
    // PS_JOIN_...). FALSE for an unknown style, cap or join, a negative or endless width,
    // or a failed creation.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    // A pen of a fractional width in logical units.
    BOOL CreatePen(int nPenStyle, double fWidth, COLORREF crColor);

    // The style as created, cap and join included.
    int GetStyle() const { return m_nStyle; }
    int GetLineStyle() const { return m_nStyle & PS_STYLE_MASK; }
    int GetEndCap() const { return m_nStyle & PS_ENDCAP_MASK; }
    int GetJoin() const { return m_nStyle & PS_JOIN_MASK; }
    // The width in whole logical units: a fractional width rounded up.
    int GetWidth() const { return m_nWidth; }
    // The width as created.
    double GetWidthF() const { return m_fWidth; }
    COLORREF GetColor() const { return m_crColor; }

private:
    int m_nStyle = PS_SOLID;
    int m_nWidth = 1;
    double m_fWidth = 1;
    COLORREF m_crColor = 0;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor);  // throws CResourceException on failure
    BOOL CreateSolidBrush(COLORREF crColor);

    COLORREF GetColor() const { return m_crColor; }

private:
    COLORREF m_crColor = RGB(255, 255, 255);
};

// A font: a face by name, the kind of face that stands in for it, a weight and a size. The
// size is either a height in logical units, fractional where need be (the face's em
// height: what its letters and the space above and below them were designed in), or a
// size in points (1/72 inch) that the device resolves at its own resolution, whatever the
// mapping mode. A device context's own font is its device's default face at 12 points.
class CFont : public CGdiObject {
public:
    CFont() = default;
    // FALSE for a height or size that is not positive and finite, an unknown family, a
    // weight outside 0 to 1000, or a failed creation.
    BOOL CreateFont(double fHeight, const char* pszFaceName, int nFamily = FF_DONTCARE,
                    int nWeight = FW_NORMAL);
    BOOL CreatePointFont(double fPointSize, const char* pszFaceName, int nFamily = FF_DONTCARE,
                         int nWeight = FW_NORMAL);

    BOOL IsPointFont() const { return m_fPointSize > 0 ? TRUE : FALSE; }
    // The height in logical units; 0 for a font sized in points.
    double GetHeight() const { return m_fHeight; }
    // The size in points; 0 for a font sized by its height.
    double GetPointSize() const { return m_fPointSize; }
    // Empty: the device's default face.
    const std::string& GetFaceName() const { return m_strFace; }
    int GetFamily() const { return m_nFamily; }
    int GetWeight() const { return m_nWeight; }

private:
    BOOL Create(double fHeight, double fPointSize, const char* pszFaceName, int nFamily,
                int nWeight);

    double m_fHeight = 0;
    double m_fPointSize = 12;
    std::string m_strFace;
    int m_nFamily = FF_DONTCARE;
    int m_nWeight = FW_NORMAL;
};

// Number of drawing objects created and not yet deleted.
int AfxGdiObjectsAlive();
// Test hook: the next nSuccesses creations succeed and the one after fails; -1 (the
// default) turns failures off.
void AfxFailGdiCreation(int nSuccesses);
