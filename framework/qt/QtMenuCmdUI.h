// The state of one menu item as the update handlers set it, applied to its QAction.
#pragma once

#include <QPointer>

#include "framework/CmdTarget.h"

class QAction;

class CQtMenuCmdUI : public CCmdUI {
public:
    CQtMenuCmdUI(UINT nID, QAction* pAction);

    void Enable(BOOL bOn = TRUE) override;
    // A checked item shows the check mark; an unchecked one is a plain item again, so
    // that no empty check box is drawn beside it.
    void SetCheck(int nCheck = 1) override;

private:
    QPointer<QAction> m_pAction;
};
