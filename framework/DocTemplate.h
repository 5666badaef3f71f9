// Document templates: the binding of a document class, a frame class and a view class to
// the resources of one id. The single-document template keeps at most one document and
// reuses it for New and Open.
#pragma once

#include <string>

#include "CmdTarget.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    ~CDocTemplate() override = default;

    // Field nIndex of the document string (the string of the template's resource id).
    BOOL GetDocString(std::string& rString, DocStringIndex nIndex) const;
    UINT GetResourceId() const { return m_nIDResource; }

    // lpszPathName null: a new document; else open that file. Returns the document, or
    // null when it could not be made or opened.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual CDocument* GetDocument() const = 0;
    // Gives the document a title of "Untitled" style from the document string.
    virtual void SetDefaultTitle(CDocument* pDocument);

    CDocument* CreateNewDocument();
    CFrameWnd* CreateNewFrame(CDocument* pDoc);
    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);

    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;

protected:
    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                 const CRuntimeClass* pViewClass);
    UINT m_nIDResource;
    std::string m_strDocStrings;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                       const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    CDocument* GetDocument() const override { return m_pOnlyDoc; }
    // Called by the document when it goes away.
    void RemoveDocument(CDocument* pDoc);

private:
    CDocument* m_pOnlyDoc = nullptr;
};
