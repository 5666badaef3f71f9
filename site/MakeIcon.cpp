// Writes the site's icon, icon.svg, from the program's icon resource (128): one square per
// pixel, runs of a colour along a row joined, transparent pixels left out. Run in node at
// build time: make_icon OUTPUT.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/Resources.h"
#include "res/Resources.h"
#include "res/resource.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_icon OUTPUT.svg\n", stderr);
        return 2;
    }
    AfxSetResourceSet(&TressalineResources());
    const CIconRes* pIcon = AfxFindIcon(IDR_MAINFRAME);
    if (pIcon == nullptr || pIcon->nWidth <= 0 || pIcon->nHeight <= 0) {
        std::fputs("make_icon: the program has no icon 128\n", stderr);
        return 1;
    }
    const int w = pIcon->nWidth;
    const int h = pIcon->nHeight;
    std::ostringstream svg;
    // The viewBox counts icon pixels, so the squares below take their pixel coordinates as they
    // are: a 32 by 32 icon is scaled up 16 times to 512. With crispEdges, neighbouring runs meet
    // without a blurred seam.
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << w << ' ' << h
        << "\" width=\"512\" height=\"512\" shape-rendering=\"crispEdges\">";
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            // The size test comes before each read, so short data never reads past its end: places
            // beyond the mask count as opaque, places beyond the pixels as transparent, and so
            // does an index outside the palette.
            const bool bClear = (i < pIcon->mask.size() && pIcon->mask[i] != 0) ||
                                i >= pIcon->pixels.size() ||
                                pIcon->pixels[i] >= pIcon->palette.size();
            // nEnd is one past the run. Indexes 3 3 3 5 from x = 0 stop it at 3, giving a square
            // of width 3, and the next run starts at x = 3.
            int nEnd = x + 1;
            while (nEnd < w) {
                const std::size_t j = static_cast<std::size_t>(y) * w + nEnd;
                const bool bSame = !bClear && !(j < pIcon->mask.size() && pIcon->mask[j] != 0) &&
                                   j < pIcon->pixels.size() && pIcon->pixels[j] == pIcon->pixels[i];
                if (!bSame) {
                    break;
                }
                ++nEnd;
            }
            if (!bClear) {
                const COLORREF c = pIcon->palette[pIcon->pixels[i]];
                // Room for '#', six hex digits and the closing null.
                char colour[8];
                std::snprintf(colour, sizeof colour, "#%02x%02x%02x", GetRValue(c), GetGValue(c),
                              GetBValue(c));
                svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << (nEnd - x)
                    << "\" height=\"1\" fill=\"" << colour << "\"/>";
            }
            x = bClear ? x + 1 : nEnd;
        }
    }
    svg << "</svg>\n";

    // Whole or not at all: into a temporary beside it, then renamed over it.
    const std::string strPath = argv[1];
    const std::string strTemp = strPath + ".tmp";
    {
        // Flushing before the test brings out a write error that buffering would hide, and the
        // block closes the file before it is renamed.
        std::ofstream out(strTemp, std::ios::binary | std::ios::trunc);
        out << svg.str();
        out.flush();
        if (!out) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", strTemp.c_str());
            std::remove(strTemp.c_str());
            return 1;
        }
    }
    if (std::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        std::fprintf(stderr, "make_icon: cannot rename %s to %s\n", strTemp.c_str(),
                     strPath.c_str());
        std::remove(strTemp.c_str());
        return 1;
    }
    return 0;
}
