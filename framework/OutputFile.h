// A file that is written whole or not at all.
//
// A regular file or a new name is written into a temporary in the target's own folder: an
// unnamed one where the file system has them, so that a killed process leaves nothing
// behind. Only when every byte has been written, flushed and synced does the temporary
// take the target's name, in one rename; until then the old file is untouched. A named
// pipe, a character device and standard output cannot be replaced: they are streamed into
// directly. Anything else (a folder, a block device, a socket, a link to nothing) is
// refused before anything is written.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "framework/Afx.h"

class COutputFile {
public:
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
    // strPath is standard output, a pipe or a character device, which Open would stream
    // into; FALSE for anything else, and for what Check refuses.
    static BOOL IsStreamTarget(const std::string& strPath);

    // Opens the temporary for strPath, or the stream; FALSE with the reason in rError.
    // Opening a named pipe waits for its reader, as writing into one always does.
    BOOL Open(const std::string& strPath, std::string& rError);

    // Appends nBytes; FALSE from the first failed write on, whose reason GetError keeps.
    BOOL Write(const void* pData, std::size_t nBytes);

    // Writes out what is buffered and, for a temporary, syncs it to the disk, where it
    // waits for Commit; FALSE with the reason. A stream is then complete.
    BOOL Finish(std::string& rError);

    // Gives a finished unnamed temporary a hidden name in the target's folder and closes
    // it, so that many finished files need no open descriptors while they wait.
    BOOL Park(std::string& rError);

    // Puts a finished temporary in place of the target, in one rename; FALSE with the
    // reason, the target then untouched. Nothing to do for a stream.
    BOOL Commit(std::string& rError);

    // Drops the temporary, leaving the target as it was; closes a stream.
    void Discard();

    // A name through which another writer can open the temporary and write it; empty for
    // a stream. What is written there bypasses Write, so Finish flushes nothing of it.
    std::string GetWriterPath() const;
    // The temporary's size and nBytes of it from nOffset (fewer at its end), to check what
    // another writer left there; -1 and empty when it cannot be read.
    long long GetSize() const;
    std::string ReadAt(long long nOffset, std::size_t nBytes) const;

    BOOL IsOpen() const { return m_fd >= 0 || !m_strTempName.empty(); }
    BOOL IsStream() const { return m_bStream; }
    const std::string& GetPath() const { return m_strPath; }
    // The reason for the first failed write, empty while every write succeeded.
    std::string GetError() const;

private:
    BOOL Flush();
    BOOL OpenTemporary(std::string& rError);

    std::string m_strPath;      // as given
    std::string m_strFolder;    // the folder of the file that is replaced
    std::string m_strName;      // its name inside that folder
    std::string m_strTempName;  // a named temporary in m_strFolder, empty while unnamed
    int m_fd = -1;
    int m_nDirFd = -1;
    BOOL m_bStream = FALSE;
    BOOL m_bFinished = FALSE;
    int m_nErrno = 0;
    std::vector<char> m_buffer;
};
