// Printing, print preview, printer setup, File Open and the command line of the desktop
// program on the real Qt platform, offscreen. The program is started in this process; pages
// are printed into PDF files, counted with pdfinfo and turned into pictures with pdftoppm,
// whose pixels are checked. The program itself is also run as a process, with a plugin that
// answers its boxes.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/FrameWnd.h"
#include "framework/Resources.h"
#include "framework/WinApp.h"
#include "framework/qt/QtFrameWindow.h"
#include "framework/qt/QtPlatform.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "tests/support/PrivatePrintServer.h"
#include "tests/support/QtDialogAnswers.h"
#include "tests/support/QtProgramTestMain.h"

namespace {

// The client size of the view for the page checks, and what the layout makes of it at 6x8:
// unit 4, the maze 320 by 240 at (36, 53), in screen pixels and in hundredths of an inch.
constexpr QSize kClient(392, 346);
constexpr QRect kMaze(36, 53, 320, 240);
// Pages are turned into pictures at 100 dots per inch: one dot per hundredth of an inch.
constexpr int kDpi = 100;

// Ends the test program when a step takes longer than it may: a hang is a failure that
// says where, not a test run that never ends.
class CWatchdog {
public:
    CWatchdog(std::string what, std::chrono::seconds limit)
        : m_what(std::move(what)), m_thread([this, limit] { Watch(limit); }) {}
    ~CWatchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_cv.notify_one();
        m_thread.join();
    }

private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, limit, [this] { return m_bDone; })) {
            std::fprintf(stderr, "HANG: %s took more than %lld s\n", m_what.c_str(),
                         static_cast<long long>(limit.count()));
            std::_Exit(3);
        }
    }

    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
    std::thread m_thread;
};

// Answers the modal boxes and dialogs that appear while it lives, one answer each, in the
// order given; an answer closes its box, or arranges for it to close. A box for which no
// answer is left fails the test and is closed, so that nothing waits.
class CModalAnswers {
public:
    using Answer = std::function<void(QWidget*)>;

    explicit CModalAnswers(std::vector<Answer> answers = {})
        : m_answers(answers.begin(), answers.end()) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ~CModalAnswers() {
        m_timer.stop();
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " expected box(es) never appeared";
    }

private:
    void Poll() {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || !pModal->isVisible() || m_seen.contains(pModal)) {
            return;
        }
        m_seen.append(pModal);
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected modal \"" << pModal->windowTitle().toStdString() << "\"";
            if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
                ADD_FAILURE() << "its text: " << pBox->text().toStdString();
            }
            if (auto* pDialog = qobject_cast<QDialog*>(pModal)) {
                pDialog->reject();
            } else {
                pModal->close();
            }
            return;
        }
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        answer(pModal);
    }

    std::deque<Answer> m_answers;
    QList<QPointer<QWidget>> m_seen;
    QTimer m_timer;
};

// An answer for a message box with one OK button: checks its caption and text, presses OK.
CModalAnswers::Answer PressOk(const QString& text, QString caption = QStringLiteral("Tressaline")) {
    return [text, caption](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr) << "not a message box: " << pModal->windowTitle().toStdString();
        EXPECT_EQ(pBox->windowTitle(), caption);
        EXPECT_EQ(pBox->text(), text);
        ASSERT_EQ(pBox->buttons().size(), 1);
        EXPECT_EQ(pBox->buttons().at(0)->text(), QStringLiteral("OK"));
        pBox->buttons().at(0)->click();
    };
}

template <typename T>
T* As(QWidget* pModal) {
    auto* p = qobject_cast<T*>(pModal);
    EXPECT_NE(p, nullptr) << "unexpected modal \"" << pModal->windowTitle().toStdString() << "\"";
    if (p == nullptr) {
        if (auto* pDialog = qobject_cast<QDialog*>(pModal)) {
            pDialog->reject();
        }
    }
    return p;
}

// Runs a tool to its end; its exit code, or -1 when it could not run.
int RunTool(const QString& program, const QStringList& args, QString* pOutput = nullptr,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
            const QString& folder = QString()) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (!folder.isEmpty()) {
        process.setWorkingDirectory(folder);
    }
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot run " << program.toStdString();
        return -1;
    }
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not end";
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (pOutput != nullptr) {
        *pOutput = QString::fromLocal8Bit(process.readAllStandardOutput()) +
                   QString::fromLocal8Bit(process.readAllStandardError());
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The number of pages of a PDF file, by pdfinfo; -1 when it is no PDF file.
int PdfPageCount(const QString& path) {
    QString info;
    if (RunTool(QStringLiteral("pdfinfo"), {path}, &info) != 0) {
        return -1;
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The first page of a PDF file as a picture at kDpi, by pdftoppm.
QImage PdfPicture(const QString& path) {
    const QString stem = path + QStringLiteral("-page");
    EXPECT_EQ(RunTool(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), path, stem}),
              0);
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// With TRESSALINE_TEST_OUTPUT naming a folder, the pictures that a test checks are kept
// there as PNG files for a person to look at.
void KeepPicture(const QImage& image, const char* pszWhat) {
    const QString folder = qEnvironmentVariable("TRESSALINE_TEST_OUTPUT");
    if (folder.isEmpty()) {
        return;
    }
    const ::testing::TestInfo* pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(
        QStringLiteral("%1-%2.png")
            .arg(QString::fromUtf8(pTest->name()).replace('/', '-'), QString::fromUtf8(pszWhat))));
}

enum class Shade { White, Black, Green, Other };

Shade ShadeOf(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > 235 && g > 235 && b > 235) {
        return Shade::White;
    }
    if (r < 40 && g < 40 && b < 40) {
        return Shade::Black;
    }
    if (std::abs(r - 128) < 12 && g > 243 && std::abs(b - 128) < 12) {
        return Shade::Green;
    }
    return Shade::Other;
}

// The smallest rectangle holding every pixel of image that is not white, or, with bGreen,
// every light-green one.
QRect Bounds(const QImage& image, bool bGreen) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Shade shade = ShadeOf(image.pixel(x, y));
            if (bGreen ? shade == Shade::Green : shade != Shade::White) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

struct ShadeCount {
    int white = 0, black = 0, green = 0, other = 0;
};

ShadeCount CountShades(const QImage& image, const QRect& area) {
    ShadeCount n;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            switch (ShadeOf(image.pixel(x, y))) {
                case Shade::White:
                    ++n.white;
                    break;
                case Shade::Black:
                    ++n.black;
                    break;
                case Shade::Green:
                    ++n.green;
                    break;
                case Shade::Other:
                    ++n.other;
                    break;
            }
        }
    }
    return n;
}

// The share of the pixels of area where a and b differ in shade.
double ShadeMismatch(const QImage& a, QPoint aOrigin, const QImage& b, QPoint bOrigin, QSize size) {
    int nDiffer = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            nDiffer += ShadeOf(a.pixel(aOrigin + QPoint(x, y))) !=
                       ShadeOf(b.pixel(bOrigin + QPoint(x, y)));
        }
    }
    return static_cast<double>(nDiffer) / (size.width() * size.height());
}

// The page layout that the program's current printer has of its own, before any test
// changed it. Every test that changes the printer asks for it first.
const QPageLayout& ProgramPageLayout() {
    static const QPageLayout layout = g_pPlatform->GetPrinter().pageLayout();
    return layout;
}

// Makes the current printer a PDF file of A4 paper with half-inch margins.
void PrintIntoPdf(const QString& path) {
    ProgramPageLayout();
    QPrinter& printer = g_pPlatform->GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
}

// The top-left corner of the printable area of a page laid out so: where the margins end,
// as the first whole pixel at kDpi inside them. It does not move when a printer is told to
// print on the full page.
QPoint PrintableOrigin(const QPageLayout& layout) {
    const QMarginsF margins = layout.margins(QPageLayout::Inch);
    return QPoint(static_cast<int>(std::ceil(margins.left() * kDpi - 1e-6)),
                  static_cast<int>(std::ceil(margins.top() * kDpi - 1e-6)));
}

QPoint PrintableOrigin() {
    return PrintableOrigin(g_pPlatform->GetPrinter().pageLayout());
}

// The layout that Qt gives a new PDF printer, which the program's printer starts with on a
// system without printers: an independent account of where its pages begin.
QPageLayout NewPdfPrinterLayout() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return printer.pageLayout();
}

// The printer as a test leaves it: a PDF file not yet chosen, as on a system without
// printers, in the program's own page layout.
void ForgetPrinterChoice() {
    const QPageLayout& layout = ProgramPageLayout();
    QPrinter& printer = g_pPlatform->GetPrinter();
    printer.setOutputFileName(QString());
    printer.setPageLayout(layout);
}

// Everything that the document holds.
struct DocState {
    std::vector<std::int32_t> cells;
    int nRows = 0, nCols = 0, nX = 0, nY = 0;
    friend bool operator==(const DocState&, const DocState&) = default;
};

DocState StateOf(const CTressalineDoc* pDoc) {
    DocState s;
    for (const auto& row : pDoc->m_aCell) {
        s.cells.insert(s.cells.end(), std::begin(row), std::end(row));
    }
    s.nRows = pDoc->m_nRows;
    s.nCols = pDoc->m_nCols;
    s.nX = pDoc->m_nX;
    s.nY = pDoc->m_nY;
    return s;
}

// The program started in this process with its window shown, the view's client area at
// kClient, a fixed maze generated, and a folder for files.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_strOldFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        CWinApp* pApp = AfxGetApp();
        pApp->m_args.clear();
        g_pPlatform->TakeQuitMessage(nullptr);
        ForgetPrinterChoice();
        ASSERT_TRUE(pApp->InitInstance());
        m_pFrame = pApp->m_pMainWnd;
        ASSERT_NE(m_pFrame, nullptr);
        m_pWindow = dynamic_cast<CQtFrameWindow*>(g_pPlatform->GetWidget(m_pFrame->m_hWnd));
        ASSERT_NE(m_pWindow, nullptr);
        m_pView = m_pWindow->centralWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow));
        m_pWindow->resize(m_pWindow->size() + kClient - m_pView->size());
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_pView->size() == kClient; }));
        Doc()->m_random.Seed(20240);
        Command(ID_MAZE_GENERATE);
    }

    void TearDown() override {
        AfxWinTerm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        g_pPlatform->TakeQuitMessage(nullptr);
        ForgetPrinterChoice();
        QDir::setCurrent(m_strOldFolder);
    }

    void Command(UINT nID) {
        g_pPlatform->Command(m_pFrame->m_hWnd, nID, false);
        EXPECT_EQ(g_pPlatform->GetLastCommand(), nID);
        EXPECT_TRUE(g_pPlatform->WasLastCommandHandled()) << nID;
        QCoreApplication::processEvents();
    }

    // Ctrl and key, pressed in the main window, which must be active for its shortcuts.
    void PressKey(Qt::Key key) {
        m_pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
        const int nBefore = g_pPlatform->GetCommandCount();
        QTest::keyClick(m_pWindow, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(g_pPlatform->GetCommandCount(), nBefore + 1);
    }

    CTressalineDoc* Doc() const {
        return dynamic_cast<CTressalineDoc*>(m_pFrame->GetActiveDocument());
    }

    QImage GrabView() const {
        return m_pView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QString File(const QString& name) const { return m_dir.filePath(name); }

    // Checks a printed page: the maze at its place on the page, in its colours, and the
    // same picture as on the screen, one screen pixel to a hundredth of an inch.
    void CheckPage(const QImage& page, const QImage& screen, QPoint origin) {
        ASSERT_FALSE(page.isNull());
        KeepPicture(page, "page");
        KeepPicture(screen, "screen");
        const QRect maze = kMaze.translated(origin);
        EXPECT_EQ(Bounds(page, true), maze);
        // Only the walls of the entrance and the exit reach a little beyond it.
        EXPECT_TRUE(maze.adjusted(0, -3, 0, 3).contains(Bounds(page, false)));
        const ShadeCount n = CountShades(page, maze);
        const int nAll = maze.width() * maze.height();
        // Passages, walls and the light green between them, little else.
        EXPECT_GT(n.white, nAll / 5);
        EXPECT_GT(n.black, nAll / 50);
        EXPECT_GT(n.green, nAll / 10);
        EXPECT_LT(n.other, nAll / 10);
        EXPECT_LT(ShadeMismatch(page, origin, screen, QPoint(0, 0), kClient), 0.02);
    }

    QTemporaryDir m_dir;
    QString m_strOldFolder;
    CFrameWnd* m_pFrame = nullptr;
    CQtFrameWindow* m_pWindow = nullptr;
    QWidget* m_pView = nullptr;
};

TEST_F(PrintingTest, DirectPrintPutsTheScreenPictureOnOnePageAtAHundredthOfAnInchPerPixel) {
    const QString pdf = File(QStringLiteral("direct.pdf"));
    PrintIntoPdf(pdf);
    {
        CModalAnswers modal;  // no dialog, no box
        CWatchdog watchdog("direct print", std::chrono::seconds(60));
        Command(ID_FILE_PRINT_DIRECT);
    }
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QImage page = PdfPicture(pdf);
    // A4 at 100 dots per inch; the printable area begins half an inch in.
    EXPECT_EQ(page.size(), QSize(827, 1170));
    EXPECT_EQ(PrintableOrigin(), QPoint(50, 50));
    CheckPage(page, GrabView(), PrintableOrigin());
}

// The paper as the program's printer has it of its own: the test chooses only where the
// pages go. Every way to print puts the maze at the top-left corner of the printable
// area, where the margins end, and not at the corner of the paper.
TEST_F(PrintingTest, EveryWayToPrintStartsThePageAtThePrintableAreaOfTheProgramsOwnPaper) {
    const QPageLayout& own = ProgramPageLayout();
    const QPoint origin = PrintableOrigin(own);
    // Only margins tell the printable area from the paper's corner.
    ASSERT_GT(origin.x(), 0);
    ASSERT_GT(origin.y(), 0);
    const QSize paper = own.fullRectPixels(kDpi).size();
    struct Case {
        const char* pszName;
        QString chosen;   // the file that the printer is told to print into, if any
        QString written;  // the file that holds the page
        std::function<void(const QString& written)> print;
    };
    const QString suggested = File(QStringLiteral("Untitled.pdf"));
    const Case kCases[] = {
        {"direct print", File(QStringLiteral("direct.pdf")), File(QStringLiteral("direct.pdf")),
         [this](const QString&) {
             CModalAnswers modal;
             Command(ID_FILE_PRINT_DIRECT);
         }},
        {"print dialog", File(QStringLiteral("dialog.pdf")), File(QStringLiteral("dialog.pdf")),
         [this](const QString&) {
             CModalAnswers modal({[](QWidget* pModal) {
                 if (auto* pDialog = As<QPrintDialog>(pModal)) {
                     pDialog->accept();
                 }
             }});
             PressKey(Qt::Key_P);
         }},
        // The preview's pages, drawn once more onto a PDF file of the preview's own paper.
        {"print preview", QString(), File(QStringLiteral("preview.pdf")),
         [this](const QString& written) {
             CModalAnswers modal({[&written](QWidget* pModal) {
                 if (auto* pDialog = As<QPrintPreviewDialog>(pModal)) {
                     QPrinter printer(QPrinter::HighResolution);
                     printer.setOutputFormat(QPrinter::PdfFormat);
                     printer.setOutputFileName(written);
                     printer.setPageLayout(pDialog->printer()->pageLayout());
                     emit pDialog->paintRequested(&printer);
                     pDialog->reject();
                 }
             }});
             Command(ID_FILE_PRINT_PREVIEW);
         }},
        {"direct print without a file chosen", QString(), suggested,
         [this](const QString& written) {
             CModalAnswers modal({PressOk(
                 QStringLiteral("No printer is installed, so the page was printed into the "
                                "PDF file \"%1\".")
                     .arg(written))});
             Command(ID_FILE_PRINT_DIRECT);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Where the pages go, and nothing else.
        g_pPlatform->GetPrinter().setOutputFileName(c.chosen);
        {
            CWatchdog watchdog(c.pszName, std::chrono::seconds(60));
            c.print(c.written);
        }
        ASSERT_EQ(PdfPageCount(c.written), 1);
        const QImage page = PdfPicture(c.written);
        EXPECT_NEAR(page.width(), paper.width(), 1);
        EXPECT_NEAR(page.height(), paper.height(), 1);
        CheckPage(page, GrabView(), origin);
        QFile::remove(c.written);
    }
}

TEST_F(PrintingTest, PrintDialogPrintsWhenAcceptedAndNothingWhenCancelled) {
    const QString pdf = File(QStringLiteral("dialog.pdf"));
    PrintIntoPdf(pdf);
    {
        CModalAnswers modal({[](QWidget* pModal) {
            if (auto* pDialog = As<QPrintDialog>(pModal)) {
                pDialog->reject();
            }
        }});
        PressKey(Qt::Key_P);
    }
    EXPECT_FALSE(QFile::exists(pdf));
    {
        CModalAnswers modal({[&pdf](QWidget* pModal) {
            if (auto* pDialog = As<QPrintDialog>(pModal)) {
                EXPECT_EQ(pDialog->printer(), &g_pPlatform->GetPrinter());
                EXPECT_EQ(pDialog->printer()->outputFileName(), pdf);
                pDialog->accept();
            }
        }});
        PressKey(Qt::Key_P);
    }
    ASSERT_EQ(PdfPageCount(pdf), 1);
    CheckPage(PdfPicture(pdf), GrabView(), PrintableOrigin());
}

// Where the system has no printer and no file has been chosen, a print job goes into a new
// PDF file named after the document in the current folder, and the user is told which.
TEST_F(PrintingTest, WithoutAPrinterTheDialogSuggestsANewPdfFileAndForgetsItWhenCancelled) {
    ASSERT_EQ(g_pPlatform->GetPrinter().outputFormat(), QPrinter::PdfFormat)
        << "this test needs a system without printers";
    QFile existing(File(QStringLiteral("Untitled.pdf")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("not to be replaced");
    existing.close();
    const QString suggested = File(QStringLiteral("Untitled-2.pdf"));
    {
        CModalAnswers modal({[&suggested](QWidget* pModal) {
            if (auto* pDialog = As<QPrintDialog>(pModal)) {
                EXPECT_EQ(pDialog->printer()->outputFileName(), suggested);
                KeepPicture(pDialog->grab().toImage(), "print-dialog");
                pDialog->reject();
            }
        }});
        PressKey(Qt::Key_P);
    }
    EXPECT_TRUE(g_pPlatform->GetPrinter().outputFileName().isEmpty());
    EXPECT_FALSE(QFile::exists(suggested));

    {
        CModalAnswers modal({PressOk(
            QStringLiteral(
                "No printer is installed, so the page was printed into the PDF file \"%1\".")
                .arg(suggested))});
        Command(ID_FILE_PRINT_DIRECT);
    }
    EXPECT_EQ(PdfPageCount(suggested), 1);
    EXPECT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("not to be replaced"));
    // The current printer still has no file: the next job takes a new one again.
    EXPECT_TRUE(g_pPlatform->GetPrinter().outputFileName().isEmpty());
}

TEST_F(PrintingTest, APrinterThatCannotBeOpenedIsNamedInAMessage) {
    const QString pdf = File(QStringLiteral("no-such-folder/page.pdf"));
    PrintIntoPdf(pdf);
    {
        CModalAnswers modal({PressOk(
            QStringLiteral("Cannot print into the PDF file \"%1\": there is no folder '%2'.")
                .arg(pdf, QFileInfo(pdf).path()))});
        Command(ID_FILE_PRINT_DIRECT);
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(m_pWindow->isVisible());
}

TEST_F(PrintingTest, PreviewShowsTheSamePageAndLeavesTheMazeAsItWas) {
    const QString printed = File(QStringLiteral("printed.pdf"));
    const QString previewed = File(QStringLiteral("previewed.pdf"));
    PrintIntoPdf(printed);
    Command(ID_FILE_PRINT_DIRECT);
    const QImage before = GrabView();
    const DocState state = StateOf(Doc());
    QImage shown;
    int nPages = 0;
    {
        CModalAnswers modal({[&](QWidget* pModal) {
            auto* pDialog = As<QPrintPreviewDialog>(pModal);
            if (pDialog == nullptr) {
                return;
            }
            EXPECT_EQ(pDialog->printer(), &g_pPlatform->GetPrinter());
            auto* pPreview = pDialog->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(pPreview, nullptr);
            pPreview->updatePreview();
            nPages = pPreview->pageCount();
            pPreview->fitInView();
            QCoreApplication::processEvents();
            shown = pPreview->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // What the preview draws its pages with, once more onto a PDF file.
            QPrinter pdf(QPrinter::HighResolution);
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(previewed);
            pdf.setPageLayout(g_pPlatform->GetPrinter().pageLayout());
            emit pDialog->paintRequested(&pdf);
            pDialog->reject();
        }});
        CWatchdog watchdog("print preview", std::chrono::seconds(60));
        Command(ID_FILE_PRINT_PREVIEW);
    }
    EXPECT_EQ(nPages, 1);
    KeepPicture(shown, "preview");
    // The preview shows the page, white on a darker ground, with the maze where it lies on
    // paper, scaled to the page's size on the screen.
    QRect sheet;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == qRgb(255, 255, 255)) {
                sheet |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_GT(sheet.width(), 100);
    const double fScale = sheet.width() / 827.0;  // screen pixels per hundredth of an inch
    EXPECT_NEAR(sheet.height(), 1170 * fScale, 2);
    const QRect mazeOnPaper = kMaze.translated(PrintableOrigin());
    const QRect mazeShown = Bounds(shown, true);
    EXPECT_NEAR(mazeShown.left(), sheet.left() + mazeOnPaper.left() * fScale, 2);
    EXPECT_NEAR(mazeShown.top(), sheet.top() + mazeOnPaper.top() * fScale, 2);
    EXPECT_NEAR(mazeShown.width(), mazeOnPaper.width() * fScale, 2);
    EXPECT_NEAR(mazeShown.height(), mazeOnPaper.height() * fScale, 2);
    ASSERT_EQ(PdfPageCount(previewed), 1);
    EXPECT_EQ(PdfPicture(previewed), PdfPicture(printed));
    EXPECT_EQ(GrabView(), before);
    EXPECT_EQ(StateOf(Doc()), state);
}

TEST_F(PrintingTest, PrintSetupChoosesThePaperForLaterJobs) {
    const QString pdf = File(QStringLiteral("landscape.pdf"));
    PrintIntoPdf(pdf);
    QPointer<QPrintDialog> pSetup;
    {
        CModalAnswers modal({
            [&pSetup](QWidget* pModal) {
                pSetup = As<QPrintDialog>(pModal);
                if (pSetup == nullptr) {
                    return;
                }
                EXPECT_EQ(pSetup->windowTitle(), QStringLiteral("Print Setup"));
                auto* pButtons = pSetup->findChild<QDialogButtonBox*>();
                ASSERT_NE(pButtons, nullptr);
                EXPECT_EQ(pButtons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
                KeepPicture(pSetup->grab().toImage(), "setup-dialog");
                // The paper is chosen under Properties, a dialog of its own.
                auto* pProperties = pSetup->findChild<QPushButton*>(QStringLiteral("properties"));
                ASSERT_NE(pProperties, nullptr);
                QTimer::singleShot(0, pProperties, &QPushButton::click);
            },
            [&pSetup](QWidget* pModal) {
                auto* pLandscape = pModal->findChild<QRadioButton*>(QStringLiteral("landscape"));
                EXPECT_NE(pLandscape, nullptr) << pModal->windowTitle().toStdString();
                if (pLandscape != nullptr) {
                    pLandscape->click();
                }
                QMetaObject::invokeMethod(pModal, "accept");
                QTimer::singleShot(0, pSetup, &QDialog::accept);
            },
        });
        CWatchdog watchdog("print setup", std::chrono::seconds(60));
        Command(ID_FILE_PRINT_SETUP);
    }
    EXPECT_FALSE(QFile::exists(pdf));  // setting up prints nothing
    EXPECT_EQ(g_pPlatform->GetPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    Command(ID_FILE_PRINT_DIRECT);
    QString info;
    ASSERT_EQ(RunTool(QStringLiteral("pdfinfo"), {pdf}, &info), 0);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
        << info.toStdString();
    const QImage page = PdfPicture(pdf);
    EXPECT_EQ(page.size(), QSize(1170, 827));
    CheckPage(page, GrabView(), PrintableOrigin());
}

// Ctrl+O with files that cannot be read as they are: none hangs the program or changes
// the maze; where a file cannot be opened a message names it.
TEST_F(PrintingTest, OpeningAnyKindOfFileLeavesTheMazeAsItWas) {
    const QString fifo = File(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString huge = File(QStringLiteral("huge.bin"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(6) << 30));  // sparse: no blocks behind it
    }
    const QString locked = File(QStringLiteral("locked.txt"));
    {
        QFile file(locked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret");
    }
    ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0), 0);
    // The superuser reads whatever the permissions say.
    const bool bLockedOpens = ::access(locked.toLocal8Bit().constData(), R_OK) == 0;
    const QString plain = File(QStringLiteral("plain.maze"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a maze");
    }

    struct Case {
        const char* pszName;
        QString path;
        bool bOpens;
    };
    const Case kCases[] = {
        {"plain file", plain, true},
        {"named pipe", fifo, true},
        {"zero device", QStringLiteral("/dev/zero"), true},
        {"null device", QStringLiteral("/dev/null"), true},
        {"huge sparse file", huge, true},
        {"unreadable file", locked, bLockedOpens},
    };
    const QImage before = GrabView();
    const DocState state = StateOf(Doc());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string titleBefore = m_pFrame->GetWindowText();
        std::vector<CModalAnswers::Answer> answers{[&c](QWidget* pModal) {
            if (auto* pDialog = As<QFileDialog>(pModal)) {
                // No filter of the program's own: the dialog's own, every file.
                EXPECT_EQ(pDialog->nameFilters(), QStringList{QStringLiteral("All Files (*)")});
                EXPECT_TRUE(ChooseFileInDialog(pDialog, c.path));
            }
        }};
        if (!c.bOpens) {
            answers.push_back(
                PressOk(QStringLiteral("Cannot open \"%1\": Permission denied.").arg(c.path)));
        }
        {
            CModalAnswers modal(std::move(answers));
            CWatchdog watchdog(std::string("opening the ") + c.pszName, std::chrono::seconds(30));
            PressKey(Qt::Key_O);
            EXPECT_EQ(g_pPlatform->GetLastCommand(), static_cast<UINT>(ID_FILE_OPEN));
        }
        const std::string name = QFileInfo(c.path).fileName().toStdString();
        EXPECT_EQ(m_pFrame->GetWindowText(), c.bOpens ? name + " - Tressaline" : titleBefore);
        EXPECT_EQ(StateOf(Doc()), state);
        EXPECT_EQ(GrabView(), before);
    }
}

// The command line, parsed and carried out in this process as at start-up.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_strOldFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        g_pPlatform->TakeQuitMessage(nullptr);
        ForgetPrinterChoice();
        QFile file(File(QStringLiteral("start.maze")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a maze");
    }
    void TearDown() override {
        AfxWinTerm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        g_pPlatform->TakeQuitMessage(nullptr);
        ForgetPrinterChoice();
        QDir::setCurrent(m_strOldFolder);
    }
    QString File(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_strOldFolder;
};

TEST_F(CommandLineTest, EachFormRunsOpensPrintsOrSaysWhatIsWrong) {
    const QString file = File(QStringLiteral("start.maze"));
    const QString missing = File(QStringLiteral("missing.maze"));
    const QString pdf = File(QStringLiteral("command-line.pdf"));
    struct Case {
        const char* pszName;
        QStringList args;
        bool bRuns;       // InitInstance lets the message loop run
        int nExitCode;    // when it does not
        QString title;    // of the main window, when it runs
        QString message;  // the one box, if any
        bool bPrints;     // one page into pdf
    };
    const Case kCases[] = {
        {"no argument", {}, true, 0, QStringLiteral("Untitled - Tressaline"), {}, false},
        {"a file", {file}, true, 0, QStringLiteral("start.maze - Tressaline"), {}, false},
        {"a missing file",
         {missing},
         false,
         1,
         {},
         QStringLiteral("Cannot open \"%1\": No such file or directory.").arg(missing),
         false},
        {"a folder",
         {m_dir.path()},
         false,
         1,
         {},
         QStringLiteral("Cannot open \"%1\": it is a folder, not a file.").arg(m_dir.path()),
         false},
        {"print", {QStringLiteral("/p"), file}, false, 0, {}, {}, true},
        {"print, flag in capitals", {QStringLiteral("/P"), file}, false, 0, {}, {}, true},
        {"print a missing file",
         {QStringLiteral("/p"), missing},
         false,
         1,
         {},
         QStringLiteral("Cannot open \"%1\": No such file or directory.").arg(missing),
         false},
        {"print to a missing printer",
         {QStringLiteral("/pt"), file, QStringLiteral("Nowhere")},
         false,
         1,
         {},
         QStringLiteral("There is no printer named \"Nowhere\"."),
         false},
        {"print to no printer",
         {QStringLiteral("/pt"), file},
         false,
         1,
         {},
         QStringLiteral("Usage: /pt file printer"),
         false},
        {"print no file",
         {QStringLiteral("/p")},
         false,
         1,
         {},
         QStringLiteral("Usage: /p file"),
         false},
        {"an unknown option",
         {QStringLiteral("-bogus")},
         false,
         1,
         {},
         QStringLiteral("Unknown option \"-bogus\"."),
         false},
        {"two files",
         {file, file},
         false,
         1,
         {},
         QStringLiteral("Unexpected argument \"%1\": only one file can be opened.").arg(file),
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        QFile::remove(pdf);
        PrintIntoPdf(pdf);
        CWinApp* pApp = AfxGetApp();
        pApp->m_args.clear();
        for (const QString& arg : c.args) {
            pApp->m_args.push_back(arg.toStdString());
        }
        BOOL bRuns = FALSE;
        {
            CModalAnswers modal(c.message.isEmpty() ? std::vector<CModalAnswers::Answer>{}
                                                    : std::vector{PressOk(c.message)});
            CWatchdog watchdog(c.pszName, std::chrono::seconds(60));
            bRuns = pApp->InitInstance();
        }
        EXPECT_EQ(bRuns != FALSE, c.bRuns);
        if (c.bRuns) {
            ASSERT_NE(pApp->m_pMainWnd, nullptr);
            EXPECT_EQ(QString::fromStdString(pApp->m_pMainWnd->GetWindowText()), c.title);
            EXPECT_TRUE(g_pPlatform->GetWidget(pApp->m_pMainWnd->m_hWnd)->isVisible());
        } else {
            // As the entry point does when InitInstance fails.
            if (pApp->m_pMainWnd != nullptr) {
                pApp->m_pMainWnd->DestroyWindow();
            }
            EXPECT_EQ(pApp->ExitInstance(), c.nExitCode);
        }
        EXPECT_EQ(QFile::exists(pdf), c.bPrints);
        if (c.bPrints) {
            EXPECT_EQ(PdfPageCount(pdf), 1);
        }
        AfxWinTerm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The program as a process, its boxes answered by the plugin, which reports them.
struct ProcessCase {
    const char* pszName;
    QStringList args;  // after -platform offscreen -style fusion; "<FILE>": a file that exists
    int nExitCode;
    QString box;   // the one box it shows, caption|text, with <FILE> and <PDF>
    bool bPrints;  // one page into start.pdf in the current folder
};

// A case shows as its name in test lists and failures.
void PrintTo(const ProcessCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class ProgramProcessTest : public ::testing::TestWithParam<ProcessCase> {};

// The program run as a process in folder with -platform offscreen and args, its boxes
// answered by the plugin, which reports them.
struct ProgramRun {
    int nExitCode = -1;
    QStringList boxes;  // "BOX caption|text" or "DIALOG caption", one a box, in order
    QString output;
};

ProgramRun RunProgram(const QStringList& args, const QString& folder,
                      QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TRESSALINE_TEST_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("answerboxes"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // the command line chooses
    ProgramRun run;
    run.nExitCode =
        RunTool(QStringLiteral(TRESSALINE_PROGRAM),
                QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} + args,
                &run.output, env, folder);
    for (const QString& line : run.output.split('\n')) {
        if (line.startsWith(QStringLiteral("BOX ")) || line.startsWith(QStringLiteral("DIALOG "))) {
            run.boxes.push_back(line);
        }
    }
    return run;
}

// The style that the program started as a process is told to use, so that its window is
// laid out as the program's window in this process.
const QStringList kProgramStyle{QStringLiteral("-style"), QStringLiteral("fusion")};

// The view's client size when the program prints from its command line: before its window
// is first shown, when the window system has not yet told the decorations, so that the
// whole 400 by 400 pixels of the window less its menu bar are client area. Measured by
// starting the program in this process, which has the same screen, fonts and style.
QSize CommandLineClientSize() {
    EXPECT_EQ(QApplication::style()->name().toLower(), kProgramStyle.at(1));
    CWinApp* pApp = AfxGetApp();
    pApp->m_args.clear();
    g_pPlatform->TakeQuitMessage(nullptr);
    QSize size;
    if (pApp->InitInstance() && pApp->m_pMainWnd != nullptr) {
        auto* pWindow =
            dynamic_cast<CQtFrameWindow*>(g_pPlatform->GetWidget(pApp->m_pMainWnd->m_hWnd));
        if (pWindow != nullptr && QTest::qWaitForWindowExposed(pWindow)) {
            size = pWindow->centralWidget()->size() + pWindow->DecorationSize();
        }
    }
    AfxWinTerm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    g_pPlatform->TakeQuitMessage(nullptr);
    EXPECT_FALSE(size.isEmpty());
    return size;
}

// Where the view's layout puts the empty 6x8 maze of a new document in a client area.
QRect NewMazeRect(QSize client) {
    constexpr int kCols = 8, kRows = 6;
    const int unit = std::min(client.width() / (10 * kCols), client.height() / (10 * kRows));
    const QSize maze(10 * unit * kCols, 10 * unit * kRows);
    return QRect(QPoint((client.width() - maze.width()) / 2, (client.height() - maze.height()) / 2),
                 maze);
}

// Checks a page that the program printed as a process for a new document: one page, the
// paper's size, and only the light-green maze rectangle, as the program's window laid it
// out, at the top-left corner of the printable area.
void CheckNewDocumentPage(const QString& pdf, QSize paper, QPoint origin) {
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QImage page = PdfPicture(pdf);
    KeepPicture(page, "page");
    EXPECT_NEAR(page.width(), paper.width(), 1);
    EXPECT_NEAR(page.height(), paper.height(), 1);
    const QRect ink = Bounds(page, false);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_EQ(CountShades(page, ink).green, ink.width() * ink.height());
    EXPECT_EQ(ink, NewMazeRect(CommandLineClientSize()).translated(origin));
}

TEST_P(ProgramProcessTest, EndsWithItsExitCodeAndMessage) {
    const ProcessCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("start.maze"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a maze");
    }
    QStringList args = kProgramStyle;
    for (const QString& arg : c.args) {
        args.push_back(arg == QStringLiteral("<FILE>") ? file : arg);
    }
    const ProgramRun run = RunProgram(args, dir.path());
    EXPECT_EQ(run.nExitCode, c.nExitCode) << run.output.toStdString();
    const QString pdf = dir.filePath(QStringLiteral("start.pdf"));
    QString box = c.box;
    box.replace(QStringLiteral("<FILE>"), file).replace(QStringLiteral("<PDF>"), pdf);
    EXPECT_EQ(run.boxes, QStringList{QStringLiteral("BOX ") + box}) << run.output.toStdString();
    EXPECT_EQ(QFile::exists(pdf), c.bPrints);
    if (c.bPrints) {
        // A new PDF file on the paper that Qt gives a new PDF printer, the program's own.
        const QPageLayout layout = NewPdfPrinterLayout();
        CheckNewDocumentPage(pdf, layout.fullRectPixels(kDpi).size(), PrintableOrigin(layout));
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProgramProcessTest,
    ::testing::Values(
        ProcessCase{"PrintWithoutAPrinterWritesAPdfFile",
                    {QStringLiteral("/p"), QStringLiteral("<FILE>")},
                    0,
                    QStringLiteral("Tressaline|No printer is installed, so the page was printed "
                                   "into the PDF file \"<PDF>\"."),
                    true},
        ProcessCase{"PrintToAMissingPrinter",
                    {QStringLiteral("/pt"), QStringLiteral("<FILE>"), QStringLiteral("Nowhere")},
                    1,
                    QStringLiteral("Tressaline|There is no printer named \"Nowhere\"."),
                    false},
        ProcessCase{"PrintToNoPrinter",
                    {QStringLiteral("/pt"), QStringLiteral("<FILE>")},
                    1,
                    QStringLiteral("Tressaline|Usage: /pt file printer"),
                    false},
        ProcessCase{"UnknownOption",
                    {QStringLiteral("-bogus")},
                    1,
                    QStringLiteral("Tressaline|Unknown option \"-bogus\"."),
                    false},
        ProcessCase{"UnknownLongOption",
                    {QStringLiteral("--bogus")},
                    1,
                    QStringLiteral("Tressaline|Unknown option \"--bogus\"."),
                    false},
        ProcessCase{"MissingFile",
                    {QStringLiteral("/no/such/file")},
                    1,
                    QStringLiteral("Tressaline|Cannot open \"/no/such/file\": No such file or "
                                   "directory."),
                    false}),
    [](const auto& info) { return std::string(info.param.pszName); });

// ---------------------------------------------------------------------------------------
// A machine with printers: a print server of the test's own, with a default printer.

// The top-left corner of the printable area that the server's printers describe, in pixels
// at kDpi.
QPoint PrintServerOrigin() {
    return QPoint(static_cast<int>(std::ceil(CPrivatePrintServer::kLeftPt * kDpi / 72.0 - 1e-6)),
                  static_cast<int>(std::ceil(CPrivatePrintServer::kTopPt * kDpi / 72.0 - 1e-6)));
}

// The last part of a long output, for a failure message.
std::string Tail(const QString& output) {
    return output.right(4000).toStdString();
}

TEST(PrintServerTest, TheCommandLinePrintsOnTheDefaultPrinterOrTheNamedOneAtItsPrintableArea) {
    CPrivatePrintServer server({{QStringLiteral("Desk"), true}, {QStringLiteral("Aimed"), false}});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("start.maze"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a maze");
    }
    struct Case {
        const char* pszName;
        QStringList args;
        QString printer;   // where the page goes
        QStringList jobs;  // every job that the server has been sent so far
    };
    const Case kCases[] = {
        {"the default printer",
         {QStringLiteral("/p"), file},
         QStringLiteral("Desk"),
         {QStringLiteral("Desk-1")}},
        {"the printer named",
         {QStringLiteral("/pt"), file, QStringLiteral("Aimed")},
         QStringLiteral("Aimed"),
         {QStringLiteral("Desk-1"), QStringLiteral("Aimed-2")}},
    };
    const QSize paper = QPageSize(QPageSize::A4).sizePixels(kDpi);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const ProgramRun run =
            RunProgram(kProgramStyle + c.args, dir.path(),
                       server.Environment(QProcessEnvironment::systemEnvironment()));
        EXPECT_EQ(run.nExitCode, 0) << run.output.toStdString();
        EXPECT_EQ(run.boxes, QStringList()) << run.output.toStdString();
        QString error;
        EXPECT_EQ(server.Jobs(&error).join(u' ').toStdString(), c.jobs.join(u' ').toStdString())
            << error.toStdString() << "\n"
            << server.LogTail().toStdString();
        // The printer's own paper and printable area, as its driver describes them.
        CheckNewDocumentPage(server.Printed(c.printer), paper, PrintServerOrigin());
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}), QStringList());
    }
}

// A job that the print system refuses fails the command line with a box that names the
// printer and the reason; one that it takes is printed, or waits in the queue of a stopped
// printer until the printer is started again.
TEST(PrintServerTest, TheCommandLineFailsWithABoxWhenThePrinterRefusesTheJob) {
    CPrivatePrintServer server({{QStringLiteral("Desk"), true},
                                {QStringLiteral("Shut"), false, false},
                                {QStringLiteral("Paused"), false, true, true}});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("start.maze"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a maze");
    }
    struct Case {
        const char* pszName;
        QString printer;
        int nExitCode;
        QString box;       // caption|text of the one box, if any
        QStringList jobs;  // every job that the server has been sent so far, and its state
    };
    const Case kCases[] = {
        {"a printer that takes the job",
         QStringLiteral("Desk"),
         0,
         {},
         {QStringLiteral("Desk-1 completed")}},
        {"a printer not accepting jobs",
         QStringLiteral("Shut"),
         1,
         QStringLiteral(
             "Tressaline|Cannot print on the printer \"Shut\": it is not accepting jobs."),
         {QStringLiteral("Desk-1 completed")}},
        {"a stopped printer",
         QStringLiteral("Paused"),
         0,
         {},
         {QStringLiteral("Desk-1 completed"), QStringLiteral("Paused-2 pending")}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const ProgramRun run =
            RunProgram(kProgramStyle + QStringList{QStringLiteral("/pt"), file, c.printer},
                       dir.path(), server.Environment(QProcessEnvironment::systemEnvironment()));
        EXPECT_EQ(run.nExitCode, c.nExitCode) << run.output.toStdString();
        EXPECT_EQ(run.boxes.join(u'\n').toStdString(),
                  c.box.isEmpty() ? std::string() : "BOX " + c.box.toStdString())
            << run.output.toStdString();
        QString error;
        EXPECT_EQ(server.JobStates(&error).join(u' ').toStdString(),
                  c.jobs.join(u' ').toStdString())
            << error.toStdString() << "\n"
            << server.LogTail().toStdString();
        EXPECT_EQ(QFile::exists(server.Printed(c.printer)), c.printer == QStringLiteral("Desk"));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}), QStringList());
    }
    CheckNewDocumentPage(server.Printed(QStringLiteral("Desk")),
                         QPageSize(QPageSize::A4).sizePixels(kDpi), PrintServerOrigin());
}

// Whether the tests run in CI, which runs them as the superuser.
bool InCi() {
    const char* psz = std::getenv("TRESSALINE_CI");
    return psz != nullptr && *psz != '\0' && *psz != '0';
}

// A small file system of the test's own, full: a tmpfs mounted over a scratch folder in a
// mount namespace that only this thread and the processes it starts see.
class CFullFolder {
public:
    CFullFolder() {
        if (!m_dir.isValid()) {
            m_error = "cannot make a scratch folder";
            return;
        }
        const QByteArray path = QFile::encodeName(m_dir.path());
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tressaline-test", path.constData(), "tmpfs", MS_NOSUID, "size=1m,mode=0777") !=
                0) {
            m_error = std::string("cannot mount a small file system: ") + std::strerror(errno);
            return;
        }
        m_bMounted = true;
        struct statvfs vfs {};
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        if (::statvfs(path.constData(), &vfs) != 0 || !filler.open(QIODevice::WriteOnly) ||
            filler.write(QByteArray(static_cast<qsizetype>(vfs.f_bavail * vfs.f_frsize), 'f')) !=
                static_cast<qint64>(vfs.f_bavail * vfs.f_frsize) ||
            !filler.flush()) {
            m_error = "cannot fill the small file system";
        }
    }
    ~CFullFolder() {
        if (m_bMounted) {
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        }
    }
    CFullFolder(const CFullFolder&) = delete;
    CFullFolder& operator=(const CFullFolder&) = delete;

    const std::string& Error() const { return m_error; }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_bMounted = false;
    std::string m_error;
};

// The page goes to the print system through a temporary file in the temporary folder: on
// a full disk that file stays empty, the print system refuses it, and the command line
// fails with a box that says why and leaves nothing behind.
TEST(PrintServerTest, AFullTemporaryFolderFailsWithABoxAndPrintsNothing) {
    if (::geteuid() != 0) {
        if (InCi()) {
            FAIL() << "mounting a small file system needs the superuser, and CI runs as root";
        }
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    }
    CPrivatePrintServer server({{QStringLiteral("Desk"), true}});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("start.maze"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a maze");
    }
    const CFullFolder full;
    ASSERT_EQ(full.Error(), "");
    QProcessEnvironment env = server.Environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("TMPDIR"), full.Path());
    const ProgramRun run =
        RunProgram(kProgramStyle + QStringList{QStringLiteral("/pt"), file, QStringLiteral("Desk")},
                   dir.path(), env);
    EXPECT_EQ(run.nExitCode, 1) << run.output.toStdString();
    EXPECT_EQ(
        run.boxes.join(u'\n').toStdString(),
        QStringLiteral("BOX Tressaline|Cannot print on the printer \"Desk\": No space left on "
                       "device in the temporary folder \"%1\".")
            .arg(full.Path())
            .toStdString())
        << run.output.toStdString();
    QString error;
    EXPECT_EQ(server.JobStates(&error).join(u' ').toStdString(), "Desk-1 canceled")
        << error.toStdString() << "\n"
        << server.LogTail().toStdString();
    EXPECT_FALSE(QFile::exists(server.Printed(QStringLiteral("Desk"))));
    EXPECT_EQ(QDir(full.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("filler")});
}

// The suite's own tests that print, or open the print dialogs, run on a machine whose
// default printer is the server's: they print into PDF files and send the printer nothing.
TEST(PrintServerTest, ThePrintingTestsSendTheDefaultPrinterNothing) {
    CPrivatePrintServer server({{QStringLiteral("Desk"), true}});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    struct Suite {
        const char* pszName;
        QString program;
        QStringList args;
    };
    const QString folder = QCoreApplication::applicationDirPath();
    const Suite kSuites[] = {
        {"printing tests",
         QCoreApplication::applicationFilePath(),
         {QStringLiteral("--gtest_filter=-PrintServerTest.*")}},
        {"desktop tests", folder + QStringLiteral("/test_desktop"), {}},
    };
    for (const Suite& suite : kSuites) {
        SCOPED_TRACE(suite.pszName);
        QProcess process;
        process.setProcessEnvironment(server.Environment(QProcessEnvironment::systemEnvironment()));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(suite.program, suite.args);
        ASSERT_TRUE(process.waitForStarted(30000)) << "cannot run " << suite.program.toStdString();
        // Each suite ends within a minute or two; the limit only ends a run that never will.
        if (!process.waitForFinished(20 * 60 * 1000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the suite did not end";
        }
        const QString output = QString::fromLocal8Bit(process.readAll());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << Tail(output);
        EXPECT_EQ(process.exitCode(), 0) << Tail(output);
        QString error;
        EXPECT_EQ(server.Jobs(&error).join(u' ').toStdString(), "") << error.toStdString();
    }
}

}  // namespace
