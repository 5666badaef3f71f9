// tressaline-render: makes the program's mazes without a display and writes them as PNG or
// SVG pictures, or as PDF worksheets with answer keys; prints their statistics. This file
// wires the parts together: the options, the job that makes and writes the mazes, and the
// Qt application that the fonts and the vector writers need.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <QGuiApplication>
#include <QHashSeed>

#include "framework/OutputFile.h"
#include "framework/WinApp.h"
#include "tools/render/PdfDateDevice.h"
#include "tools/render/RenderJob.h"
#include "tools/render/RenderOptions.h"

namespace {

// Whatever the command line held, a message shows its control characters escaped.
void Message(const std::string& s) {
    std::fprintf(stderr, "tressaline-render: %s\n", COutputFile::Printable(s).c_str());
}

int UsageError(const std::string& s) {
    Message(s);
    std::fputs("Try 'tressaline-render --help' for more information.\n", stderr);
    return CRenderJob::EXIT_USAGE;
}

// Qt's own notes about its environment (no runtime directory, and the like) are no concern
// of a user of this tool; its errors are.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& strText) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        Message(strText.toStdString());
    }
}

// Below 2^31, so that the seeds of a batch or of a walk for a grade that follow it never
// run past the last seed.
unsigned SeedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<unsigned>(
               std::chrono::duration_cast<std::chrono::microseconds>(now).count()) &
           0x7fffffffu;
}

}  // namespace

int main(int argc, char** argv) {
    CRenderOptions options;
    switch (options.Parse(argc, argv)) {
        // Status 1, with a message, when standard output does not take them.
        case CRenderOptions::PARSE_HELP:
            return AfxWriteStandardOutput(CRenderOptions::HelpText(), "tressaline-render");
        case CRenderOptions::PARSE_VERSION:
            return AfxWriteStandardOutput(CRenderOptions::VersionText(), "tressaline-render");
        case CRenderOptions::PARSE_ERROR:
            return UsageError(options.m_strError);
        default:
            break;
    }

    // A PDF records when it was made; SOURCE_DATE_EPOCH, when set, fixes that date so that
    // the same options give the same file.
    std::int64_t nEpoch = 0;
    const char* pszEpoch = std::getenv("SOURCE_DATE_EPOCH");
    const BOOL bEpoch = pszEpoch != nullptr && options.m_nFormat == CRenderOptions::FORMAT_PDF;
    if (bEpoch) {
        std::string strError;
        if (!CPdfDateDevice::ParseEpoch(pszEpoch, nEpoch, strError)) {
            return UsageError(strError);
        }
    }

    const unsigned nSeed = options.m_bSeed ? options.m_nSeed : SeedFromClock();

    // No file this process opens may take the place of a closed standard stream, and a
    // reader that goes away is a failed write, not a signal that ends the process.
    COutputFile::GuardStandardStreams();
    ::signal(SIGPIPE, SIG_IGN);

    CRenderJob job(options, nSeed, !options.m_bSeed, bEpoch, nEpoch);
    if (const int nStatus = job.CheckOutputs(); nStatus != 0) {
        return nStatus;
    }

    // Painting text (a footer, the marks' labels) and the SVG and PDF writers need a GUI
    // application for their fonts, never a display: the offscreen platform always,
    // whatever the environment names. A plain picture needs none, and starts faster
    // without. Qt sees none of our arguments.
    qInstallMessageHandler(QtMessage);
    // A PDF writer lists the faces it embeds in the order of a hash table, seeded anew in
    // every process unless the seed is fixed. The worksheet's own text uses one face, but a
    // title may need another for characters that face lacks; fixed, the order is too.
    QHashSeed::setDeterministicGlobalSeed();
    std::optional<QGuiApplication> app;
    int nQtArgc = 1;
    char* aQtArgv[] = {argv[0], nullptr};
    if (options.m_bFooter || options.m_bMarks || options.m_nFormat == CRenderOptions::FORMAT_SVG ||
        options.m_nFormat == CRenderOptions::FORMAT_PDF) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app.emplace(nQtArgc, aQtArgv);
    }

    return job.Run();
}
