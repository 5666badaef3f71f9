/*
 * Wraps one POSIX file descriptor, which is closed by Close, by the next Open or on destruction.
 * While nothing is open m_fd is negative, and Read and Write then return 0 and FALSE without a
 * system call.
 */
#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

CFile::~CFile() {
    Close();
}

BOOL CFile::Open(const std::string& path, UINT nOpenFlags, std::string& rError) {
    Close();
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if ((nOpenFlags & modeWrite) != 0) {
        flags |= O_WRONLY;
        // modeCreate counts only together with modeWrite, where it also empties an existing file;
        // alone it opens for reading.
        if ((nOpenFlags & modeCreate) != 0) {
            flags |= O_CREAT | O_TRUNC;
        }
    } else {
        flags |= O_RDONLY;
    }
    // Non-blocking, so that a named pipe without a writer or a device opens at once.
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        rError = std::strerror(errno);
        return FALSE;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // errno is read before close, which may overwrite it.
        rError = std::strerror(errno);
        ::close(fd);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        rError = "it is a folder, not a file";
        ::close(fd);
        return FALSE;
    }
    // Set only after the checks have passed, so a failed Open leaves the object closed.
    m_fd = fd;
    m_strPath = path;
    return TRUE;
}

void CFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_fd < 0) {
        return 0;
    }
    const ssize_t n = ::read(m_fd, lpBuf, nCount);
    return n > 0 ? static_cast<UINT>(n) : 0;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount) {
    if (m_fd < 0) {
        return FALSE;
    }
    const char* p = static_cast<const char*>(lpBuf);
    // One write may take only part of the data: if 6 of 10 bytes are taken, p moves on by 6 and 4
    // remain.
    while (nCount > 0) {
        const ssize_t n = ::write(m_fd, p, nCount);
        if (n <= 0) {
            return FALSE;
        }
        p += n;
        nCount -= static_cast<UINT>(n);
    }
    return TRUE;
}
