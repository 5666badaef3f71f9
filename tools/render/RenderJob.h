// One run of tressaline-render: picks the seeds (walking upward for a grade), checks every
// output before anything is made, makes each maze and has it composed and written by the
// writer of its format, then prints the statistics. Every file of a run is made into a
// temporary (or, past the descriptors a process may have, held in memory) and replaces its
// target only when all of them are complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "framework/Afx.h"
#include "maze/MazeSolver.h"
#include "sheets/MazeRenderer.h"
#include "sheets/PageComposer.h"
#include "tools/render/PdfPage.h"
#include "tools/render/RenderOptions.h"

class COutputFile;
class CPdfPageMaker;
class CSheetWriter;
class QIODevice;

class CRenderJob {
public:
    static constexpr int EXIT_USAGE = 2;    // bad command line, or an output that cannot be made
    static constexpr int EXIT_WRITING = 1;  // failed while writing, or a maze failed its check

    // bSeedFromClock: the seed was not given, so it is shown once the output is open.
    // bEpoch: PDFs carry the creation date nEpoch (seconds since 1970 UTC) instead of the
    // clock's.
    CRenderJob(const CRenderOptions& options, unsigned nSeed, BOOL bSeedFromClock, BOOL bEpoch,
               std::int64_t nEpoch);
    // Checks every output before anything is made: that it can be written, that no two
    // of them are one file, and that nothing else of the run (the statistics, the seed
    // shown) would go into it; the exit status and a message when one fails.
    int CheckOutputs() const;
    int Run();

    // "out/maze.png" becomes "out/maze-007.png" for the seventh of nCount; at least three
    // digits, more when the batch needs them. Names are bytes, whatever their encoding.
    static std::string NumberedPath(const std::string& strPath, int nIndex, int nCount);
    // "out/sheet.pdf" becomes "out/sheet-answers.pdf".
    static std::string AnswersPath(const std::string& strPath);

    // The cores this process may run on (its affinity), at least 1: the default of --jobs.
    static int CoresAvailable();

private:
    // A worker's own job for the run of job: its own document, view and composer, the same
    // options and seeds; what it would show is kept for the run to show in order.
    struct CWorkerTag {};
    CRenderJob(const CRenderJob& job, CWorkerTag);
    // The worker threads of the run, and how many tasks may be made ahead of the one that is
    // written.
    int Jobs() const;
    int Window() const { return 4 * Jobs(); }
    // Shows a message now, or for a worker keeps it for the run to show.
    void Report(const std::string& s);
    // Shows what a worker kept.
    static void ShowReport(const std::string& strReport);
    // Whether a progress line may be shown for nSteps steps.
    bool ShowProgress(int nSteps) const;

    // A picture made on a worker: maze i, checked, drawn into memory.
    struct CPicture {
        BOOL bMade = FALSE;   // the maze passed its check
        BOOL bDrawn = FALSE;  // and its picture was made
        CMazeSolver::CStats stats;
        std::string strReport;  // what the worker would have shown
        QByteArray data;
    };
    // The nFile-th file of a batch of pictures.
    CPicture MakePicture(int nFile);

    // Prints "seed: N" the first time, when the seed came from the clock, and with a grade
    // "seeds: A B C ...", the seeds of the mazes chosen, so that the mazes can be made
    // again; an output that cannot even be opened comes without them.
    void AnnounceSeed();
    // The seeds of the mazes: consecutive from the first, or with a grade the first ones
    // upward whose mazes have it, which are then reported.
    int ChooseSeeds();
    unsigned Seed(int i) const { return m_seeds[static_cast<std::size_t>(i)]; }
    // Makes maze i and checks it; FALSE, with a message, when it is not one tree with a
    // way through.
    BOOL Make(int i);
    // A picture's footer strip (with --footer), and the caption under a page's maze.
    std::string PictureFooter(int i, BOOL bSolution) const;
    std::string Caption(int i, BOOL bAnswer) const;
    BOOL HasCaptions() const;
    CSheetContent Content() const;
    BOOL SeparateAnswers() const { return m_opt.m_nAnswers == CRenderOptions::ANSWERS_SEPARATE; }

    int WritePictures();
    // Renders maze i as a PNG or SVG onto pDevice, with its way or without.
    BOOL WritePicture(QIODevice* pDevice, int i, BOOL bSolution);
    int WritePdf();
    // A page of a PDF made on a worker: its mazes, checked, drawn into the page.
    struct CPdfSheet {
        BOOL bMade = FALSE;  // every maze passed its check, and the page was drawn
        std::vector<std::pair<int, CMazeSolver::CStats>> stats;  // of each maze, by number
        std::string strReport;
        CPdfPage page;
    };
    // Page nPage of the mazes, or of the answer keys, made with maker.
    CPdfSheet MakePdfSheet(CPdfPageMaker& maker, int nPage, BOOL bAnswers);
    void PrintStats() const;
    // The files of the run: the mazes' files, then the answer keys' when they go apart.
    std::vector<std::string> OutputPaths() const;

    const CRenderOptions& m_opt;
    unsigned m_nSeed;
    BOOL m_bAnnounceSeed;
    BOOL m_bEpoch;
    std::int64_t m_nEpoch;
    CMazeRenderer m_renderer;
    CPageComposer m_composer;
    std::vector<unsigned> m_seeds;
    std::string m_strSeedsUsed;  // " A B C": to be announced
    std::vector<CMazeSolver::CStats> m_stats;
    BOOL m_bWorker = FALSE;
    BOOL m_bLaidOut = FALSE;  // the composer has laid out the PDF's pages
    std::string m_strReport;  // a worker's messages, one a line
};
