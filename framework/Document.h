// A document: the data of the program, the views that show it and its file state.
#pragma once

#include <string>
#include <vector>

#include "CmdTarget.h"

class CArchive;
class CView;
class CDocTemplate;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    // Tells every view but pSender to update; each view's OnUpdate runs in turn.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_viewList; }

    virtual BOOL OnNewDocument();
    // Opens the file, then loads the document from it through Serialize; FALSE, with a
    // message shown, when the file cannot be opened.
    virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar);
    // Called before the document is reused or closed; TRUE to go on.
    virtual BOOL SaveModified();

    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const std::string& path);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    std::vector<CView*> m_viewList;
    std::string m_strTitle;
    std::string m_strPathName;
    BOOL m_bModified = FALSE;
};
