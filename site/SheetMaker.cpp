// The worksheet maker's pages: the options of tressaline-render's command line, read by the
// same parser (so the same values are refused with the same words), the same seeds, and the
// pages composed by the same classes, each drawn into a canvas device context at the PDF
// writer's resolution for the page to preview and print.
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Platform.h"
#include "framework/web/BrowserHost.h"
#include "framework/web/CanvasDC.h"
#include "framework/web/Json.h"
#include "sheets/MazeGrade.h"
#include "sheets/MazeRenderer.h"
#include "sheets/PageComposer.h"
#include "tools/render/RenderOptions.h"

namespace {

// The PDF writer's resolution and margin: a page's layout depends on both.
constexpr int kSheetDpi = 200;
constexpr double kMarginMm = 15.0;

// The paper's printable area in device pixels at kSheetDpi, inside the margins: the paper
// in whole points (A4 595 by 842, Letter 612 by 792), as the PDF writer takes it.
CRectF PageArea(const CRenderOptions& opt) {
    double fWidth = opt.m_nPaper == CRenderOptions::PAPER_LETTER ? 612 : 595;
    double fHeight = opt.m_nPaper == CRenderOptions::PAPER_LETTER ? 792 : 842;
    if (opt.m_bLandscape) {
        std::swap(fWidth, fHeight);
    }
    const double fMargin = kMarginMm / 25.4 * 72;
    auto px = [&](double fPoints) { return std::round((fPoints - 2 * fMargin) / 72 * kSheetDpi); };
    return CRectF(0, 0, px(fWidth), px(fHeight));
}

// The mazes' seeds from the first: each in turn, or with a grade the next ones of that
// grade. Empty with strError set when the seeds run out first.
std::vector<unsigned> ChooseSeeds(CMazeRenderer& renderer, const CRenderOptions& opt,
                                  std::string& strError) {
    std::vector<unsigned> seeds;
    if (opt.m_nGrade == CMazeGrade::GRADE_NONE) {
        for (int i = 0; i < opt.m_nCount; ++i) {
            seeds.push_back(opt.m_nSeed + static_cast<unsigned>(i));
        }
        return seeds;
    }
    const CMazeGrade::CCuts cuts = CMazeGrade::ForSize(opt.m_size);
    for (std::uint64_t nSeed = opt.m_nSeed; static_cast<int>(seeds.size()) < opt.m_nCount;
         ++nSeed) {
        if (nSeed > 0xFFFFFFFFu) {
            strError = std::string("--grade ") + CMazeGrade::Name(opt.m_nGrade) + ": only " +
                       std::to_string(seeds.size()) + " " + opt.m_size.Label() + " mazes of " +
                       std::to_string(opt.m_nCount) + " from seed " + std::to_string(opt.m_nSeed) +
                       " to the last seed, 4294967295";
            return {};
        }
        renderer.Generate(opt.m_size, static_cast<unsigned>(nSeed));
        if (renderer.IsSolved() &&
            CMazeGrade::GradeOf(cuts, renderer.GetSolver().GetStats().nSolutionLength) ==
                opt.m_nGrade) {
            seeds.push_back(static_cast<unsigned>(nSeed));
        }
    }
    return seeds;
}

// "Maze 3 of 10   18x24   hard   seed 2024", as tressaline-render captions its mazes.
std::string Caption(const CRenderOptions& opt, int i, unsigned nSeed, BOOL bAnswer) {
    std::vector<std::string> parts;
    if (opt.m_nCount > 1) {
        parts.push_back(std::string(bAnswer ? "Answer " : "Maze ") + std::to_string(i + 1) +
                        " of " + std::to_string(opt.m_nCount));
    } else if (bAnswer) {
        parts.emplace_back("Answer");
    }
    if (opt.m_bFooter) {
        parts.push_back(opt.m_size.Label());
    }
    if (opt.m_nGrade != CMazeGrade::GRADE_NONE) {
        parts.emplace_back(CMazeGrade::Name(opt.m_nGrade));
    }
    if (opt.m_bFooter) {
        parts.push_back("seed " + std::to_string(nSeed));
    }
    std::string s;
    for (const std::string& strPart : parts) {
        s += (s.empty() ? "" : "   ") + strPart;
    }
    return s;
}

// clang-format off
EM_JS(void, site_sheet_page, (const float* p, int n, int answers), {
    Module.onSheetPage(HEAPF32.slice(p >> 2, (p >> 2) + n), answers !== 0);
});
EM_JS(void, site_picture, (const float* p, int n), {
    Module.onPicture(HEAPF32.slice(p >> 2, (p >> 2) + n));
});
// clang-format on

CBrowserHost g_measure;  // the page's measure of text

}  // namespace

extern "C" {

// Composes the worksheet that tressaline-render makes from these arguments (one a line,
// the output file among them), giving each page's operations to Module.onSheetPage.
// Returns JSON: {"error": message} or {"pages": n, "answerPages": k, "width": w,
// "height": h, "dpi": d, "seeds": [...]}, the page area in device pixels at d.
EMSCRIPTEN_KEEPALIVE const char* tressaline_sheets(const char* pszArgs) {
    static std::string s_result;
    std::vector<std::string> args{"tressaline-render"};
    std::string strArgs = pszArgs != nullptr ? pszArgs : "";
    for (std::size_t nFrom = 0; nFrom <= strArgs.size();) {
        std::size_t nEnd = strArgs.find('\n', nFrom);
        if (nEnd == std::string::npos) {
            nEnd = strArgs.size();
        }
        if (nEnd > nFrom) {
            args.push_back(strArgs.substr(nFrom, nEnd - nFrom));
        }
        nFrom = nEnd + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    CRenderOptions opt;
    const int nParsed = opt.Parse(static_cast<int>(argv.size()), argv.data());
    auto fail = [](const std::string& strError) {
        s_result = "{\"error\":" + JsonString(strError) + "}";
        return s_result.c_str();
    };
    if (nParsed != CRenderOptions::PARSE_OK) {
        return fail(opt.m_strError.empty() ? "not a worksheet" : opt.m_strError);
    }
    if (opt.m_nFormat != CRenderOptions::FORMAT_PDF || !opt.m_bSeed) {
        return fail("a worksheet is a PDF of mazes from a seed");
    }

    IPlatform* pPage = &AfxGetPlatform();
    std::string strJson;
    {
        CMazeRenderer renderer;
        CSheetContent content;
        content.size = opt.m_size;
        content.bMarks = opt.m_bMarks;
        content.strTitle = opt.m_strTitle;
        content.bNameLine = opt.m_bNameLine;
        content.nPerPage = opt.m_nPerPage;
        content.bLegend = opt.m_bLegend;
        content.style = CRenderStyle(opt.m_nStyle == CRenderOptions::STYLE_INK, opt.m_nLineWeight);
        CPageComposer composer(renderer, content);
        std::string strError;
        const std::vector<unsigned> seeds = ChooseSeeds(renderer, opt, strError);
        if (!strError.empty()) {
            AfxSetPlatform(pPage);
            return fail(strError);
        }
        const BOOL bCaptions = opt.m_nCount > 1 || opt.m_bFooter || opt.m_bSolution ||
                               opt.m_nGrade != CMazeGrade::GRADE_NONE;
        const CRectF area = PageArea(opt);
        const int nPerPage = opt.m_nPerPage;
        const int nPages = (opt.m_nCount + nPerPage - 1) / nPerPage;
        bool bLaidOut = false;
        int nAnswerPages = 0;
        for (int nPass = 0; nPass < (opt.m_bSolution ? 2 : 1); ++nPass) {
            const BOOL bAnswers = nPass == 1 ? TRUE : FALSE;
            for (int nPage = 0; nPage < nPages; ++nPage) {
                CCanvasDC dc(1.0, TRUE, kSheetDpi);
                dc.SetTextMeasure(&g_measure);
                if (!bLaidOut) {
                    composer.LayOutPage(&dc, area, bCaptions);
                    bLaidOut = true;
                }
                composer.PaintFurniture(&dc, bAnswers);
                for (int nSlot = 0; nSlot < nPerPage; ++nSlot) {
                    const int i = nPage * nPerPage + nSlot;
                    if (i >= opt.m_nCount) {
                        break;
                    }
                    renderer.Generate(opt.m_size, seeds[static_cast<std::size_t>(i)]);
                    composer.PaintSlot(
                        &dc, nSlot, bAnswers,
                        Caption(opt, i, seeds[static_cast<std::size_t>(i)], bAnswers));
                }
                site_sheet_page(dc.GetOps().data(), static_cast<int>(dc.GetOps().size()),
                                bAnswers ? 1 : 0);
                nAnswerPages += bAnswers ? 1 : 0;
            }
        }
        std::string strSeeds;
        for (unsigned n : seeds) {
            strSeeds += (strSeeds.empty() ? "" : ",") + std::to_string(n);
        }
        strJson = "{\"pages\":" + std::to_string(nPages + nAnswerPages) +
                  ",\"answerPages\":" + std::to_string(nAnswerPages) + ",\"separate\":" +
                  (opt.m_nAnswers == CRenderOptions::ANSWERS_SEPARATE ? "true" : "false") +
                  ",\"width\":" + std::to_string(static_cast<int>(area.cx)) +
                  ",\"height\":" + std::to_string(static_cast<int>(area.cy)) +
                  ",\"dpi\":" + std::to_string(kSheetDpi) + ",\"seeds\":[" + strSeeds + "]}";
    }
    // The renderer made its own platform current while it lived.
    AfxSetPlatform(pPage);
    s_result = strJson;
    return s_result.c_str();
}

// The picture of one maze that tressaline-render writes as PNG or SVG by default (unit 4,
// no margin, no marks, no footer), its operations given to Module.onPicture. Returns JSON:
// {"error": message} or {"width": w, "height": h} in pixels.
EMSCRIPTEN_KEEPALIVE const char* tressaline_picture(const char* pszSize, double fSeed) {
    static std::string s_result;
    CMazeSize size;
    std::string strError;
    if (!CMazeSize::Parse(pszSize != nullptr ? pszSize : "", size, strError)) {
        s_result = "{\"error\":" + JsonString(strError) + "}";
        return s_result.c_str();
    }
    if (!(fSeed >= 0 && fSeed <= 4294967295.0) || fSeed != std::floor(fSeed)) {
        s_result = "{\"error\":\"the seed is a whole number from 0 to 4294967295\"}";
        return s_result.c_str();
    }
    IPlatform* pPage = &AfxGetPlatform();
    {
        CMazeRenderer renderer;
        CSheetContent content;
        content.size = size;
        CPageComposer composer(renderer, content);
        renderer.Generate(size, static_cast<unsigned>(fSeed));
        CCanvasDC dc(1.0);
        dc.SetTextMeasure(&g_measure);
        const int nUnit = CRenderOptions::DEFAULT_UNIT;
        const CSize picture = composer.PictureSize(&dc, nUnit, 0, std::string());
        composer.PaintPicture(&dc, nUnit, 0, 0, FALSE, std::string());
        site_picture(dc.GetOps().data(), static_cast<int>(dc.GetOps().size()));
        s_result = "{\"width\":" + std::to_string(picture.cx) +
                   ",\"height\":" + std::to_string(picture.cy) + "}";
    }
    AfxSetPlatform(pPage);
    return s_result.c_str();
}

}  // extern "C"
