// tressaline-render: makes the program's mazes without a display and writes them as PNG or
// SVG pictures, or as a PDF worksheet with answer keys; prints their statistics.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "app/framework/OutputFile.h"
#include "app/framework/qt/QtOutputDevice.h"
#include "maze/MazeSolver.h"
#include "tools/render/MazeRenderer.h"
#include "tools/render/PngWriter.h"
#include "tools/render/RenderOptions.h"

namespace {

constexpr int EXIT_USAGE = 2;    // bad command line, or an output that cannot be created
constexpr int EXIT_WRITING = 1;  // failed while writing, or a maze failed its check
constexpr double kMarginMm = 15.0;
constexpr int kProgressFrom = 20;  // batches at least this long show their progress

void Message(const std::string& s) {
    std::fprintf(stderr, "tressaline-render: %s\n", s.c_str());
}

int UsageError(const std::string& s) {
    Message(s);
    std::fputs("Try 'tressaline-render --help' for more information.\n", stderr);
    return EXIT_USAGE;
}

// "out/maze.png" becomes "out/maze-007.png" for the seventh of a batch; at least three
// digits, more when the batch needs them.
QString NumberedPath(const QString& strPath, int nIndex, int nCount) {
    if (nCount == 1) {
        return strPath;
    }
    const int nDigits = std::max(3, static_cast<int>(std::to_string(nCount).size()));
    const QString strNumber = QStringLiteral("-%1").arg(nIndex + 1, nDigits, 10, QChar('0'));
    const int nSlash = strPath.lastIndexOf('/');
    const int nDot = strPath.lastIndexOf('.');
    if (nDot > nSlash + 1) {
        return strPath.left(nDot) + strNumber + strPath.mid(nDot);
    }
    return strPath + strNumber;
}

// Shows "page 37 of 1000" on a terminal, and nothing when stderr goes to a file or pipe.
class CProgress {
public:
    explicit CProgress(int nTotal)
        : m_nTotal(nTotal), m_bShow(nTotal >= kProgressFrom && isatty(STDERR_FILENO) == 1) {}
    ~CProgress() {
        if (m_bShow && m_nDone > 0) {
            std::fputs("\n", stderr);
        }
    }
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;
    void Step(const char* pszWhat) {
        ++m_nDone;
        if (m_bShow) {
            std::fprintf(stderr, "\rtressaline-render: %s %d of %d", pszWhat, m_nDone, m_nTotal);
            std::fflush(stderr);
        }
    }

private:
    int m_nTotal;
    bool m_bShow;
    int m_nDone = 0;
};

class CRenderJob {
public:
    // bSeedFromClock: the seed was not given, so it is shown once the output is open.
    CRenderJob(const CRenderOptions& options, unsigned nSeed, BOOL bSeedFromClock)
        : m_opt(options), m_nSeed(nSeed), m_bAnnounceSeed(bSeedFromClock) {}
    // Checks every output before anything is made; the exit status and a message when one
    // cannot be written.
    int CheckOutputs() const;
    int Run();

private:
    // Prints "seed: N" the first time, when the seed came from the clock, so that the maze
    // can be made again; an output that cannot even be opened comes without it.
    void AnnounceSeed();
    unsigned Seed(int i) const { return m_nSeed + static_cast<unsigned>(i); }
    // Makes maze i and checks it; FALSE, with a message, when it is not one tree with a
    // way through.
    BOOL Make(int i);
    QString Footer(int i, BOOL bSolution) const;
    int WritePictures();
    int WritePdf();
    // Renders the current maze as a PNG or SVG onto pDevice; FALSE when it fails.
    BOOL WritePicture(QIODevice* pDevice, int i);
    void PrintStats() const;
    std::vector<std::string> OutputPaths() const;

    const CRenderOptions& m_opt;
    unsigned m_nSeed;
    BOOL m_bAnnounceSeed;
    CMazeRenderer m_renderer;
    std::vector<CMazeSolver::CStats> m_stats;
};

void CRenderJob::AnnounceSeed() {
    if (m_bAnnounceSeed) {
        std::fprintf(stderr, "seed: %u\n", m_nSeed);
        m_bAnnounceSeed = FALSE;
    }
}

BOOL CRenderJob::Make(int i) {
    m_renderer.Generate(m_opt.m_nLevel, Seed(i));
    const CMazeSolver::CStats& st = m_renderer.GetSolver().GetStats();
    if (static_cast<int>(m_stats.size()) == i) {
        m_stats.push_back(st);
    }
    if (!m_renderer.IsSolved() || !st.bTree) {
        Message(std::string("maze ") + CRenderOptions::SizeLabel(m_opt.m_nLevel) + " seed " +
                std::to_string(Seed(i)) + " is not one tree with a way from entrance to exit");
        return FALSE;
    }
    return TRUE;
}

QString CRenderJob::Footer(int i, BOOL bSolution) const {
    if (!m_opt.m_bFooter) {
        return QString();
    }
    QString s;
    if (m_opt.m_nCount > 1) {
        s = QStringLiteral("Maze %1   ").arg(i + 1);
    }
    s += QStringLiteral("%1   seed %2")
             .arg(QString::fromLatin1(CRenderOptions::SizeLabel(m_opt.m_nLevel)))
             .arg(Seed(i));
    if (bSolution) {
        s += QStringLiteral("   solution");
    }
    return s;
}

BOOL CRenderJob::WritePicture(QIODevice* pDevice, int i) {
    const BOOL bFooter = m_opt.m_bFooter;
    const QSize size = m_renderer.PictureSize(m_opt.m_nUnit, bFooter);
    const QString strFooter = Footer(i, m_opt.m_bSolution);
    if (m_opt.m_nFormat == CRenderOptions::FORMAT_PNG) {
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull()) {
            Message("out of memory for a picture of " + std::to_string(size.width()) + "x" +
                    std::to_string(size.height()) + " pixels");
            return FALSE;
        }
        QPainter painter(&image);
        m_renderer.PaintPicture(&painter, m_opt.m_nUnit, m_opt.m_bSolution, strFooter);
        painter.end();
        // A failed write is the output file's to report, with its reason.
        return WritePng(image, m_opt.m_nDpi, pDevice, nullptr) ? TRUE : FALSE;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(pDevice);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(m_opt.m_nDpi != 0 ? m_opt.m_nDpi : 96);
    svg.setTitle(QStringLiteral("Tressaline maze"));
    svg.setDescription(QStringLiteral("%1, seed %2")
                           .arg(QString::fromLatin1(CRenderOptions::SizeLabel(m_opt.m_nLevel)))
                           .arg(Seed(i)));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return FALSE;
    }
    m_renderer.PaintPicture(&painter, m_opt.m_nUnit, m_opt.m_bSolution, strFooter);
    return painter.end() ? TRUE : FALSE;
}

std::vector<std::string> CRenderJob::OutputPaths() const {
    std::vector<std::string> paths;
    if (m_opt.m_strOutput.empty()) {
        return paths;
    }
    const int nFiles = m_opt.m_nFormat == CRenderOptions::FORMAT_PDF ? 1 : m_opt.m_nCount;
    const QString strOutput = QString::fromStdString(m_opt.m_strOutput);
    for (int i = 0; i < nFiles; ++i) {
        paths.push_back(NumberedPath(strOutput, i, nFiles).toStdString());
    }
    return paths;
}

int CRenderJob::CheckOutputs() const {
    if (m_opt.m_bStats && COutputFile::IsStandardOutputClosed()) {
        Message("cannot write the statistics: standard output is closed");
        return EXIT_USAGE;
    }
    for (const std::string& strPath : OutputPaths()) {
        std::string strError;
        if (!COutputFile::Check(strPath, strError)) {
            Message(strError);
            return EXIT_USAGE;
        }
    }
    return 0;
}

// Raises the limit of open files as far as the system allows; the number of finished
// files that may wait open for the end of a batch.
std::size_t OpenFileBudget() {
    struct rlimit lim {};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) {
        return 0;
    }
    if (lim.rlim_cur < lim.rlim_max) {
        rlimit raised = lim;
        raised.rlim_cur = lim.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            lim = raised;
        }
    }
    constexpr rlim_t kReserve = 64;  // for Qt, fonts and the file being written
    return lim.rlim_cur > kReserve ? static_cast<std::size_t>(lim.rlim_cur - kReserve) : 0;
}

// A batch of pictures is all or nothing: every file is made into a temporary first, and
// only when all of them are complete do they replace their targets, one rename each. A
// failure on the way leaves every earlier file exactly as it was.
int CRenderJob::WritePictures() {
    const std::vector<std::string> paths = OutputPaths();
    const std::size_t nBudget = paths.size() > 1 ? OpenFileBudget() : 1;
    std::vector<std::unique_ptr<COutputFile>> files;
    CProgress progress(m_opt.m_nCount);
    for (int i = 0; i < m_opt.m_nCount; ++i) {
        auto pFile = std::make_unique<COutputFile>();
        std::string strError;
        if (!pFile->Open(paths[static_cast<std::size_t>(i)], strError)) {
            Message(strError);
            return i == 0 ? EXIT_USAGE : EXIT_WRITING;
        }
        AnnounceSeed();
        if (!Make(i)) {
            return EXIT_WRITING;
        }
        BOOL bDrawn = FALSE;
        {
            CQtOutputDevice device(pFile.get());
            bDrawn = WritePicture(&device, i);
        }
        if (!pFile->Finish(strError)) {
            Message(strError);
            return EXIT_WRITING;
        }
        if (!bDrawn) {
            Message("writing " +
                    (pFile->IsStream() && m_opt.m_strOutput == "-"
                         ? std::string("to standard output")
                         : "'" + pFile->GetPath() + "'") +
                    " failed");
            return EXIT_WRITING;
        }
        if (files.size() >= nBudget && !pFile->Park(strError)) {
            Message(strError);
            return EXIT_WRITING;
        }
        files.push_back(std::move(pFile));
        progress.Step("maze");
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string strError;
        if (!files[i]->Commit(strError)) {
            Message(strError);
            if (i > 0) {
                Message("the first " + std::to_string(i) +
                        " files were replaced; the others are as they were");
            }
            return EXIT_WRITING;
        }
    }
    return 0;
}

int CRenderJob::WritePdf() {
    const std::string strPath = m_opt.m_strOutput;
    COutputFile file;
    std::string strError;
    if (!file.Open(strPath, strError)) {
        Message(strError);
        return EXIT_USAGE;
    }
    AnnounceSeed();
    CQtOutputDevice device(&file);
    QPdfWriter writer(&device);
    writer.setTitle(QStringLiteral("Tressaline mazes"));
    writer.setCreator(QStringLiteral("tressaline-render"));
    const QPageSize page(m_opt.m_nPaper == CRenderOptions::PAPER_LETTER ? QPageSize::Letter
                                                                        : QPageSize::A4);
    writer.setPageLayout(QPageLayout(
        page, m_opt.m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        Message("cannot start the PDF '" + strPath + "'");
        return EXIT_WRITING;
    }
    // The painter's origin is the top-left corner of the area inside the margins.
    const QRectF area(0, 0, writer.width(), writer.height());
    const int nPages = m_opt.m_nCount * (m_opt.m_bSolution ? 2 : 1);
    CProgress progress(nPages);
    // The mazes, then (with --solution) their answer keys in the same order. A write that
    // fails (a full disk) stops the run at the end of its page.
    for (int nPage = 0; nPage < nPages && file.GetError().empty(); ++nPage) {
        const int i = nPage % m_opt.m_nCount;
        const BOOL bAnswer = nPage >= m_opt.m_nCount;
        if (!Make(i)) {
            painter.end();
            return EXIT_WRITING;  // the target is untouched
        }
        if (nPage > 0 && !writer.newPage()) {
            break;  // a device error; the check below reports it
        }
        m_renderer.PaintPage(&painter, area, bAnswer, Footer(i, bAnswer));
        progress.Step(bAnswer ? "answer key" : "maze");
    }
    const BOOL bEnded = painter.end() ? TRUE : FALSE;
    if (!file.Finish(strError)) {
        Message(strError);
        return EXIT_WRITING;
    }
    if (!bEnded) {
        Message("writing '" + strPath + "' failed");
        return EXIT_WRITING;  // the target is untouched
    }
    if (!file.Commit(strError)) {
        Message(strError);
        return EXIT_WRITING;
    }
    return 0;
}

void CRenderJob::PrintStats() const {
    const char* pszSize = CRenderOptions::SizeLabel(m_opt.m_nLevel);
    if (m_opt.m_bJson) {
        std::printf("[");
        for (std::size_t i = 0; i < m_stats.size(); ++i) {
            const CMazeSolver::CStats& st = m_stats[i];
            std::printf(
                "%s\n  {\"size\": \"%s\", \"seed\": %u, \"crossings\": %d, \"dead_ends\": %d, "
                "\"junctions\": %d, \"solution_length\": %d, \"places\": %d, \"passages\": %d, "
                "\"reached\": %d, \"tree\": %s}",
                i == 0 ? "" : ",", pszSize, Seed(static_cast<int>(i)), st.nCrossings, st.nDeadEnds,
                st.nJunctions, st.nSolutionLength, st.nPlaces, st.nPassages, st.nReached,
                st.bTree ? "true" : "false");
        }
        std::printf("\n]\n");
        return;
    }
    for (std::size_t i = 0; i < m_stats.size(); ++i) {
        const CMazeSolver::CStats& st = m_stats[i];
        std::printf(
            "%smaze %s seed %u\n"
            "  crossings: %d\n"
            "  dead ends: %d\n"
            "  junctions: %d\n"
            "  solution length: %d places\n"
            "  one tree reaching every cell: %s (%d places, a crossing counting as two; "
            "%d reached; %d passages)\n",
            i == 0 ? "" : "\n", pszSize, Seed(static_cast<int>(i)), st.nCrossings, st.nDeadEnds,
            st.nJunctions, st.nSolutionLength, st.bTree ? "yes" : "no", st.nPlaces, st.nReached,
            st.nPassages);
    }
}

int CRenderJob::Run() {
    int nStatus = 0;
    switch (m_opt.m_nFormat) {
        case CRenderOptions::FORMAT_PNG:
        case CRenderOptions::FORMAT_SVG:
            nStatus = WritePictures();
            break;
        case CRenderOptions::FORMAT_PDF:
            nStatus = WritePdf();
            break;
        default:
            AnnounceSeed();
            for (int i = 0; i < m_opt.m_nCount && nStatus == 0; ++i) {
                nStatus = Make(i) ? 0 : EXIT_WRITING;
            }
            break;
    }
    if (m_opt.m_bStats && nStatus == 0) {
        PrintStats();
        if (std::fflush(stdout) != 0) {
            Message("writing the statistics failed");
            nStatus = EXIT_WRITING;
        }
    }
    return nStatus;
}

// Qt's own notes about its environment (no runtime directory, and the like) are no concern
// of a user of this tool; its errors are.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& strText) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        Message(strText.toStdString());
    }
}

unsigned SeedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

}  // namespace

int main(int argc, char** argv) {
    CRenderOptions options;
    switch (options.Parse(argc, argv)) {
        case CRenderOptions::PARSE_HELP:
            std::fputs(CRenderOptions::HelpText().c_str(), stdout);
            return 0;
        case CRenderOptions::PARSE_VERSION:
            std::fputs(CRenderOptions::VersionText().c_str(), stdout);
            return 0;
        case CRenderOptions::PARSE_ERROR:
            return UsageError(options.m_strError);
        default:
            break;
    }

    const unsigned nSeed = options.m_bSeed ? options.m_nSeed : SeedFromClock();

    // No file this process opens may take the place of a closed standard stream, and a
    // reader that goes away is a failed write, not a signal that ends the process.
    COutputFile::GuardStandardStreams();
    ::signal(SIGPIPE, SIG_IGN);

    // Painting text (a footer) and the SVG and PDF writers need a GUI application for
    // their fonts, never a display: the offscreen platform always, whatever the
    // environment names. A plain picture needs none, and starts faster without.
    // Qt sees none of our arguments.
    CRenderJob job(options, nSeed, !options.m_bSeed);
    if (const int nStatus = job.CheckOutputs(); nStatus != 0) {
        return nStatus;
    }

    qInstallMessageHandler(QtMessage);
    std::optional<QGuiApplication> app;
    int nQtArgc = 1;
    char* aQtArgv[] = {argv[0], nullptr};
    if (options.m_bFooter || options.m_nFormat == CRenderOptions::FORMAT_SVG ||
        options.m_nFormat == CRenderOptions::FORMAT_PDF) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app.emplace(nQtArgc, aQtArgv);
    }

    return job.Run();
}
