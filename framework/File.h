// A file opened for a document. Opening never blocks and never reads: a named pipe or a
// device opens at once, a directory is refused, and nothing is read until asked.
#pragma once

#include <string>

#include "Afx.h"

class CFile {
public:
    enum OpenFlags { modeRead = 0, modeWrite = 1, modeCreate = 0x1000 };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE with a readable reason in rError when the file cannot be opened.
    BOOL Open(const std::string& path, UINT nOpenFlags, std::string& rError);
    void Close();
    BOOL IsOpen() const { return m_fd >= 0; }

    // Reads up to nCount bytes; 0 at the end or on an error.
    UINT Read(void* lpBuf, UINT nCount);
    // Writes nCount bytes; FALSE on an error.
    BOOL Write(const void* lpBuf, UINT nCount);

    const std::string& GetFilePath() const { return m_strPath; }

private:
    int m_fd = -1;
    std::string m_strPath;
};
