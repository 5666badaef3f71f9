#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

bool g_bStdoutClosed = false;

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

std::string Reason(int nErrno) {
    return std::strerror(nErrno);
}

// What a path names, and how it is written.
struct CTarget {
    enum EKind { REPLACE, STREAM, STANDARD };
    EKind nKind = REPLACE;
    int nStdFd = -1;       // STANDARD: the descriptor that the path names
    std::string strFile;   // REPLACE: the file that is replaced or made (links resolved)
    BOOL bExists = FALSE;  // REPLACE: it exists
    struct stat st {};     // REPLACE: its state, when it exists
};

// "a/b/c.png" gives "a/b" and "c.png"; "c.png" gives "." and "c.png".
void SplitPath(const std::string& strPath, std::string& rFolder, std::string& rName) {
    const std::size_t nSlash = strPath.find_last_of('/');
    if (nSlash == std::string::npos) {
        rFolder = ".";
        rName = strPath;
    } else {
        rFolder = nSlash == 0 ? "/" : strPath.substr(0, nSlash);
        rName = strPath.substr(nSlash + 1);
    }
}

// The standard descriptor (1 or 2) that st is, or -1.
int StandardFdOf(const struct stat& st) {
    for (int fd = STDOUT_FILENO; fd <= STDERR_FILENO; ++fd) {
        struct stat stFd {};
        if (::fstat(fd, &stFd) == 0 && stFd.st_dev == st.st_dev && stFd.st_ino == st.st_ino &&
            !(fd == STDOUT_FILENO && g_bStdoutClosed)) {
            return fd;
        }
    }
    return -1;
}

BOOL Classify(const std::string& strPath, CTarget& rTarget, std::string& rError) {
    rTarget = CTarget();
    if (strPath == "-") {
        if (g_bStdoutClosed) {
            rError = "standard output is closed";
            return FALSE;
        }
        struct stat st {};
        if (::fstat(STDOUT_FILENO, &st) != 0) {
            rError = "standard output: " + Reason(errno);
            return FALSE;
        }
        rTarget.nKind = CTarget::STANDARD;
        rTarget.nStdFd = STDOUT_FILENO;
        return TRUE;
    }
    if (strPath.empty()) {
        rError = "the file name is empty";
        return FALSE;
    }
    if (strPath.back() == '/') {
        rError = "cannot write " + Quoted(strPath) + ": it names a folder";
        return FALSE;
    }
    struct stat stLink {};
    if (::lstat(strPath.c_str(), &stLink) != 0) {
        const int nErr = errno;
        if (nErr != ENOENT) {
            rError = "cannot write " + Quoted(strPath) + ": " + Reason(nErr);
            return FALSE;
        }
        // A new name: its folder must exist and take new files.
        std::string strFolder;
        std::string strName;
        SplitPath(strPath, strFolder, strName);
        struct stat stDir {};
        if (::stat(strFolder.c_str(), &stDir) != 0) {
            rError = "cannot write " + Quoted(strPath) + ": " +
                     (errno == ENOENT ? "there is no folder " + Quoted(strFolder) : Reason(errno));
            return FALSE;
        }
        if (!S_ISDIR(stDir.st_mode)) {
            rError =
                "cannot write " + Quoted(strPath) + ": " + Quoted(strFolder) + " is not a folder";
            return FALSE;
        }
        if (::access(strFolder.c_str(), W_OK | X_OK) != 0) {
            rError = "cannot write " + Quoted(strPath) + ": " + Reason(errno);
            return FALSE;
        }
        rTarget.strFile = strPath;
        return TRUE;
    }
    struct stat st = stLink;
    std::string strFile = strPath;
    if (S_ISLNK(stLink.st_mode)) {
        if (::stat(strPath.c_str(), &st) != 0) {
            rError = "cannot write " + Quoted(strPath) + ": it is a link to " +
                     (errno == ENOENT ? std::string("a file that does not exist")
                                      : "something that cannot be reached (" + Reason(errno) + ")");
            return FALSE;
        }
        // "/dev/stdout" and its like name a descriptor, whatever it is, a pipe or a
        // socket included, which cannot be opened again by name.
        const int nStdFd = StandardFdOf(st);
        if (nStdFd >= 0) {
            rTarget.nKind = CTarget::STANDARD;
            rTarget.nStdFd = nStdFd;
            return TRUE;
        }
        // A link to a file: the file it links to is replaced, and the link kept.
        char* pszReal = ::realpath(strPath.c_str(), nullptr);
        if (pszReal == nullptr) {
            rError = "cannot write " + Quoted(strPath) + ": " + Reason(errno);
            return FALSE;
        }
        strFile = pszReal;
        std::free(pszReal);
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        rTarget.nKind = CTarget::STREAM;
        rTarget.strFile = strFile;
        return TRUE;
    }
    if (!S_ISREG(st.st_mode)) {
        const char* pszWhat = S_ISDIR(st.st_mode)    ? "a folder"
                              : S_ISBLK(st.st_mode)  ? "a block device"
                              : S_ISSOCK(st.st_mode) ? "a socket"
                                                     : "not a regular file";
        rError = "cannot write " + Quoted(strPath) + ": it is " + pszWhat +
                 " (write to a regular file, a new name, a pipe or a character device)";
        return FALSE;
    }
    if (::access(strFile.c_str(), W_OK) != 0) {
        rError = "cannot write " + Quoted(strPath) + ": " + Reason(errno);
        return FALSE;
    }
    // The file is replaced by a new one beside it, never rewritten in place.
    std::string strFolder;
    std::string strName;
    SplitPath(strFile, strFolder, strName);
    if (::access(strFolder.c_str(), W_OK | X_OK) != 0) {
        rError = "cannot write " + Quoted(strPath) + ": its folder " + Quoted(strFolder) +
                 " does not take new files (" + Reason(errno) +
                 "), and the file is only ever replaced whole";
        return FALSE;
    }
    rTarget.strFile = strFile;
    rTarget.bExists = TRUE;
    rTarget.st = st;
    return TRUE;
}

// A hidden name for a temporary, short enough for any folder that holds the target.
std::string TemporaryName() {
    static std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s = ".tressaline-";
    for (int i = 0; i < 10; ++i) {
        s += kDigits[random() % (sizeof(kDigits) - 1)];
    }
    return s + ".tmp";
}

mode_t CurrentUmask() {
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    return nMask;
}

}  // namespace

COutputFile::~COutputFile() {
    Discard();
}

void COutputFile::GuardStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int nNull = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (nNull >= 0 && nNull != fd) {
                ::dup2(nNull, fd);
                ::close(nNull);
            }
            if (fd == STDOUT_FILENO) {
                g_bStdoutClosed = true;
            }
        }
    }
}

BOOL COutputFile::IsStandardOutputClosed() {
    return g_bStdoutClosed ? TRUE : FALSE;
}

BOOL COutputFile::Check(const std::string& strPath, std::string& rError) {
    CTarget target;
    return Classify(strPath, target, rError);
}

BOOL COutputFile::IsStreamTarget(const std::string& strPath) {
    CTarget target;
    std::string strError;
    return Classify(strPath, target, strError) && target.nKind != CTarget::REPLACE;
}

BOOL COutputFile::Open(const std::string& strPath, std::string& rError) {
    Discard();
    CTarget target;
    if (!Classify(strPath, target, rError)) {
        return FALSE;
    }
    m_strPath = strPath;
    m_nErrno = 0;
    m_bFinished = FALSE;
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    switch (target.nKind) {
        case CTarget::STANDARD:
            m_bStream = TRUE;
            m_fd = ::fcntl(target.nStdFd, F_DUPFD_CLOEXEC, 3);
            if (m_fd < 0) {
                rError = "cannot write " + Quoted(strPath) + ": " + Reason(errno);
                return FALSE;
            }
            return TRUE;
        case CTarget::STREAM:
            m_bStream = TRUE;
            m_fd = ::open(target.strFile.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (m_fd < 0) {
                rError = "cannot write " + Quoted(strPath) + ": " + Reason(errno);
                return FALSE;
            }
            return TRUE;
        case CTarget::REPLACE:
            break;
    }
    m_bStream = FALSE;
    SplitPath(target.strFile, m_strFolder, m_strName);
    m_nDirFd = ::open(m_strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_nDirFd < 0) {
        rError = "cannot write " + Quoted(strPath) + ": " + Reason(errno);
        return FALSE;
    }
    if (!OpenTemporary(rError)) {
        Discard();
        return FALSE;
    }
    // The new file keeps the permissions (and, for the superuser, the owner) of the one
    // it replaces; a new name gets what the umask leaves of read and write for all.
    const mode_t nMode = target.bExists ? (target.st.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(m_fd, nMode) != 0) {
        rError = "cannot write " + Quoted(strPath) + ": " + Reason(errno);
        Discard();
        return FALSE;
    }
    if (target.bExists && ::geteuid() == 0 && (target.st.st_uid != 0 || target.st.st_gid != 0)) {
        // Best effort: a file system without owners keeps whatever it has.
        (void)!::fchown(m_fd, target.st.st_uid, target.st.st_gid);
    }
    return TRUE;
}

BOOL COutputFile::OpenTemporary(std::string& rError) {
    // An unnamed file in the target's folder, where the file system has them and a
    // descriptor's path can be linked under a name later.
    if (::access("/proc/self/fd", X_OK) == 0) {
        m_fd = ::openat(m_nDirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            return TRUE;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            rError = "cannot write " + Quoted(m_strPath) + ": " + Reason(errno);
            return FALSE;
        }
    }
    for (int nTry = 0; nTry < 100; ++nTry) {
        const std::string strName = TemporaryName();
        m_fd = ::openat(m_nDirFd, strName.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_strTempName = strName;
            return TRUE;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    rError = "cannot write " + Quoted(m_strPath) + ": " + Reason(errno);
    return FALSE;
}

BOOL COutputFile::Write(const void* pData, std::size_t nBytes) {
    if (m_nErrno != 0 || m_fd < 0 || m_bFinished) {
        if (m_nErrno == 0) {
            m_nErrno = EBADF;
        }
        return FALSE;
    }
    const char* p = static_cast<const char*>(pData);
    while (nBytes > 0) {
        if (m_buffer.size() == kBufferSize && !Flush()) {
            return FALSE;
        }
        const std::size_t nTake = std::min(nBytes, kBufferSize - m_buffer.size());
        m_buffer.insert(m_buffer.end(), p, p + nTake);
        p += nTake;
        nBytes -= nTake;
    }
    return TRUE;
}

BOOL COutputFile::Flush() {
    std::size_t nDone = 0;
    while (nDone < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + nDone, m_buffer.size() - nDone);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_nErrno = errno;
            return FALSE;
        }
        if (n == 0) {
            m_nErrno = EIO;
            return FALSE;
        }
        nDone += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
    return TRUE;
}

std::string COutputFile::GetWriterPath() const {
    if (m_bStream) {
        return std::string();
    }
    if (!m_strTempName.empty()) {
        return m_strFolder + "/" + m_strTempName;
    }
    return m_fd >= 0 ? "/proc/self/fd/" + std::to_string(m_fd) : std::string();
}

long long COutputFile::GetSize() const {
    struct stat st {};
    if (m_bStream || m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

std::string COutputFile::ReadAt(long long nOffset, std::size_t nBytes) const {
    std::string s(nBytes, '\0');
    std::size_t nDone = 0;
    while (!m_bStream && m_fd >= 0 && nDone < nBytes) {
        const ssize_t n = ::pread(m_fd, s.data() + nDone, nBytes - nDone,
                                  static_cast<off_t>(nOffset) + static_cast<off_t>(nDone));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        nDone += static_cast<std::size_t>(n);
    }
    s.resize(nDone);
    return s;
}

std::string COutputFile::GetError() const {
    return m_nErrno != 0 ? Reason(m_nErrno) : std::string();
}

BOOL COutputFile::Finish(std::string& rError) {
    if (m_bFinished) {
        return TRUE;
    }
    if (m_fd < 0 && m_nErrno == 0) {
        m_nErrno = EBADF;
    }
    if (m_nErrno == 0 && Flush()) {
        // A regular file is synced, so that the rename never puts in place a file whose
        // blocks the disk did not take; a device or pipe has nothing to sync.
        if (!m_bStream && ::fsync(m_fd) != 0) {
            m_nErrno = errno;
        }
    }
    if (m_nErrno == 0 && m_bStream) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            m_nErrno = errno;
        }
    }
    if (m_nErrno != 0) {
        rError = "writing " +
                 (m_strPath == "-" ? std::string("to standard output") : Quoted(m_strPath)) +
                 " failed: " + Reason(m_nErrno);
        return FALSE;
    }
    m_bFinished = TRUE;
    return TRUE;
}

BOOL COutputFile::Park(std::string& rError) {
    if (!m_bFinished || m_bStream || !m_strTempName.empty()) {
        return m_bFinished;
    }
    const std::string strProc = "/proc/self/fd/" + std::to_string(m_fd);
    for (int nTry = 0; nTry < 100; ++nTry) {
        const std::string strName = TemporaryName();
        if (::linkat(AT_FDCWD, strProc.c_str(), m_nDirFd, strName.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_strTempName = strName;
            const int fd = m_fd;
            m_fd = -1;
            if (::close(fd) != 0 && errno != EINTR) {
                rError = "writing " + Quoted(m_strPath) + " failed: " + Reason(errno);
                return FALSE;
            }
            return TRUE;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    rError = "writing " + Quoted(m_strPath) + " failed: " + Reason(errno);
    return FALSE;
}

BOOL COutputFile::Commit(std::string& rError) {
    if (!m_bFinished) {
        rError = "writing " + Quoted(m_strPath) + " failed: it was not finished";
        return FALSE;
    }
    if (m_bStream) {
        return TRUE;
    }
    if (!Park(rError)) {
        return FALSE;
    }
    if (::renameat(m_nDirFd, m_strTempName.c_str(), m_nDirFd, m_strName.c_str()) != 0) {
        rError = "writing " + Quoted(m_strPath) + " failed: " + Reason(errno);
        return FALSE;
    }
    m_strTempName.clear();
    // The new name is on the disk too (best effort: some file systems cannot sync a folder).
    ::fsync(m_nDirFd);
    ::close(m_nDirFd);
    m_nDirFd = -1;
    m_bFinished = FALSE;
    return TRUE;
}

void COutputFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTempName.empty()) {
        ::unlinkat(m_nDirFd, m_strTempName.c_str(), 0);
        m_strTempName.clear();
    }
    if (m_nDirFd >= 0) {
        ::close(m_nDirFd);
        m_nDirFd = -1;
    }
    m_bFinished = FALSE;
    m_bStream = FALSE;
}
