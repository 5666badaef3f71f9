/*
 * Keeps one pointer to the program's resource tables and searches them by id. AfxSetResourceSet
 * must run before a lookup can succeed; until then each finder returns null.
 */
#include "Resources.h"

namespace {
const CResourceSet* g_pResources = nullptr;

// The first match wins when ids repeat; the result points into the caller's table, not to a copy.
template <class T>
const T* FindById(std::span<const T> items, UINT nID) {
    for (const T& item : items) {
        if (item.nID == nID) {
            return &item;
        }
    }
    return nullptr;
}
}  // namespace

void AfxSetResourceSet(const CResourceSet* pResources) {
    g_pResources = pResources;
}
const CResourceSet* AfxGetResourceSet() {
    return g_pResources;
}

const CMenuRes* AfxFindMenu(UINT nID) {
    return g_pResources != nullptr ? FindById(g_pResources->menus, nID) : nullptr;
}
const CAccelTableRes* AfxFindAccelerators(UINT nID) {
    return g_pResources != nullptr ? FindById(g_pResources->accelerators, nID) : nullptr;
}
const CDialogRes* AfxFindDialog(UINT nID) {
    return g_pResources != nullptr ? FindById(g_pResources->dialogs, nID) : nullptr;
}
const CIconRes* AfxFindIcon(UINT nID) {
    return g_pResources != nullptr ? FindById(g_pResources->icons, nID) : nullptr;
}
BOOL AfxLoadString(UINT nID, std::string& rString) {
    const CStringRes* p = g_pResources != nullptr ? FindById(g_pResources->strings, nID) : nullptr;
    // psz must not be null, since a std::string is assigned from it.
    rString = p != nullptr ? p->psz : "";
    return p != nullptr;
}
