#include "QtFrameWindow.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShortcut>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "QtPlatform.h"
#include "QtResources.h"
#include "framework/Resources.h"

namespace {
// How long after the first show the opening size is fitted to newly known decorations:
// the window manager tells them shortly after it maps the window.
constexpr int kFitIntervalMs = 25;
constexpr int kFitTicks = 80;
}  // namespace

CQtFrameWindow::CQtFrameWindow(CQtPlatform& platform, HWND hWnd)
    : m_platform(platform), m_hWnd(hWnd) {
    // The menu bar stays inside the window on every desktop, so that the client area is
    // what lies below it.
    menuBar()->setNativeMenuBar(false);
    // No minimum size: the frame itself decides what happens after a size change.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    m_fitTimer.setInterval(kFitIntervalMs);
    connect(&m_fitTimer, &QTimer::timeout, this, [this] {
        FitInitialSize();
        if (++m_nFitTicks >= kFitTicks) {
            m_fitTimer.stop();
            m_szInitialOuter = QSize();
        }
    });
}

void CQtFrameWindow::SetMenu(const CMenuRes& menu) {
    QMenuBar* pBar = menuBar();
    for (const CMenuPopupRes& popup : menu.popups) {
        QMenu* pMenu = pBar->addMenu(QString::fromUtf8(popup.pszText));
        for (const CMenuItemRes& item : popup.items) {
            if (item.nID == 0) {
                pMenu->addSeparator();
                continue;
            }
            // The text after the tab is shown at the right as the shortcut; the keys
            // themselves belong to the accelerator table, so the action gets no shortcut.
            QAction* pAction = pMenu->addAction(QString::fromUtf8(item.pszText));
            pAction->setData(item.nID);
            const UINT nID = item.nID;
            connect(pAction, &QAction::triggered, this,
                    [this, nID] { m_platform.Command(m_hWnd, nID, false); });
        }
        connect(pMenu, &QMenu::aboutToShow, this,
                [this, pMenu] { m_platform.UpdateMenu(m_hWnd, pMenu); });
    }
}

void CQtFrameWindow::SetAccelerators(const CAccelTableRes& table) {
    std::vector<QKeySequence> seen;
    for (const CAccelRes& accel : table.entries) {
        const QKeySequence keys = QtAccelKeySequence(accel);
        if (keys.isEmpty()) {
            std::fprintf(stderr, "tressaline: accelerator key 0x%X of command %u has no key here\n",
                         accel.key, static_cast<unsigned>(accel.cmd));
        } else if (std::find(seen.begin(), seen.end(), keys) == seen.end()) {
            // The first entry for a key wins, as a search of the table in order would find.
            seen.push_back(keys);
            auto* pShortcut = new QShortcut(keys, this);
            pShortcut->setContext(Qt::WindowShortcut);
            const UINT nID = accel.cmd;
            connect(pShortcut, &QShortcut::activated, this,
                    [this, nID] { m_platform.Command(m_hWnd, nID, true); });
        }
        if ((accel.fVirt & FEND_OF_TABLE) != 0) {
            break;
        }
    }
}

QSize CQtFrameWindow::DecorationSize() const {
    return frameGeometry().size() - size();
}

void CQtFrameWindow::SetOuterSize(QSize outer) {
    resize((outer - DecorationSize()).expandedTo(QSize(1, 1)));
}

void CQtFrameWindow::SetInitialOuterSize(QSize outer) {
    m_szInitialOuter = outer;
    m_szFittedDecoration = DecorationSize();
    SetOuterSize(outer);
}

void CQtFrameWindow::FitInitialSize() {
    if (!m_szInitialOuter.isValid() || !isVisible() || windowState() != Qt::WindowNoState) {
        return;
    }
    // Only news about the decorations refits; any other size change stands.
    const QSize decoration = DecorationSize();
    if (decoration != m_szFittedDecoration) {
        m_szFittedDecoration = decoration;
        SetOuterSize(m_szInitialOuter);
    }
}

bool CQtFrameWindow::event(QEvent* pEvent) {
    const bool bResult = QMainWindow::event(pEvent);
    switch (pEvent->type()) {
        case QEvent::Show:
            if (m_szInitialOuter.isValid() && !m_fitTimer.isActive() && m_nFitTicks == 0) {
                m_fitTimer.start();
            }
            FitInitialSize();
            break;
        case QEvent::Move:
        case QEvent::WindowActivate:
            FitInitialSize();
            break;
        default:
            break;
    }
    return bResult;
}

UINT CQtFrameWindow::SizeType() const {
    if (isMinimized()) {
        return SIZE_MINIMIZED;
    }
    return isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void CQtFrameWindow::SendSize(UINT nType) {
    if (m_hWnd == nullptr) {
        return;
    }
    MSG msg;
    msg.message = WM_SIZE;
    msg.wParam = nType;
    if (nType != SIZE_MINIMIZED) {
        const CRect client = m_platform.GetClientRect(m_hWnd);
        msg.x = client.Width();
        msg.y = client.Height();
    }
    m_platform.Deliver(m_hWnd, msg);
}

void CQtFrameWindow::resizeEvent(QResizeEvent* pEvent) {
    QMainWindow::resizeEvent(pEvent);
    SendSize(SizeType());
}

void CQtFrameWindow::changeEvent(QEvent* pEvent) {
    QMainWindow::changeEvent(pEvent);
    if (pEvent->type() != QEvent::WindowStateChange) {
        return;
    }
    // Minimising changes no size here and restoring may not either, yet the frame hears of
    // both; maximising usually brings a resize as well, and a second WM_SIZE does no harm.
    constexpr Qt::WindowStates kSizeStates = Qt::WindowMinimized | Qt::WindowMaximized;
    const auto* pChange = static_cast<QWindowStateChangeEvent*>(pEvent);
    if ((pChange->oldState() & kSizeStates) != (windowState() & kSizeStates)) {
        SendSize(SizeType());
    }
}

void CQtFrameWindow::closeEvent(QCloseEvent* pEvent) {
    if (m_hWnd == nullptr || m_platform.GetWidget(m_hWnd) != this) {
        pEvent->accept();
        return;
    }
    // The frame decides: its WM_CLOSE handler destroys the window or leaves it open.
    pEvent->ignore();
    MSG msg;
    msg.message = WM_CLOSE;
    m_platform.Deliver(m_hWnd, msg);
}
