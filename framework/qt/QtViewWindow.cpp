/*
 * Links a Qt widget to the framework window behind m_hWnd. Painting goes through the platform's
 * Paint, while size changes and mouse buttons become MSG records for its Deliver. Once the handle
 * is null the widget still erases itself but passes nothing on.
 */
#include "QtViewWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "PainterDC.h"
#include "QtPlatform.h"

CQtViewWindow::CQtViewWindow(CQtPlatform& platform, HWND hWnd, QWidget* pParent)
    : QWidget(pParent), m_platform(platform), m_hWnd(hWnd) {
    // Every paint erases first, and the picture depends on the size, so that a size change
    // repaints the whole window rather than only what it uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents, false);
}

QColor CQtViewWindow::BackgroundColor() const {
    // The system's colour for the inside of windows (white in the common styles).
    return palette().color(QPalette::Base);
}

void CQtViewWindow::paintEvent(QPaintEvent* pEvent) {
    QPainter painter(this);
    // Qt does not clear an opaque-paint widget, so this fill has to come first, and also without a
    // handle, or old pixels would stay.
    painter.fillRect(pEvent->rect(), BackgroundColor());
    if (m_hWnd == nullptr) {
        return;
    }
    CPainterDC dc(&painter);
    m_platform.Paint(m_hWnd, &dc);
}

void CQtViewWindow::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    // update() only queues the repaint, so WM_SIZE below is delivered before the view paints at
    // the new size.
    update();
    if (m_hWnd == nullptr) {
        return;
    }
    MSG msg;
    msg.message = WM_SIZE;
    msg.wParam = SIZE_RESTORED;
    msg.x = width();
    msg.y = height();
    m_platform.Deliver(m_hWnd, msg);
}

void CQtViewWindow::SendMouse(UINT nMessage, QMouseEvent* pEvent) {
    if (m_hWnd == nullptr) {
        return;
    }
    UINT nFlags = 0;
    // buttons() is the state after the event: a left release arrives without MK_LBUTTON, a left
    // press with it.
    const Qt::MouseButtons buttons = pEvent->buttons();
    if ((buttons & Qt::LeftButton) != 0) {
        nFlags |= MK_LBUTTON;
    }
    if ((buttons & Qt::RightButton) != 0) {
        nFlags |= MK_RBUTTON;
    }
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers();
    if ((modifiers & Qt::ShiftModifier) != 0) {
        nFlags |= MK_SHIFT;
    }
    if ((modifiers & Qt::ControlModifier) != 0) {
        nFlags |= MK_CONTROL;
    }
    const QPoint pos = pEvent->position().toPoint();
    MSG msg;
    msg.message = nMessage;
    msg.wParam = nFlags;
    msg.x = pos.x();
    msg.y = pos.y();
    m_platform.Deliver(m_hWnd, msg);
}

// Qt's default double-click handler calls this too, so the second press of a double click is sent
// as another button-down message.
void CQtViewWindow::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONDOWN, pEvent);
    } else if (pEvent->button() == Qt::RightButton) {
        SendMouse(WM_RBUTTONDOWN, pEvent);
    }
    // Accepted whatever the button, so that the press does not go on to the parent widget.
    pEvent->accept();
}

void CQtViewWindow::mouseReleaseEvent(QMouseEvent* pEvent) {
    // Only the left button reports its release; a right click is complete with its press.
    if (pEvent->button() == Qt::LeftButton) {
        SendMouse(WM_LBUTTONUP, pEvent);
    }
    pEvent->accept();
}
