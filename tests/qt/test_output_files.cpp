// What the programs do to the files they write when things go wrong: a full disk, special
// files, links, folders and files that cannot be written, a closed or vanishing reader, a
// process killed half-way, two writers at once. Every earlier file stays byte for byte as
// it was unless it is replaced whole; a failure says so and exits non-zero; a pipe or a
// device is written into, never replaced; no temporary is ever left behind.
//
// The full-disk cases mount a small tmpfs in a mount namespace of the test's own (root
// only); the cases with an unprivileged user run the tool through setpriv.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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
    // Taken after the filling, so the filler is part of the comparison.
    const std::map<QString, QByteArray> before = Snapshot(m_dir.path());
    QStringList args;
    for (const QString& arg : c.args) {
        // replace changes the string in place and the case is const, hence the copy; "@/a.png"
        // becomes a.png in the scratch folder.
        args << QString(arg).replace("@", m_dir.path());
    }
    const CRun r = RunProgram(kTool, args);
    EXPECT_EQ(r.nExit, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("No space left on device")) << r.err.toStdString();
    EXPECT_EQ(Snapshot(m_dir.path()), before) << Names(Snapshot(m_dir.path()));
}

// NewPng has no earlier file, so there the name must not appear at all. In PictureBatch some of
// the five pictures may fit into the 32768 bytes, yet not one earlier file may be replaced unless
// the whole batch succeeds.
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
                     32768}),
    [](const auto& info) { return std::string(info.param.pszName); });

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
