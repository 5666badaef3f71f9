// The child window of a view: fills the frame's client area, paints through the view's
// WM_PAINT on a painter device context, and reports mouse presses.
#pragma once

#include <QWidget>

#include "framework/Afx.h"

class CQtPlatform;

class CQtViewWindow : public QWidget {
public:
    CQtViewWindow(CQtPlatform& platform, HWND hWnd, QWidget* pParent);

    HWND GetHandle() const { return m_hWnd; }
    // Stops sending anything to the CWnd: its window is being destroyed.
    void Detach() { m_hWnd = nullptr; }

    // The colour that every paint erases the window to first.
    QColor BackgroundColor() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    void SendMouse(UINT nMessage, QMouseEvent* pEvent);

    CQtPlatform& m_platform;
    HWND m_hWnd;
};
