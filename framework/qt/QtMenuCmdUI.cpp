/*
 * Records each state in CCmdUI first, then mirrors it on the action while that exists.
 */
#include "QtMenuCmdUI.h"

#include <QAction>

CQtMenuCmdUI::CQtMenuCmdUI(UINT nID, QAction* pAction) : CCmdUI(nID), m_pAction(pAction) {}

void CQtMenuCmdUI::Enable(BOOL bOn) {
    CCmdUI::Enable(bOn);
    if (m_pAction != nullptr) {
        m_pAction->setEnabled(bOn != FALSE);
    }
}

void CQtMenuCmdUI::SetCheck(int nCheck) {
    CCmdUI::SetCheck(nCheck);
    if (m_pAction != nullptr) {
        // Any nonzero nCheck, 2 included, shows as checked.
        m_pAction->setCheckable(nCheck != 0);
        m_pAction->setChecked(nCheck != 0);
    }
}
