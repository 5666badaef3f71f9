// tressaline-render on several worker threads (--jobs): the same files byte for byte, and the
// same seeds shown, whatever the number of workers; a run killed while its workers make
// pages leaves every target as it was or whole; memory stays bounded however many mazes a
// run makes; the progress line shows on a terminal only. The order of the work itself
// (COrderedWork) is checked without the tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tools/render/OrderedWork.h"
#include "tools/render/Progress.h"

namespace {

const QString kTool = QStringLiteral(TRESSALINE_BINARY_DIR "/tools/render/tressaline-render");

struct CRun {
    int nExit = -1;  // -1: it did not end by itself
    QByteArray out;
    QByteArray err;
};

QProcessEnvironment FixedDate() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
    return env;
}

CRun RunTool(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(FixedDate());
    p.start(kTool, args);
    CRun r;
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << kTool.toStdString();
        return r;
    }
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "tressaline-render did not end: " << args.join(' ').toStdString();
        return r;
    }
    r.nExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray ReadAll(const QString& strPath) {
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every name in a folder, hidden ones included, with its content.
std::map<QString, QByteArray> Snapshot(const QString& strFolder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot)) {
        files[name] = ReadAll(strFolder + "/" + name);
    }
    return files;
}

QString Names(const std::map<QString, QByteArray>& files) {
    QStringList names;
    for (const auto& [name, data] : files) {
        names << name;
    }
    return names.join(' ');
}

QStringList InFolder(const QStringList& args, const QString& strFolder) {
    QStringList out;
    for (const QString& a : args) {
        out << QString(a).replace("@", strFolder);
    }
    return out;
}

// ---- the same files whatever the number of workers ----------------------------------------

struct CIdentityCase {
    const char* pszName;
    QStringList args;  // "@" is the output folder
    int nFiles;
};

void PrintTo(const CIdentityCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class JobsIdentityTest : public ::testing::TestWithParam<CIdentityCase> {};

TEST_P(JobsIdentityTest, AnyNumberOfWorkersGivesTheSameFilesAndSeeds) {
    const CIdentityCase& c = GetParam();
    QTemporaryDir one;
    ASSERT_TRUE(one.isValid());
    const CRun first = RunTool(InFolder(c.args, one.path()) << "--jobs"
                                                            << "1");
    ASSERT_EQ(first.nExit, 0) << first.err.toStdString();
    const std::map<QString, QByteArray> expected = Snapshot(one.path());
    ASSERT_EQ(static_cast<int>(expected.size()), c.nFiles) << Names(expected).toStdString();
    for (const char* pszJobs : {"2", "3", "8"}) {
        SCOPED_TRACE(std::string("--jobs ") + pszJobs);
        QTemporaryDir many;
        ASSERT_TRUE(many.isValid());
        const CRun r = RunTool(InFolder(c.args, many.path()) << "--jobs" << pszJobs);
        ASSERT_EQ(r.nExit, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, first.err);  // "seeds: ..." with a grade
        EXPECT_EQ(r.out, first.out);
        const std::map<QString, QByteArray> files = Snapshot(many.path());
        EXPECT_EQ(Names(files), Names(expected));
        for (const auto& [name, data] : expected) {
            EXPECT_TRUE(files.count(name) != 0 && files.at(name) == data) << name.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Render, JobsIdentityTest,
    ::testing::Values(
        CIdentityCase{"OneAPageAnswersAfter",
                      {"--size", "12x16", "--seed", "5", "--count", "9", "--solution", "--title",
                       "Jobs", "-o", "@/w.pdf"},
                      1},
        CIdentityCase{"SixAPage",
                      {"--size", "9x12", "--seed", "1", "--count", "15", "--per-page", "6",
                       "--solution", "--name-line", "--footer", "-o", "@/w.pdf"},
                      1},
        CIdentityCase{"AnswersSeparate",
                      {"--size", "6x8", "--seed", "40", "--count", "7", "--per-page", "2",
                       "--answers", "separate", "--style", "ink", "-o", "@/w.pdf"},
                      2},
        CIdentityCase{"GradesWithStatistics",
                      {"--size", "15x20", "--seed", "3", "--count", "6", "--grade", "hard",
                       "--solution", "--footer", "--landscape", "--stats", "-o", "@/w.pdf"},
                      1},
        CIdentityCase{"PngBatch",
                      {"--seed", "9", "--count", "12", "--marks", "--footer", "--margin", "4", "-o",
                       "@/m.png"},
                      12},
        CIdentityCase{"PngBatchKeysApart",
                      {"--size", "6x8", "--seed", "2", "--count", "5", "--answers", "separate",
                       "--grade", "easy", "-o", "@/m.png"},
                      10},
        CIdentityCase{
            "SvgBatch",
            {"--size", "9x12", "--seed", "70", "--count", "6", "--solution", "-o", "@/m.svg"},
            6}),
    [](const auto& info) { return std::string(info.param.pszName); });

// ---- a killed run -------------------------------------------------------------------------

// Killed at any moment while several workers make its pages, by a signal that ends it at
// once or by one that asks it to end: each target is as it was or whole and new, and
// nothing else is left.
TEST(JobsKilledTest, KilledWhileWorkersMakePagesLeavesTargetsAsTheyWere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QStringList args = {"--size",   "24x32",      "--seed",         "1", "--count",
                              "120",      "--solution", "--jobs",         "4", "--answers",
                              "separate", "-o",         folder + "/w.pdf"};
    QElapsedTimer timer;
    timer.start();
    const CRun reference = RunTool(args);
    const qint64 nTook = timer.elapsed();
    ASSERT_EQ(reference.nExit, 0) << reference.err.toStdString();
    const QByteArray mazes = ReadAll(folder + "/w.pdf");
    const QByteArray keys = ReadAll(folder + "/w-answers.pdf");
    QFile::remove(folder + "/w.pdf");
    QFile::remove(folder + "/w-answers.pdf");
    for (const int nSignal : {SIGKILL, SIGTERM, SIGINT}) {
        for (int nStep = 1; nStep <= 6; ++nStep) {
            const qint64 nAt = nTook * nStep / 6;
            SCOPED_TRACE("signal " + std::to_string(nSignal) + " after " + std::to_string(nAt) +
                         " ms");
            {
                QFile old(folder + "/w.pdf");
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old mazes");
            }
            QProcess p;
            p.setProcessEnvironment(FixedDate());
            p.start(kTool, args);
            ASSERT_TRUE(p.waitForStarted());
            QThread::msleep(static_cast<unsigned long>(nAt));
            ::kill(static_cast<pid_t>(p.processId()), nSignal);
            ASSERT_TRUE(p.waitForFinished(20000));
            // A new name takes its file at once, and an existing file is replaced by a hidden
            // name renamed over it at once: a run stopped between those two steps leaves
            // that one file, whole, under its hidden name.
            std::map<QString, QByteArray> files = Snapshot(folder);
            ASSERT_TRUE(files.count("w.pdf") != 0);
            const bool bNewMazes = files.at("w.pdf") == mazes;
            EXPECT_TRUE(bNewMazes || files.at("w.pdf") == "old mazes");
            files.erase("w.pdf");
            if (files.count("w-answers.pdf") != 0) {
                EXPECT_TRUE(files.at("w-answers.pdf") == keys);
                files.erase("w-answers.pdf");
            }
            if (!bNewMazes && files.size() == 1 &&
                files.begin()->first.startsWith(".tressaline-")) {
                EXPECT_TRUE(files.begin()->second == mazes);
                files.clear();
            }
            EXPECT_TRUE(files.empty()) << Names(files).toStdString();
            for (const auto& [name, data] : Snapshot(folder)) {
                QFile::remove(folder + "/" + name);
            }
        }
    }
}

// ---- memory ---------------------------------------------------------------------------------

// Runs a program and waits for it with its own use of resources; -1: it did not end by itself.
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

// However many mazes a run makes, it holds a few pages or pictures per worker at a time:
// at most 64 MB and 32 MB a worker.
TEST(JobsMemoryTest, FiveThousandMazesStayWithinTheBound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct CCase {
        const char* pszJobs;
        const char* pszFile;
    };
    for (const CCase& c : {CCase{"1", "w.pdf"}, CCase{"4", "w.pdf"}, CCase{"4", "m.png"}}) {
        SCOPED_TRACE(std::string(c.pszFile) + " on " + c.pszJobs);
        QElapsedTimer timer;
        timer.start();
        struct rusage usage {};
        const std::string strOut = QFile::encodeName(dir.filePath(c.pszFile)).toStdString();
        const int nExit = RunMeasured({kTool.toStdString(), "--size", "4x4", "--seed", "1",
                                       "--count", "5000", "--jobs", c.pszJobs, "-o", strOut},
                                      usage);
        const long nBound = (64 + 32 * std::atol(c.pszJobs)) * 1024L;
        std::printf("5000 mazes into %s on %s workers: %lld ms, at most %ld KiB (bound %ld)\n",
                    c.pszFile, c.pszJobs, static_cast<long long>(timer.elapsed()), usage.ru_maxrss,
                    nBound);
        ASSERT_EQ(nExit, 0);
#if defined(__SANITIZE_ADDRESS__)
        std::printf("the bound is not checked under the address sanitizer\n");
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
        EXPECT_LT(usage.ru_maxrss, nBound);
#endif
#else
        EXPECT_LT(usage.ru_maxrss, nBound);
#endif
    }
}

// ---- progress -------------------------------------------------------------------------------

// Runs the tool with standard error on a pseudo-terminal (and standard output too when
// bStdout), and returns what the terminal received and the exit status.
QByteArray RunOnTerminal(const QStringList& args, bool bStdout, int* pExit) {
    int nMaster = -1;
    int nSlave = -1;
    if (::openpty(&nMaster, &nSlave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    std::vector<std::string> strings{kTool.toStdString()};
    for (const QString& a : args) {
        strings.push_back(a.toStdString());
    }
    std::vector<char*> argv;
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, nSlave, STDERR_FILENO);
    if (bStdout) {
        posix_spawn_file_actions_adddup2(&actions, nSlave, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclose(&actions, nMaster);
    pid_t pid = 0;
    const int nSpawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(nSlave);
    QByteArray received;
    if (nSpawned != 0) {
        ::close(nMaster);
        ADD_FAILURE() << "cannot start the tool";
        return received;
    }
    // Until the tool has gone and the terminal has nothing more (reading then fails).
    for (;;) {
        pollfd pfd{nMaster, POLLIN, 0};
        if (::poll(&pfd, 1, 120000) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(nMaster, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<qsizetype>(n));
    }
    ::close(nMaster);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    *pExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return received;
}

TEST(JobsProgressTest, ProgressLineShowsOnATerminalOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList pdf = {"--size",
                             "12x16",
                             "--seed",
                             "1",
                             "--count",
                             "40",
                             "--jobs",
                             "2",
                             "--solution",
                             "-o",
                             dir.filePath("w.pdf")};
    int nExit = -1;
    const QByteArray terminal = RunOnTerminal(pdf, false, &nExit);
    EXPECT_EQ(nExit, 0) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains("\rtressaline-render: page ")) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains(" of 80")) << terminal.toStdString();
    // The line is cleared at the end, so that nothing of it stays on the screen.
    EXPECT_TRUE(terminal.endsWith("\r\033[K")) << terminal.toStdString();
    // Short runs show it when asked; never when told not to.
    const QStringList shortRun = {"--seed", "1", "--count", "3", "-o", dir.filePath("m.png")};
    EXPECT_TRUE(RunOnTerminal(QStringList(shortRun) << "--progress", false, &nExit)
                    .contains("picture 3 of 3"));
    EXPECT_FALSE(
        RunOnTerminal(QStringList(pdf) << "--no-progress", false, &nExit).contains("page"));
    // Not into a picture that goes to the same terminal.
    const QByteArray picture =
        RunOnTerminal({"--seed", "1", "--format", "svg", "--progress", "-o", "-"}, true, &nExit);
    EXPECT_EQ(nExit, 0);
    EXPECT_TRUE(picture.contains("</svg>"));
    EXPECT_FALSE(picture.contains("tressaline-render: picture")) << picture.toStdString();
    // Standard error into a pipe: no progress, only what the run has to say.
    const CRun piped = RunTool(QStringList(pdf) << "--progress");
    EXPECT_EQ(piped.nExit, 0);
    EXPECT_TRUE(piped.err.isEmpty()) << piped.err.toStdString();
}

TEST(ProgressLine, SaysHowFarAndHowLongIsLeft) {
    EXPECT_EQ(CProgress::Line("page", 412, 1000, 2.2), "page 412 of 1000, 3.1 s left");
    EXPECT_EQ(CProgress::Line("picture", 0, 10, 0.0), "picture 0 of 10");
    EXPECT_EQ(CProgress::Line("page", 10, 10, 4.0), "page 10 of 10");
}

// ---- the order of the work ------------------------------------------------------------------

TEST(OrderedWork, ResultsComeInOrderWithFewMadeAhead) {
    for (const int nWorkers : {1, 2, 7}) {
        SCOPED_TRACE(std::to_string(nWorkers) + " workers");
        std::atomic<int> nContexts{0};
        std::atomic<int> nMade{0};
        std::atomic<int> nTaken{0};
        std::atomic<int> nMostAhead{0};
        constexpr int kWindow = 5;
        COrderedWork<int> work(nWorkers, 200, kWindow, [&] {
            ++nContexts;
            const std::thread::id thread = std::this_thread::get_id();
            return std::function<int(int)>([&, thread](int nTask) {
                EXPECT_EQ(std::this_thread::get_id(), thread);  // the context's own thread
                const int nAhead = ++nMade - nTaken;
                int nMost = nMostAhead;
                while (nAhead > nMost && !nMostAhead.compare_exchange_weak(nMost, nAhead)) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(nTask % 7 * 50));
                return nTask * nTask;
            });
        });
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(work.Take(i), i * i);
            ++nTaken;
        }
        EXPECT_EQ(nContexts, nWorkers);
        EXPECT_LE(nMostAhead, kWindow + 1);
    }
}

TEST(OrderedWork, AFailureReachesTheTakerAndStopsTheWork) {
    std::atomic<int> nMade{0};
    COrderedWork<int> work(4, 1000, 8, [&] {
        return std::function<int(int)>([&](int nTask) {
            ++nMade;
            if (nTask == 10) {
                throw std::runtime_error("task 10 failed");
            }
            return nTask;
        });
    });
    int nTaken = 0;
    try {
        for (; nTaken < 1000; ++nTaken) {
            work.Take(nTaken);
        }
        ADD_FAILURE() << "no failure came";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 10 failed");
    }
    EXPECT_LE(nTaken, 10);
    work.Stop();
    EXPECT_LT(nMade, 40);
}

}  // namespace
