// Command targets and their message maps.
//
// Every class that handles commands or window messages has a static table of entries and a
// link to its base class's table. Entries are built from member functions through small
// template thunks, so each handler is called with its own class and signature.
#pragma once

#include <type_traits>

#include "Object.h"

class CCmdTarget;
class CCmdUI;

// Notification codes that select the kind of command entry.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

using AFX_PMSG = void (*)(CCmdTarget* pTarget, const MSG* pMsg, void* pExtra);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND for command and update entries, else the window message
    int nCode;      // CN_COMMAND or CN_UPDATE_COMMAND_UI for WM_COMMAND entries
    UINT nID;       // command id, 0 for window messages
    AFX_PMSG pfn;   // null only in the terminating entry
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root of the chain
    const AFX_MSGMAP_ENTRY* lpEntries;     // ends with an entry whose pfn is null
};

// Finds the entry for a window message or a command in a map chain; null when none.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, int nCode,
                                            UINT nID);

namespace afx {
template <class T, auto F>
void CommandThunk(CCmdTarget* p, const MSG*, void*) {
    (static_cast<T*>(p)->*F)();
}
template <class T, auto F>
void UpdateThunk(CCmdTarget* p, const MSG*, void* pExtra) {
    (static_cast<T*>(p)->*F)(static_cast<CCmdUI*>(pExtra));
}
template <class T, auto F>
void SizeThunk(CCmdTarget* p, const MSG* m, void*) {
    (static_cast<T*>(p)->*F)(m->wParam, m->x, m->y);
}
template <class T, auto F>
void MouseThunk(CCmdTarget* p, const MSG* m, void*) {
    (static_cast<T*>(p)->*F)(m->wParam, CPoint(m->x, m->y));
}
template <class T, auto F>
void VoidThunk(CCmdTarget* p, const MSG*, void*) {
    (static_cast<T*>(p)->*F)();
}
}  // namespace afx

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override; \
                                                      \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {            \
        return GetThisMessageMap();                                \
    }                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {              \
        using ThisClass = theClass;                                \
        using TheBaseClass = baseClass;                            \
        static_assert(std::is_base_of_v<TheBaseClass, ThisClass>); \
        static constexpr AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                       \
    { 0, 0, 0, nullptr }                                                        \
    }                                                                           \
    ;                                                                           \
    static constexpr AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, \
                                              &_messageEntries[0]};             \
    return &messageMap;                                                         \
    }

#define ON_COMMAND(id, memberFxn)                   \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), \
     &afx::CommandThunk<ThisClass, &ThisClass::memberFxn>},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                   \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), \
     &afx::UpdateThunk<ThisClass, &ThisClass::memberFxn>},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, &afx::SizeThunk<ThisClass, &ThisClass::OnSize>},
#define ON_WM_LBUTTONDOWN() \
    {WM_LBUTTONDOWN, 0, 0, &afx::MouseThunk<ThisClass, &ThisClass::OnLButtonDown>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &afx::VoidThunk<ThisClass, &ThisClass::OnPaint>},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, &afx::VoidThunk<ThisClass, &ThisClass::OnClose>},

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Offers a command (CN_COMMAND) or an update request (CN_UPDATE_COMMAND_UI, pExtra
    // the CCmdUI) to this target's own map chain. Derived targets extend the route.
    // Returns TRUE when an entry handled it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The state of a user-interface item (menu item) as the update handlers set it. The
// caller reads back what a handler asked for.
class CCmdUI {
public:
    explicit CCmdUI(UINT nID) : m_nID(nID) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE) {
        m_bEnabled = bOn != FALSE;
        m_bEnableChanged = true;
    }
    virtual void SetCheck(int nCheck = 1) {
        m_nCheck = nCheck;
        m_bCheckChanged = true;
    }

    // Routes the update request through pTarget; TRUE when some update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget) {
        return pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    }

    UINT m_nID;
    bool m_bEnabled = true;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
    bool m_bCheckChanged = false;
};
