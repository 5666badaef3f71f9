// What the programs do to the files they write when things go wrong: a full disk, special
// files, links, folders and files that cannot be written, a closed or vanishing reader, a
// process killed half-way, two writers at once. Every earlier file stays byte for byte as
// it was unless it is replaced whole; a failure says so and exits non-zero; a pipe or a
// device is written into, never replaced; no temporary is ever left behind.
//
// The full-disk cases mount a small tmpfs in a mount namespace of the test's own (root
// only); the cases with an unprivileged user run the tool through setpriv, those with few
// descriptors through prlimit.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The macro must be a string literal, because it is joined to the rest of the path at compile
// time.
const QString kTool = QStringLiteral(TRESSALINE_BINARY_DIR "/tools/render/tressaline-render");

// A program that cannot start, runs too long or dies from a signal leaves nExit at -1, so a test
// that expects a real exit code fails on it.
struct CRun {
    int nExit = -1;  // -1: it did not end by itself
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and gathers both output streams. Trouble is noted with ADD_FAILURE and
// not an ASSERT macro, since those return without a value and this function has one to return.
CRun RunProgram(const QString& strProgram, const QStringList& args, const QString& strFolder = {},
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    // Without a folder the child inherits the working directory of the test process.
    if (!strFolder.isEmpty()) {
        p.setWorkingDirectory(strFolder);
    }
    p.start(strProgram, args);
    CRun r;
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << strProgram.toStdString();
        return r;
    }
    // The kill is followed by a second wait so that the child is really gone before the QProcess
    // is destroyed. What it wrote until then is dropped, and the caller gets an empty result.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << strProgram.toStdString()
                      << " did not end: " << args.join(' ').toStdString();
        return r;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so an end by a signal is
    // mapped to -1.
    r.nExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A shell line, for what needs a shell's redirections; the tool is "$T".
CRun Shell(const QString& strLine, const QString& strFolder) {
    // The tool's path travels in the environment and not in the line, so a path with spaces or
    // quotes needs no escaping as long as the line writes "$T" in double quotes. The lines need
    // bash itself, because some of them read PIPESTATUS.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("T"), kTool);
    return RunProgram(QStringLiteral("bash"), {QStringLiteral("-c"), strLine}, strFolder, env);
}

// The marker keeps a file that cannot be opened apart from an empty one, so a comparison with real
// content fails visibly.
QByteArray ReadAll(const QString& strPath) {
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The ASSERT macros need a void function. When one fails here it ends this helper, and the calling
// test goes on with the failure recorded. An existing file is truncated.
void WriteFile(const QString& strPath, const QByteArray& data) {
    QFile f(strPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << strPath.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

// Every name in a folder, hidden ones included, with its content (a folder's as "<dir>").
std::map<QString, QByteArray> Snapshot(const QString& strFolder) {
    // The map is sorted by name, which gives Names a fixed order to print in.
    std::map<QString, QByteArray> files;
    const QDir dir(strFolder);
    // QDir::System brings in pipes, devices and dangling links, which the listing would otherwise
    // leave out.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // isDir and isFile follow links: a link to a file is recorded with the content of its
        // target, a link to a folder or to nothing as "<special>". Pipes and devices are not
        // opened, because reading one could block or go on without end. Folders are not entered,
        // so a test that cares about a subfolder takes a second snapshot of it.
        files[info.fileName()] = info.isDir() && !info.isSymLink() ? QByteArray("<dir>")
                                 : info.isFile()                   ? ReadAll(info.filePath())
                                                                   : QByteArray("<special>");
    }
    return files;
}

// Each name is followed by a space, the last one too, so an expected string reads "full null "
// with the space at its end.
std::string Names(const std::map<QString, QByteArray>& files) {
    std::string s;
    for (const auto& [name, data] : files) {
        s += name.toStdString() + " ";
    }
    return s;
}

// Unset, empty or starting with 0 means no; "1" and "true" both mean yes.
bool InCi() {
    const char* psz = std::getenv("TRESSALINE_CI");
    return psz != nullptr && *psz != '\0' && *psz != '0';
}

// Skips a case that needs the superuser outside CI; in CI, where it runs as root, it fails.
#define REQUIRE_ROOT(what)                                                     \
    do {                                                                       \
        if (::geteuid() != 0) {                                                \
            if (InCi()) {                                                      \
                FAIL() << what << " needs the superuser, and CI runs as root"; \
            }                                                                  \
            GTEST_SKIP() << what << " needs the superuser";                    \
        }                                                                      \
    } while (false)

// The names in a folder as the bytes they are, hidden ones included.
std::set<std::string> RawNames(const QString& strFolder) {
    std::set<std::string> names;
    DIR* pDir = ::opendir(QFile::encodeName(strFolder).constData());
    if (pDir == nullptr) {
        ADD_FAILURE() << "cannot list " << strFolder.toStdString();
        return names;
    }
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string name = pEntry->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    ::closedir(pDir);
    return names;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
// own.
class OutputFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Open to everyone, for the cases that run the tool as an unprivileged user.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    }
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }
    // Removes the folder and what is in it when the fixture is destroyed, which is after TearDown.
    QTemporaryDir m_dir;
};

// A regular output made the ordinary way, to compare a stream's bytes with.
QByteArray Reference(const QStringList& args, const QString& strExt, const QString& strFolder) {
    const QString strPath = strFolder + QStringLiteral("/reference.") + strExt;
    // No --format is passed, so the ending of the name has to select the format.
    const CRun r = RunProgram(kTool, QStringList(args) << QStringLiteral("-o") << strPath);
    EXPECT_EQ(r.nExit, 0) << r.err.toStdString();
    QByteArray data = ReadAll(strPath);
    // The file goes away again so that tests which list the folder afterwards do not find it
    // there.
    QFile::remove(strPath);
    return data;
}

int PdfPagesOf(const QString& strPath) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {strPath});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo failed on " << strPath.toStdString() << " (poppler-utils)";
        return -1;
    }
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype nAt = out.indexOf("Pages:");
    return nAt < 0 ? -1 : out.mid(nAt + 6).trimmed().split('\n').front().toInt();
}

// A PDF file without the time it was made, the one thing in which two runs differ.
QByteArray WithoutDate(QByteArray pdf) {
    // Cuts from the key up to and including the first closing bracket. In "a/CreationDate (D:1)b"
    // nAt is 1 and nEnd is 19, so 19 bytes go and "ab" is left. Data without the entry comes back
    // unchanged, which lets PNG and SVG pass through the same comparison.
    const qsizetype nAt = pdf.indexOf("/CreationDate (");
    // The check on nAt matters because indexOf takes a negative start as counted from the end and
    // would search there.
    const qsizetype nEnd = nAt < 0 ? -1 : pdf.indexOf(')', nAt);
    return nEnd < 0 ? pdf : pdf.remove(nAt, nEnd + 1 - nAt);
}

TEST_F(OutputFilesTest, NamedPipeReceivesTheWholeFile) {
    for (const char* pszExt : {"png", "svg", "pdf"}) {
        SCOPED_TRACE(pszExt);
        const QStringList args{"--seed", "77", "--size", "9x12", "--count", "1"};
        const QByteArray expected = WithoutDate(Reference(args, pszExt, m_dir.path()));
        // With an empty reference, a reader that received nothing would look correct.
        ASSERT_FALSE(expected.isEmpty());
        const QString fifo = Path(QStringLiteral("pipe.") + pszExt);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess reader;
        reader.setStandardOutputFile(Path("received"));
        // The reader has to be started first: opening a pipe for writing waits until somebody
        // opens it for reading. cat ends when the tool closes its end; had the tool put a new file
        // over the name, cat would go on waiting and run into the time limit below.
        reader.start(QStringLiteral("cat"), {fifo});
        ASSERT_TRUE(reader.waitForStarted());
        const CRun r = RunProgram(kTool, QStringList(args) << "-o" << fifo);
        EXPECT_EQ(r.nExit, 0) << r.err.toStdString();
        ASSERT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(WithoutDate(ReadAll(Path("received"))), expected);
        // A pipe exists but is not a regular file, while a replacement would be one.
        EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()) << "pipe replaced";
        QFile::remove(fifo);
        QFile::remove(Path("received"));
    }
}

TEST_F(OutputFilesTest, CharacterDevicesAreWrittenIntoAndKept) {
    // The macro returns from the function it stands in, so it must be used directly in a test body
    // or in SetUp, before anything that needs root.
    REQUIRE_ROOT("making device nodes");
    const QString null = Path("null");
    const QString full = Path("full");
    // These are nodes in the scratch folder, so a tool that replaced its output would destroy them
    // and not the ones the system uses.
    ASSERT_EQ(::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    struct Case {
        const char* pszName;
        QStringList args;
        int nExit;
        const char* pszMessage;
    };
    // The names have no ending, so each case states its format. Writes into the full device fail
    // with the error of a full disk, whatever space there really is.
    const Case kCases[] = {
        {"PngIntoNull", {"--format", "png", "-o", null}, 0, ""},
        {"PdfIntoNull", {"--format", "pdf", "--count", "3", "-o", null}, 0, ""},
        // A small picture fits in one buffer: only its final flush can fail.
        {"SmallPngIntoFull",
         {"--format", "png", "--size", "6x8", "--unit", "1", "-o", full},
         1,
         "No space left on device"},
        {"SvgIntoFull", {"--format", "svg", "-o", full}, 1, "No space left on device"},
        {"PdfIntoFull", {"--format", "pdf", "-o", full}, 1, "No space left on device"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CRun r = RunProgram(kTool, QStringList(c.args) << "--seed"
                                                             << "5");
        EXPECT_EQ(r.nExit, c.nExit) << r.err.toStdString();
        // An empty message is contained in every output, so the successful cases put no condition
        // on the error stream.
        EXPECT_TRUE(r.err.contains(c.pszMessage)) << r.err.toStdString();
        for (const QString& dev : {null, full}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(dev).constData(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << dev.toStdString() << " was replaced";
        }
    }
    // The exact list also shows that no temporary was left beside the two nodes.
    EXPECT_EQ(Names(Snapshot(m_dir.path())), "full null ");
}

TEST_F(OutputFilesTest, TargetsThatAreNeitherFilesNorStreamsAreRefused) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.png"));
    // nowhere.png is not created, which is what makes the link a dangling one.
    ASSERT_TRUE(QFile::link(Path("nowhere.png"), Path("dangling.png")));
    WriteFile(Path("keep.png"), "old picture");
    const bool bRoot = ::geteuid() == 0;
    // Making a block device needs root; without it the other cases still run.
    if (bRoot) {
        ASSERT_EQ(::mknod(QFile::encodeName(Path("block.png")).constData(), S_IFBLK | 0600,
                          makedev(7, 200)),
                  0);
    }
    // With its ending the name has 304 characters, above the 255 bytes that Linux file systems
    // commonly allow for one name.
    const QString strLong = Path(QString(300, QChar('x')) + ".png");
    struct Case {
        const char* pszName;
        QStringList args;
        const char* pszMessage;
    };
    std::vector<Case> cases = {
        {"Folder", {"-o", Path("folder.png")}, "it is a folder"},
        {"FolderWithSlash", {"--format", "png", "-o", Path("folder.png") + "/"}, "names a folder"},
        {"DanglingLink", {"-o", Path("dangling.png")}, "a link to a file that does not exist"},
        {"NoSuchFolder", {"-o", Path("none/a.png")}, "there is no folder"},
        {"FileAsFolder", {"-o", Path("keep.png/a.png")}, "Not a directory"},
        {"NameTooLong", {"-o", strLong}, "File name too long"},
        {"NameTooLongInABatch", {"--count", "3", "-o", strLong}, "File name too long"},
        {"PdfNameTooLong", {"-o", Path(QString(300, QChar('y')) + ".pdf")}, "File name too long"},
    };
    if (bRoot) {
        cases.push_back(
            {"BlockDevice", {"--format", "png", "-o", Path("block.png")}, "block device"});
    }
    const std::map<QString, QByteArray> before = Snapshot(m_dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // No seed: a tool that rendered before it checked would announce one.
        const CRun r = RunProgram(kTool, c.args);
        // Code 2 is expected where the output is refused before any work, code 1 in the tests
        // where writing fails later on.
        EXPECT_EQ(r.nExit, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.pszMessage)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("seed:")) << "rendered before checking the output";
        EXPECT_EQ(Snapshot(m_dir.path()), before);
    }
}

TEST_F(OutputFilesTest, LinkToAFileReplacesTheFileAndKeepsTheLink) {
    WriteFile(Path("real.png"), "old picture");
    // The link is relative, so it has to be resolved against its own folder; the tool runs in
    // another working directory and would miss the file if it used that.
    ASSERT_TRUE(QFile::link(QStringLiteral("real.png"), Path("link.png")));
    const CRun r = RunProgram(kTool, {"--seed", "3", "-o", Path("link.png")});
    ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(Path("link.png")).isSymLink());
    EXPECT_EQ(ReadAll(Path("real.png")), Reference({"--seed", "3"}, "png", m_dir.path()));
    EXPECT_EQ(Names(Snapshot(m_dir.path())), "link.png real.png ");
}

TEST_F(OutputFilesTest, ReplacedFileKeepsItsPermissions) {
    WriteFile(Path("shared.png"), "old picture");
    // Under the common umask of 022 a new file would get 0644, so 0640 shows that the mode was
    // carried over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("shared.png")).constData(), 0640), 0);
    ASSERT_EQ(RunProgram(kTool, {"--seed", "3", "-o", Path("shared.png")}).nExit, 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("shared.png")).constData(), &st), 0);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Without this a tool that left the file alone would pass the check on the mode.
    EXPECT_NE(ReadAll(Path("shared.png")), QByteArray("old picture"));
}

// As an unprivileged user, through setpriv: files and folders that cannot be written.
TEST_F(OutputFilesTest, UnwritableFilesAndFoldersAreRefusedAndKept) {
    REQUIRE_ROOT("running the tool as another user");
    const QString ro = Path("ro");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("ro"));
    WriteFile(ro + "/writable.png", "old picture");
    // This file may itself be written, but its folder accepts neither a temporary nor a rename, so
    // it cannot be replaced whole.
    ASSERT_EQ(::chmod(QFile::encodeName(ro + "/writable.png").constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0555), 0);
    WriteFile(Path("readonly.png"), "old picture");
    // The scratch folder is open to everyone, and a rename asks for write permission on the folder
    // and not on the file. The system would therefore let the file be replaced, and the refusal
    // has to come from a look at the file itself.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("readonly.png")).constData(), 0444), 0);
    // A batch whose third file cannot be written: none of the five is touched.
    for (int i = 1; i <= 5; ++i) {
        // Gives m-001.png to m-005.png, the names a batch of five makes out of m.png.
        const QString name = Path(QStringLiteral("m-%1.png").arg(i, 3, 10, QChar('0')));
        WriteFile(name, "old " + name.toUtf8());
        ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), i == 3 ? 0444 : 0666), 0);
    }
    struct Case {
        const char* pszName;
        QStringList args;
        const char* pszMessage;
    };
    const Case kCases[] = {
        {"ReadOnlyFile", {"-o", Path("readonly.png")}, "Permission denied"},
        {"NewNameInReadOnlyFolder", {"-o", ro + "/new.png"}, "Permission denied"},
        {"WritableFileInReadOnlyFolder", {"-o", ro + "/writable.png"}, "does not take new files"},
        {"BatchWithAReadOnlyFile", {"--count", "5", "-o", Path("m.png")}, "Permission denied"},
        {"PdfInReadOnlyFolder", {"-o", ro + "/w.pdf"}, "Permission denied"},
    };
    const std::map<QString, QByteArray> before = Snapshot(m_dir.path());
    // The first snapshot shows this folder merely as "<dir>", so its content is compared
    // separately.
    const std::map<QString, QByteArray> beforeRo = Snapshot(ro);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Root would pass every permission check. Clearing the groups takes away access through
        // root's supplementary groups as well. User 65534 must be able to reach and execute the
        // tool in the build tree.
        const CRun r = RunProgram(
            QStringLiteral("setpriv"),
            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", kTool, "--seed", "9"}
                << c.args);
        EXPECT_EQ(r.nExit, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.pszMessage)) << r.err.toStdString();
        EXPECT_EQ(Snapshot(m_dir.path()), before);
        EXPECT_EQ(Snapshot(ro), beforeRo);
    }
    ::chmod(QFile::encodeName(ro).constData(), 0755);
}

TEST_F(OutputFilesTest, StandardOutputClosedOrGoneAndDevStdout) {
    struct Case {
        const char* pszName;
        QString line;
        int nExit;
        const char* pszMessage;
    };
    // ">&-" closes descriptor 1 before the tool starts. A pipeline returns the status of its last
    // command, so PIPESTATUS[0] is used to get the tool's own. The reader that leaves early needs
    // more output than a pipe can buffer, commonly 64 KB; a tool killed by SIGPIPE would show up
    // as 141 (128 + 13) and not as 1.
    const Case kCases[] = {
        {"PictureToClosedStdout", "\"$T\" --seed 4 --format png -o - >&-", 2,
         "standard output is closed"},
        {"StatsToClosedStdout", "\"$T\" --seed 4 --stats >&-", 2, "standard output is closed"},
        // 200 KB of SVG into a reader that takes one byte and goes.
        {"ReaderGoesEarly",
         "\"$T\" --seed 4 --format svg -o - | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}", 1,
         "Broken pipe"},
        {"DevStdoutIntoAPipe",
         "\"$T\" --seed 4 --format png -o /dev/stdout | cat > via-pipe.png; exit ${PIPESTATUS[0]}",
         0, ""},
        {"DevStdoutIntoAFile", "\"$T\" --seed 4 --format png -o /dev/stdout > via-file.png", 0, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The lines use relative names, which land in the scratch folder because the shell runs
        // there.
        const CRun r = Shell(c.line, m_dir.path());
        EXPECT_EQ(r.nExit, c.nExit) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.pszMessage)) << r.err.toStdString();
    }
    const QByteArray expected = Reference({"--seed", "4"}, "png", m_dir.path());
    EXPECT_EQ(ReadAll(Path("via-pipe.png")), expected);
    EXPECT_EQ(ReadAll(Path("via-file.png")), expected);
}

// The bytes in the files that the process nPid has open in strFolder, hidden ones and
// unnamed temporaries ("... (deleted)") included.
qint64 OpenBytesIn(qint64 nPid, const QString& strFolder) {
    qint64 nBytes = 0;
    // Each entry is a link to what the descriptor refers to. The links show resolved paths, so
    // strFolder has to be one too.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(nPid);
    for (const QString& fd :
         QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = fds + "/" + fd;
        char target[4096];
        // readlink does not end the text with a null byte, so the length n is passed on to the
        // conversion.
        const ssize_t n =
            ::readlink(QFile::encodeName(path).constData(), target, sizeof target - 1);
        struct stat st {};
        // The added slash keeps out a folder whose name merely begins the same way. stat goes
        // through the /proc link to the open file, so it works for one that has no name any more.
        // A descriptor closed in the meantime fails one of the calls and is skipped.
        if (n > 0 && QString::fromLocal8Bit(target, n).startsWith(strFolder + "/") &&
            ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            nBytes += st.st_size;
        }
    }
    return nBytes;
}

TEST_F(OutputFilesTest, KilledHalfWayLeavesTheOldFileAndNoTemporary) {
    for (const char* pszTarget : {"w.pdf", "m.png"}) {
        SCOPED_TRACE(pszTarget);
        const QString target = Path(pszTarget);
        // A batch of 2000 numbers its files with four digits. Old files stand at the first two
        // numbers and at the last, so replacing either end early would be noticed.
        const QStringList names = QString(pszTarget) == "w.pdf"
                                      ? QStringList{"w.pdf"}
                                      : QStringList{"m-0001.png", "m-0002.png", "m-2000.png"};
        for (const QString& name : names) {
            WriteFile(Path(name), "old " + name.toUtf8());
        }
        const std::map<QString, QByteArray> before = Snapshot(m_dir.path());
        QProcess p;
        p.start(kTool, {"--seed", "1", "--count", "2000", "--solution", "-o", target});
        ASSERT_TRUE(p.waitForStarted());
        // Until it is well into writing: a temporary of its own of some size is open there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        qint64 nSize = 0;
        // waitForFinished(5) serves as the pause between two looks and also notices when the tool
        // ends. The loop stops at 100000 bytes, at the end of the tool or after 60 seconds, and
        // the two assertions below tell these apart.
        while ((nSize = OpenBytesIn(p.processId(), m_dir.path())) < 100000 &&
               !p.waitForFinished(5) && std::chrono::steady_clock::now() < deadline) {
        }
        ASSERT_EQ(p.state(), QProcess::Running) << "it ended before it could be killed";
        ASSERT_GE(nSize, 100000) << "it wrote nothing into the folder";
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
        // SIGKILL cannot be caught, so the tool gets no chance to clean up, and a temporary with a
        // name in the folder would appear in the next snapshot.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(Snapshot(m_dir.path()), before) << Names(Snapshot(m_dir.path()));
        // Clears the folder so that the second target starts without the files of the first.
        for (const QString& name : names) {
            QFile::remove(Path(name));
        }
    }
}

TEST_F(OutputFilesTest, TwoWritersAtOnceLeaveOneWholeFile) {
    const QStringList a{"--seed", "100", "--count", "30", "--solution"};
    const QStringList b{"--seed", "200", "--count", "30", "--solution"};
    const QByteArray expectedA = WithoutDate(Reference(a, "pdf", m_dir.path()));
    const QByteArray expectedB = WithoutDate(Reference(b, "pdf", m_dir.path()));
    // If both seeds gave the same bytes, the comparison below could not tell one writer from the
    // other.
    ASSERT_NE(expectedA, expectedB);
    const QString target = Path("shared.pdf");
    // The order in which the writers finish can change from round to round. From the second round
    // on, both also find an earlier file to replace.
    for (int nRound = 0; nRound < 5; ++nRound) {
        SCOPED_TRACE(nRound);
        QProcess first;
        QProcess second;
        // Both are started before either is waited for, so that their runs can overlap.
        first.start(kTool, QStringList(a) << "-o" << target);
        second.start(kTool, QStringList(b) << "-o" << target);
        ASSERT_TRUE(first.waitForFinished(60000) && second.waitForFinished(60000));
        EXPECT_EQ(first.exitCode(), 0);
        EXPECT_EQ(second.exitCode(), 0);
        const QByteArray got = WithoutDate(ReadAll(target));
        // Whichever replaces the file last wins, so either result is right as long as it is whole.
        EXPECT_TRUE(got == expectedA || got == expectedB) << "a mixed or broken file";
        EXPECT_EQ(Names(Snapshot(m_dir.path())), "shared.pdf ");
    }
}

// Two outputs that are one file, through a link or as hard links, would overwrite each
// other: refused before anything is made, naming both.
TEST_F(OutputFilesTest, OneFileByTwoNamesIsRefusedNamingBoth) {
    WriteFile(Path("a.pdf"), "old sheet");
    ASSERT_TRUE(QFile::link(QStringLiteral("a.pdf"), Path("a-answers.pdf")));
    WriteFile(Path("p-001.png"), "old picture");
    ASSERT_TRUE(QFile::link(QStringLiteral("p-001.png"), Path("p-002.png")));
    WriteFile(Path("h-001.png"), "old picture");
    ASSERT_EQ(::link(QFile::encodeName(Path("h-001.png")).constData(),
                     QFile::encodeName(Path("h-002.png")).constData()),
              0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), Path("d-001.svg")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), Path("d-002.svg")));
    struct Case {
        const char* pszName;
        QStringList args;
        const char* pszFirst;
        const char* pszSecond;
    };
    const Case kCases[] = {
        {"AnswersThroughALink",
         {"--count", "2", "--solution", "--answers", "separate", "-o", Path("a.pdf")},
         "a.pdf",
         "a-answers.pdf"},
        {"NumberedThroughALink", {"--count", "2", "-o", Path("p.png")}, "p-001.png", "p-002.png"},
        {"HardLinks", {"--count", "2", "-o", Path("h.png")}, "h-001.png", "h-002.png"},
        {"TwoLinksToOneDevice", {"--count", "2", "-o", Path("d.svg")}, "d-001.svg", "d-002.svg"},
    };
    const std::map<QString, QByteArray> before = Snapshot(m_dir.path());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CRun r = RunProgram(kTool, c.args);
        EXPECT_EQ(r.nExit, 2) << r.err.toStdString();
        const QString message = QStringLiteral("'%1' and '%2' name the same file")
                                    .arg(Path(c.pszFirst), Path(c.pszSecond));
        EXPECT_TRUE(r.err.contains(message.toUtf8())) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("seed:")) << "rendered before checking the outputs";
        EXPECT_EQ(Snapshot(m_dir.path()), before) << Names(Snapshot(m_dir.path()));
    }
}

// A stream by any name (standard output or error, a pipe, a device) takes one file, as "-"
// does, and what else the run writes (the statistics, the seed) never mixes into it.
TEST_F(OutputFilesTest, StreamsTakeOneFileAndNothingElseMixesIn) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.png")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("sheet.pdf")).constData(), 0600), 0);
    const bool bRoot = ::geteuid() == 0;
    if (bRoot) {
        ASSERT_EQ(
            ::mknod(QFile::encodeName(Path("null")).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    struct Case {
        const char* pszName;
        QString line;
        int nExit;
        const char* pszMessage;
    };
    std::vector<Case> cases = {
        {"StatsAndPictureIntoDevStdout", "\"$T\" --seed 1 --stats --format png -o /dev/stdout", 2,
         "--stats and a picture cannot both go to standard output, and '/dev/stdout' is standard "
         "output"},
        {"SeedIntoDevStderr", "\"$T\" --format png -o /dev/stderr", 2,
         "'/dev/stderr' is standard error, where the seed is shown: give --seed N"},
        {"GradeSeedsIntoDevStderr", "\"$T\" --seed 1 --grade hard --format png -o /dev/stderr", 2,
         "where the seeds used are shown"},
        {"StandardOutputThatIsStandardError",
         "\"$T\" --format png -o - 2>&1 | cat; exit ${PIPESTATUS[0]}", 2,
         "standard output is standard error too, where the seed is shown"},
        {"CountIntoAPipe", "\"$T\" --seed 1 --count 3 -o pipe.png", 2,
         "--count above 1 writes numbered files: give a file name, not 'pipe.png' (a pipe)"},
        {"AnswersIntoAPipe", "\"$T\" --seed 1 --answers separate -o sheet.pdf", 2,
         "--answers separate writes a second file: give a file name, not 'sheet.pdf' (a pipe)"},
        {"AnswersIntoDevStdout", "\"$T\" --seed 1 --answers separate --format pdf -o /dev/stdout",
         2, "not '/dev/stdout' (standard output)"},
        {"CountIntoDevNull", "\"$T\" --seed 1 --count 3 --format png -o /dev/null", 2,
         "not '/dev/null' (a device)"},
        // A seed given, nothing else goes to standard error; nothing is read from the null
        // device.
        {"PictureIntoDevStderrWithASeed",
         "\"$T\" --seed 4 --format png -o /dev/stderr 2>via-stderr.png", 0, ""},
        {"StatsAndPictureIntoTheNullDevice",
         "\"$T\" --seed 4 --stats --format png -o /dev/null >/dev/null", 0, ""},
    };
    if (bRoot) {
        cases.push_back({"CountIntoADeviceNode", "\"$T\" --seed 1 --count 3 --format png -o null",
                         2, "not 'null' (a device)"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CRun r = Shell(c.line, m_dir.path());
        EXPECT_EQ(r.nExit, c.nExit) << r.err.toStdString() << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.pszMessage) || r.out.contains(c.pszMessage))
            << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("PNG") || r.out.contains("PNG")) << "a picture came out";
    }
    EXPECT_EQ(ReadAll(Path("via-stderr.png")), Reference({"--seed", "4"}, "png", m_dir.path()));
    EXPECT_EQ(Names(Snapshot(m_dir.path())), bRoot ? "null pipe.png sheet.pdf via-stderr.png "
                                                   : "pipe.png sheet.pdf via-stderr.png ");
}

// A name's bytes are the name, whether or not they are UTF-8 text.
TEST_F(OutputFilesTest, NamesAreKeptByteForByte) {
    const std::string folder = QFile::encodeName(m_dir.path()).toStdString();
    // QTemporaryDir cannot remove names that are not UTF-8 text: they go here, whatever
    // fails.
    struct CRemoveAll {
        const std::string& folder;
        ~CRemoveAll() {
            for (const std::string& name : RawNames(QFile::decodeName(folder.c_str()))) {
                ::unlink((folder + "/" + name).c_str());
            }
        }
    } removeAll{folder};
    const int fd = ::open((folder + "/\xff.png").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "old", 3), 3);
    ::close(fd);
    const char* kRuns[] = {
        "\"$T\" --seed 3 -o $'caf\\xe9.png'",
        "\"$T\" --seed 3 -o $'\\xff.png'",
        "\"$T\" --seed 3 --count 2 -o $'\\xe9.svg'",
        "\"$T\" --seed 3 --answers separate -o $'\\xe9.pdf'",
    };
    for (const char* pszLine : kRuns) {
        SCOPED_TRACE(pszLine);
        const CRun r = Shell(QString::fromLatin1(pszLine), m_dir.path());
        EXPECT_EQ(r.nExit, 0) << r.err.toStdString();
    }
    EXPECT_EQ(RawNames(m_dir.path()),
              (std::set<std::string>{"caf\xe9.png", "\xff.png", "\xe9-001.svg", "\xe9-002.svg",
                                     "\xe9.pdf", "\xe9-answers.pdf"}));
    // The existing file itself was replaced.
    const QByteArray expected = Reference({"--seed", "3"}, "png", m_dir.path());
    for (const char* pszName : {"/\xff.png", "/caf\xe9.png"}) {
        QFile f;
        const int nFd = ::open((folder + pszName).c_str(), O_RDONLY);
        ASSERT_GE(nFd, 0);
        ASSERT_TRUE(f.open(nFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        EXPECT_EQ(f.readAll(), expected);
    }
}

// As an unprivileged user: a folder that takes files but cannot be read (mode 0733) takes
// every kind of output, new names and replacements alike.
TEST_F(OutputFilesTest, WriteOnlyFolderTakesEveryOutput) {
    REQUIRE_ROOT("running the tool as another user");
    const QString drop = Path("drop");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("drop"));
    WriteFile(drop + "/old.png", "old picture");
    ASSERT_EQ(::chmod(QFile::encodeName(drop + "/old.png").constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(drop).constData(), 0733), 0);
    const QStringList kRuns[] = {
        {"-o", drop + "/x.png"},
        {"-o", drop + "/old.png"},
        {"--count", "3", "-o", drop + "/m.svg"},
        {"--count", "2", "--answers", "separate", "-o", drop + "/w.pdf"},
    };
    for (const QStringList& args : kRuns) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CRun r = RunProgram(
            QStringLiteral("setpriv"),
            QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", kTool, "--seed", "9"}
                << args);
        EXPECT_EQ(r.nExit, 0) << r.err.toStdString();
    }
    EXPECT_EQ(RawNames(drop),
              (std::set<std::string>{"m-001.svg", "m-002.svg", "m-003.svg", "old.png",
                                     "w-answers.pdf", "w.pdf", "x.png"}));
    const QByteArray expected = Reference({"--seed", "9"}, "png", m_dir.path());
    EXPECT_EQ(ReadAll(drop + "/x.png"), expected);
    EXPECT_EQ(ReadAll(drop + "/old.png"), expected);
    EXPECT_EQ(PdfPagesOf(drop + "/w-answers.pdf"), 2);
    ::chmod(QFile::encodeName(drop).constData(), 0755);
}

// A replaced file keeps its permissions (and, replaced by the superuser, its owner), but
// not the set-user-ID and set-group-ID bits: other bytes must not run with its owner's
// rights.
TEST_F(OutputFilesTest, ReplacedFileKeepsItsModeButNotItsSetIdBits) {
    const bool bRoot = ::geteuid() == 0;
    const struct {
        const char* pszName;
        mode_t nBefore;
        mode_t nAfter;
    } kCases[] = {
        {"Plain", 0751, 0751},
        {"SetUserId", 04755, 0755},
        {"SetGroupId", 02775, 0775},
        {"Both", 06711, 0711},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const QByteArray name = QFile::encodeName(Path(QStringLiteral("%1.png").arg(c.pszName)));
        WriteFile(QFile::decodeName(name), "old program");
        if (bRoot) {
            ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(name.constData(), c.nBefore), 0);
        const CRun r = RunProgram(kTool, {"--seed", "3", "-o", QFile::decodeName(name)});
        ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.nAfter);
        if (bRoot) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
        EXPECT_NE(ReadAll(QFile::decodeName(name)), QByteArray("old program"));
    }
}

// A control character in a name reaches the terminal escaped, never as itself.
TEST_F(OutputFilesTest, MessagesShowControlCharactersOfNamesEscaped) {
    const struct {
        const char* pszName;
        QString line;
        const char* pszShown;
    } kCases[] = {
        {"EscapeInAFolderName", "\"$T\" -o $'no\\e]0;owned\\a/x.png'", "no\\x1b]0;owned\\x07"},
        {"EscapeInABatch",
         "mkdir $'\\e[2J-002.png'; \"$T\" --count 2 -o $'\\e[2J.png'; s=$?; rmdir "
         "$'\\e[2J-002.png'; "
         "exit $s",
         "'\\x1b[2J-002.png': it is a folder"},
        {"StrayByte", "\"$T\" -o $'none\\xe9/x.pdf'", "none\\xe9/x.pdf"},
        {"EscapeInAnOption", "\"$T\" $'--\\e[2J' -o x.png", "'--\\x1b[2J'"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CRun r = Shell(c.line, m_dir.path());
        EXPECT_EQ(r.nExit, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.pszShown)) << r.err.toStdString();
        for (const char ch : r.err) {
            const unsigned char u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(u >= 0x20 || u == '\n') << "a raw control character " << int(u);
        }
    }
    EXPECT_TRUE(Snapshot(m_dir.path()).empty());
}

// Runs a program and waits for it with its own use of resources; -1: it did not end by
// itself.
int RunMeasured(const std::vector<std::string>& args, struct rusage& rUsage) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << args[0];
        return -1;
    }
    int nStatus = 0;
    if (::wait4(pid, &nStatus, 0, &rUsage) != pid) {
        return -1;
    }
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// The most pictures a batch may have, with few descriptors (each finished picture then
// waits in memory), in little memory.
TEST_F(OutputFilesTest, LargestBatchWorksWithFewDescriptorsAndLittleMemory) {
    QElapsedTimer timer;
    timer.start();
    struct rusage usage {};
    const int nExit =
        RunMeasured({"prlimit", "--nofile=256:256", kTool.toStdString(), "--size", "2x2", "--seed",
                     "1", "--count", "10000", "-o", QFile::encodeName(Path("t.png")).toStdString()},
                    usage);
    std::printf("10000 pictures with 256 descriptors: %lld ms, at most %ld KiB\n",
                static_cast<long long>(timer.elapsed()), usage.ru_maxrss);
    ASSERT_EQ(nExit, 0);
    const std::set<std::string> names = RawNames(m_dir.path());
    EXPECT_EQ(names.size(), 10000u);
    EXPECT_EQ(*names.begin(), "t-00001.png");
    EXPECT_EQ(*names.rbegin(), "t-10000.png");
    for (const int nSeed : {1, 193, 194, 10000}) {
        EXPECT_EQ(
            ReadAll(Path(QStringLiteral("t-%1.png").arg(nSeed, 5, 10, QChar('0')))),
            Reference({"--size", "2x2", "--seed", QString::number(nSeed)}, "png", m_dir.path()))
            << "seed " << nSeed;
    }
#if defined(__SANITIZE_ADDRESS__)
    std::printf("the bound of 150 MB is not checked under the address sanitizer\n");
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
    EXPECT_LT(usage.ru_maxrss, 150 * 1024);
#endif
#else
    EXPECT_LT(usage.ru_maxrss, 150 * 1024);
#endif
}

// A batch killed at any moment, before it writes, while it makes its files (open ones and
// ones held in memory), while it puts them in place or after: each target is as it was or
// whole and new, and nothing else is left. A new name takes its file at once; an existing
// file is replaced by a hidden name renamed over it at once, so a run killed between those
// two calls leaves that one file, whole, under its hidden name.
TEST_F(OutputFilesTest, KilledAtAnyMomentLeavesNothingBehind) {
    struct Run {
        const char* pszName;
        QStringList args;  // "@" is the folder
        QStringList targets;
        bool bReplace;  // the targets exist before
    };
    QStringList pictures;
    for (int i = 1; i <= 400; ++i) {
        pictures << QStringLiteral("m-%1.png").arg(i, 3, 10, QChar('0'));
    }
    const QStringList kPictureArgs{"--seed", "1", "--count", "400", "-o", "@/m.png"};
    const Run kRuns[] = {
        {"NewPicturesHeldInMemory", kPictureArgs, pictures, false},
        {"PicturesHeldInMemoryReplacingOld", kPictureArgs, pictures, true},
        {"PdfWithTheKeysApart",
         {"--seed", "1", "--count", "60", "--answers", "separate", "-o", "@/w.pdf"},
         {"w.pdf", "w-answers.pdf"},
         true},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("0"));
    for (const Run& run : kRuns) {
        SCOPED_TRACE(run.pszName);
        auto command = [&](const QString& strFolder) {
            QStringList args{"--nofile=80:80", kTool};
            for (const QString& a : run.args) {
                args << QString(a).replace("@", strFolder);
            }
            return args;
        };
        // The files whole, and how long the run takes.
        QTemporaryDir reference;
        ASSERT_TRUE(reference.isValid());
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(RunProgram(QStringLiteral("prlimit"), command(reference.path()), {}, env).nExit,
                  0);
        const qint64 nTook = timer.elapsed();
        for (int nStep = 0; nStep <= 12; ++nStep) {
            const qint64 nAt = nTook * nStep / 10;
            SCOPED_TRACE("killed after " + std::to_string(nAt) + " ms");
            for (const QString& name : run.targets) {
                if (run.bReplace) {
                    WriteFile(Path(name), "old " + name.toUtf8());
                }
            }
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("prlimit"), command(m_dir.path()));
            ASSERT_TRUE(p.waitForStarted());
            QThread::msleep(static_cast<unsigned long>(nAt));
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            ASSERT_TRUE(p.waitForFinished(10000));
            int nNew = 0;
            QString firstOld;  // the next file that was to be replaced
            for (const QString& name : run.targets) {
                const QByteArray data =
                    QFileInfo::exists(Path(name)) ? ReadAll(Path(name)) : QByteArray("<none>");
                if (data == "old " + name.toUtf8() || (!run.bReplace && data == "<none>")) {
                    if (firstOld.isEmpty()) {
                        firstOld = name;
                    }
                } else {
                    ++nNew;
                    EXPECT_EQ(data, ReadAll(reference.filePath(name))) << name.toStdString();
                }
            }
            QStringList left = QDir(m_dir.path())
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
            for (const QString& name : run.targets) {
                left.removeOne(name);
            }
            if (run.bReplace && left.size() == 1 && left.front().startsWith(".tressaline-") &&
                !firstOld.isEmpty()) {
                // Killed between linking the next file under its hidden name and renaming it.
                EXPECT_EQ(ReadAll(Path(left.front())), ReadAll(reference.filePath(firstOld)));
                std::printf(
                    "%s killed after %lld ms: %d of %lld files new, the next one whole "
                    "under a hidden name\n",
                    run.pszName, static_cast<long long>(nAt), nNew,
                    static_cast<long long>(run.targets.size()));
                left.clear();
            } else {
                std::printf("%s killed after %lld ms: %d of %lld files new\n", run.pszName,
                            static_cast<long long>(nAt), nNew,
                            static_cast<long long>(run.targets.size()));
            }
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            for (const QString& name : QDir(m_dir.path())
                                           .entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot)) {
                QFile::remove(Path(name));
            }
        }
    }
}

// A small file system of the test's own: a tmpfs mounted over the scratch folder in a
// mount namespace that only this test process and its children see.
class FullDiskTest : public OutputFilesTest {
protected:
    void SetUp() override {
        // This creates the folder the file system is mounted over, so it must come first.
        OutputFilesTest::SetUp();
        REQUIRE_ROOT("mounting a small file system");
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
        // Many systems share their mounts between namespaces, and then the mount below would
        // appear outside too. It must come after unshare, or it would change the mounts of the
        // system itself.
        ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
            << std::strerror(errno);
        // The mount hides the folder and its mode, so access for everyone is granted again here.
        ASSERT_EQ(::mount("tressaline-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                          MS_NOSUID, "size=16m,mode=0777"),
                  0)
            << std::strerror(errno);
        m_bMounted = true;
    }
    void TearDown() override {
        // TearDown also runs after a skip or a failed mount, and the flag is set only once the
        // mount has succeeded. Unmounting has to happen before m_dir is destroyed, since a mount
        // point cannot be removed.
        if (m_bMounted) {
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        }
    }
    // Fills the disk so that about nLeave bytes stay free.
    void FillLeaving(qint64 nLeave) {
        struct statvfs vfs {};
        ASSERT_EQ(::statvfs(QFile::encodeName(m_dir.path()).constData(), &vfs), 0);
        // Counts the blocks open to ordinary users. With 16777216 bytes free and nLeave 8192, the
        // filler takes 16769024. Space is handed out in whole blocks, so the rest is approximate.
        // Earlier files must be written before this, as they need room as well.
        const qint64 nFree = static_cast<qint64>(vfs.f_bavail) * static_cast<qint64>(vfs.f_frsize);
        // Also keeps the size of the filler above zero.
        ASSERT_GT(nFree, nLeave);
        WriteFile(Path("filler"), QByteArray(nFree - nLeave, 'f'));
    }
    bool m_bMounted = false;
};

struct FullDiskCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* pszName;
    QStringList args;      // "@" is the scratch folder
    QStringList existing;  // earlier files, which must stay as they were
    // Must be less than the output needs, or the tool would succeed and the test fail.
    qint64 nLeave;         // bytes left free
};

// GoogleTest finds this through the type's namespace, so it has to stay in the same one. Without
// it a failing case would be shown as raw bytes.
void PrintTo(const FullDiskCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

// Kept apart from FullDiskTest so that plain tests can use the small disk without a parameter.
class FullDiskRenderTest : public FullDiskTest,
                           public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskRenderTest, FailsWithAMessageAndKeepsEveryEarlierFile) {
    const FullDiskCase& c = GetParam();
    for (const QString& name : c.existing) {
        WriteFile(Path(name), "the good old " + name.toUtf8());
    }
    FillLeaving(c.nLeave);
    const std::map<QString, QByteArray> before = Snapshot(m_dir.path());
    QStringList args;
    for (const QString& arg : c.args) {
        args << QString(arg).replace("@", m_dir.path());
    }
    const CRun r = RunProgram(kTool, args);
    EXPECT_EQ(r.nExit, 1) << r.err.toStdString();
    // Once, however many workers were making pages when the disk filled.
    EXPECT_EQ(r.err.count("No space left on device"), 1) << r.err.toStdString();
    EXPECT_EQ(Snapshot(m_dir.path()), before) << Names(Snapshot(m_dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Render, FullDiskRenderTest,
    ::testing::Values(
        FullDiskCase{"Png", {"--seed", "1", "--size", "24x32", "-o", "@/a.png"}, {"a.png"}, 8192},
        FullDiskCase{"NewPng", {"--seed", "1", "-o", "@/new.png"}, {}, 4096},
        FullDiskCase{"Svg", {"--seed", "1", "-o", "@/a.svg"}, {"a.svg"}, 32768},
        FullDiskCase{"PdfBatch",
                     {"--seed", "1", "--count", "150", "--solution", "-o", "@/w.pdf"},
                     {"w.pdf"},
                     262144},
        FullDiskCase{"PictureBatch",
                     {"--seed", "1", "--count", "5", "-o", "@/m.png"},
                     {"m-001.png", "m-002.png", "m-003.png", "m-004.png", "m-005.png"},
                     32768},
        FullDiskCase{"PdfBatchOnWorkers",
                     {"--seed", "1", "--count", "300", "--solution", "--jobs", "4", "--answers",
                      "separate", "-o", "@/w.pdf"},
                     {"w.pdf", "w-answers.pdf"},
                     1 << 20},
        FullDiskCase{
            "PictureBatchOnWorkers",
            {"--seed", "1", "--size", "24x32", "--count", "200", "--jobs", "4", "-o", "@/m.png"},
            {"m-001.png", "m-100.png"},
            262144}),
    [](const auto& info) { return std::string(info.param.pszName); });

// A later file of a batch that cannot be made (no inode left for its temporary) fails the
// run as a failed write, with status 1, and leaves every file as it was.
TEST_F(FullDiskTest, ALaterFileThatCannotBeMadeFailsTheBatchWithOne) {
    const QString few = Path("few");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("few"));
    ASSERT_EQ(::mount("tressaline-inodes", QFile::encodeName(few).constData(), "tmpfs", MS_NOSUID,
                      "size=4m,nr_inodes=64,mode=0777"),
              0)
        << std::strerror(errno);
    for (int i = 1; i <= 5; ++i) {
        WriteFile(few + QStringLiteral("/m-%1.png").arg(i, 3, 10, QChar('0')), "old picture");
    }
    // Room for the temporaries of the first two files only.
    struct statvfs vfs {};
    for (int n = 0; ::statvfs(QFile::encodeName(few).constData(), &vfs) == 0 && vfs.f_favail > 2;
         ++n) {
        WriteFile(few + QStringLiteral("/filler-%1").arg(n), "f");
    }
    ASSERT_EQ(vfs.f_favail, 2u);
    const std::map<QString, QByteArray> before = Snapshot(few);
    const CRun r = RunProgram(kTool, {"--seed", "1", "--count", "5", "-o", few + "/m.png"});
    EXPECT_EQ(r.nExit, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("cannot write '%1/m-003.png': No space left on device").arg(few).toUtf8()))
        << r.err.toStdString();
    EXPECT_EQ(Snapshot(few), before) << Names(Snapshot(few));
    ::umount2(QFile::encodeName(few).constData(), MNT_DETACH);
}

// With few descriptors, most finished pictures wait in memory; the room for them is taken
// on the disk as they finish, so that a full disk stops the run before any file is
// replaced, not half-way through replacing them.
TEST_F(FullDiskTest, PicturesHeldInMemoryMeetAFullDiskBeforeAnyFileIsReplaced) {
    QStringList names;
    for (int i = 1; i <= 40; ++i) {
        names << QStringLiteral("m-%1.png").arg(i, 3, 10, QChar('0'));
        WriteFile(Path(names.back()), "the good old " + names.back().toUtf8());
    }
    // 40 pictures of about 15 KB: the 16 that wait open fit, the others do not all.
    FillLeaving(350000);
    const std::map<QString, QByteArray> before = Snapshot(m_dir.path());
    const CRun r = RunProgram(QStringLiteral("prlimit"), {"--nofile=80:80", kTool, "--seed", "1",
                                                          "--count", "40", "-o", Path("m.png")});
    EXPECT_EQ(r.nExit, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("No space left on device")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("were replaced")) << r.err.toStdString();
    EXPECT_EQ(Snapshot(m_dir.path()), before) << Names(Snapshot(m_dir.path()));
}

// The desktop program printing with /p where no printer is installed: the page goes into
// a new PDF file, which a full disk must not leave behind half written.
TEST_F(FullDiskTest, DesktopPrintIntoAPdfFileOnAFullDiskSaysSo) {
    WriteFile(Path("start.maze"), "not a maze");
    // Occupies the first name for the print, which is why the message below speaks of start-2.pdf.
    WriteFile(Path("start.pdf"), "an earlier print");
    FillLeaving(0);
    const std::map<QString, QByteArray> before = Snapshot(m_dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt loads the generic plugin named in the next line from this folder. The platform variable
    // is removed so that the command line alone decides it.
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TRESSALINE_TEST_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("answerboxes"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const CRun r =
        RunProgram(QStringLiteral(TRESSALINE_PROGRAM),
                   {"-platform", "offscreen", "/p", Path("start.maze")}, m_dir.path(), env);
    EXPECT_EQ(r.nExit, 1) << r.err.toStdString();
    const QString box = QStringLiteral(
                            "BOX Tressaline|Cannot print into the PDF file \"%1\": No space "
                            "left on device.")
                            .arg(Path("start-2.pdf"));
    EXPECT_TRUE(r.err.contains(box.toUtf8())) << r.err.toStdString();
    // A failed print must not be reported as done as well.
    EXPECT_FALSE(r.err.contains("was printed into")) << r.err.toStdString();
    // Shows that start-2.pdf is gone again and that the earlier print was kept.
    EXPECT_EQ(Snapshot(m_dir.path()), before) << Names(Snapshot(m_dir.path()));
}

}  // namespace
