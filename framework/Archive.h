// A serialisation archive over an open file, either storing into it or loading from it.
#pragma once

#include <cstddef>

#include "Afx.h"

class CFile;

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* pFile, UINT nMode) : m_pFile(pFile), m_nMode(nMode) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Raw transfers; each counts what it moved.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nCount);

    std::size_t BytesRead() const { return m_nRead; }
    std::size_t BytesWritten() const { return m_nWritten; }

private:
    CFile* m_pFile;
    UINT m_nMode;
    std::size_t m_nRead = 0;
    std::size_t m_nWritten = 0;
};
