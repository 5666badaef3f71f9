/*
 * Builds the template's controls once, in the constructor, then hands the user's choices to the
 * CDialog. Button clicks, accept and reject all meet in Command, which tells the CDialog and then
 * asks it whether it has ended. Only a yes closes the window, so a handler that leaves the dialog
 * unended keeps it open.
 */
#include "QtDialogWindow.h"

#include <QLabel>
#include <QPushButton>

#include "QtResources.h"
#include "framework/Dialog.h"
#include "framework/Resources.h"

CQtDialogWindow::CQtDialogWindow(CDialog* pDialog, const CDialogRes& dialog, QWidget* pParent)
    : QDialog(pParent), m_pDialog(pDialog) {
    setWindowTitle(QString::fromUtf8(dialog.pszCaption != nullptr ? dialog.pszCaption : ""));
    // The template names a face of its own system; a common sans-serif face of the same
    // point size stands in for it.
    setFont(QtDialogFont());
    // Measured from the font just set, and needed by every MapDialogRect call below.
    m_baseUnits = QtDialogBaseUnits(font());
    setFixedSize(MapDialogRect(0, 0, dialog.cx, dialog.cy).size());
    setSizeGripEnabled(false);

    for (const CDialogItemRes& item : dialog.items) {
        const QRect rect = MapDialogRect(item.x, item.y, item.cx, item.cy);
        const QString text = QtDisplayText(item.pszText != nullptr ? item.pszText : "");
        switch (item.kind) {
            case CDialogControlKind::Icon: {
                // An icon control takes the size of its icon.
                auto* pLabel = new QLabel(this);
                if (const CIconRes* pIcon = AfxFindIcon(item.nIconID)) {
                    const QImage image = QtIconImage(*pIcon);
                    pLabel->setPixmap(QPixmap::fromImage(image));
                    pLabel->setGeometry(QRect(rect.topLeft(), image.size()));
                } else {
                    pLabel->setGeometry(rect);
                }
                break;
            }
            case CDialogControlKind::Text: {
                auto* pLabel = new QLabel(
                    (item.style & SS_NOPREFIX) != 0 ? text : QtStripMnemonics(text), this);
                pLabel->setTextFormat(Qt::PlainText);
                pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                pLabel->setWordWrap(true);
                pLabel->setGeometry(rect);
                break;
            }
            case CDialogControlKind::DefPushButton:
            case CDialogControlKind::PushButton: {
                auto* pButton = new QPushButton(text, this);
                pButton->setGeometry(rect);
                const bool bDefault = item.kind == CDialogControlKind::DefPushButton;
                // A push button in a QDialog is auto-default unless told otherwise; a plain one
                // would then take over Enter when focused.
                pButton->setAutoDefault(bDefault);
                pButton->setDefault(bDefault);
                if (bDefault) {
                    pButton->setFocus();
                }
                const int nID = item.nID;
                connect(pButton, &QPushButton::clicked, this, [this, nID] { Command(nID); });
                break;
            }
        }
    }
}

QRect CQtDialogWindow::MapDialogRect(int x, int y, int cx, int cy) const {
    const int bx = m_baseUnits.width();
    const int by = m_baseUnits.height();
    // Four horizontal units make one base width, eight vertical ones one base height. Multiplying
    // before dividing loses only the last fraction: with a base width of 7, x = 10 gives 70 / 4 =
    // 17, where dividing first would give 10.
    return QRect(x * bx / 4, y * by / 8, cx * bx / 4, cy * by / 8);
}

void CQtDialogWindow::Command(int nID) {
    if (nID == IDOK) {
        m_pDialog->OnOK();
    } else if (nID == IDCANCEL) {
        m_pDialog->OnCancel();
    } else {
        MSG msg;
        msg.message = WM_COMMAND;
        msg.wParam = static_cast<UINT>(nID);
        m_pDialog->SendMessage(msg);
    }
    EndIfEnded();
}

// Does not call QDialog::accept, which would close the window whatever the CDialog decides.
void CQtDialogWindow::accept() {
    Command(IDOK);
}

void CQtDialogWindow::reject() {
    Command(IDCANCEL);
}

void CQtDialogWindow::EndIfEnded() {
    if (m_pDialog->IsEnded()) {
        // Calls done directly, as accept or reject would lead back into Command.
        QDialog::done(m_pDialog->GetResult());
    }
}
