/*
 * Class records link to their bases, so kinship is a walk up that chain; creatable classes also
 * join one shared list during static initialisation, where lookup by name finds them.
 */
#include "Object.h"

#include <vector>

namespace {
// Built on first use, so static initialisers in other source files can register in whatever order
// they run.
std::vector<const CRuntimeClass*>& Registry() {
    static std::vector<const CRuntimeClass*> classes;
    return classes;
}
}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                             nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    // Starts at this record, so a class counts as derived from itself; a null pBaseClass gives
    // FALSE.
    for (const CRuntimeClass* p = this; p != nullptr; p = p->m_pBaseClass) {
        if (p == pBaseClass) {
            return TRUE;
        }
    }
    return FALSE;
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* pNewClass) {
    Registry().push_back(pNewClass);
}

// The span views the list's own storage, so a later registration can invalidate it.
std::span<const CRuntimeClass* const> AfxRegisteredClasses() {
    return Registry();
}

const CRuntimeClass* AfxFindRuntimeClass(std::string_view name) {
    // The earliest registered match wins; IMPLEMENT_DYNAMIC classes are not listed.
    for (const CRuntimeClass* p : Registry()) {
        if (name == p->m_lpszClassName) {
            return p;
        }
    }
    return nullptr;
}
