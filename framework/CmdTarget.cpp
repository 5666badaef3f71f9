/*
 * Routes a command to its handler through chained message maps: the search starts at the table of
 * the object's own class and climbs to the root map defined here, whose base link is null.
 */
#include "CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, int nCode,
                                            UINT nID) {
    for (; pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->pfn != nullptr; ++e) {
            // The nearest class wins, because a derived table is scanned in full before its base.
            if (e->nMessage == nMessage && e->nCode == nCode && e->nID == nID) {
                return e;
            }
        }
    }
    return nullptr;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static constexpr AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static constexpr AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, nCode, nID);
    if (e == nullptr) {
        return FALSE;
    }
    // The thunk gets a null message, since command and update thunks do not read it.
    e->pfn(this, nullptr, pExtra);
    return TRUE;
}
