// A modal dialog built from a dialog template: its controls at their dialog-unit positions,
// converted with the metrics of the dialog font. OK, Cancel, Esc and the close box go to
// the CDialog, which decides when the dialog ends.
#pragma once

#include <QDialog>

#include "framework/Afx.h"

class CDialog;
struct CDialogRes;

class CQtDialogWindow : public QDialog {
public:
    CQtDialogWindow(CDialog* pDialog, const CDialogRes& dialog, QWidget* pParent);

    // Dialog units to pixels with this dialog's base units.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;

    // A push button of the template: IDOK to OnOK, IDCANCEL to OnCancel, others as
    // WM_COMMAND to the dialog. Ends the dialog when the CDialog has ended it.
    void Command(int nID);

    void accept() override;
    void reject() override;

private:
    void EndIfEnded();

    CDialog* m_pDialog;
    QSize m_baseUnits;
};
