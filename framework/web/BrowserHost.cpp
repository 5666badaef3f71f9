/*
 * Connects the C++ program to the web page that hosts it. Outgoing calls go through the
 * CBrowserHost methods, which turn strings, rectangles and flags into plain numbers and pointers
 * for small JavaScript functions, and these call Module.webHost. Incoming events arrive at the
 * exported C functions at the end and are passed to the platform object registered with
 * AttachPlatform. Until one is registered, those events do nothing or return a neutral answer.
 * Module.webHost must exist before the first outgoing call.
 */
#include "BrowserHost.h"

#include <emscripten.h>

#include "WebPlatform.h"

namespace {
// Not owned here: nothing in this code deletes it, so whoever attaches a platform must keep it
// alive until another one, or null, is attached.
CWebPlatform* g_pPlatform = nullptr;
}

// ---- calls into the page ------------------------------------------------------------------

// clang-format off
EM_JS(void, web_set_title, (const char* psz), { Module.webHost.setTitle(UTF8ToString(psz)); });
// The text must be valid JSON, since JSON.parse throws on anything else, an empty string included.
EM_JS(void, web_set_menu, (const char* psz), { Module.webHost.setMenu(JSON.parse(UTF8ToString(psz))); });
EM_JS(void, web_set_accelerators, (const char* psz), {
    Module.webHost.setAccelerators(JSON.parse(UTF8ToString(psz)));
});
// slice copies the pixels out of the program's memory, so the caller may release its buffer as
// soon as this returns. Four bytes a pixel: a 16 by 16 icon takes 1024.
EM_JS(void, web_set_icon, (int id, int w, int h, const unsigned char* p, int page), {
    Module.webHost.setIcon(id, w, h, HEAPU8.slice(p, p + 4 * w * h), page !== 0);
});
EM_JS(int, web_viewport_width, (), { return Module.webHost.viewportWidth(); });
EM_JS(int, web_viewport_height, (), { return Module.webHost.viewportHeight(); });
EM_JS(int, web_menu_bar_height, (), { return Module.webHost.menuBarHeight(); });
EM_JS(double, web_device_pixel_ratio, (), { return Module.webHost.devicePixelRatio(); });
EM_JS(void, web_set_frame_size, (int w, int h), { Module.webHost.setFrameSize(w, h); });
EM_JS(void, web_set_view_rect, (int l, int t, int r, int b), { Module.webHost.setViewRect(l, t, r, b); });
EM_JS(void, web_request_paint, (), { Module.webHost.requestPaint(); });
// p is a byte address and HEAPF32 is indexed by floats, hence the shift: address 4096 is index
// 1024. subarray copies nothing, so the page sees the caller's own buffer, and the numbers hold
// only while that buffer stays unchanged.
EM_JS(void, web_draw_view, (const float* p, int n, int w, int h, int keep), {
    Module.webHost.drawView(HEAPF32.subarray(p >> 2, (p >> 2) + n), w, h, keep);
});
// nr counts rectangles, not integers; each takes five integers, so two rectangles span ten. Both
// arrays are views of the caller's memory, as in web_draw_view.
EM_JS(void, web_draw_over, (const float* p, int n, const int* r, int nr), {
    Module.webHost.drawOver(HEAPF32.subarray(p >> 2, (p >> 2) + n), HEAP32.subarray(r >> 2, (r >> 2) + 5 * nr));
});
EM_JS(void, web_message_box, (const char* text, const char* caption, int type), {
    Module.webHost.messageBox(UTF8ToString(text), UTF8ToString(caption), type);
});
EM_JS(void, web_show_dialog, (const char* psz), { Module.webHost.showDialog(JSON.parse(UTF8ToString(psz))); });
// Copies the operations with slice, unlike the drawing calls above, so the page can go on using
// them after the caller's buffer is gone.
EM_JS(void, web_print_page, (const float* p, int n, int l, int t, int r, int b, int dpi, int preview), {
    Module.webHost.printPage(HEAPF32.slice(p >> 2, (p >> 2) + n), l, t, r, b, dpi, preview !== 0);
});
EM_JS(double, web_text_advance, (const char* psz, int weight), {
    return Module.webHost.textAdvance(UTF8ToString(psz), weight);
});
EM_JS(double, web_font_ascent, (int weight), { return Module.webHost.fontMetrics(weight).ascent; });
EM_JS(double, web_font_descent, (int weight), { return Module.webHost.fontMetrics(weight).descent; });
// clang-format on

double CBrowserHost::TextAdvance(const std::string& str, int nWeight) {
    return web_text_advance(str.c_str(), nWeight);
}
CTextMetrics CBrowserHost::FontMetrics(int nWeight) {
    const double fAscent = web_font_ascent(nWeight);
    const double fDescent = web_font_descent(nWeight);
    // The third value is the sum of the other two, so an ascent of 12 and a descent of 4 give 16.
    return CTextMetrics{fAscent, fDescent, fAscent + fDescent};
}

void CBrowserHost::SetTitle(const std::string& title) {
    web_set_title(title.c_str());
}
void CBrowserHost::SetMenu(const std::string& json) {
    web_set_menu(json.c_str());
}
void CBrowserHost::SetAccelerators(const std::string& json) {
    web_set_accelerators(json.c_str());
}
void CBrowserHost::SetIcon(UINT nID, int nWidth, int nHeight, const std::uint8_t* pRgba,
                           bool bPageIcon) {
    web_set_icon(static_cast<int>(nID), nWidth, nHeight, pRgba, bPageIcon ? 1 : 0);
}
CSize CBrowserHost::GetViewportSize() {
    return CSize(web_viewport_width(), web_viewport_height());
}
int CBrowserHost::GetMenuBarHeight() {
    return web_menu_bar_height();
}
double CBrowserHost::GetDevicePixelRatio() {
    return web_device_pixel_ratio();
}
void CBrowserHost::SetFrameSize(int nWidth, int nHeight) {
    web_set_frame_size(nWidth, nHeight);
}
void CBrowserHost::SetViewRect(const CRect& rect) {
    web_set_view_rect(rect.left, rect.top, rect.right, rect.bottom);
}
void CBrowserHost::RequestPaint() {
    web_request_paint();
}
// nOps is the length of pOps in floats, not a number of drawing operations.
void CBrowserHost::DrawView(const float* pOps, std::size_t nOps, int nWidth, int nHeight,
                            std::size_t nKeep) {
    web_draw_view(pOps, static_cast<int>(nOps), nWidth, nHeight, static_cast<int>(nKeep));
}
void CBrowserHost::DrawOver(const float* pOps, std::size_t nOps, const std::vector<CRect>& rects,
                            const std::vector<std::size_t>& ends) {
    // Each rectangle as left, top, right, bottom and the end of its operations.
    std::vector<int> parts;
    parts.reserve(5 * rects.size());
    // Stops at the shorter of the two lists, so a rectangle without an end, or an end without a
    // rectangle, is left out.
    for (std::size_t i = 0; i < rects.size() && i < ends.size(); ++i) {
        const CRect& r = rects[i];
        parts.insert(parts.end(), {r.left, r.top, r.right, r.bottom, static_cast<int>(ends[i])});
    }
    // The count comes from what was actually packed, not from rects.size(), so the page never
    // reads beyond parts when the lists differ in length.
    web_draw_over(pOps, static_cast<int>(nOps), parts.data(), static_cast<int>(parts.size() / 5));
}
void CBrowserHost::ShowMessageBox(const std::string& text, const std::string& caption, UINT nType) {
    web_message_box(text.c_str(), caption.c_str(), static_cast<int>(nType));
}
void CBrowserHost::ShowDialog(const std::string& json) {
    web_show_dialog(json.c_str());
}
void CBrowserHost::PrintPage(const float* pOps, std::size_t nOps, const CRect& extent, int nDpi,
                             bool bPreview) {
    web_print_page(pOps, static_cast<int>(nOps), extent.left, extent.top, extent.right,
                   extent.bottom, nDpi, bPreview ? 1 : 0);
}

void CBrowserHost::AttachPlatform(CWebPlatform* pPlatform) {
    g_pPlatform = pPlatform;
}

// ---- what the page reports ----------------------------------------------------------------

extern "C" {
// EMSCRIPTEN_KEEPALIVE keeps the function exported though no C++ code here calls it, and extern
// "C" keeps its name unmangled for the page.
EMSCRIPTEN_KEEPALIVE void tressaline_web_viewport_changed() {
    if (g_pPlatform != nullptr) {
        g_pPlatform->OnViewportChanged();
    }
}

EMSCRIPTEN_KEEPALIVE void tressaline_web_paint() {
    if (g_pPlatform != nullptr) {
        g_pPlatform->PaintView();
    }
}

EMSCRIPTEN_KEEPALIVE int tressaline_web_command(unsigned nID, int bFromKey) {
    // Without a platform the answer is 0.
    return g_pPlatform != nullptr ? g_pPlatform->Command(nID, bFromKey != 0) : 0;
}

// The JSON stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tressaline_web_menu_state(int nPopup) {
    // Static so that the returned pointer outlives the call; without a platform the page still
    // gets valid JSON, an empty array.
    static std::string s_json;
    s_json = g_pPlatform != nullptr ? g_pPlatform->MenuState(nPopup) : "[]";
    return s_json.c_str();
}
}
