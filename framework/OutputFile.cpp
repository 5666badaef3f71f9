#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <tuple>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr long long kBlock = 4096;  // what a file's room is reserved in, and one for its inode

bool g_bStdoutClosed = false;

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
    COutputFile::CIdentity id;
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

void IdentifyState(const struct stat& st, COutputFile::CIdentity& rId) {
    rId = COutputFile::CIdentity();
    if (S_ISCHR(st.st_mode)) {
        // Every node of one device writes into the same place.
        rId.nSpace = COutputFile::CIdentity::SPACE_DEVICE;
        rId.nDev = st.st_rdev;
        rId.bStream = TRUE;
        rId.bNull = major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;
        rId.pszWhat = "a device";
    } else {
        rId.nSpace = COutputFile::CIdentity::SPACE_INODE;
        rId.nDev = st.st_dev;
        rId.nIno = st.st_ino;
        rId.bStream = S_ISREG(st.st_mode) ? FALSE : TRUE;
        rId.pszWhat = S_ISFIFO(st.st_mode) ? "a pipe" : S_ISREG(st.st_mode) ? "a file" : "a stream";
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
    const std::string strCannot = "cannot write " + COutputFile::Quote(strPath) + ": ";
    if (strPath == "-") {
        if (g_bStdoutClosed) {
            rError = "standard output is closed";
            return FALSE;
        }
        if (!COutputFile::IdentifyDescriptor(STDOUT_FILENO, rTarget.id)) {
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
        rError = strCannot + "it names a folder";
        return FALSE;
    }
    struct stat stLink {};
    if (::lstat(strPath.c_str(), &stLink) != 0) {
        const int nErr = errno;
        if (nErr != ENOENT) {
            rError = strCannot + Reason(nErr);
            return FALSE;
        }
        // A new name: its folder must exist and take new files.
        std::string strFolder;
        std::string strName;
        SplitPath(strPath, strFolder, strName);
        struct stat stDir {};
        if (::stat(strFolder.c_str(), &stDir) != 0) {
            rError =
                strCannot + (errno == ENOENT ? "there is no folder " + COutputFile::Quote(strFolder)
                                             : Reason(errno));
            return FALSE;
        }
        if (!S_ISDIR(stDir.st_mode)) {
            rError = strCannot + COutputFile::Quote(strFolder) + " is not a folder";
            return FALSE;
        }
        if (::access(strFolder.c_str(), W_OK | X_OK) != 0) {
            rError = strCannot + Reason(errno);
            return FALSE;
        }
        rTarget.strFile = strPath;
        rTarget.id.nSpace = COutputFile::CIdentity::SPACE_NEW;
        rTarget.id.nDev = stDir.st_dev;
        rTarget.id.nIno = stDir.st_ino;
        rTarget.id.strName = strName;
        rTarget.id.pszWhat = "a new file";
        return TRUE;
    }
    struct stat st = stLink;
    std::string strFile = strPath;
    if (S_ISLNK(stLink.st_mode)) {
        if (::stat(strPath.c_str(), &st) != 0) {
            rError = strCannot + "it is a link to " +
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
            COutputFile::IdentifyDescriptor(nStdFd, rTarget.id);
            return TRUE;
        }
        // A link to a file: the file it links to is replaced, and the link kept.
        char* pszReal = ::realpath(strPath.c_str(), nullptr);
        if (pszReal == nullptr) {
            rError = strCannot + Reason(errno);
            return FALSE;
        }
        strFile = pszReal;
        std::free(pszReal);
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        rTarget.nKind = CTarget::STREAM;
        rTarget.strFile = strFile;
        IdentifyState(st, rTarget.id);
        return TRUE;
    }
    if (!S_ISREG(st.st_mode)) {
        const char* pszWhat = S_ISDIR(st.st_mode)    ? "a folder"
                              : S_ISBLK(st.st_mode)  ? "a block device"
                              : S_ISSOCK(st.st_mode) ? "a socket"
                                                     : "not a regular file";
        rError = strCannot + "it is " + pszWhat +
                 " (write to a regular file, a new name, a pipe or a character device)";
        return FALSE;
    }
    if (::access(strFile.c_str(), W_OK) != 0) {
        rError = strCannot + Reason(errno);
        return FALSE;
    }
    // The file is replaced by a new one beside it, never rewritten in place.
    std::string strFolder;
    std::string strName;
    SplitPath(strFile, strFolder, strName);
    if (::access(strFolder.c_str(), W_OK | X_OK) != 0) {
        rError = strCannot + "its folder " + COutputFile::Quote(strFolder) +
                 " does not take new files (" + Reason(errno) +
                 "), and the file is only ever replaced whole";
        return FALSE;
    }
    rTarget.strFile = strFile;
    rTarget.bExists = TRUE;
    rTarget.st = st;
    IdentifyState(st, rTarget.id);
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

// Unnamed files can be linked under a name later only through /proc.
bool CanLinkUnnamed() {
    static const bool bCan = ::access("/proc/self/fd", X_OK) == 0;
    return bCan;
}

// The errors with which a folder's file system says that it has no unnamed files.
bool NoUnnamedFiles(int nErrno) {
    return nErrno == EOPNOTSUPP || nErrno == EISDIR || nErrno == EINVAL || nErrno == ENOENT;
}

// An unnamed file in the folder nDirFd; -1 with errno when there is none.
int OpenUnnamed(int nDirFd) {
    if (!CanLinkUnnamed()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::openat(nDirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Gives the unnamed file fd the name strName in the folder nDirFd; false with errno. By the
// descriptor itself where the kernel lets this process, which is quicker, else through
// /proc.
bool LinkUnnamed(int fd, int nDirFd, const std::string& strName) {
    static bool bByDescriptor = true;
    if (bByDescriptor) {
        if (::linkat(fd, "", nDirFd, strName.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) {
            return false;
        }
        bByDescriptor = false;
    }
    return ::linkat(AT_FDCWD, ProcPath(fd).c_str(), nDirFd, strName.c_str(), AT_SYMLINK_FOLLOW) ==
           0;
}

// 0, or the errno of the write that failed.
int WriteAll(int fd, const char* p, std::size_t nBytes) {
    while (nBytes > 0) {
        const ssize_t n = ::write(fd, p, nBytes);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        p += n;
        nBytes -= static_cast<std::size_t>(n);
    }
    return 0;
}

// The folders that files are being made in, each opened once however many files wait
// there. Opened as a path only, so that a folder that may be written and searched but not
// read takes files too.
struct CFolder {
    int fd = -1;
    int nUsers = 0;
    bool bChanged = false;  // a name in it was made or replaced
};

std::map<std::string, CFolder>& Folders() {
    static std::map<std::string, CFolder> folders;
    return folders;
}

int AcquireFolder(const std::string& strFolder) {
    CFolder& folder = Folders()[strFolder];
    if (folder.fd < 0) {
        folder.fd = ::open(strFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder.fd < 0) {
            const int nErr = errno;
            Folders().erase(strFolder);
            errno = nErr;
            return -1;
        }
    }
    ++folder.nUsers;
    return folder.fd;
}

void ReleaseFolder(const std::string& strFolder, bool bChanged) {
    const auto it = Folders().find(strFolder);
    if (it == Folders().end()) {
        return;
    }
    it->second.bChanged = it->second.bChanged || bChanged;
    if (--it->second.nUsers > 0) {
        return;
    }
    if (it->second.bChanged) {
        // The new names are on the disk too (best effort: a folder that cannot be read,
        // and some file systems, cannot be synced).
        const int fd = ::openat(it->second.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    ::close(it->second.fd);
    Folders().erase(it);
}

// Room reserved on each disk for the files held in memory: one unnamed file per disk, as
// long as their bytes, shortened as each of them is written out.
struct CRoom {
    int fd = -1;
    long long nBytes = 0;
};

std::map<dev_t, CRoom>& Rooms() {
    static std::map<dev_t, CRoom> rooms;
    return rooms;
}

constexpr int kNoUnnamedFiles = -1;

// Reserves nBytes more on the disk nDev, in the folder nDirFd; 0, the errno of the
// failure, or kNoUnnamedFiles.
int Reserve(int nDirFd, dev_t nDev, long long nBytes) {
    CRoom& room = Rooms()[nDev];
    if (room.fd < 0) {
        room.fd = OpenUnnamed(nDirFd);
        if (room.fd < 0) {
            const int nErr = errno;
            Rooms().erase(nDev);
            return NoUnnamedFiles(nErr) ? kNoUnnamedFiles : nErr;
        }
    }
    const long long nFrom = room.nBytes;
    int nErr = 0;
    if (::fallocate(room.fd, 0, nFrom, nBytes) != 0) {
        nErr = errno;
        if (nErr == EOPNOTSUPP) {
            // A file system that cannot allocate without writing: zeros take the room.
            const std::vector<char> zeros(static_cast<std::size_t>(kBlock), '\0');
            nErr = 0;
            for (long long n = 0; n < nBytes && nErr == 0; n += kBlock) {
                if (::pwrite(room.fd, zeros.data(), zeros.size(), nFrom + n) !=
                    static_cast<ssize_t>(zeros.size())) {
                    nErr = errno != 0 ? errno : EIO;
                }
            }
        }
    }
    if (nErr != 0) {
        (void)!::ftruncate(room.fd, nFrom);
        if (nFrom == 0) {
            ::close(room.fd);
            Rooms().erase(nDev);
        }
        return nErr;
    }
    room.nBytes = nFrom + nBytes;
    return 0;
}

void Unreserve(dev_t nDev, long long nBytes) {
    const auto it = Rooms().find(nDev);
    if (it == Rooms().end() || nBytes <= 0) {
        return;
    }
    it->second.nBytes -= nBytes;
    if (it->second.nBytes <= 0) {
        ::close(it->second.fd);
        Rooms().erase(it);
    } else {
        (void)!::ftruncate(it->second.fd, it->second.nBytes);
    }
}

}  // namespace

bool COutputFile::CIdentity::operator<(const CIdentity& other) const {
    return std::tie(nSpace, nDev, nIno, strName) <
           std::tie(other.nSpace, other.nDev, other.nIno, other.strName);
}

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

BOOL COutputFile::Identify(const std::string& strPath, CIdentity& rIdentity, std::string& rError) {
    CTarget target;
    if (!Classify(strPath, target, rError)) {
        return FALSE;
    }
    rIdentity = target.id;
    return TRUE;
}

BOOL COutputFile::IdentifyDescriptor(int fd, CIdentity& rIdentity) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return FALSE;
    }
    IdentifyState(st, rIdentity);
    rIdentity.bStream = TRUE;
    if (fd == STDOUT_FILENO) {
        rIdentity.pszWhat = "standard output";
    } else if (fd == STDERR_FILENO) {
        rIdentity.pszWhat = "standard error";
    }
    return TRUE;
}

BOOL COutputFile::IsStreamTarget(const std::string& strPath) {
    CTarget target;
    std::string strError;
    return Classify(strPath, target, strError) && target.nKind != CTarget::REPLACE;
}

std::string COutputFile::Printable(const std::string& s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) {
                escape(c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A whole UTF-8 sequence of a character that is not a control character (U+0080
        // to U+009F are) stays as it is; anything else is shown byte by byte.
        const std::size_t nLen = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        std::uint32_t nCode = c & (0x7F >> nLen);
        bool bText = nLen != 0 && i + nLen <= s.size();
        for (std::size_t k = 1; bText && k < nLen; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            bText = (cc >> 6) == 2;
            nCode = nCode << 6 | (cc & 0x3F);
        }
        constexpr std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        bText = bText && nCode >= kLeast[nLen] && !(nCode >= 0xD800 && nCode <= 0xDFFF) &&
                nCode <= 0x10FFFF && nCode >= 0xA0;
        if (bText) {
            out.append(s, i, nLen);
            i += nLen;
        } else {
            escape(c);
            ++i;
        }
    }
    return out;
}

std::string COutputFile::Quote(const std::string& strName) {
    return "'" + Printable(strName) + "'";
}

std::string COutputFile::Failed(int nErrno) const {
    return "writing " + (m_strPath == "-" ? std::string("to standard output") : Quote(m_strPath)) +
           " failed: " + Reason(nErrno);
}

BOOL COutputFile::Open(const std::string& strPath, std::string& rError, EHold nHold) {
    Discard();
    CTarget target;
    if (!Classify(strPath, target, rError)) {
        return FALSE;
    }
    const std::string strCannot = "cannot write " + Quote(strPath) + ": ";
    m_strPath = strPath;
    m_nErrno = 0;
    m_bFinished = FALSE;
    m_bInMemory = FALSE;
    m_buffer.clear();
    switch (target.nKind) {
        case CTarget::STANDARD:
            m_fd = ::fcntl(target.nStdFd, F_DUPFD_CLOEXEC, 3);
            break;
        case CTarget::STREAM:
            m_fd = ::open(target.strFile.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            break;
        case CTarget::REPLACE:
            break;
    }
    if (target.nKind != CTarget::REPLACE) {
        if (m_fd < 0) {
            rError = strCannot + Reason(errno);
            return FALSE;
        }
        m_bStream = TRUE;
        m_bOpen = TRUE;
        m_buffer.reserve(kBufferSize);
        return TRUE;
    }
    m_bStream = FALSE;
    SplitPath(target.strFile, m_strFolder, m_strName);
    m_nDirFd = AcquireFolder(m_strFolder);
    struct stat stDir {};
    if (m_nDirFd < 0 || ::fstat(m_nDirFd, &stDir) != 0) {
        rError = strCannot + Reason(errno);
        Discard();
        return FALSE;
    }
    m_nDev = stDir.st_dev;
    m_bOpen = TRUE;
    m_bExisted = target.bExists;
    // The new file keeps the permissions (and, for the superuser, the owner) of the one
    // it replaces, but never its set-user-ID and set-group-ID bits: a picture is no program,
    // and a program replaced by other bytes must not keep the rights of its owner. A new
    // name gets what the umask leaves of read and write for all.
    m_nMode = target.bExists ? (target.st.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID))
                             : (0666 & ~CurrentUmask());
    m_bChown =
        target.bExists && ::geteuid() == 0 && (target.st.st_uid != 0 || target.st.st_gid != 0);
    m_nUid = target.st.st_uid;
    m_nGid = target.st.st_gid;
    if (nHold == HOLD_MEMORY) {
        m_bInMemory = TRUE;
        return TRUE;
    }
    if (!OpenTemporary(FALSE, rError) || !ApplyOwnerAndMode(rError)) {
        Discard();
        return FALSE;
    }
    m_buffer.reserve(kBufferSize);
    return TRUE;
}

BOOL COutputFile::OpenTemporary(BOOL bNamed, std::string& rError) {
    // An unnamed file in the target's folder, where the file system has them and a
    // descriptor's path can be linked under a name later.
    if (!bNamed) {
        m_fd = OpenUnnamed(m_nDirFd);
        if (m_fd >= 0) {
            return TRUE;
        }
        if (!NoUnnamedFiles(errno)) {
            rError = "cannot write " + Quote(m_strPath) + ": " + Reason(errno);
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
    rError = "cannot write " + Quote(m_strPath) + ": " + Reason(errno);
    return FALSE;
}

BOOL COutputFile::ApplyOwnerAndMode(std::string& rError) {
    // The owner first: a change of owner may clear mode bits that are set after it.
    if (m_bChown) {
        // Best effort: a file system without owners keeps whatever it has.
        (void)!::fchown(m_fd, m_nUid, m_nGid);
    }
    if (::fchmod(m_fd, m_nMode) != 0) {
        rError = "cannot write " + Quote(m_strPath) + ": " + Reason(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL COutputFile::Write(const void* pData, std::size_t nBytes) {
    if (m_nErrno != 0 || !m_bOpen || m_bFinished || (!m_bInMemory && m_fd < 0)) {
        if (m_nErrno == 0) {
            m_nErrno = EBADF;
        }
        return FALSE;
    }
    const char* p = static_cast<const char*>(pData);
    if (m_bInMemory) {
        m_buffer.insert(m_buffer.end(), p, p + nBytes);
        return TRUE;
    }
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
    const int nErr = WriteAll(m_fd, m_buffer.data(), m_buffer.size());
    if (nErr != 0) {
        m_nErrno = nErr;
        return FALSE;
    }
    m_buffer.clear();
    return TRUE;
}

std::string COutputFile::GetWriterPath() const {
    if (m_bStream || m_bInMemory) {
        return std::string();
    }
    if (!m_strTempName.empty()) {
        return m_strFolder + "/" + m_strTempName;
    }
    return m_fd >= 0 ? ProcPath(m_fd) : std::string();
}

long long COutputFile::GetSize() const {
    if (m_bInMemory) {
        return static_cast<long long>(m_buffer.size());
    }
    struct stat st {};
    if (m_bStream || m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

std::string COutputFile::ReadAt(long long nOffset, std::size_t nBytes) const {
    if (m_bInMemory) {
        const std::size_t nFrom =
            std::min(static_cast<std::size_t>(std::max(nOffset, 0LL)), m_buffer.size());
        const std::size_t nTake = std::min(nBytes, m_buffer.size() - nFrom);
        return std::string(m_buffer.data() + nFrom, nTake);
    }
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
    if (!m_bOpen && m_nErrno == 0) {
        m_nErrno = EBADF;
    }
    if (m_nErrno == 0 && m_bInMemory) {
        m_buffer.shrink_to_fit();
        // The room for the bytes and their inode, in whole blocks.
        const long long nRoom =
            (static_cast<long long>(m_buffer.size()) + kBlock - 1) / kBlock * kBlock + kBlock;
        const int nErr = Reserve(m_nDirFd, m_nDev, nRoom);
        if (nErr == 0) {
            m_nReserved = nRoom;
        } else if (nErr == kNoUnnamedFiles) {
            // Without unnamed files there is no room to reserve: the file waits under a
            // hidden name instead, as every file there does.
            if (!WriteOutHeld(TRUE, rError)) {
                return FALSE;
            }
            ::close(m_fd);
            m_fd = -1;
        } else {
            m_nErrno = nErr;
        }
    } else if (m_nErrno == 0 && Flush()) {
        // A regular file is synced, so that the rename never puts in place a file whose
        // blocks the disk did not take; a device or pipe has nothing to sync.
        if (!m_bStream && ::fsync(m_fd) != 0) {
            m_nErrno = errno;
        }
        std::vector<char>().swap(m_buffer);  // nothing more is written: no buffer to keep
    }
    if (m_nErrno == 0 && m_bStream) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            m_nErrno = errno;
        }
    }
    if (m_nErrno != 0) {
        rError = Failed(m_nErrno);
        return FALSE;
    }
    m_bFinished = TRUE;
    return TRUE;
}

BOOL COutputFile::WriteOutHeld(BOOL bNamed, std::string& rError) {
    if (!OpenTemporary(bNamed, rError)) {
        m_nErrno = errno;
        return FALSE;
    }
    int nErr = ApplyOwnerAndMode(rError) ? 0 : errno;
    if (nErr == 0) {
        nErr = WriteAll(m_fd, m_buffer.data(), m_buffer.size());
        if (nErr == 0 && ::fsync(m_fd) != 0) {
            nErr = errno;
        }
        if (nErr != 0) {
            rError = Failed(nErr);
        }
    }
    if (nErr != 0) {
        m_nErrno = nErr;
        ::close(m_fd);
        m_fd = -1;
        if (!m_strTempName.empty()) {
            ::unlinkat(m_nDirFd, m_strTempName.c_str(), 0);
            m_strTempName.clear();
        }
        return FALSE;
    }
    ReleaseHeld();
    return TRUE;
}

void COutputFile::ReleaseHeld() {
    Unreserve(m_nDev, m_nReserved);
    m_nReserved = 0;
    std::vector<char>().swap(m_buffer);
    m_bInMemory = FALSE;
}

BOOL COutputFile::Park(std::string& rError) {
    if (!m_bFinished || m_bStream || !m_strTempName.empty()) {
        return m_bFinished;
    }
    if (m_bInMemory) {
        // Its room is given back just before the bytes take it.
        Unreserve(m_nDev, m_nReserved);
        m_nReserved = 0;
        if (!WriteOutHeld(TRUE, rError)) {
            return FALSE;
        }
    } else {
        for (int nTry = 0; nTry < 100 && m_strTempName.empty(); ++nTry) {
            const std::string strName = TemporaryName();
            if (LinkUnnamed(m_fd, m_nDirFd, strName)) {
                m_strTempName = strName;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (m_strTempName.empty()) {
            rError = Failed(errno);
            return FALSE;
        }
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        rError = Failed(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL COutputFile::Commit(std::string& rError) {
    if (!m_bFinished) {
        rError = "writing " + Quote(m_strPath) + " failed: it was not finished";
        return FALSE;
    }
    if (m_bStream) {
        return TRUE;
    }
    if (m_bInMemory) {
        Unreserve(m_nDev, m_nReserved);
        m_nReserved = 0;
        if (!WriteOutHeld(FALSE, rError)) {
            return FALSE;
        }
    }
    bool bPlaced = false;
    if (m_strTempName.empty() && !m_bExisted) {
        // A new name takes the unnamed file at once. When a file took the name meanwhile,
        // it is replaced, as one that was there before would be.
        bPlaced = LinkUnnamed(m_fd, m_nDirFd, m_strName);
        if (!bPlaced && errno != EEXIST) {
            rError = Failed(errno);
            return FALSE;
        }
    }
    if (m_strTempName.empty() && !bPlaced) {
        // No call puts an unnamed file in place of a name that exists: it is linked under a
        // hidden name that is renamed over the old one at once, the name chosen before and
        // nothing done between, so that only a process killed in that instant leaves it.
        for (int nTry = 0; nTry < 100 && !bPlaced; ++nTry) {
            const std::string strHidden = TemporaryName();
            if (!LinkUnnamed(m_fd, m_nDirFd, strHidden)) {
                if (errno == EEXIST) {
                    continue;
                }
                break;
            }
            if (::renameat(m_nDirFd, strHidden.c_str(), m_nDirFd, m_strName.c_str()) != 0) {
                const int nErr = errno;
                ::unlinkat(m_nDirFd, strHidden.c_str(), 0);
                errno = nErr;
                break;
            }
            bPlaced = true;
        }
        if (!bPlaced) {
            rError = Failed(errno);
            return FALSE;
        }
    } else if (!bPlaced &&
               ::renameat(m_nDirFd, m_strTempName.c_str(), m_nDirFd, m_strName.c_str()) != 0) {
        rError = Failed(errno);
        return FALSE;
    }
    m_strTempName.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    ReleaseFolder(m_strFolder, true);
    m_nDirFd = -1;
    m_bOpen = FALSE;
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
    ReleaseHeld();
    if (m_nDirFd >= 0) {
        ReleaseFolder(m_strFolder, false);
        m_nDirFd = -1;
    }
    m_bOpen = FALSE;
    m_bFinished = FALSE;
    m_bStream = FALSE;
}
