// COutputFile: a target is replaced only by Commit, whole; Discard and failures leave it as
// it was; nothing shows in the folder before Commit; files held in memory need no
// descriptors; a batch parked under hidden names needs none either and leaves nothing
// behind when dropped; names of one file are known as one; a failed sync is reported.
//
// The sync fails on demand: this executable defines fsync, which the framework's calls
// reach before the C library's.
#include <dlfcn.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/OutputFile.h"
#include "tests/support/TempDir.h"

namespace {
// A global is the only channel to the replaced fsync, whose signature is fixed. A test that sets
// it must put it back to 0, or syncs in later tests fail too.
int g_nSyncFault = 0;  // the errno that fsync fails with; 0: it works
}  // namespace

// C linkage and the exact signature let this definition stand in for the library's. The fault is
// reported as the real call does it, by -1 and errno, so the caller goes through its ordinary
// error path.
extern "C" int fsync(int fd) {
    if (g_nSyncFault != 0) {
        errno = g_nSyncFault;
        return -1;
    }
    using FSync = int (*)(int);
    // RTLD_NEXT finds the next definition after this one in the search order; calling fsync by
    // name here would recurse without end. The static keeps the result, so the lookup happens
    // once.
    static const FSync pReal = reinterpret_cast<FSync>(::dlsym(RTLD_NEXT, "fsync"));
    return pReal(fd);
}

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as no text and raises nothing, so a missing target shows up
// as a failed comparison with the expected contents.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes can be read back by the
// next one. An existing file is emptied first.
void WriteAll(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// The iterator leaves out the entries for the folder itself and its parent but does list other
// names that begin with a dot, so parked files are seen. A set makes the comparison independent of
// the folder's order.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// GoogleTest builds a new fixture for each test, so each has its own folder and can compare the
// complete list of names in it. The fatal check in SetUp keeps a test body from running when no
// folder could be made.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.m_path.empty()); }
    std::string Path(const char* pszName) const { return (m_dir.m_path / pszName).string(); }
    CTempDir m_dir;
};

// Between Finish and Commit the new contents are complete, yet the target must still read as old
// and no second name may appear. Writing more than the buffer holds makes sure that this is also
// true once bytes have left the buffer.
TEST_F(OutputFileTest, TargetChangesOnlyAtCommitAndNothingShowsBefore) {
    WriteAll(Path("a.txt"), "old");
    COutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Path("a.txt"), error)) << error;
    const std::string big(200000, 'n');  // more than the buffer holds
    ASSERT_TRUE(file.Write(big.data(), big.size()));
    ASSERT_TRUE(file.Finish(error)) << error;
    EXPECT_EQ(ReadAll(Path("a.txt")), "old");
    EXPECT_EQ(Names(m_dir.m_path), std::set<std::string>{"a.txt"});
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(ReadAll(Path("a.txt")), big);
    EXPECT_EQ(Names(m_dir.m_path), std::set<std::string>{"a.txt"});
}

// The inner blocks end the objects' lives before the folder is checked. The first file is given up
// by Discard, after which Commit must fail with a message; the second is finished and merely
// destroyed, and b.txt must never appear.
TEST_F(OutputFileTest, DiscardAndDestructionLeaveTheTargetAsItWas) {
    WriteAll(Path("a.txt"), "old");
    {
        COutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(Path("a.txt"), error));
        ASSERT_TRUE(file.Write("new", 3));
        file.Discard();
        EXPECT_FALSE(file.Commit(error));
        EXPECT_FALSE(error.empty());
    }
    {
        COutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(Path("b.txt"), error));
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Finish(error));
    }  // finished but never committed
    EXPECT_EQ(ReadAll(Path("a.txt")), "old");
    EXPECT_EQ(Names(m_dir.m_path), std::set<std::string>{"a.txt"});
}

// Both files are parked before either is settled, so the folder holds two dot names at once. The
// final list must be kept.txt alone: Discard has to remove its hidden name, and Commit has to turn
// its own into the target without leaving a copy.
TEST_F(OutputFileTest, ParkedFilesWaitUnderHiddenNamesAndGoWhenDropped) {
    std::string error;
    COutputFile kept;
    COutputFile dropped;
    ASSERT_TRUE(kept.Open(Path("kept.txt"), error));
    ASSERT_TRUE(dropped.Open(Path("dropped.txt"), error));
    for (COutputFile* p : {&kept, &dropped}) {
        ASSERT_TRUE(p->Write("data", 4));
        ASSERT_TRUE(p->Finish(error)) << error;
        ASSERT_TRUE(p->Park(error)) << error;
    }
    const std::set<std::string> parked = Names(m_dir.m_path);
    ASSERT_EQ(parked.size(), 2u);
    for (const std::string& name : parked) {
        EXPECT_EQ(name.front(), '.') << name;
    }
    dropped.Discard();
    ASSERT_TRUE(kept.Commit(error)) << error;
    EXPECT_EQ(Names(m_dir.m_path), std::set<std::string>{"kept.txt"});
    EXPECT_EQ(ReadAll(Path("kept.txt")), "data");
}

// The bytes arrive through a separate stream and not through Write, so size and contents must come
// from the file itself. The text has 25 bytes with "another" at offset 11; a read of 100 from
// offset 20 is cut at the end and returns the 5 that remain.
TEST_F(OutputFileTest, WriterPathReachesTheTemporary) {
    COutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Path("other.txt"), error));
    WriteAll(file.GetWriterPath(), "written by another writer");
    EXPECT_EQ(file.GetSize(), 25);
    EXPECT_EQ(file.ReadAt(11, 7), "another");
    EXPECT_EQ(file.ReadAt(20, 100), "riter");
    ASSERT_TRUE(file.Finish(error));
    ASSERT_TRUE(file.Commit(error));
    EXPECT_EQ(ReadAll(Path("other.txt")), "written by another writer");
}

// On Linux each write to /dev/full fails with ENOSPC. A single byte only reaches the buffer, so
// the failure first appears when Finish flushes it. From then on the error sticks: a later Write
// is refused and the first reason is still reported.
TEST_F(OutputFileTest, AFailedWriteIsKeptAndReported) {
    COutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open("/dev/full", error)) << error;
    EXPECT_TRUE(file.IsStream());
    EXPECT_TRUE(file.Write("x", 1));  // buffered
    EXPECT_FALSE(file.Finish(error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_FALSE(file.Write("y", 1));
    EXPECT_EQ(file.GetError(), "No space left on device");
}

TEST_F(OutputFileTest, CheckNamesWhatCannotBeWritten) {
    fs::create_directory(m_dir.m_path / "folder");
    WriteAll(Path("file"), "x");
    fs::create_symlink(m_dir.m_path / "none", m_dir.m_path / "dangling");
    const struct {
        const char* pszName;
        std::string path;
        bool bOk;
        const char* pszReason;
    } kCases[] = {
        {"NewName", Path("new.png"), true, ""},
        {"RegularFile", Path("file"), true, ""},
        {"CharacterDevice", "/dev/null", true, ""},
        {"Empty", "", false, "empty"},
        {"Folder", Path("folder"), false, "it is a folder"},
        {"TrailingSlash", Path("new") + "/", false, "names a folder"},
        {"NoFolder", Path("none/a.png"), false, "there is no folder"},
        {"BelowAFile", Path("file") + "/a.png", false, "Not a directory"},
        {"Dangling", Path("dangling"), false, "does not exist"},
        {"TooLong", Path("") + std::string(300, 'x'), false, "File name too long"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::string error;
        EXPECT_EQ(COutputFile::Check(c.path, error) != FALSE, c.bOk) << error;
        EXPECT_NE(error.find(c.pszReason), std::string::npos) << error;
    }
    // Check only answers a question. Accepting new.png must not create it, so the folder still
    // holds just the three entries made above.
    EXPECT_EQ(Names(m_dir.m_path), (std::set<std::string>{"dangling", "file", "folder"}));
}

// The descriptors this process has open.
int OpenDescriptors() {
    int n = 0;
    // The iterator holds a descriptor of its own while it runs and so counts itself. That adds the
    // same amount to each call, and the tests compare only differences between calls.
    for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

TEST_F(OutputFileTest, FilesHeldInMemoryTakeNoDescriptorAndShowOnlyAtCommit) {
    WriteAll(Path("old.txt"), "old");
    // An unusual mode shows whether Commit carries the old target's permissions over, since a
    // newly created file would hardly get 0604 by chance.
    ASSERT_EQ(::chmod(Path("old.txt").c_str(), 0604), 0);
    const int nBefore = OpenDescriptors();
    std::vector<std::unique_ptr<COutputFile>> files;
    std::string error;
    // File i holds 1000 * i + 1 bytes of the letter i % 26 places after 'a'. So old.txt receives a
    // single 'a', and new49.txt receives 49001 times 'x', because 49 % 26 = 23.
    for (int i = 0; i < 50; ++i) {
        auto p = std::make_unique<COutputFile>();
        const std::string name = i == 0 ? "old.txt" : "new" + std::to_string(i) + ".txt";
        ASSERT_TRUE(p->Open(Path(name.c_str()), error, COutputFile::HOLD_MEMORY)) << error;
        EXPECT_TRUE(p->IsHeldInMemory());
        EXPECT_TRUE(p->GetWriterPath().empty());
        const std::string data(1000 * i + 1, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(p->Write(data.data(), data.size()));
        ASSERT_TRUE(p->Finish(error)) << error;
        files.push_back(std::move(p));
    }
    // The folder's descriptor and the room reserved on its disk, however many files wait.
    EXPECT_LE(OpenDescriptors(), nBefore + 2);
    EXPECT_EQ(Names(m_dir.m_path), std::set<std::string>{"old.txt"});
    EXPECT_EQ(ReadAll(Path("old.txt")), "old");
    for (const auto& p : files) {
        ASSERT_TRUE(p->Commit(error)) << error;
    }
    // The objects are still alive in the vector here, so the descriptors must have been released
    // by Commit and not by the destructors.
    EXPECT_EQ(OpenDescriptors(), nBefore);
    EXPECT_EQ(Names(m_dir.m_path).size(), 50u);
    EXPECT_EQ(ReadAll(Path("old.txt")), "a");
    EXPECT_TRUE(ReadAll(Path("new49.txt")) == std::string(49001, 'x'));
    struct stat st {};
    ASSERT_EQ(::stat(Path("old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// A file held in memory that is parked (past the memory a batch may hold) is written out
// under a hidden name and lets go of its bytes and its room on the disk.
TEST_F(OutputFileTest, HeldFileParkedWaitsUnderAHiddenName) {
    const int nBefore = OpenDescriptors();
    COutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Path("held.txt"), error, COutputFile::HOLD_MEMORY)) << error;
    const std::string data(100000, 'h');
    ASSERT_TRUE(file.Write(data.data(), data.size()));
    ASSERT_TRUE(file.Finish(error)) << error;
    // Park has to write out the whole file, not just set a name aside: all 100000 bytes must be
    // readable under the hidden name before Commit.
    ASSERT_TRUE(file.Park(error)) << error;
    EXPECT_FALSE(file.IsHeldInMemory());
    const std::set<std::string> parked = Names(m_dir.m_path);
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked.begin()->front(), '.');
    EXPECT_TRUE(ReadAll(m_dir.m_path / *parked.begin()) == data);
    EXPECT_EQ(OpenDescriptors(), nBefore + 1);  // the folder's, no room kept
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(Names(m_dir.m_path), std::set<std::string>{"held.txt"});
    EXPECT_TRUE(ReadAll(Path("held.txt")) == data);
    EXPECT_EQ(OpenDescriptors(), nBefore);
}

TEST_F(OutputFileTest, AFailedSyncIsReportedAndTheTargetKept) {
    for (const COutputFile::EHold nHold : {COutputFile::HOLD_OPEN, COutputFile::HOLD_MEMORY}) {
        SCOPED_TRACE(nHold == COutputFile::HOLD_OPEN ? "open" : "in memory");
        WriteAll(Path("a.txt"), "old");
        COutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(Path("a.txt"), error, nHold)) << error;
        ASSERT_TRUE(file.Write("new", 3));
        // No fatal assertion stands between setting the fault and clearing it, because an early
        // return there would leave it on for the tests that follow.
        g_nSyncFault = EIO;
        // An open temporary is synced when it is finished, one held in memory when it is
        // written out.
        const bool bFinished = file.Finish(error) != FALSE;
        // Commit is skipped when Finish has failed, so the error text still comes from the call
        // that met the fault.
        const bool bCommitted = bFinished && file.Commit(error) != FALSE;
        g_nSyncFault = 0;
        EXPECT_FALSE(bCommitted);
        // The two modes fail at different calls: the open file already in Finish, the one in
        // memory only in Commit, after a Finish that succeeds.
        EXPECT_EQ(bFinished, nHold == COutputFile::HOLD_MEMORY);
        EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
        file.Discard();
        EXPECT_EQ(ReadAll(Path("a.txt")), "old");
        EXPECT_EQ(Names(m_dir.m_path), std::set<std::string>{"a.txt"});
    }
}

// The superuser may write into any folder, so the folder's own permissions are checked as
// another user, in a child process.
TEST_F(OutputFileTest, CheckRefusesANewNameInAFolderThatTakesNoFilesAsAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "taking another user's identity needs the superuser";
    }
    fs::create_directory(m_dir.m_path / "ro");
    // The other user must be able to pass through the temporary folder to reach ro and also to
    // create names in it, as the second check in the child expects.
    ASSERT_EQ(::chmod(m_dir.m_path.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(Path("ro").c_str(), 0555), 0);
    // The identity changes only in the child. The parent keeps its rights and can still clean up
    // the folder afterwards.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit status and leaves by _exit; returning would carry on the
    // test run as a second copy and destroy the fixture there. Groups are dropped before the user
    // id, because once that is given up the process may no longer change its groups.
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(3);
        }
        std::string error;
        const bool bRefused = !COutputFile::Check(Path("ro/new.png"), error) &&
                              error.find("Permission denied") != std::string::npos;
        // The counterpart to the refusal: the same user is accepted in the open folder, so the
        // refusal must come from the mode of ro.
        const bool bTaken = COutputFile::Check(Path("new.png"), error) != FALSE;
        ::_exit(bRefused && bTaken ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "3: could not become another user";
}

TEST_F(OutputFileTest, NamesOfOneFileHaveOneIdentity) {
    WriteAll(Path("a.png"), "a");
    WriteAll(Path("b.png"), "b");
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory.
    fs::create_symlink("a.png", m_dir.m_path / "link-to-a.png");
    fs::create_hard_link(m_dir.m_path / "a.png", m_dir.m_path / "hard-a.png");
    fs::create_directory(m_dir.m_path / "sub");
    fs::create_directory_symlink("sub", m_dir.m_path / "sublink");
    // Names of an existing file are one whether they meet through a symbolic or a hard link. A new
    // name has no file to compare yet, so the folder it would land in and its last part must
    // decide: sub/n.png and sublink/n.png are one, sub/m.png is another.
    const struct {
        const char* pszName;
        std::string first;
        std::string second;
        bool bSame;
    } kCases[] = {
        {"SymbolicLink", Path("a.png"), Path("link-to-a.png"), true},
        {"HardLink", Path("a.png"), Path("hard-a.png"), true},
        {"TwoFiles", Path("a.png"), Path("b.png"), false},
        {"NewNameThroughTwoPaths", Path("sub/n.png"), Path("sublink/n.png"), true},
        {"NewNameWithDot", Path("sub/n.png"), Path("sub/./n.png"), true},
        {"TwoNewNames", Path("sub/n.png"), Path("sub/m.png"), false},
        {"NullThroughALink", "/dev/null", "/dev/./null", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        COutputFile::CIdentity first;
        COutputFile::CIdentity second;
        std::string error;
        ASSERT_TRUE(COutputFile::Identify(c.first, first, error)) << error;
        ASSERT_TRUE(COutputFile::Identify(c.second, second, error)) << error;
        EXPECT_EQ(first == second, c.bSame);
        // The ordering must agree with equality, neither less than the other exactly when they are
        // the same, or a sorted container keyed by identity would miss duplicates.
        EXPECT_EQ(!(first < second) && !(second < first), c.bSame);
    }
    COutputFile::CIdentity null;
    std::string error;
    ASSERT_TRUE(COutputFile::Identify("/dev/null", null, error)) << error;
    EXPECT_TRUE(null.bStream && null.bNull);
    // Making a device node needs the superuser. The new node is a file of its own but carries the
    // null device's numbers, 1 and 3 on Linux, so streams have to be matched by device and not by
    // the node's place in the folder.
    if (::geteuid() == 0) {
        // Another node of the null device writes into the same place.
        ASSERT_EQ(::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        COutputFile::CIdentity node;
        ASSERT_TRUE(COutputFile::Identify(Path("null"), node, error)) << error;
        EXPECT_TRUE(node == null);
    }
}

TEST(OutputFileNames, MessagesShowControlCharactersEscaped) {
    // Escapes work byte by byte. Well-formed text such as an accented letter stays, but c2 9b is
    // escaped although it is valid UTF-8, because it encodes a control character. Its literal is
    // split in two since the hexadecimal escape would otherwise take in the 2 that follows.
    const struct {
        const char* pszName;
        std::string name;
        std::string shown;
    } kCases[] = {
        {"Plain", "maze.png", "'maze.png'"},
        {"Utf8Text", "caf\xc3\xa9 \xe2\x86\x92.png", "'caf\xc3\xa9 \xe2\x86\x92.png'"},
        {"Escape", "a\x1b[31mb", "'a\\x1b[31mb'"},
        {"NewlineAndTab", "a\nb\tc", "'a\\x0ab\\x09c'"},
        {"Delete", "a\x7f", "'a\\x7f'"},
        {"C1ControlAsUtf8",
         "a\xc2\x9b"
         "2J",
         "'a\\xc2\\x9b2J'"},
        {"StrayByte", "caf\xe9.png", "'caf\\xe9.png'"},
        {"CutSequence", "\xe2\x86", "'\\xe2\\x86'"},
        {"Overlong", "\xc0\xaf", "'\\xc0\\xaf'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(COutputFile::Quote(c.name), c.shown);
        // Printable must leave its own output alone, backslashes included, so text that passes
        // through it twice on the way to a message is not escaped again.
        EXPECT_EQ(COutputFile::Printable(COutputFile::Printable(c.name)),
                  COutputFile::Printable(c.name));
    }
}

}  // namespace
