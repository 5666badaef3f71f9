/*
 * Carries out one render request: picks the seeds, makes the mazes, draws them as pictures or PDF
 * pages, puts the files in place and prints the statistics. Run starts with ChooseSeeds, because
 * the workers copy the chosen seeds. WritePictures and WritePdf then hand the drawing to
 * COrderedWork, whose worker jobs return data, statistics and messages as values; the first job
 * takes them in order, shows the messages and writes the files. Targets are replaced once every
 * file is finished. CheckOutputs is not called from Run, so a caller that wants a bad output
 * refused before any work calls it first.
 */
#include "tools/render/RenderJob.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QString>

#include "framework/OutputFile.h"
#include "framework/qt/PainterDC.h"
#include "framework/qt/QtOutputDevice.h"
#include "maze/TressalineDoc.h"
#include "sheets/MazeGrade.h"
#include "tools/render/OrderedWork.h"
#include "tools/render/PdfDocument.h"
#include "tools/render/Progress.h"
#include "tools/render/SheetWriter.h"

namespace {

constexpr int kProgressFrom = 20;  // runs at least this long show their progress by default

// Bytes of finished pictures that may wait in memory for the end of a batch, once the
// descriptors are taken; the pictures past them wait under hidden names.
constexpr long long kHeldBytes = 256LL << 20;

void Message(const std::string& s) {
    CProgress::ClearLine();
    std::fprintf(stderr, "tressaline-render: %s\n", COutputFile::Printable(s).c_str());
}

std::string Quote(const std::string& strName) {
    return COutputFile::Quote(strName);
}

// Raises the limit of open files as far as the system allows; the number of finished
// files that may wait open for the end of a batch.
std::size_t OpenFileBudget() {
    // With a soft limit of 1,024 and a hard one of 4,096 the soft limit goes up to 4,096 and the
    // budget is 4,032. When the limit cannot be read the budget is 0, and a batch then holds its
    // pictures in memory from the first one on.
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
    // Tested before subtracting, because rlim_t is unsigned: a limit of 50 less 64 would wrap to a
    // huge budget.
    return lim.rlim_cur > kReserve ? static_cast<std::size_t>(lim.rlim_cur - kReserve) : 0;
}

}  // namespace

// Content() reads m_opt while the members are still being built, so m_opt has to stay declared
// before m_composer in the class.
CRenderJob::CRenderJob(const CRenderOptions& options, unsigned nSeed, BOOL bSeedFromClock,
                       BOOL bEpoch, std::int64_t nEpoch)
    : m_opt(options),
      m_nSeed(nSeed),
      m_bAnnounceSeed(bSeedFromClock),
      m_bEpoch(bEpoch),
      m_nEpoch(nEpoch),
      m_composer(m_renderer, Content()) {}

// A worker's copy of the job, with a composer on its own m_renderer so that no maze is shared
// between workers. It takes the seeds as they are now, so it is to be made after ChooseSeeds. It
// does not announce the seed: that is left to the first job.
CRenderJob::CRenderJob(const CRenderJob& job, CWorkerTag)
    : m_opt(job.m_opt),
      m_nSeed(job.m_nSeed),
      m_bAnnounceSeed(FALSE),
      m_bEpoch(job.m_bEpoch),
      m_nEpoch(job.m_nEpoch),
      m_composer(m_renderer, Content()),
      m_seeds(job.m_seeds),
      m_bWorker(TRUE) {}

// Counts the processors this process may run on, not those of the machine: a run bound to 2 of 16
// cores gets 2. One is the answer when the mask cannot be read.
int CRenderJob::CoresAvailable() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&cpus));
}

int CRenderJob::Jobs() const {
    return std::min(m_opt.m_nJobs > 0 ? m_opt.m_nJobs : CoresAvailable(), CRenderOptions::MAX_JOBS);
}

void CRenderJob::Report(const std::string& s) {
    if (m_bWorker) {
        // Kept until the sheet or picture is taken, so that messages come out in output order and
        // not in the order the workers finish. The newline ends each message for ShowReport.
        m_strReport += s + "\n";
    } else {
        Message(s);
    }
}

void CRenderJob::ShowReport(const std::string& strReport) {
    // Every message in strReport must end in a newline, as Report writes it: without one, find
    // returns npos, nEnd + 1 wraps to 0 and the loop starts over.
    for (std::size_t nAt = 0; nAt < strReport.size();) {
        const std::size_t nEnd = strReport.find('\n', nAt);
        Message(strReport.substr(nAt, nEnd - nAt));
        nAt = nEnd + 1;
    }
}

bool CRenderJob::ShowProgress(int nSteps) const {
    if (m_opt.m_nProgress == CRenderOptions::PROGRESS_NEVER ||
        (m_opt.m_nProgress == CRenderOptions::PROGRESS_AUTO && nSteps < kProgressFrom)) {
        return false;
    }
    // An output on the terminal would take the line into it: standard output when it is
    // one, or a device other than the null device (which may be a terminal).
    bool bOnTerminal = m_opt.m_strOutput == "-" && isatty(STDOUT_FILENO) == 1;
    COutputFile::CIdentity out;
    // A name that cannot be identified counts here as not being a terminal, and its error is
    // dropped: this only decides about the progress line.
    std::string strError;
    if (m_opt.m_strOutput != "-" && !m_opt.m_strOutput.empty() &&
        COutputFile::Identify(m_opt.m_strOutput, out, strError)) {
        bOnTerminal = out.nSpace == COutputFile::CIdentity::SPACE_DEVICE && !out.bNull;
    }
    return CProgress::CanShow(bOnTerminal);
}

CSheetContent CRenderJob::Content() const {
    CSheetContent c;
    c.size = m_opt.m_size;
    c.bMarks = m_opt.m_bMarks;
    c.strTitle = m_opt.m_strTitle;
    c.bNameLine = m_opt.m_bNameLine;
    c.nPerPage = m_opt.m_nPerPage;
    c.bLegend = m_opt.m_bLegend;
    c.style = CRenderStyle(m_opt.m_nStyle == CRenderOptions::STYLE_INK, m_opt.m_nLineWeight);
    return c;
}

namespace {

// strPath with strAdd before the extension of its file's name; at its end when the name
// has none (".png" alone is a hidden name without one).
std::string BeforeExtension(const std::string& strPath, const std::string& strAdd) {
    // A dot counts only inside the file's name and past its first character. "maze.tar.png"
    // becomes "maze.tar-answers.png"; in "a.b/maze" the dot at 1 lies before the name's start at
    // 4, so the text goes at the end.
    const std::size_t nSlash = strPath.find_last_of('/');
    const std::size_t nName = nSlash == std::string::npos ? 0 : nSlash + 1;
    const std::size_t nDot = strPath.find_last_of('.');
    if (nDot != std::string::npos && nDot > nName) {
        return strPath.substr(0, nDot) + strAdd + strPath.substr(nDot);
    }
    return strPath + strAdd;
}

}  // namespace

std::string CRenderJob::NumberedPath(const std::string& strPath, int nIndex, int nCount) {
    if (nCount == 1) {
        return strPath;
    }
    // At least three digits, and as many as nCount has, so that the names sort in order: picture 3
    // of 10 is "maze-003.png", picture 1 of 1200 is "maze-0001.png". The inner min keeps the
    // unsigned difference from wrapping if the number is longer than that.
    const std::size_t nDigits = std::max<std::size_t>(3, std::to_string(nCount).size());
    const std::string strNumber = std::to_string(nIndex + 1);
    return BeforeExtension(
        strPath, "-" + std::string(nDigits - std::min(nDigits, strNumber.size()), '0') + strNumber);
}

std::string CRenderJob::AnswersPath(const std::string& strPath) {
    return BeforeExtension(strPath, "-answers");
}

void CRenderJob::AnnounceSeed() {
    // Both lines are dropped once shown, so WritePictures can call this for every file and they
    // still appear once.
    if (m_bAnnounceSeed) {
        std::fprintf(stderr, "seed: %u\n", m_nSeed);
        m_bAnnounceSeed = FALSE;
    }
    if (!m_strSeedsUsed.empty()) {
        std::fprintf(stderr, "seeds:%s\n", m_strSeedsUsed.c_str());
        m_strSeedsUsed.clear();
    }
}

int CRenderJob::ChooseSeeds() {
    m_seeds.clear();
    if (m_opt.m_nGrade == CMazeGrade::GRADE_NONE) {
        for (int i = 0; i < m_opt.m_nCount; ++i) {
            // Unsigned addition wraps: with 32-bit seeds, the maze after seed 4294967295 gets seed
            // 0. The graded search below stops at the last seed instead.
            m_seeds.push_back(m_nSeed + static_cast<unsigned>(i));
        }
        return 0;
    }
    const CMazeGrade::CCuts cuts = CMazeGrade::ForSize(m_opt.m_size);
    // 64 bits wide, so that the step past 4294967295 can be seen. A 32-bit counter would go back
    // to 0 and the search might not end.
    std::uint64_t nSeed = m_nSeed;
    while (static_cast<int>(m_seeds.size()) < m_opt.m_nCount) {
        if (nSeed > 0xFFFFFFFFu) {
            Message(std::string("--grade ") + CMazeGrade::Name(m_opt.m_nGrade) + ": only " +
                    std::to_string(m_seeds.size()) + " " + m_opt.m_size.Label() + " mazes of " +
                    std::to_string(m_opt.m_nCount) + " from seed " + std::to_string(m_nSeed) +
                    " to the last seed, 4294967295");
            return EXIT_USAGE;
        }
        // Each candidate is generated in full, one after another on this job's renderer, because
        // the grade comes from the length of the solution. An unsolved maze is passed over. Rare
        // grades therefore make this step long, and it runs before any output is opened.
        m_renderer.Generate(m_opt.m_size, static_cast<unsigned>(nSeed));
        if (m_renderer.IsSolved() &&
            CMazeGrade::GradeOf(cuts, m_renderer.GetSolver().GetStats().nSolutionLength) ==
                m_opt.m_nGrade) {
            m_seeds.push_back(static_cast<unsigned>(nSeed));
        }
        ++nSeed;
    }
    // Each seed brings its own leading space, which AnnounceSeed relies on: seeds 7 and 12 print
    // as "seeds: 7 12". Without a grade the list stays empty and that line is not printed.
    for (unsigned n : m_seeds) {
        m_strSeedsUsed += " " + std::to_string(n);
    }
    return 0;
}

BOOL CRenderJob::Make(int i) {
    m_renderer.Generate(m_opt.m_size, Seed(i));
    const CMazeSolver::CStats& st = m_renderer.GetSolver().GetStats();
    // Added only when i is the next maze in line, so a maze made again for its answer key is not
    // counted twice: after ten mazes the size is 10, and making maze 0 again adds nothing. A
    // worker gets its mazes with gaps, so its results travel with the picture or sheet instead.
    if (static_cast<int>(m_stats.size()) == i) {
        m_stats.push_back(st);
    }
    // A solved maze is not enough: one that is no single tree is refused too, and the caller ends
    // the run.
    if (!m_renderer.IsSolved() || !st.bTree) {
        Report("maze " + m_opt.m_size.Label() + " seed " + std::to_string(Seed(i)) +
               " is not one tree with a way from entrance to exit");
        return FALSE;
    }
    return TRUE;
}

// With --footer, the third of several mazes reads "Maze 3   18x24   hard   seed 2024   solution";
// a single maze has no number, and the grade appears only when one was asked for.
std::string CRenderJob::PictureFooter(int i, BOOL bSolution) const {
    if (!m_opt.m_bFooter) {
        return std::string();
    }
    std::string s;
    if (m_opt.m_nCount > 1) {
        s = "Maze " + std::to_string(i + 1) + "   ";
    }
    s += m_opt.m_size.Label();
    if (m_opt.m_nGrade != CMazeGrade::GRADE_NONE) {
        s += std::string("   ") + CMazeGrade::Name(m_opt.m_nGrade);
    }
    s += "   seed " + std::to_string(Seed(i));
    if (bSolution) {
        s += "   solution";
    }
    return s;
}

// "Maze 3 of 10" or "Answer 3 of 10" in a batch, "Answer" alone on the key of a single
// maze; then, with --footer, the size; with --grade, the grade; with --footer, the seed
// that makes the maze again: "Maze 3 of 10   18x24   hard   seed 2024".
std::string CRenderJob::Caption(int i, BOOL bAnswer) const {
    std::vector<std::string> parts;
    if (m_opt.m_nCount > 1) {
        parts.push_back(std::string(bAnswer ? "Answer " : "Maze ") + std::to_string(i + 1) +
                        " of " + std::to_string(m_opt.m_nCount));
    } else if (bAnswer) {
        parts.emplace_back("Answer");
    }
    if (m_opt.m_bFooter) {
        parts.push_back(m_opt.m_size.Label());
    }
    if (m_opt.m_nGrade != CMazeGrade::GRADE_NONE) {
        parts.emplace_back(CMazeGrade::Name(m_opt.m_nGrade));
    }
    if (m_opt.m_bFooter) {
        parts.push_back("seed " + std::to_string(Seed(i)));
    }
    std::string s;
    for (const std::string& strPart : parts) {
        s += (s.empty() ? "" : "   ") + strPart;
    }
    return s;
}

// Has to be true whenever Caption can return text, since the layout made from it serves maze pages
// and key pages alike. --solution is in the test because the key of a single maze is captioned
// "Answer" even with nothing else set.
BOOL CRenderJob::HasCaptions() const {
    return m_opt.m_nCount > 1 || m_opt.m_bFooter || m_opt.m_bSolution ||
           m_opt.m_nGrade != CMazeGrade::GRADE_NONE;
}

BOOL CRenderJob::WritePicture(QIODevice* pDevice, int i, BOOL bSolution) {
    const std::string strFooter = PictureFooter(i, bSolution);
    CSize size;
    {
        // The picture's size comes before its page: its labels and footer measured on an
        // image, as on a PNG page (their sizes are in pixels, which measure alike on any
        // device).
        QImage probe(1, 1, QImage::Format_RGB32);
        QPainter painter(&probe);
        CPainterDC measure(&painter, FALSE);
        // Measured with the very footer that PaintPicture draws below; a change to one call's
        // unit, margin or footer has to be made in the other as well, or the drawing no longer
        // matches its page.
        size = m_composer.PictureSize(&measure, m_opt.m_nUnit, m_opt.m_nMargin, strFooter);
    }
    std::unique_ptr<CSheetWriter> pWriter;
    if (m_opt.m_nFormat == CRenderOptions::FORMAT_PNG) {
        pWriter = MakePngWriter(size, m_opt.m_nDpi);
    } else {
        pWriter = MakeSvgWriter(size, m_opt.m_nDpi, QStringLiteral("Tressaline maze"),
                                QStringLiteral("%1, seed %2")
                                    .arg(QString::fromStdString(m_opt.m_size.Label()))
                                    .arg(Seed(i)));
    }
    CDC* pDC = nullptr;
    // NewPage is tried only after Begin has succeeded. The device context belongs to the writer,
    // so it is not deleted here and not used after End.
    if (!pWriter->Begin(pDevice) || (pDC = pWriter->NewPage()) == nullptr) {
        // The reason is reported before End, whose own result no longer matters: the picture has
        // failed either way.
        Report(pWriter->GetError());
        pWriter->End();
        return FALSE;
    }
    m_composer.PaintPicture(pDC, m_opt.m_nUnit, m_opt.m_nDpi, m_opt.m_nMargin, bSolution,
                            strFooter);
    // The PNG writer encodes and writes here, not while painting, so a picture is complete only
    // when End has succeeded.
    return pWriter->End();
}

CRenderJob::CPicture CRenderJob::MakePicture(int nFile) {
    CPicture picture;
    // With the keys apart, the mazes' pictures come first, then their keys'.
    const int i = nFile % m_opt.m_nCount;
    // Has to follow the order of OutputPaths. With ten mazes and separate answers, file 12 is maze
    // 12 % 10 = 2 and, as 12 >= 10, its solution; without them there are ten files and each shows
    // the solution or not as the options say.
    const BOOL bSolution = SeparateAnswers() ? nFile >= m_opt.m_nCount : m_opt.m_bSolution;
    picture.bMade = Make(i);
    picture.stats = m_renderer.GetSolver().GetStats();
    if (picture.bMade) {
        // The writer's device is a buffer over picture.data, so a worker touches no output file;
        // the first job writes the bytes when their turn comes.
        QBuffer buffer(&picture.data);
        buffer.open(QIODevice::WriteOnly);
        picture.bDrawn = WritePicture(&buffer, i, bSolution);
    }
    // Cleared after the move, because a moved-from string may hold anything and a worker goes on
    // to its next picture with the same m_strReport.
    picture.strReport = std::move(m_strReport);
    m_strReport.clear();
    return picture;
}

std::vector<std::string> CRenderJob::OutputPaths() const {
    std::vector<std::string> paths;
    if (m_opt.m_strOutput.empty()) {
        return paths;
    }
    // A PDF holds all its mazes in one file; pictures take a file each. With "maze.png", ten mazes
    // and separate answers the list runs maze-001.png to maze-010.png, then maze-answers-001.png
    // to maze-answers-010.png, the order that MakePicture and WritePdf count on.
    const int nFiles = m_opt.m_nFormat == CRenderOptions::FORMAT_PDF ? 1 : m_opt.m_nCount;
    for (int i = 0; i < nFiles; ++i) {
        paths.push_back(NumberedPath(m_opt.m_strOutput, i, nFiles));
    }
    if (SeparateAnswers()) {
        const std::string strAnswers = AnswersPath(m_opt.m_strOutput);
        for (int i = 0; i < nFiles; ++i) {
            paths.push_back(NumberedPath(strAnswers, i, nFiles));
        }
    }
    return paths;
}

int CRenderJob::CheckOutputs() const {
    // Comes before the return for an empty output name, because a run without pictures may still
    // print statistics.
    if (m_opt.m_bStats && COutputFile::IsStandardOutputClosed()) {
        Message("cannot write the statistics: standard output is closed");
        return EXIT_USAGE;
    }
    if (m_opt.m_strOutput.empty()) {
        return 0;
    }
    std::string strError;
    COutputFile::CIdentity given;
    if (!COutputFile::Identify(m_opt.m_strOutput, given, strError)) {
        Message(strError);
        return EXIT_USAGE;
    }
    // A stream by any name (standard output, a pipe, a device, a link to one) takes one
    // file, as "-" does: no numbered names or answer names are made from its name.
    if (given.bStream) {
        const std::string strNot =
            "give a file name, not " + Quote(m_opt.m_strOutput) + " (" + given.pszWhat + ")";
        if (m_opt.m_nCount > 1 && m_opt.m_nFormat != CRenderOptions::FORMAT_PDF) {
            Message("--count above 1 writes numbered files: " + strNot);
            return EXIT_USAGE;
        }
        if (SeparateAnswers()) {
            Message("--answers separate writes a second file: " + strNot);
            return EXIT_USAGE;
        }
    }
    // What else the run writes must not mix into an output: the statistics on standard
    // output, the seed shown on standard error. Nothing is read back from the null device.
    COutputFile::CIdentity stdoutId;
    COutputFile::CIdentity stderrId;
    const BOOL bGrade = m_opt.m_nGrade != CMazeGrade::GRADE_NONE;
    const BOOL bStdout = m_opt.m_bStats &&
                         COutputFile::IdentifyDescriptor(STDOUT_FILENO, stdoutId) &&
                         !stdoutId.bNull;
    // With a grade the list of seeds goes to standard error even when the first seed was given, so
    // standard error counts as in use then too. The identity is filled in only if the tests before
    // it pass, which is why later comparisons look at bStderr first.
    const BOOL bStderr = (m_bAnnounceSeed || bGrade) &&
                         COutputFile::IdentifyDescriptor(STDERR_FILENO, stderrId) &&
                         !stderrId.bNull;
    // Two names of one file (through links, or hard links) would overwrite each other.
    std::map<COutputFile::CIdentity, std::size_t> named;
    const std::vector<std::string> paths = OutputPaths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        COutputFile::CIdentity id;
        if (!COutputFile::Identify(paths[i], id, strError)) {
            Message(strError);
            return EXIT_USAGE;
        }
        // emplace leaves an identity that is already there alone and returns its entry, whose
        // value is the index of the earlier path; that is how the message can name both.
        const auto [it, bFirst] = named.emplace(id, i);
        if (!bFirst) {
            Message(Quote(paths[it->second]) + " and " + Quote(paths[i]) +
                    " name the same file: give names of different files");
            return EXIT_USAGE;
        }
        if (bStdout && id == stdoutId) {
            Message("--stats and a picture cannot both go to standard output, and " +
                    Quote(paths[i]) + " is standard output");
            return EXIT_USAGE;
        }
        if (bStderr && id == stderrId) {
            // --seed keeps the seed of an ungraded run off standard error, but not the list of a
            // graded one, so the advice differs.
            Message((paths[i] == "-" ? std::string("standard output is standard error too")
                                     : Quote(paths[i]) + " is standard error") +
                    ", where " +
                    (bGrade ? "the seeds used are shown: write to another file"
                            : "the seed is shown: give --seed N, or write to another file"));
            return EXIT_USAGE;
        }
    }
    return 0;
}

// A batch of pictures is all or nothing: every file is made into a temporary first, and
// only when all of them are complete do they replace their targets, one rename each. A
// failure on the way leaves every earlier file exactly as it was.
int CRenderJob::WritePictures() {
    const std::vector<std::string> paths = OutputPaths();
    // Finished pictures wait open while descriptors last, then in memory, compactly, while
    // kHeldBytes last: a killed run leaves nothing behind of either.
    const std::size_t nBudget = paths.size() > 1 ? OpenFileBudget() : 1;
    std::size_t nOpen = 0;
    long long nHeld = 0;
    std::vector<std::unique_ptr<COutputFile>> files;
    const int nPictures = static_cast<int>(paths.size());
    CProgress progress(nPictures, "picture", ShowProgress(nPictures));
    // The pictures are made on the workers, each into memory, and written here in order.
    COrderedWork<CPicture> work(Jobs(), nPictures, Window(), [this]() {
        // With one job no copy is made: this job draws the pictures itself and its messages go
        // straight out.
        if (Jobs() <= 1) {
            return std::function<CPicture(int)>([this](int nFile) { return MakePicture(nFile); });
        }
        // Shared, because std::function needs a callable that can be copied; the copies all lead
        // to the same worker job, which lives as long as the last of them.
        std::shared_ptr<CRenderJob> pWorker(new CRenderJob(*this, CWorkerTag{}));
        return std::function<CPicture(int)>(
            [pWorker](int nFile) { return pWorker->MakePicture(nFile); });
    });
    for (int nFile = 0; nFile < nPictures; ++nFile) {
        const int i = nFile % m_opt.m_nCount;
        auto pFile = std::make_unique<COutputFile>();
        std::string strError;
        const COutputFile::EHold nHold =
            nOpen < nBudget ? COutputFile::HOLD_OPEN : COutputFile::HOLD_MEMORY;
        // The first name failing is the caller's mistake, with nothing made yet; a later one ends
        // a batch that is under way, hence the other status.
        if (!pFile->Open(paths[static_cast<std::size_t>(nFile)], strError, nHold)) {
            Message(strError);
            return nFile == 0 ? EXIT_USAGE : EXIT_WRITING;
        }
        // After the first successful open, so that a name that cannot be opened brings its error
        // without a seed line before it.
        AnnounceSeed();
        CPicture picture = work.Take(nFile);
        ShowReport(picture.strReport);
        if (!picture.bMade) {
            return EXIT_WRITING;
        }
        // Needed for pictures made by workers. When this job made the picture itself, Make has
        // added the entry already and the size is past i.
        if (static_cast<int>(m_stats.size()) == i) {
            m_stats.push_back(picture.stats);
        }
        pFile->Write(picture.data.constData(), static_cast<std::size_t>(picture.data.size()));
        picture.data.clear();
        if (!pFile->Finish(strError)) {
            Message(strError);
            return EXIT_WRITING;
        }
        // Looked at after Finish, so that when the file itself has failed its own reason is shown
        // instead of this general message.
        if (!picture.bDrawn) {
            Message("writing " +
                    (pFile->IsStream() && m_opt.m_strOutput == "-"
                         ? std::string("to standard output")
                         : Quote(pFile->GetPath())) +
                    " failed");
            return EXIT_WRITING;
        }
        if (pFile->IsHeldInMemory()) {
            const long long nSize = pFile->GetSize();
            // A picture that would pass the limit is parked and not added to nHeld: with 255 MiB
            // held, one of 2 MiB is parked, but a later one of 1 MiB still fits.
            if (nHeld + nSize <= kHeldBytes) {
                nHeld += nSize;
            } else if (!pFile->Park(strError)) {
                Message(strError);
                return EXIT_WRITING;
            }
        } else if (!pFile->IsStream()) {
            ++nOpen;
        }
        files.push_back(std::move(pFile));
        progress.Step();
    }
    // Nothing is replaced until every picture is finished. A replacement already made is not taken
    // back when a later one fails, so the message counts them: a failure at i = 2 means the first
    // 2 were replaced.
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

CRenderJob::CPdfSheet CRenderJob::MakePdfSheet(CPdfPageMaker& maker, int nPage, BOOL bAnswers) {
    CPdfSheet sheet;
    QPainter* pPainter = maker.NewPage();
    if (pPainter == nullptr) {
        Report("cannot start a new page");
        sheet.strReport = std::move(m_strReport);
        m_strReport.clear();
        return sheet;
    }
    {
        // The page's device context draws everything it holds before the page ends.
        CPainterDC dc(pPainter, TRUE);
        // Done once per job, on the first page it makes: paper, captions and mazes per page are
        // the same for the whole run. A worker does not take over the flag, so it lays out its own
        // composer.
        if (!m_bLaidOut) {
            const QRectF area = maker.PageArea();
            m_composer.LayOutPage(&dc, CRectF(area.x(), area.y(), area.width(), area.height()),
                                  HasCaptions());
            m_bLaidOut = TRUE;
        }
        m_composer.PaintFurniture(&dc, bAnswers);
        sheet.bMade = TRUE;
        const int nPerPage = m_opt.m_nPerPage;
        for (int nSlot = 0; nSlot < nPerPage; ++nSlot) {
            // With 4 to a page and 10 mazes, page 2 holds mazes 8 and 9; slot 2 would be maze 10,
            // so the page ends there with two slots empty.
            const int i = nPage * nPerPage + nSlot;
            if (i >= m_opt.m_nCount) {
                break;
            }
            if (!Make(i)) {
                // Leaves the loop and not the method, so that the page already begun is still
                // ended below; WritePdf throws the sheet away when bMade is false.
                sheet.bMade = FALSE;
                break;
            }
            // Stored with the maze's index, since the first job sees the sheet and not the m_stats
            // of the worker that made it.
            sheet.stats.emplace_back(i, m_renderer.GetSolver().GetStats());
            m_composer.PaintSlot(&dc, nSlot, bAnswers, Caption(i, bAnswers));
        }
    }
    sheet.page = maker.EndPage();
    sheet.strReport = std::move(m_strReport);
    m_strReport.clear();
    return sheet;
}

int CRenderJob::WritePdf() {
    const std::vector<std::string> paths = OutputPaths();
    std::vector<std::unique_ptr<COutputFile>> files;
    for (std::size_t n = 0; n < paths.size(); ++n) {
        auto pFile = std::make_unique<COutputFile>();
        std::string strError;
        // All files are opened before any page is made, so a second name that cannot be opened
        // costs no drawing and counts as a usage error like the first.
        if (!pFile->Open(paths[n], strError)) {
            Message(strError);
            return EXIT_USAGE;
        }
        files.push_back(std::move(pFile));
    }
    AnnounceSeed();
    CPdfSetup setup;
    setup.bLetter = m_opt.m_nPaper == CRenderOptions::PAPER_LETTER;
    setup.bLandscape = m_opt.m_bLandscape;
    setup.bEpoch = m_bEpoch;
    setup.nEpoch = m_nEpoch;
    const BOOL bKeys = m_opt.m_bSolution;
    // The pages of the run, file by file: the mazes, then (with --solution) their answer keys
    // in the same order, after them in the same file or in a file of their own.
    struct CSheetTask {
        std::size_t nFile;
        int nPage;
        BOOL bAnswers;
    };
    std::vector<CSheetTask> tasks;
    // Rounded up: 10 mazes at 4 to a page give (10 + 3) / 4 = 3 pages.
    const int nPages = (m_opt.m_nCount + m_opt.m_nPerPage - 1) / m_opt.m_nPerPage;
    for (int nPage = 0; nPage < nPages; ++nPage) {
        tasks.push_back({0, nPage, FALSE});
    }
    for (int nPage = 0; bKeys && nPage < nPages; ++nPage) {
        // With 3 pages and separate answers, tasks 0 to 2 belong to file 0 and tasks 3 to 5 to
        // file 1. The loop that writes the files needs the tasks of one file to stand together, in
        // file order.
        tasks.push_back({SeparateAnswers() ? std::size_t{1} : std::size_t{0}, nPage, TRUE});
    }
    const int nTasks = static_cast<int>(tasks.size());
    CProgress progress(nTasks, "page", ShowProgress(nTasks));
    // The pages are made on the workers, each on a device of its own, and put into their
    // files here, in order.
    const CPdfPaper paper = PdfPaper(setup);
    // The functions keep a reference to tasks, so the list must not change from here on and must
    // outlive the work; being declared earlier, it is destroyed later.
    COrderedWork<CPdfSheet> work(Jobs(), nTasks, Window(), [this, &tasks, paper]() {
        std::shared_ptr<CRenderJob> pJob;
        if (Jobs() > 1) {
            pJob.reset(new CRenderJob(*this, CWorkerTag{}));
        }
        auto pMaker = std::make_shared<CPdfPageMaker>(paper);
        return std::function<CPdfSheet(int)>([this, pJob, pMaker, &tasks](int nTask) {
            // Without a worker job, at one job, the pages are made by this job itself, though
            // still on the page maker created above.
            CRenderJob& job = pJob ? *pJob : *this;
            const CSheetTask& task = tasks[static_cast<std::size_t>(nTask)];
            return job.MakePdfSheet(*pMaker, task.nPage, task.bAnswers);
        });
    });
    // Runs on across the files and is not reset: the second file starts at the task where the
    // first one stopped.
    int nTask = 0;
    for (std::size_t n = 0; n < files.size(); ++n) {
        COutputFile& file = *files[n];
        const BOOL bKeysHere = n > 0;
        setup.strTitle = !m_opt.m_strTitle.empty() ? QString::fromStdString(m_opt.m_strTitle)
                         : bKeysHere               ? QStringLiteral("Tressaline answer keys")
                                                   : QStringLiteral("Tressaline mazes");
        // A title given by the user would otherwise be the same in both files; the key file's gets
        // ": answer keys" added.
        if (bKeysHere && !m_opt.m_strTitle.empty()) {
            setup.strTitle += QStringLiteral(": answer keys");
        }
        // The document hands its bytes to the open output file through this function; a false
        // result tells it that the write failed.
        const std::unique_ptr<CPdfDocument> pDocument =
            MakePdfDocument(setup, [&file](const char* pData, std::size_t nBytes) {
                return file.Write(pData, nBytes) == TRUE;
            });
        bool bWritten = pDocument->Begin();
        // A write that fails (a full disk) stops the run at the end of its page.
        for (; bWritten && nTask < nTasks && tasks[static_cast<std::size_t>(nTask)].nFile == n;
             ++nTask) {
            CPdfSheet sheet = work.Take(nTask);
            ShowReport(sheet.strReport);
            if (!sheet.bMade) {
                return EXIT_WRITING;  // the targets are untouched
            }
            for (const auto& [i, stats] : sheet.stats) {
                // Key pages bring the statistics of the same mazes a second time; the size is past
                // i by then, so they are skipped.
                if (static_cast<int>(m_stats.size()) == i) {
                    m_stats.push_back(stats);
                }
            }
            bWritten = pDocument->AddPage(std::move(sheet.page));
            progress.Step();
        }
        bWritten = bWritten && pDocument->End();
        std::string strError;
        // Finished even after a failed write, so that the file can give its own reason before the
        // general message below.
        if (!file.Finish(strError)) {
            Message(strError);
            return EXIT_WRITING;
        }
        if (!bWritten) {
            Message("writing " + Quote(file.GetPath()) + " failed");
            return EXIT_WRITING;  // the targets are untouched
        }
    }
    // Both files are complete by now. If replacing the second fails, the first has already been
    // replaced, and the message says so.
    for (std::size_t n = 0; n < files.size(); ++n) {
        std::string strError;
        if (!files[n]->Commit(strError)) {
            Message(strError);
            if (n > 0) {
                Message(Quote(files[0]->GetPath()) + " was replaced; " +
                        Quote(files[n]->GetPath()) + " is as it was");
            }
            return EXIT_WRITING;
        }
    }
    return 0;
}

// Expects m_stats in maze order without gaps, because entry i is printed with Seed(i). The grade
// is worked out from the solution's length, so it appears even when no grade was asked for.
void CRenderJob::PrintStats() const {
    const std::string strSize = m_opt.m_size.Label();
    const CMazeGrade::CCuts cuts = CMazeGrade::ForSize(m_opt.m_size);
    if (m_opt.m_bJson) {
        std::printf("[");
        for (std::size_t i = 0; i < m_stats.size(); ++i) {
            const CMazeSolver::CStats& st = m_stats[i];
            std::printf(
                "%s\n  {\"size\": \"%s\", \"seed\": %u, \"crossings\": %d, \"dead_ends\": %d, "
                "\"junctions\": %d, \"solution_length\": %d, \"grade\": \"%s\", \"places\": %d, "
                "\"passages\": %d, \"reached\": %d, \"tree\": %s}",
                i == 0 ? "" : ",", strSize.c_str(), Seed(static_cast<int>(i)), st.nCrossings,
                st.nDeadEnds, st.nJunctions, st.nSolutionLength,
                CMazeGrade::Name(CMazeGrade::GradeOf(cuts, st.nSolutionLength)), st.nPlaces,
                st.nPassages, st.nReached, st.bTree ? "true" : "false");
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
            "  grade: %s\n"
            "  one tree reaching every cell: %s (%d places, a crossing counting as two; "
            "%d reached; %d passages)\n",
            i == 0 ? "" : "\n", strSize.c_str(), Seed(static_cast<int>(i)), st.nCrossings,
            st.nDeadEnds, st.nJunctions, st.nSolutionLength,
            CMazeGrade::Name(CMazeGrade::GradeOf(cuts, st.nSolutionLength)),
            st.bTree ? "yes" : "no", st.nPlaces, st.nReached, st.nPassages);
    }
}

int CRenderJob::Run() {
    // Comes first because Make, the footers and the worker copies all use the chosen seeds; a
    // grade that cannot be filled ends the run before any file is opened.
    int nStatus = ChooseSeeds();
    if (nStatus != 0) {
        return nStatus;
    }
    switch (m_opt.m_nFormat) {
        case CRenderOptions::FORMAT_PNG:
        case CRenderOptions::FORMAT_SVG:
            nStatus = WritePictures();
            break;
        case CRenderOptions::FORMAT_PDF:
            nStatus = WritePdf();
            break;
        default:
            // Without a picture format the mazes are made here, one by one, to be checked and to
            // fill m_stats; the first bad one stops the loop.
            AnnounceSeed();
            for (int i = 0; i < m_opt.m_nCount && nStatus == 0; ++i) {
                nStatus = Make(i) ? 0 : EXIT_WRITING;
            }
            break;
    }
    if (m_opt.m_bStats && nStatus == 0) {
        PrintStats();
        // printf may only have filled a buffer, so a full disk or a closed pipe can first show at
        // this flush; without it the run would end with status 0.
        if (std::fflush(stdout) != 0) {
            Message("writing the statistics failed");
            nStatus = EXIT_WRITING;
        }
    }
    return nStatus;
}
