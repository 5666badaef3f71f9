// The top-level window of a frame: the menu bar and accelerators from the resources, the
// view as its central widget, no toolbar and no status bar. Size changes and the close box
// go to the frame's CWnd as WM_SIZE and WM_CLOSE.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QTimer>

#include "framework/Afx.h"

class CQtPlatform;
struct CMenuRes;
struct CAccelTableRes;

class CQtFrameWindow : public QMainWindow {
public:
    CQtFrameWindow(CQtPlatform& platform, HWND hWnd);

    HWND GetHandle() const { return m_hWnd; }
    // Stops sending anything to the CWnd: its window is being destroyed.
    void Detach() { m_hWnd = nullptr; }

    void SetMenu(const CMenuRes& menu);
    void SetAccelerators(const CAccelTableRes& table);

    // The size of the frame's decorations (border, caption): the outer size less the size
    // of the window proper. Zero until the window system has told them.
    QSize DecorationSize() const;
    // Sizes the window so that its outer size is outer, as far as the decorations are known.
    void SetOuterSize(QSize outer);
    // The outer size that the window opens with. The decorations are known only once the
    // window is shown, so the size is fitted again when they become known shortly after.
    void SetInitialOuterSize(QSize outer);

protected:
    bool event(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    UINT SizeType() const;
    void SendSize(UINT nType);
    void FitInitialSize();

    CQtPlatform& m_platform;
    HWND m_hWnd;
    QSize m_szInitialOuter;      // invalid once the opening size is settled
    QSize m_szFittedDecoration;  // the decoration size that the last fit allowed for
    QTimer m_fitTimer;
    int m_nFitTicks = 0;
};
