#include "sheets/RenderStyle.h"

#include <algorithm>
#include <cmath>

int CStrokeRule::Width(int nWidth) const {
    const long n = std::lround(nWidth * fScale);
    // The widest comes last, so that it holds where the least would ask for more.
    return static_cast<int>(std::min<long>(std::max<long>(n, nMin), nMax));
}

COLORREF CRenderStyle::Map(COLORREF clr) const {
    if (!m_bInk) {
        return clr;
    }
    switch (clr) {
        case PROGRAM_FIELD:
            return RGB(255, 255, 255);
        case PROGRAM_UNDER_BAND:
            return INK_UNDER_BAND;
        case PROGRAM_UNDER_SQUARE:
            return INK_UNDER_SQUARE;
        default:
            return clr;  // white, black and the grey of a cell that is no passage
    }
}

// At the program's weight the colour style's way is 1.5 units wide along passages and one
// unit beneath crossings, at least 2 and 1 pixels; the ink style's is thicker, 2 units and
// 1 unit, at least 3 and 2. Neither grows past 3 units, so that a heavy way stays inside a
// passage 4 units wide.
int CRenderStyle::WayWidth(int nUnit) const {
    const int nWidth = m_bInk ? std::max(3, 2 * nUnit * m_nWeight / 100)
                              : std::max(2, 3 * nUnit * m_nWeight / 200);
    return std::min(nWidth, std::max(m_bInk ? 3 : 2, 3 * nUnit));
}

int CRenderStyle::WayUnderWidth(int nUnit) const {
    const int nWidth = std::max(m_bInk ? 2 : 1, nUnit * m_nWeight / 100);
    return std::min(nWidth, std::max(m_bInk ? 2 : 1, 2 * nUnit));
}
