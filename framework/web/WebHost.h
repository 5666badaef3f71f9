// What the web platform asks of the page: the browser side of each window, dialog and
// paint. The page's script implements it (BrowserHost.cpp passes each call on); tests use a
// fake that records the calls. Sizes are CSS pixels unless they say device pixels. The page
// measures the text that the canvas device contexts lay out, with the canvas's own fonts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/web/CanvasDC.h"

class IWebHost : public ICanvasTextMeasure {
public:
    virtual ~IWebHost() = default;

    // The page's title.
    virtual void SetTitle(const std::string& title) = 0;
    // The menu bar, as JSON: [{"text": "&File", "items": [{"id": 57600, "text":
    // "&New\tCtrl+N"}, {"id": 0, "text": ""}, ...]}, ...]; a separator has id 0.
    virtual void SetMenu(const std::string& json) = 0;
    // The keys that send commands, as JSON: [{"key": 78, "ctrl": true, "shift": false,
    // "alt": false, "cmd": 57600}, ...], virtual-key codes, first entry for a key first.
    virtual void SetAccelerators(const std::string& json) = 0;
    // An icon as RGBA pixels, row by row from the top; nID names it for dialogs. The
    // frame's own icon becomes the page's icon.
    virtual void SetIcon(UINT nID, int nWidth, int nHeight, const std::uint8_t* pRgba,
                         bool bPageIcon) = 0;

    // The browser window's inner size: what the frame fills.
    virtual CSize GetViewportSize() = 0;
    // The height of the menu bar as laid out.
    virtual int GetMenuBarHeight() = 0;
    // Device pixels per CSS pixel.
    virtual double GetDevicePixelRatio() = 0;
    // The page's frame becomes this large (larger than the viewport, the page scrolls).
    virtual void SetFrameSize(int nWidth, int nHeight) = 0;
    // The view's canvas covers this rectangle of the frame.
    virtual void SetViewRect(const CRect& rect) = 0;

    // Asks for a paint of the view at the next animation frame.
    virtual void RequestPaint() = 0;
    // Draws a paint's operations (see CanvasDC.h) on the view's canvas, whose backing store
    // becomes nWidth by nHeight device pixels, erased first. When nKeep is not 0, the first
    // nKeep numbers are the view's own picture and the rest a picture over it: the page
    // keeps the canvas as it is between the two aside, for DrawOver.
    virtual void DrawView(const float* pOps, std::size_t nOps, int nWidth, int nHeight,
                          std::size_t nKeep) = 0;
    // Draws the picture over the view's again inside rects (device pixels of the canvas,
    // right and bottom edges excluded): in each, puts back what was kept aside there, then
    // draws its operations, clipped to it: those up to ends[i], from the previous one's end
    // (from 0 for the first). Without a picture kept aside at the canvas's size, asks for a
    // whole paint instead.
    virtual void DrawOver(const float* pOps, std::size_t nOps, const std::vector<CRect>& rects,
                          const std::vector<std::size_t>& ends) = 0;

    // A modal box with one OK button; the page takes no other input while it is open.
    virtual void ShowMessageBox(const std::string& text, const std::string& caption,
                                UINT nType) = 0;
    // A modal dialog from its template, as JSON: {"caption": ..., "cx": .., "cy": ..,
    // "items": [{"kind": "icon"|"text"|"button"|"default", "id": .., "x": .., "y": ..,
    // "cx": .., "cy": .., "text": .., "icon": ..}]}, positions in dialog units.
    virtual void ShowDialog(const std::string& json) = 0;

    // A printed page for the browser's print: the operations in device pixels at nDpi
    // from the top-left corner of the printable area, within extent. bPreview: the page was
    // asked for as a preview, which the browser's print shows as well.
    virtual void PrintPage(const float* pOps, std::size_t nOps, const CRect& extent, int nDpi,
                           bool bPreview) = 0;
};
