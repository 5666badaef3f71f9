// Drawing tools: pens and brushes. A tool holds its drawing object from creation until
// DeleteObject or its destruction; the framework counts the objects alive so that tests
// can see each one deleted.
#pragma once

#include "Object.h"

class CGdiObject : public CObject {
public:
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // TRUE while the tool holds a drawing object.
    BOOL IsCreated() const { return m_bCreated; }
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
    void AttachStock() { m_bCreated = m_bStock = true; }

    bool m_bCreated = false;
    bool m_bStock = false;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // Creates the pen at once; throws CResourceException when it cannot be created.
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    // FALSE for an unknown style, a negative width or a failed creation.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);

    int GetStyle() const { return m_nStyle; }
    int GetWidth() const { return m_nWidth; }
    COLORREF GetColor() const { return m_crColor; }

private:
    int m_nStyle = PS_SOLID;
    int m_nWidth = 1;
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

// Number of drawing objects created and not yet deleted.
int AfxGdiObjectsAlive();
// Test hook: the next nSuccesses creations succeed and the one after fails; -1 (the
// default) turns failures off.
void AfxFailGdiCreation(int nSuccesses);
