// A print server of a test's own: a CUPS scheduler run in the foreground from a scratch
// folder, listening only on a socket in that folder (no network port, so it cannot be
// reached from anywhere else and parallel tests cannot collide), with its spool, cache,
// state and logs in the folder too. Its printers are PDF printers: each keeps the last
// document it printed, unchanged, in a file of the folder, and describes A4 and US letter
// paper with printable areas of its own, so that a page shows where the printable area
// began. A printer may also be made not accepting jobs, or stopped (its jobs wait). Processes
// see it through CUPS_SERVER (Environment()); the server ends with the object.
#pragma once

#include <cups/cups.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

class CPrivatePrintServer {
public:
    struct Printer {
        QString name;
        bool bDefault = false;
        bool bAccepting = true;  // false: the server refuses every job sent to it
        bool bStopped = false;   // true: jobs wait in its queue and are not printed
    };

    // The printable area that every printer of the server describes, as margins in points
    // (1/72 inch) from the edges of the paper: half an inch left and right, an inch at the
    // top and three quarters at the bottom, different on every side so that a page placed
    // by the wrong one shows it.
    static constexpr int kLeftPt = 36;
    static constexpr int kTopPt = 72;
    static constexpr int kRightPt = 36;
    static constexpr int kBottomPt = 54;

    // Starts the server with these printers; Error() says what went wrong when it did not
    // start.
    explicit CPrivatePrintServer(const std::vector<Printer>& printers) {
        if (m_dir.m_path.empty()) {
            m_error = "cannot make a scratch folder";
            return;
        }
        // When the scheduler runs as the superuser, its filters run as an unprivileged user,
        // which must reach the filter and the spool through this folder.
        ::chmod(m_dir.m_path.c_str(), 0755);
        m_root = QString::fromStdString(m_dir.m_path.string());
        for (const char* pszSub : {"spool", "cache", "state", "log", "tmp", "ppd", "out", "bin"}) {
            QDir(m_root).mkpath(QString::fromLatin1(pszSub));
        }
        if (!Write("cupsd.conf", CupsdConf()) || !Write("cups-files.conf", CupsFilesConf()) ||
            !Write("bin/pass", PassFilter()) || !Write("printers.conf", PrintersConf(printers))) {
            return;
        }
        ::chmod(Path("bin/pass").toLocal8Bit().constData(), 0755);
        ::chmod(Path("printers.conf").toLocal8Bit().constData(), 0600);
        for (const Printer& printer : printers) {
            if (printer.bStopped) {
                m_stopped.push_back(printer.name);
            }
            if (!Write("ppd/" + printer.name.toStdString() + ".ppd", Ppd(printer.name))) {
                return;
            }
        }
        Start();
    }
    ~CPrivatePrintServer() { Stop(); }
    CPrivatePrintServer(const CPrivatePrintServer&) = delete;
    CPrivatePrintServer& operator=(const CPrivatePrintServer&) = delete;

    bool IsRunning() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }

    QString Socket() const { return Path("cups.sock"); }

    // env with the print system's client pointed at this server and no default printer
    // named by the environment.
    QProcessEnvironment Environment(QProcessEnvironment env) const {
        env.insert(QStringLiteral("CUPS_SERVER"), Socket());
        env.remove(QStringLiteral("PRINTER"));
        env.remove(QStringLiteral("LPDEST"));
        return env;
    }

    // The jobs that the server has been sent, finished or not, as "printer-number", oldest
    // first. Waits until none is left waiting or printing, so that every document that was
    // sent is in its printer's file.
    QStringList Jobs(QString* pError = nullptr) {
        QString pending;
        QElapsedTimer timer;
        timer.start();
        // A job is printed within moments; the limit only ends a wait for a broken server.
        while (Lpstat({QStringLiteral("-o")}, &pending) && !pending.trimmed().isEmpty() &&
               timer.elapsed() < 30000) {
            QThread::msleep(20);
        }
        QString all;
        if (!Lpstat({QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")}, &all)) {
            if (pError != nullptr) {
                *pError = QStringLiteral("lpstat failed: ") + all;
            }
            return {};
        }
        if (!pending.trimmed().isEmpty() && pError != nullptr) {
            *pError = QStringLiteral("jobs still waiting: ") + pending;
        }
        QStringList jobs;
        for (const QString& line : all.split(u'\n', Qt::SkipEmptyParts)) {
            jobs.push_back(line.section(u' ', 0, 0, QString::SectionSkipEmpty));
        }
        // Numbered in the order the server took them.
        std::sort(jobs.begin(), jobs.end(), [](const QString& a, const QString& b) {
            return a.section(u'-', -1).toInt() < b.section(u'-', -1).toInt();
        });
        return jobs;
    }

    // The jobs that the server has been sent and what became of each, as "printer-number
    // state" (pending, held, processing, stopped, canceled, aborted or completed), oldest
    // first. Waits until no job is printing or waiting to print, except on a stopped
    // printer, where jobs wait until the printer is started again.
    QStringList JobStates(QString* pError = nullptr) const {
        QStringList states;
        QElapsedTimer timer;
        timer.start();
        for (bool bBusy = true; bBusy;) {
            states.clear();
            bBusy = false;
            http_t* pHttp = httpConnect2(Socket().toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC,
                                         HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
            if (pHttp == nullptr) {
                if (pError != nullptr) {
                    *pError = QStringLiteral("cannot reach the print server");
                }
                return {};
            }
            cups_job_t* pJobs = nullptr;
            const int nJobs = cupsGetJobs2(pHttp, &pJobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
            if (nJobs < 0 && pError != nullptr) {
                *pError = QStringLiteral("cannot list the jobs: ") +
                          QString::fromLocal8Bit(cupsLastErrorString());
            }
            std::vector<const cups_job_t*> jobs;
            for (int i = 0; i < nJobs; ++i) {
                jobs.push_back(&pJobs[i]);
            }
            // Numbered in the order the server took them.
            std::sort(jobs.begin(), jobs.end(),
                      [](const cups_job_t* a, const cups_job_t* b) { return a->id < b->id; });
            for (const cups_job_t* pJob : jobs) {
                const QString dest = QString::fromLocal8Bit(pJob->dest);
                states.push_back(QStringLiteral("%1-%2 %3")
                                     .arg(dest)
                                     .arg(pJob->id)
                                     .arg(QString::fromLatin1(JobStateName(pJob->state))));
                bBusy = bBusy || pJob->state == IPP_JSTATE_PROCESSING ||
                        (pJob->state == IPP_JSTATE_PENDING && !m_stopped.contains(dest));
            }
            cupsFreeJobs(nJobs, pJobs);
            httpClose(pHttp);
            // A job is printed within moments; the limit only ends a wait for a broken server.
            if (bBusy && timer.elapsed() > 30000) {
                if (pError != nullptr) {
                    *pError = QStringLiteral("jobs still printing: ") + states.join(u' ');
                }
                break;
            }
            if (bBusy) {
                QThread::msleep(20);
            }
        }
        return states;
    }

    // The file holding the last document that printer printed.
    QString Printed(const QString& printer) const {
        return Path(QStringLiteral("out/%1.pdf").arg(printer).toStdString());
    }

    // The end of the scheduler's log, for messages.
    QString LogTail() const {
        QFile log(Path("log/error_log"));
        if (!log.open(QIODevice::ReadOnly)) {
            return QString();
        }
        const QByteArray text = log.readAll();
        return QString::fromLocal8Bit(text.right(3000));
    }

private:
    static const char* JobStateName(ipp_jstate_t state) {
        switch (state) {
            case IPP_JSTATE_PENDING:
                return "pending";
            case IPP_JSTATE_HELD:
                return "held";
            case IPP_JSTATE_PROCESSING:
                return "processing";
            case IPP_JSTATE_STOPPED:
                return "stopped";
            case IPP_JSTATE_CANCELED:
                return "canceled";
            case IPP_JSTATE_ABORTED:
                return "aborted";
            case IPP_JSTATE_COMPLETED:
                return "completed";
        }
        return "unknown";
    }

    QString Path(const std::string& name) const {
        return m_root + u'/' + QString::fromStdString(name);
    }

    bool Write(const std::string& name, const std::string& text) {
        QFile file(Path(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()) ||
            !file.flush()) {
            m_error = "cannot write " + Path(name).toStdString();
            return false;
        }
        return true;
    }

    std::string Root() const { return m_root.toStdString(); }

    std::string CupsdConf() const {
        return "Listen " + Root() +
               "/cups.sock\n"
               "Browsing Off\n"
               "BrowseLocalProtocols none\n"
               "DefaultAuthType None\n"
               "DefaultShared No\n"
               "WebInterface No\n"
               "LogLevel info\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
               "  </Limit>\n</Policy>\n";
    }

    std::string CupsFilesConf() const {
        const std::string r = Root();
        return "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nCacheDir " + r +
               "/cache\nStateDir " + r + "/state\nTempDir " + r + "/tmp\nErrorLog " + r +
               "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
               "/log/page_log\nFileDevice Yes\n";
    }

    // The filter of every printer: the document as it came, PDF in and PDF out.
    static std::string PassFilter() {
        return "#!/bin/sh\n"
               "# job user title copies options [file]: the document unchanged.\n"
               "exec cat \"${6:--}\"\n";
    }

    std::string PrintersConf(const std::vector<Printer>& printers) const {
        std::string text;
        for (const Printer& printer : printers) {
            const std::string name = printer.name.toStdString();
            const char* pszTag = printer.bDefault ? "DefaultPrinter" : "Printer";
            text += std::string("<") + pszTag + " " + name + ">\nInfo " + name +
                    "\nDeviceURI file://" + Root() + "/out/" + name + ".pdf\nState " +
                    (printer.bStopped ? "Stopped" : "Idle") + "\nAccepting " +
                    (printer.bAccepting ? "Yes" : "No") + "\nShared No\n</" + pszTag + ">\n";
        }
        return text;
    }

    std::string Ppd(const QString& name) const {
        const std::string n = name.toStdString();
        // ImageableArea is left, bottom, right, top, in points from the lower-left corner.
        auto area = [](int w, int h) {
            return "\"" + std::to_string(kLeftPt) + " " + std::to_string(kBottomPt) + " " +
                   std::to_string(w - kRightPt) + " " + std::to_string(h - kTopPt) + "\"";
        };
        return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
               "*PCFileName: \"TEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(" +
               n + ")\"\n*ModelName: \"" + n + "\"\n*ShortNickName: \"" + n + "\"\n*NickName: \"" +
               n +
               "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
               "*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n"
               "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
               "*cupsFilter: \"application/pdf 0 " +
               Root() +
               "/bin/pass\"\n"
               "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
               "*DefaultPageSize: A4\n"
               "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
               "*CloseUI: *PageSize\n"
               "*OpenUI *PageRegion/Media Size: PickOne\n"
               "*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
               "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
               "*CloseUI: *PageRegion\n*DefaultImageableArea: A4\n*ImageableArea A4/A4: " +
               area(595, 842) + "\n*ImageableArea Letter/US Letter: " + area(612, 792) +
               "\n*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
               "*PaperDimension Letter/US Letter: \"612 792\"\n";
    }

    static QString Find(const char* pszProgram) {
        const QString name = QString::fromLatin1(pszProgram);
        QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty()) {
            path = QStandardPaths::findExecutable(
                name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        }
        return path;
    }

    bool Lpstat(QStringList args, QString* pOutput) const {
        QProcess lpstat;
        args.prepend(Socket());
        args.prepend(QStringLiteral("-h"));
        lpstat.setProcessEnvironment(Environment(QProcessEnvironment::systemEnvironment()));
        lpstat.start(Find("lpstat"), args);
        if (!lpstat.waitForFinished(30000)) {
            lpstat.kill();
            lpstat.waitForFinished();
            *pOutput = QStringLiteral("lpstat did not end");
            return false;
        }
        *pOutput = QString::fromLocal8Bit(lpstat.readAllStandardOutput());
        if (lpstat.exitStatus() != QProcess::NormalExit || lpstat.exitCode() != 0) {
            *pOutput += QString::fromLocal8Bit(lpstat.readAllStandardError());
            return false;
        }
        return true;
    }

    void Start() {
        const QString cupsd = Find("cupsd");
        if (cupsd.isEmpty() || Find("lpstat").isEmpty()) {
            m_error = "cupsd or lpstat is not installed (Debian packages cups-daemon, cups-client)";
            return;
        }
        m_process.setStandardOutputFile(Path("log/cupsd.out"));
        m_process.setStandardErrorFile(Path("log/cupsd.err"));
        m_process.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), Path("cupsd.conf"),
                                QStringLiteral("-s"), Path("cups-files.conf")});
        if (!m_process.waitForStarted(30000)) {
            m_error = "cannot start " + cupsd.toStdString();
            return;
        }
        // Ready when it answers on its socket; the limit only ends a wait for a scheduler
        // that will never answer.
        QElapsedTimer timer;
        timer.start();
        QString output;
        while (!Lpstat({QStringLiteral("-r")}, &output) ||
               !output.contains(QStringLiteral("is running"))) {
            if (m_process.state() != QProcess::Running || timer.elapsed() > 30000) {
                m_error = "the print server did not start: " + output.toStdString() + "\n" +
                          LogTail().toStdString();
                Stop();
                return;
            }
            QThread::msleep(20);
        }
    }

    void Stop() {
        if (m_process.state() == QProcess::NotRunning) {
            return;
        }
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    CTempDir m_dir;
    QString m_root;
    QProcess m_process;
    std::string m_error;
    QStringList m_stopped;  // the printers whose jobs wait
};
