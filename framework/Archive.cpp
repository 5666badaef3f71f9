/*
 * Forwards raw transfers to the archive's file and totals the bytes moved.
 */
#include "Archive.h"

#include "File.h"

UINT CArchive::Read(void* lpBuf, UINT nMax) {
    const UINT n = m_pFile != nullptr ? m_pFile->Read(lpBuf, nMax) : 0;
    m_nRead += n;
    return n;
}

void CArchive::Write(const void* lpBuf, UINT nCount) {
    // A null file or failed write leaves the total unchanged.
    if (m_pFile != nullptr && m_pFile->Write(lpBuf, nCount)) {
        m_nWritten += nCount;
    }
}
