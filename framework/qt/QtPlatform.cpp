#include "QtPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <span>
#include <vector>

#include "QtDialogWindow.h"
#include "QtFrameWindow.h"
#include "QtMenuCmdUI.h"
#include "QtResources.h"
#include "QtViewWindow.h"
#include "framework/Dialog.h"
#include "framework/FrameWnd.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"

namespace {
// Show commands beyond the framework's own.
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;

// The outer size of a frame whose creation leaves it to the system.
constexpr int kDefaultFrameWidth = 640;
constexpr int kDefaultFrameHeight = 480;

// Message box types and results beyond the framework's own.
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

CRect ToCRect(const QRect& r) {
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// The longest path that a message box shows whole, in characters. A longer one keeps its
// first kPathHead characters and its end, where the file name is, around an ellipsis, so
// that the box stays a few lines high whatever the path.
constexpr qsizetype kMaxShownPath = 100;
constexpr qsizetype kPathHead = 40;

QString ElideMiddle(const QString& path) {
    if (path.size() <= kMaxShownPath) {
        return path;
    }
    // The cuts never split a character that takes two UTF-16 units.
    qsizetype nHead = kPathHead;
    if (path.at(nHead).isLowSurrogate()) {
        --nHead;
    }
    qsizetype nTail = path.size() - (kMaxShownPath - kPathHead - 1);
    if (path.at(nTail).isLowSurrogate()) {
        ++nTail;
    }
    return path.left(nHead) + QChar(0x2026) + path.mid(nTail);
}

// The text of a message box with its long paths elided in the middle: every quoted part
// within one line, and every other run of characters without spaces or quotes (a path
// given without quotes). Everything else, and every short path, stays as it is.
QString ElideLongPaths(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'"') {
            const qsizetype nClose = text.indexOf(u'"', i + 1);
            const qsizetype nLineEnd = text.indexOf(u'\n', i + 1);
            if (nClose > 0 && (nLineEnd < 0 || nClose < nLineEnd)) {
                shown += c;
                shown += ElideMiddle(text.mid(i + 1, nClose - i - 1));
                shown += c;
                i = nClose + 1;
                continue;
            }
            shown += c;  // a quote that closes nothing
            ++i;
            continue;
        }
        if (c.isSpace()) {
            shown += c;
            ++i;
            continue;
        }
        qsizetype nEnd = i;
        while (nEnd < text.size() && !text.at(nEnd).isSpace() && text.at(nEnd) != u'"') {
            ++nEnd;
        }
        shown += ElideMiddle(text.mid(i, nEnd - i));
        i = nEnd;
    }
    return shown;
}
}  // namespace

struct CQtPlatform::Window {
    HWND hWnd = nullptr;
    CWnd* pWnd = nullptr;         // null once the CWnd has been told of the destruction
    CFrameWnd* pFrame = nullptr;  // the same object when the window is a frame
    HWND hParent = nullptr;
    std::vector<HWND> children;
    QPointer<QWidget> pWidget;
    std::string title;
    CDC* pPaintDC = nullptr;  // the device context of the paint in progress
};

CQtPlatform::CQtPlatform() {
    // The program ends when the framework posts its quit message, not when Qt sees the
    // last window go.
    QApplication::setQuitOnLastWindowClosed(false);
}

CQtPlatform::~CQtPlatform() {
    for (auto& [id, pWindow] : m_windows) {
        // A CWnd that outlives the platform must not call it any more.
        if (pWindow->pWnd != nullptr && pWindow->pWnd->m_hWnd == pWindow->hWnd) {
            pWindow->pWnd->m_hWnd = nullptr;
        }
        if (pWindow->hParent == nullptr && pWindow->pWidget != nullptr) {
            delete pWindow->pWidget.data();
        }
    }
}

CQtPlatform::Window* CQtPlatform::Find(HWND hWnd) const {
    const auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hWnd));
    return it != m_windows.end() ? it->second.get() : nullptr;
}

QWidget* CQtPlatform::GetWidget(HWND hWnd) const {
    const Window* pWindow = Find(hWnd);
    return pWindow != nullptr ? pWindow->pWidget.data() : nullptr;
}

HWND CQtPlatform::Register(CWnd* pWnd, HWND hParent, QWidget* pWidget) {
    auto pWindow = std::make_unique<Window>();
    // Handles are numbers that are never used twice, so that a stale handle finds nothing.
    const std::uintptr_t id = m_nNextId++;
    pWindow->hWnd = reinterpret_cast<HWND>(id);
    pWindow->pWnd = pWnd;
    pWindow->hParent = hParent;
    pWindow->pWidget = pWidget;
    if (Window* pParent = Find(hParent)) {
        pParent->children.push_back(pWindow->hWnd);
    }
    const HWND h = pWindow->hWnd;
    m_windows.emplace(id, std::move(pWindow));
    return h;
}

HWND CQtPlatform::CreateFrameWindow(CFrameWnd* pWnd, const CREATESTRUCT& cs, const CMenuRes* pMenu,
                                    const CAccelTableRes* pAccel, const CIconRes* pIcon) {
    const HWND h = Register(pWnd, nullptr, nullptr);
    Window* pWindow = Find(h);
    pWindow->pFrame = pWnd;
    auto* pFrame = new CQtFrameWindow(*this, h);
    pWindow->pWidget = pFrame;
    if (pMenu != nullptr) {
        pFrame->SetMenu(*pMenu);
    }
    if (pAccel != nullptr) {
        pFrame->SetAccelerators(*pAccel);
    }
    if (pIcon != nullptr) {
        pFrame->setWindowIcon(QIcon(QPixmap::fromImage(QtIconImage(*pIcon))));
    }
    SetWindowText(h, cs.lpszName != nullptr ? cs.lpszName : "");
    const int cx = cs.cx == CW_USEDEFAULT ? kDefaultFrameWidth : cs.cx;
    const int cy = cs.cy == CW_USEDEFAULT ? kDefaultFrameHeight : cs.cy;
    pFrame->SetInitialOuterSize(QSize(cx, cy));
    // Without a position the system places the window when it is shown.
    if (cs.x != CW_USEDEFAULT && cs.y != CW_USEDEFAULT) {
        pFrame->move(cs.x, cs.y);
    }
    return h;
}

HWND CQtPlatform::CreateChildWindow(CWnd* pWnd, HWND hParent, const CREATESTRUCT& cs) {
    QWidget* pParentWidget = GetWidget(hParent);
    if (pParentWidget == nullptr) {
        return nullptr;
    }
    const HWND h = Register(pWnd, hParent, nullptr);
    auto* pView = new CQtViewWindow(*this, h, nullptr);
    Find(h)->pWidget = pView;
    auto* pFrame = dynamic_cast<CQtFrameWindow*>(pParentWidget);
    if (pFrame != nullptr && pFrame->centralWidget() == nullptr) {
        // The first child of a frame fills its client area.
        pFrame->setCentralWidget(pView);
    } else {
        pView->setParent(pParentWidget);
        if (cs.cx != CW_USEDEFAULT && cs.cy != CW_USEDEFAULT) {
            pView->setGeometry(cs.x == CW_USEDEFAULT ? 0 : cs.x, cs.y == CW_USEDEFAULT ? 0 : cs.y,
                               cs.cx, cs.cy);
        }
    }
    pView->setVisible((cs.style & WS_VISIBLE) != 0 || pFrame != nullptr);
    return h;
}

void CQtPlatform::DestroyTree(HWND hWnd) {
    Window* pWindow = Find(hWnd);
    if (pWindow == nullptr) {
        return;
    }
    // Children go first. The list is copied: a child's PostNcDestroy may destroy more.
    const std::vector<HWND> children = pWindow->children;
    for (HWND hChild : children) {
        DestroyTree(hChild);
    }
    pWindow = Find(hWnd);
    if (pWindow == nullptr) {
        return;
    }
    if (auto* pFrame = dynamic_cast<CQtFrameWindow*>(pWindow->pWidget.data())) {
        pFrame->Detach();
    } else if (auto* pView = dynamic_cast<CQtViewWindow*>(pWindow->pWidget.data())) {
        pView->Detach();
    }
    CWnd* pWnd = pWindow->pWnd;
    pWindow->pWnd = nullptr;
    pWindow->pFrame = nullptr;
    if (pWnd != nullptr && pWnd->m_hWnd == hWnd) {
        pWnd->m_hWnd = nullptr;
        pWnd->PostNcDestroy();  // frames and views delete themselves here
    }
}

void CQtPlatform::DestroyWindow(HWND hWnd) {
    Window* pWindow = Find(hWnd);
    if (pWindow == nullptr) {
        return;
    }
    // The widgets go only after the whole tree has been told: the call may come from
    // inside one of their own event handlers, so they are deleted from the event loop.
    QPointer<QWidget> pWidget = pWindow->pWidget;
    const HWND hParent = pWindow->hParent;
    DestroyTree(hWnd);

    // Forget the records of the tree.
    std::vector<HWND> pending{hWnd};
    while (!pending.empty()) {
        const HWND h = pending.back();
        pending.pop_back();
        if (Window* p = Find(h)) {
            pending.insert(pending.end(), p->children.begin(), p->children.end());
            m_windows.erase(reinterpret_cast<std::uintptr_t>(h));
        }
    }
    if (Window* pParent = Find(hParent)) {
        std::erase(pParent->children, hWnd);
    }
    if (pWidget != nullptr) {
        pWidget->hide();
        pWidget->deleteLater();
    }
}

void CQtPlatform::ShowWindow(HWND hWnd, int nCmdShow) {
    QWidget* pWidget = GetWidget(hWnd);
    if (pWidget == nullptr) {
        return;
    }
    switch (nCmdShow) {
        case SW_HIDE:
            pWidget->hide();
            return;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            pWidget->showMinimized();
            return;
        case SW_SHOWMAXIMIZED:
            pWidget->showMaximized();
            break;
        default:
            pWidget->show();
            break;
    }
    if (pWidget->isWindow()) {
        pWidget->raise();
        pWidget->activateWindow();
    }
}

void CQtPlatform::SetWindowText(HWND hWnd, const std::string& text) {
    Window* pWindow = Find(hWnd);
    if (pWindow == nullptr) {
        return;
    }
    pWindow->title = text;
    if (pWindow->pWidget != nullptr) {
        // "[*]" would be taken for the modified mark; "[*][*]" shows it as it is.
        QString title = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        pWindow->pWidget->setWindowTitle(title);
    }
}

std::string CQtPlatform::GetWindowText(HWND hWnd) {
    const Window* pWindow = Find(hWnd);
    return pWindow != nullptr ? pWindow->title : std::string();
}

CRect CQtPlatform::GetWindowRect(HWND hWnd) {
    const QWidget* pWidget = GetWidget(hWnd);
    if (pWidget == nullptr) {
        return CRect();
    }
    if (pWidget->isWindow()) {
        return ToCRect(pWidget->frameGeometry());
    }
    return ToCRect(QRect(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size()));
}

CRect CQtPlatform::GetClientRect(HWND hWnd) {
    const QWidget* pWidget = GetWidget(hWnd);
    if (pWidget == nullptr) {
        return CRect();
    }
    QSize size = pWidget->size();
    if (const auto* pFrame = dynamic_cast<const CQtFrameWindow*>(pWidget)) {
        // The client area of a frame is what lies below its menu bar.
        if (const QWidget* pCentral = pFrame->centralWidget()) {
            size = pCentral->size();
        } else if (const QWidget* pMenu = pFrame->menuWidget()) {
            size.setHeight(std::max(0, size.height() - pMenu->height()));
        }
    }
    return CRect(0, 0, size.width(), size.height());
}

void CQtPlatform::MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    Window* pWindow = Find(hWnd);
    QWidget* pWidget = pWindow != nullptr ? pWindow->pWidget.data() : nullptr;
    if (pWidget == nullptr) {
        return;
    }
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    if (auto* pFrame = dynamic_cast<CQtFrameWindow*>(pWidget)) {
        // The outer rectangle. What is already so is left alone: a window moved onto its
        // own rectangle gets no size change, and a maximised one stays maximised.
        const QRect outer = pFrame->frameGeometry();
        if (outer.topLeft() != QPoint(x, y)) {
            pFrame->move(x, y);
        }
        if (outer.size() != QSize(nWidth, nHeight)) {
            pFrame->SetOuterSize(QSize(nWidth, nHeight));
        }
    } else if (pWidget->geometry() != QRect(x, y, nWidth, nHeight)) {
        pWidget->setGeometry(x, y, nWidth, nHeight);
    }
    if (bRepaint) {
        // The whole window, its children included.
        std::vector<HWND> pending{hWnd};
        while (!pending.empty()) {
            const Window* p = Find(pending.back());
            pending.pop_back();
            if (p == nullptr) {
                continue;
            }
            if (p->pWidget != nullptr) {
                p->pWidget->update();
            }
            pending.insert(pending.end(), p->children.begin(), p->children.end());
        }
    }
}

void CQtPlatform::Invalidate(HWND hWnd, BOOL) {
    // Every paint of a view erases its window first, so both kinds of invalidation erase.
    if (QWidget* pWidget = GetWidget(hWnd)) {
        pWidget->update();
    }
}

void CQtPlatform::RecalcLayout(HWND hFrame) {
    // The central widget fills the client area; this settles its geometry now, also before
    // the window is first shown.
    if (QWidget* pWidget = GetWidget(hFrame); pWidget != nullptr && pWidget->layout() != nullptr) {
        pWidget->layout()->activate();
    }
}

void CQtPlatform::DefWindowProc(HWND, const MSG&) {
    // Qt does the default work of every message itself (painting, sizing, closing goes
    // through the frame's WM_CLOSE); nothing is left to do here.
}

CDC* CQtPlatform::BeginPaint(HWND hWnd) {
    const Window* pWindow = Find(hWnd);
    return pWindow != nullptr ? pWindow->pPaintDC : nullptr;
}

void CQtPlatform::EndPaint(HWND) {}

void CQtPlatform::Paint(HWND hWnd, CDC* pDC) {
    Window* pWindow = Find(hWnd);
    if (pWindow == nullptr || pWindow->pWnd == nullptr) {
        return;
    }
    pWindow->pPaintDC = pDC;
    MSG msg;
    msg.message = WM_PAINT;
    CWnd* pWnd = pWindow->pWnd;
    pWnd->SendMessage(msg);
    // The window may have gone during the paint.
    if (Window* pAfter = Find(hWnd)) {
        pAfter->pPaintDC = nullptr;
    }
}

BOOL CQtPlatform::Deliver(HWND hWnd, const MSG& msg) {
    const Window* pWindow = Find(hWnd);
    if (pWindow == nullptr || pWindow->pWnd == nullptr) {
        return FALSE;
    }
    return pWindow->pWnd->SendMessage(msg);
}

void CQtPlatform::Command(HWND hFrame, UINT nID, bool bCheckEnabled) {
    const Window* pWindow = Find(hFrame);
    if (pWindow == nullptr || pWindow->pFrame == nullptr) {
        return;
    }
    if (bCheckEnabled) {
        // A command whose update handler disables it is not sent.
        CCmdUI state(nID);
        if (pWindow->pFrame->UpdateCommandUI(&state) && !state.m_bEnabled) {
            return;
        }
    }
    m_nLastCommand = nID;
    ++m_nCommands;
    m_bLastCommandHandled = FALSE;
    MSG msg;
    msg.message = WM_COMMAND;
    msg.wParam = nID;
    m_bLastCommandHandled = Deliver(hFrame, msg);
}

void CQtPlatform::UpdateMenu(HWND hFrame, QMenu* pMenu) {
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator() || pAction->menu() != nullptr) {
            continue;
        }
        const Window* pWindow = Find(hFrame);  // a handler may have destroyed the frame
        if (pWindow == nullptr || pWindow->pFrame == nullptr) {
            return;
        }
        const UINT nID = pAction->data().toUInt();
        if (nID == 0) {
            continue;
        }
        CQtMenuCmdUI state(nID, pAction);
        pWindow->pFrame->UpdateCommandUI(&state);
    }
}

QWidget* CQtPlatform::OwnerWidget(HWND hOwner) const {
    if (QWidget* pWidget = GetWidget(hOwner)) {
        return pWidget->window();
    }
    return QApplication::activeWindow();
}

int CQtPlatform::MessageBox(HWND hOwner, const std::string& text, const std::string& caption,
                            UINT nType) {
    QMessageBox box(OwnerWidget(hOwner));
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    box.setTextFormat(Qt::PlainText);
    box.setText(ElideLongPaths(QtDisplayText(text)));
    switch (nType & MB_ICONMASK) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    // The buttons of the type, each with its result; the first is the default, the last the
    // one that Esc and the close box choose. Plain buttons with plain names, not the
    // standard ones, which some styles decorate with pictures.
    struct Button {
        const char* pszText;
        QMessageBox::ButtonRole role;
        int nResult;
    };
    static constexpr Button kOk[] = {{"OK", QMessageBox::AcceptRole, IDOK}};
    static constexpr Button kOkCancel[] = {{"OK", QMessageBox::AcceptRole, IDOK},
                                           {"Cancel", QMessageBox::RejectRole, IDCANCEL}};
    static constexpr Button kYesNo[] = {{"Yes", QMessageBox::YesRole, IDYES},
                                        {"No", QMessageBox::NoRole, IDNO}};
    std::span<const Button> buttons = kOk;
    if ((nType & MB_TYPEMASK) == MB_OKCANCEL) {
        buttons = kOkCancel;
    } else if ((nType & MB_TYPEMASK) == MB_YESNO) {
        buttons = kYesNo;
    }
    std::vector<QPushButton*> pushButtons;
    for (const Button& button : buttons) {
        pushButtons.push_back(box.addButton(QString::fromLatin1(button.pszText), button.role));
    }
    box.setDefaultButton(pushButtons.front());
    box.setEscapeButton(pushButtons.back());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    for (std::size_t i = 0; i < pushButtons.size(); ++i) {
        if (box.clickedButton() == pushButtons[i]) {
            return buttons[i].nResult;
        }
    }
    return buttons.back().nResult;  // closed without a button
}

INT_PTR CQtPlatform::DoModal(CDialog* pDialog, const CDialogRes& dialog, HWND hParent) {
    CQtDialogWindow window(pDialog, dialog, OwnerWidget(hParent));
    window.setWindowModality(Qt::ApplicationModal);
    const HWND h = Register(pDialog, nullptr, &window);
    pDialog->m_hWnd = h;
    struct Unregister {
        CQtPlatform& platform;
        HWND h;
        CDialog* pDialog;
        ~Unregister() {
            platform.m_windows.erase(reinterpret_cast<std::uintptr_t>(h));
            if (pDialog->m_hWnd == h) {
                pDialog->m_hWnd = nullptr;
            }
        }
    } unregister{*this, h, pDialog};

    pDialog->OnInitDialog();
    if (pDialog->IsEnded()) {
        return pDialog->GetResult();
    }
    window.exec();
    // Ended by its own buttons, Esc or the close box, which all reach the CDialog; a
    // dialog that Qt closed otherwise counts as cancelled.
    return pDialog->IsEnded() ? pDialog->GetResult() : IDCANCEL;
}

int CQtPlatform::Run() {
    int nExitCode = 0;
    if (TakeQuitMessage(&nExitCode)) {
        return nExitCode;  // the program ended before its loop began
    }
    m_bInRun = true;
    const int nResult = QApplication::exec();
    m_bInRun = false;
    if (TakeQuitMessage(&nExitCode)) {
        return nExitCode;
    }
    return nResult;
}

void CQtPlatform::PostQuitMessage(int nExitCode) {
    m_bQuitPosted = true;
    m_nExitCode = nExitCode;
    if (m_bInRun) {
        // Like a posted message: the handler that asked finishes first, then the loop ends.
        QMetaObject::invokeMethod(
            qApp, [nExitCode] { QCoreApplication::exit(nExitCode); }, Qt::QueuedConnection);
    }
}

BOOL CQtPlatform::TakeQuitMessage(int* pnExitCode) {
    if (!m_bQuitPosted) {
        return FALSE;
    }
    m_bQuitPosted = false;
    if (pnExitCode != nullptr) {
        *pnExitCode = m_nExitCode;
    }
    return TRUE;
}

void CQtPlatform::LoadProfileSettings(const std::string& appName) {
    // The standard store of the application, at the place Qt chooses for it; nothing is
    // read from it yet and nothing is written.
    QString app = QCoreApplication::applicationName();
    if (app.isEmpty()) {
        app = QString::fromUtf8(appName.data(), static_cast<qsizetype>(appName.size()));
    }
    QString organization = QCoreApplication::organizationName();
    if (organization.isEmpty()) {
        organization = app;
    }
    m_pSettings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                              organization, app);
}
