// A file that is written whole or not at all.
//
// A regular file or a new name is written into a temporary in the target's own folder: an
// unnamed one where the file system has them, so that a killed process leaves nothing
// behind. Only when every byte has been written, flushed and synced does the temporary
// take the target's name; until then the old file is untouched. A new name is linked to
// the temporary at once; an existing file is replaced by linking the temporary under a
// hidden name and renaming that over it, back to back. A named pipe, a character device
// and standard output cannot be replaced: they are streamed into directly. Anything else
// (a folder, a block device, a socket, a link to nothing) is refused before anything is
// written.
//
// Many files may wait for their Commit at once (a batch that replaces its targets only
// when all of them are complete). Each waits in one of two ways, chosen at Open: as an open
// unnamed temporary (one descriptor each), or held in memory, the room for its bytes
// reserved on its disk in one unnamed file per disk, so that a full disk shows before any
// target is replaced, and written into its temporary at Commit. Files in one folder share
// one descriptor of that folder. Not for use from several threads at once.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "framework/Afx.h"

class COutputFile {
public:
    // How a file waits between Finish and Commit.
    enum EHold {
        HOLD_OPEN,    // an unnamed temporary, open: one descriptor
        HOLD_MEMORY,  // its bytes in memory, their room reserved on the disk: no descriptor
    };

    // What a name writes into, to tell two names of one file from names of two files, and
    // a stream from a file that is replaced.
    struct CIdentity {
        enum ESpace {
            SPACE_INODE,   // an existing file, a pipe or standard output: device and inode
            SPACE_DEVICE,  // a character device: the device it stands for
            SPACE_NEW,     // a new name: its folder's device and inode, and the name
        };
        ESpace nSpace = SPACE_INODE;
        dev_t nDev = 0;
        ino_t nIno = 0;
        std::string strName;
        BOOL bStream = FALSE;            // written into, not replaced
        BOOL bNull = FALSE;              // the null device, into which nothing is ever read back
        const char* pszWhat = "a file";  // "standard output", "a pipe", "a device", ...
        bool operator==(const CIdentity& other) const {
            return nSpace == other.nSpace && nDev == other.nDev && nIno == other.nIno &&
                   strName == other.strName;
        }
        bool operator<(const CIdentity& other) const;
    };

    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Makes sure that descriptors 0, 1 and 2 are open, so that no file this process opens
    // can take their place and receive what is meant for a terminal; one that was closed
    // is opened on the null device and remembered as closed. Call once at start.
    static void GuardStandardStreams();
    // Standard output was closed when GuardStandardStreams ran.
    static BOOL IsStandardOutputClosed();

    // Checks, without creating anything, that strPath ("-" is standard output) can be
    // written as this class writes it; FALSE with the reason in rError.
    static BOOL Check(const std::string& strPath, std::string& rError);
    // Check, and what strPath writes into.
    static BOOL Identify(const std::string& strPath, CIdentity& rIdentity, std::string& rError);
    // What the open descriptor fd writes into; FALSE when it is not open.
    static BOOL IdentifyDescriptor(int fd, CIdentity& rIdentity);
    // strPath is standard output, a pipe or a character device, which Open would stream
    // into; FALSE for anything else, and for what Check refuses.
    static BOOL IsStreamTarget(const std::string& strPath);

    // strName in single quotes, as a message shows it: control characters, and bytes that
    // are not UTF-8 text, as \xNN, so that no name can send codes to a terminal.
    static std::string Quote(const std::string& strName);
    // s with its control characters and stray bytes shown as \xNN, the rest as it is.
    static std::string Printable(const std::string& s);

    // Opens the temporary for strPath (or holds its bytes in memory), or the stream; FALSE
    // with the reason in rError. Opening a named pipe waits for its reader, as writing into
    // one always does. A stream is always written into directly, whatever nHold says.
    BOOL Open(const std::string& strPath, std::string& rError, EHold nHold = HOLD_OPEN);

    // Appends nBytes; FALSE from the first failed write on, whose reason GetError keeps.
    BOOL Write(const void* pData, std::size_t nBytes);

    // Writes out what is buffered and, for a temporary, syncs it to the disk, where it
    // waits for Commit; a file held in memory gets the room for its bytes reserved on the
    // disk. FALSE with the reason. A stream is then complete.
    BOOL Finish(std::string& rError);

    // Gives a finished file a hidden name in the target's folder and lets go of its
    // descriptor or its bytes in memory, so that any number of files can wait; such a name
    // is left behind by a process that is killed before Commit or Discard.
    BOOL Park(std::string& rError);

    // Puts a finished temporary in place of the target; FALSE with the reason, the target
    // then untouched. Nothing to do for a stream.
    BOOL Commit(std::string& rError);

    // Drops the temporary, leaving the target as it was; closes a stream.
    void Discard();

    // A name through which another writer can open the temporary and write it; empty for
    // a stream and a file held in memory. What is written there bypasses Write, so Finish
    // flushes nothing of it.
    std::string GetWriterPath() const;
    // The temporary's size and nBytes of it from nOffset (fewer at its end), to check what
    // another writer left there; -1 and empty when it cannot be read.
    long long GetSize() const;
    std::string ReadAt(long long nOffset, std::size_t nBytes) const;

    BOOL IsOpen() const { return m_bOpen; }
    BOOL IsStream() const { return m_bStream; }
    BOOL IsHeldInMemory() const { return m_bInMemory; }
    const std::string& GetPath() const { return m_strPath; }
    // The reason for the first failed write, empty while every write succeeded.
    std::string GetError() const;

private:
    BOOL Flush();
    BOOL OpenTemporary(BOOL bNamed, std::string& rError);
    // Gives the temporary the owner and the permissions that the target is to have.
    BOOL ApplyOwnerAndMode(std::string& rError);
    // Writes the bytes held in memory into a new temporary and syncs it.
    BOOL WriteOutHeld(BOOL bNamed, std::string& rError);
    void ReleaseHeld();
    std::string Failed(int nErrno) const;

    std::string m_strPath;      // as given
    std::string m_strFolder;    // the folder of the file that is replaced or made
    std::string m_strName;      // its name inside that folder
    std::string m_strTempName;  // a named temporary in m_strFolder, empty while unnamed
    int m_fd = -1;
    int m_nDirFd = -1;  // m_strFolder's descriptor, shared with the other files there
    BOOL m_bOpen = FALSE;
    BOOL m_bStream = FALSE;
    BOOL m_bFinished = FALSE;
    BOOL m_bInMemory = FALSE;
    BOOL m_bExisted = FALSE;  // the target existed when it was opened
    mode_t m_nMode = 0;       // for the new file
    BOOL m_bChown = FALSE;    // give it m_nUid and m_nGid
    uid_t m_nUid = 0;
    gid_t m_nGid = 0;
    dev_t m_nDev = 0;           // the folder's disk, where the room is reserved
    long long m_nReserved = 0;  // bytes reserved there for what is held in memory
    int m_nErrno = 0;
    std::vector<char> m_buffer;  // what waits to be written, or all of it when held
};
