// The IWebHost of a real page: each call goes to the page's script object Module.webHost
// (tressaline_web.js). The page's script reaches the platform through the functions that
// BrowserHost.cpp exports, once AttachPlatform has named it.
#pragma once

#include "WebHost.h"

class CWebPlatform;

class CBrowserHost : public IWebHost {
public:
    void SetTitle(const std::string& title) override;
    void SetMenu(const std::string& json) override;
    void SetAccelerators(const std::string& json) override;
    void SetIcon(UINT nID, int nWidth, int nHeight, const std::uint8_t* pRgba,
                 bool bPageIcon) override;
    CSize GetViewportSize() override;
    int GetMenuBarHeight() override;
    double GetDevicePixelRatio() override;
    void SetFrameSize(int nWidth, int nHeight) override;
    void SetViewRect(const CRect& rect) override;
    void RequestPaint() override;
    void DrawView(const float* pOps, std::size_t nOps, int nWidth, int nHeight,
                  std::size_t nKeep) override;
    void DrawOver(const float* pOps, std::size_t nOps, const std::vector<CRect>& rects,
                  const std::vector<std::size_t>& ends) override;
    void ShowMessageBox(const std::string& text, const std::string& caption, UINT nType) override;
    void ShowDialog(const std::string& json) override;
    void PrintPage(const float* pOps, std::size_t nOps, const CRect& extent, int nDpi,
                   bool bPreview) override;

    double TextAdvance(const std::string& str, int nWeight) override;
    CTextMetrics FontMetrics(int nWeight) override;

    // The platform that the page's events go to.
    static void AttachPlatform(CWebPlatform* pPlatform);
};
