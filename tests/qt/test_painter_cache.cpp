// The picture cache of the painter device context against drawing every call: every cell
// figure at units 1 to 40 blitted where it was not rasterised, generated mazes at several
// window sizes on images and on a widget, resizes that change the unit, a small budget;
// the targets that must keep drawing every call (printed pages, print preview, PDF, SVG,
// scaled or half-pixel painters) never consult the cache; calls left pending are drawn
// before anything that comes after them; the builder's blend, exact to the level; and which
// pictures the budget keeps.
//
// Pictures of whole figures agree when at most 0.5% of the pixels compared differ, none by
// more than 2 levels in any channel.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSvgGenerator>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/PrintInfo.h"
#include "framework/RecordingDC.h"
#include "framework/qt/PainterDC.h"
#include "framework/qt/PictureCache.h"
#include "framework/qt/QtPrinterDC.h"
#include "maze/TressalineDoc.h"
#include "tests/support/FakeMazeScene.h"
#include "tests/support/TempDir.h"
#include "view/TressalineView.h"

namespace {

// The agreement allowed between a cached and a directly drawn picture.
constexpr double kMaxDifferingShare = 0.005;
constexpr int kMaxLevels = 2;

struct CDifference {
    long nPixels = 0;  // pixels compared
    long nDiffer = 0;  // of those, pixels that differ in any channel
    int nMaxLevels = 0;
    bool Agrees() const {
        return nMaxLevels <= kMaxLevels &&
               static_cast<double>(nDiffer) <= kMaxDifferingShare * static_cast<double>(nPixels);
    }
};

std::ostream& operator<<(std::ostream& os, const CDifference& d) {
    return os << d.nDiffer << " of " << d.nPixels << " pixels differ, by up to " << d.nMaxLevels
              << " levels";
}

CDifference Compare(const QImage& a, const QImage& b, const QRect& area) {
    CDifference d;
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const int n = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])),
                                    std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            d.nDiffer += n != 0;
            d.nMaxLevels = std::max(d.nMaxLevels, n);
        }
    }
    d.nPixels = static_cast<long>(r.width()) * r.height();
    return d;
}

CDifference Compare(const QImage& a, const QImage& b) {
    return Compare(a, b, a.rect());
}

// A ground of 2 by 2 checks in the maze's light green and a mauve, so that any pixel that a
// picture covers only in part shows how it was composited.
QImage CheckeredImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(128, 255, 128), qRgb(200, 120, 220)};
    for (int y = 0; y < h; ++y) {
        QRgb* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            p[x] = colours[((x >> 1) ^ (y >> 1)) & 1];
        }
    }
    return img;
}

// Keeps a picture under the build tree's pictures/ folder for a look.
void Save(const QImage& img, const std::string& name) {
    const QString dir = QString(TRESSALINE_BINARY_DIR) + "/pictures";
    QDir().mkpath(dir);
    EXPECT_TRUE(img.save(dir + "/" + QString::fromStdString(name) + ".png"))
        << "cannot write picture " << name;
}

QImage WhiteImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

struct CStatsDelta {
    std::int64_t nLookups;
    std::int64_t nHits;
};

// What a cache counted while draw ran.
CStatsDelta Counted(const CPictureCache& cache, const std::function<void()>& draw) {
    const CPictureCache::CStats before = cache.GetStats();
    draw();
    const CPictureCache::CStats after = cache.GetStats();
    return {after.nLookups - before.nLookups, after.nHits - before.nHits};
}

// ---------------------------------------------------------------------------------------
// Every cell figure at every unit.

// Every code the painter tells apart: the empty cell, the fifteen passages, the crossing,
// and codes that get the fallback square.
const int kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 31, 16, 32, -1};
constexpr int kCodeCount = sizeof kCodes / sizeof kCodes[0];
constexpr int kSheetColumns = 5;
constexpr int kCellMargin = 6;  // room around a cell for walls that reach past its edges

int SlotSide(int unit) {
    return 10 * unit + 2 * kCellMargin;
}

// Where a code's slot lies on the sheet, before the sheet's shift.
QRect Slot(int i, int unit) {
    const int n = SlotSide(unit);
    return QRect((i % kSheetColumns) * n, (i / kSheetColumns) * n, n, n);
}

// Every code drawn once at unit, each cell in its slot, the whole sheet moved by shift;
// on the view's ground, filled through the device context as the view fills it, or on
// checks.
QImage DrawSheet(int unit, QPoint shift, CPictureCache* pCache, bool bViewGround) {
    const int nRows = (kCodeCount + kSheetColumns - 1) / kSheetColumns;
    QImage img = CheckeredImage(kSheetColumns * SlotSide(unit) + 8, nRows * SlotSide(unit) + 8);
    QPainter painter(&img);
    CPainterDC dc(&painter);
    dc.SetPictureCache(pCache);
    dc.SetMapMode(MM_TEXT);
    if (bViewGround) {
        CBrush ground(RGB(128, 255, 128));
        const CRect all(0, 0, img.width(), img.height());
        dc.FillRect(&all, &ground);
    }
    CTressalineView view;
    for (int i = 0; i < kCodeCount; ++i) {
        const QPoint at = Slot(i, unit).topLeft() + shift + QPoint(kCellMargin, kCellMargin);
        view.DrawCell(&dc, at.x(), at.y(), kCodes[i], unit, 1);
    }
    return img;
}

// Every cell is one group, its selections and its calls; the cache is consulted for those
// that draw more than rectangle fills, which cost no more to draw than to blit.
int GroupsLookedUpPerSheet() {
    int nGroups = 0;
    for (const int nCode : kCodes) {
        CRecordingDC recorder;
        CTressalineView().DrawCell(&recorder, 0, 0, nCode, 4, 1);
        nGroups += std::any_of(
            recorder.Calls().begin(), recorder.Calls().end(), [](const std::string& call) {
                return call.rfind("FillSolidRect", 0) != 0 && call.rfind("SelectObject", 0) != 0 &&
                       call.rfind("MoveTo", 0) != 0;
            });
    }
    return nGroups;
}

// On the view's ground every figure must agree with its calls. On checks, where the picture
// cannot be made for the ground, its rims may round differently, by a level or two, in more
// pixels at the smallest units.
TEST(PictureCache, EveryCellFigureBlittedElsewhereMatchesItsCallsAtUnits1To40) {
    const int nGroupsPerSheet = GroupsLookedUpPerSheet();
    ASSERT_GT(nGroupsPerSheet, 0);
    for (const bool bViewGround : {true, false}) {
        for (int unit = 1; unit <= 40; ++unit) {
            const std::string where = std::string(bViewGround ? "view ground" : "checks") +
                                      " unit " + std::to_string(unit);
            CPictureCache cache;
            // First sighting: drawn call by call; second: rasterised into pictures and
            // blitted there; third: blitted from the pictures where they were not made.
            const QPoint first(0, 0);
            const QPoint second(3, 1);
            const QPoint third(7, 5);
            DrawSheet(unit, first, &cache, bViewGround);
            QImage made;
            const CStatsDelta making =
                Counted(cache, [&] { made = DrawSheet(unit, second, &cache, bViewGround); });
            QImage blitted;
            const CStatsDelta blitting =
                Counted(cache, [&] { blitted = DrawSheet(unit, third, &cache, bViewGround); });
            ASSERT_EQ(making.nLookups, nGroupsPerSheet) << where;
            ASSERT_EQ(making.nHits, 0) << where;
            ASSERT_EQ(blitting.nLookups, nGroupsPerSheet) << where;
            ASSERT_EQ(blitting.nHits, nGroupsPerSheet) << where;

            const QImage directSecond = DrawSheet(unit, second, nullptr, bViewGround);
            const QImage directThird = DrawSheet(unit, third, nullptr, bViewGround);
            for (int i = 0; i < kCodeCount; ++i) {
                SCOPED_TRACE(where + " code " + std::to_string(kCodes[i]));
                const CDifference dMade =
                    Compare(made, directSecond, Slot(i, unit).translated(second));
                const CDifference dBlitted =
                    Compare(blitted, directThird, Slot(i, unit).translated(third));
                if (bViewGround) {
                    EXPECT_TRUE(dMade.Agrees()) << "where the picture was made: " << dMade;
                    EXPECT_TRUE(dBlitted.Agrees()) << "blitted elsewhere: " << dBlitted;
                } else {
                    EXPECT_LE(dMade.nMaxLevels, kMaxLevels) << "where made: " << dMade;
                    EXPECT_LE(dBlitted.nMaxLevels, kMaxLevels) << "elsewhere: " << dBlitted;
                }
            }
            if (unit == 10) {
                Save(blitted,
                     std::string("cache_cells_unit10_") + (bViewGround ? "view_ground" : "checks"));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Whole mazes through the view.

class CMazeScene : public CFakeMazeScene {
public:
    CMazeScene(bool bLargest, int cx, int cy)
        : CFakeMazeScene(bLargest ? &CTressalineDoc::OnSize24x32 : &CTressalineDoc::OnSize6x8,
                         20240611u, cx, cy) {}

    // A repaint as the window does it: erase, then OnDraw.
    QImage Paint(int cx, int cy, CPictureCache* pCache) {
        QImage img = WhiteImage(cx, cy);
        QPainter painter(&img);
        CPainterDC dc(&painter);
        dc.SetPictureCache(pCache);
        View().OnDraw(&dc);
        return img;
    }
};

// A widget that paints the scene's view as the program's view window does.
class CSceneWidget : public QWidget {
public:
    CSceneWidget(CMazeScene& scene, CPictureCache* pCache) : m_scene(scene), m_pCache(pCache) {}

protected:
    void paintEvent(QPaintEvent* pEvent) override {
        QPainter painter(this);
        painter.fillRect(pEvent->rect(), Qt::white);
        CPainterDC dc(&painter);
        dc.SetPictureCache(m_pCache);
        m_scene.View().OnDraw(&dc);
    }

private:
    CMazeScene& m_scene;
    CPictureCache* m_pCache;
};

struct CWindowCase {
    const char* name;
    bool bLargest;  // 24x32, else 6x8
    int cx;
    int cy;
};

TEST(PictureCache, GeneratedMazesAtSeveralWindowSizesMatchTheirCalls) {
    const CWindowCase cases[] = {
        {"24x32_opening_window_400x370", true, 400, 370},
        {"24x32_full_hd_1920x1057", true, 1920, 1057},
        {"24x32_unit4_1280x960", true, 1280, 960},
        {"24x32_odd_777x555", true, 777, 555},
        {"6x8_unit10_820x610", false, 820, 610},
    };
    for (const CWindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMazeScene scene(c.bLargest, c.cx, c.cy);
        const QImage direct = scene.Paint(c.cx, c.cy, nullptr);
        CPictureCache cache;
        QImage painted;
        CStatsDelta counted{};
        for (int nPaint = 1; nPaint <= 3; ++nPaint) {
            counted = Counted(cache, [&] { painted = scene.Paint(c.cx, c.cy, &cache); });
            const CDifference d = Compare(painted, direct);
            EXPECT_TRUE(d.Agrees()) << "paint " << nPaint << ": " << d;
        }
        // From the third paint on, every group has been seen twice: all come from the cache.
        EXPECT_GT(counted.nLookups, 0);
        EXPECT_EQ(counted.nHits, counted.nLookups);
        Save(painted, std::string("cache_") + c.name);
    }
}

TEST(PictureCache, WidgetPaintsMatchTheirCalls) {
    CMazeScene scene(true, 1280, 960);
    const QImage direct = scene.Paint(1280, 960, nullptr);
    CPictureCache cache;
    CSceneWidget widget(scene, &cache);
    widget.resize(1280, 960);
    CStatsDelta counted{};
    for (int nPaint = 1; nPaint <= 3; ++nPaint) {
        QImage grabbed;
        counted = Counted(cache, [&] {
            grabbed = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        });
        ASSERT_EQ(grabbed.size(), direct.size());
        const CDifference d = Compare(grabbed, direct);
        EXPECT_TRUE(d.Agrees()) << "paint " << nPaint << ": " << d;
    }
    EXPECT_GT(counted.nLookups, 0);
    EXPECT_EQ(counted.nHits, counted.nLookups);
}

TEST(PictureCache, ResizesThatChangeTheUnitDrawTheNewUnit) {
    struct CSize {
        int cx;
        int cy;
        bool bUnitSeenBefore;
        bool bCollapsed;  // unit 0: the maze collapses onto one point
    };
    // Units 4, 2, 4 again, 3 and 0.
    const CSize sizes[] = {
        {1280, 960, false, false}, {640, 480, false, false}, {1280, 960, true, false},
        {960, 720, false, false},  {300, 250, false, true},
    };
    CPictureCache cache;  // one cache across all the sizes, as the program keeps it
    for (const CSize& s : sizes) {
        SCOPED_TRACE(std::to_string(s.cx) + "x" + std::to_string(s.cy));
        CMazeScene scene(true, s.cx, s.cy);
        const QImage direct = scene.Paint(s.cx, s.cy, nullptr);
        // What a paint finds in a cache that has seen no other size: hits only among the
        // groups that repeat within the paint.
        CPictureCache fresh;
        const CStatsDelta alone = Counted(fresh, [&] { scene.Paint(s.cx, s.cy, &fresh); });
        for (int nPaint = 1; nPaint <= 2; ++nPaint) {
            QImage painted;
            const CStatsDelta counted =
                Counted(cache, [&] { painted = scene.Paint(s.cx, s.cy, &cache); });
            const CDifference d = Compare(painted, direct);
            if (s.bCollapsed) {
                // Every cell is drawn on the one point, 768 times over: the rims' rounding
                // compounds there, so only the share of pixels is held to.
                EXPECT_LE(d.nDiffer, kMaxDifferingShare * d.nPixels) << "paint " << nPaint;
            } else {
                EXPECT_TRUE(d.Agrees()) << "paint " << nPaint << ": " << d;
            }
            EXPECT_EQ(counted.nLookups, alone.nLookups);
            if (nPaint == 1 && s.bUnitSeenBefore) {
                // The pictures of a unit seen before are still there.
                EXPECT_EQ(counted.nHits, counted.nLookups);
            } else if (nPaint == 1) {
                // No picture of another unit is taken for this one.
                EXPECT_EQ(counted.nHits, alone.nHits);
            }
        }
    }
}

TEST(PictureCache, StaysWithinASmallBudgetAndStillDrawsRight) {
    constexpr std::size_t kBudget = 48 * 1024;
    CMazeScene scene(true, 1280, 960);
    const QImage direct = scene.Paint(1280, 960, nullptr);
    CPictureCache cache(kBudget);
    for (int nPaint = 1; nPaint <= 4; ++nPaint) {
        const QImage painted = scene.Paint(1280, 960, &cache);
        const CDifference d = Compare(painted, direct);
        EXPECT_TRUE(d.Agrees()) << "paint " << nPaint << ": " << d;
        EXPECT_LE(cache.GetStats().nBytes, kBudget);
    }
    EXPECT_GT(cache.GetStats().nInserts, 0);
    EXPECT_GT(cache.GetStats().nEvictions, 0);
    EXPECT_GT(cache.GetStats().nHits, 0);

    // A smaller budget drops pictures at once; none at all keeps none.
    cache.SetBudget(kBudget / 4);
    EXPECT_LE(cache.GetStats().nBytes, kBudget / 4);
    cache.SetBudget(0);
    EXPECT_EQ(cache.GetStats().nBytes, 0u);
    EXPECT_EQ(cache.GetStats().nEntries, 0u);
    const QImage painted = scene.Paint(1280, 960, &cache);
    EXPECT_TRUE(Compare(painted, direct).Agrees());
    EXPECT_EQ(cache.GetStats().nEntries, 0u);
}

// ---------------------------------------------------------------------------------------
// Targets that keep every call.

struct CTargetCase {
    const char* name;
    bool bConsulted;  // whether the cache is to be consulted on this target
    // Draws the scene's view on the target; returns what it made, for a check that
    // something was drawn at all.
    std::function<QByteArray(CMazeScene&, const std::filesystem::path&)> draw;
};

QByteArray ReadFile(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The view's printing as the framework runs it, on a printer device context.
void PrintOnePage(CMazeScene& scene, QPrinter* pPrinter) {
    std::unique_ptr<CQtPrinterDC> pDC = CQtPrinterDC::Begin(pPrinter);
    ASSERT_NE(pDC, nullptr);
    CPrintInfo info;
    ASSERT_GT(pDC->StartDoc("maze"), 0);
    scene.View().PrintPages(pDC.get(), &info);
    ASSERT_GT(pDC->EndDoc(), 0);
}

// An image painted through the view with painter prepared by prepare.
QByteArray PaintImage(CMazeScene& scene, BOOL bPrinting,
                      const std::function<void(QPainter&)>& prepare) {
    QImage img = WhiteImage(900, 700);
    {
        QPainter painter(&img);
        prepare(painter);
        CPainterDC dc(&painter, bPrinting);
        scene.View().OnDraw(&dc);
    }
    long nDrawn = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            nDrawn += img.pixel(x, y) != qRgb(255, 255, 255);
        }
    }
    return nDrawn > 0 ? QByteArray("drawn") : QByteArray();
}

TEST(PictureCache, VectorTargetsAndUnalignedPaintersNeverConsultIt) {
    const std::vector<CTargetCase> cases = {
        {"printed_page_into_a_pdf_file", false,
         [](CMazeScene& scene, const std::filesystem::path& dir) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(QString::fromStdString((dir / "printed.pdf").string()));
             PrintOnePage(scene, &printer);
             return ReadFile(dir / "printed.pdf");
         }},
        {"print_preview_page", false,
         [](CMazeScene& scene, const std::filesystem::path&) {
             QPrinter printer;
             QPrintPreviewWidget preview(&printer);
             QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                              [&](QPrinter* p) { PrintOnePage(scene, p); });
             preview.updatePreview();
             return preview.pageCount() == 1 ? QByteArray("one page") : QByteArray();
         }},
        {"pdf_page_on_screen_mapping", false,
         [](CMazeScene& scene, const std::filesystem::path& dir) {
             const std::filesystem::path file = dir / "page.pdf";
             {
                 QPdfWriter writer(QString::fromStdString(file.string()));
                 QPainter painter(&writer);
                 CPainterDC dc(&painter, FALSE);
                 scene.View().OnDraw(&dc);
             }
             return ReadFile(file);
         }},
        {"pdf_page_on_paper_mapping", false,
         [](CMazeScene& scene, const std::filesystem::path& dir) {
             const std::filesystem::path file = dir / "paper.pdf";
             {
                 QPdfWriter writer(QString::fromStdString(file.string()));
                 QPainter painter(&writer);
                 CPainterDC dc(&painter, TRUE);
                 scene.View().OnDraw(&dc);
             }
             return ReadFile(file);
         }},
        {"svg_picture", false,
         [](CMazeScene& scene, const std::filesystem::path&) {
             QBuffer buffer;
             QSvgGenerator svg;
             svg.setOutputDevice(&buffer);
             svg.setSize(QSize(900, 700));
             {
                 QPainter painter(&svg);
                 CPainterDC dc(&painter, FALSE);
                 scene.View().OnDraw(&dc);
             }
             return buffer.data().contains("<path") ? buffer.data() : QByteArray();
         }},
        {"recorded_picture", false,
         [](CMazeScene& scene, const std::filesystem::path&) {
             QPicture picture;
             {
                 QPainter painter(&picture);
                 CPainterDC dc(&painter, FALSE);
                 scene.View().OnDraw(&dc);
             }
             return QByteArray(picture.data(), static_cast<int>(picture.size()));
         }},
        {"image_on_paper_mapping", false,
         [](CMazeScene& scene, const std::filesystem::path&) {
             return PaintImage(scene, TRUE, [](QPainter&) {});
         }},
        {"image_scaled_painter", false,
         [](CMazeScene& scene, const std::filesystem::path&) {
             return PaintImage(scene, FALSE, [](QPainter& p) { p.scale(0.5, 0.5); });
         }},
        {"image_half_pixel_translation", false,
         [](CMazeScene& scene, const std::filesystem::path&) {
             return PaintImage(scene, FALSE, [](QPainter& p) { p.translate(0.5, 0); });
         }},
        {"image_half_opaque_painter", false,
         [](CMazeScene& scene, const std::filesystem::path&) {
             return PaintImage(scene, FALSE, [](QPainter& p) { p.setOpacity(0.5); });
         }},
        // The controls: the screen's own case, and a whole-pixel translation.
        {"image_on_screen_mapping", true,
         [](CMazeScene& scene, const std::filesystem::path&) {
             return PaintImage(scene, FALSE, [](QPainter&) {});
         }},
        {"image_whole_pixel_translation", true,
         [](CMazeScene& scene, const std::filesystem::path&) {
             return PaintImage(scene, FALSE, [](QPainter& p) { p.translate(-7, 3); });
         }},
    };
    CTempDir scratch;
    ASSERT_FALSE(scratch.m_path.empty());
    CPictureCache& shared = CPictureCache::Shared();
    ASSERT_TRUE(CPainterDC::GetPictureCacheDefault());
    for (const CTargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMazeScene scene(true, 640, 480);
        shared.Clear();
        QByteArray made;
        // Twice, so that every group has been seen before the second time.
        const CStatsDelta counted = Counted(shared, [&] {
            made = c.draw(scene, scratch.m_path);
            made = c.draw(scene, scratch.m_path);
        });
        EXPECT_FALSE(made.isEmpty()) << "nothing was drawn";
        if (c.bConsulted) {
            EXPECT_GT(counted.nHits, 0);
        } else {
            EXPECT_EQ(counted.nLookups, 0);
            EXPECT_EQ(shared.GetStats().nEntries, 0u);
        }
    }
    shared.Clear();
}

// ---------------------------------------------------------------------------------------
// Calls left pending.

struct CPendingCase {
    const char* name;
    // Draws a black line from (10, 20) to (60, 20) with a 3-unit pen, then does what the case
    // is about while the line's group is still open.
    std::function<void(CPainterDC&, CPen&)> draw;
    QPoint probe;
    QRgb want;
};

TEST(PictureCache, PendingCallsAreDrawnBeforeWhatComesAfterThem) {
    const std::vector<CPendingCase> cases = {
        {"painter_use_after_the_calls_covers_them",
         [](CPainterDC& dc, CPen& pen) {
             CPen* pOld = dc.SelectObject(&pen);
             dc.MoveTo(10, 20);
             dc.LineTo(60, 20);
             dc.GetPainter()->fillRect(QRect(30, 10, 10, 20), QColor(255, 0, 0));
             dc.SelectObject(pOld);
         },
         QPoint(35, 20), qRgb(255, 0, 0)},
        {"destruction_draws_them",
         [](CPainterDC& dc, CPen& pen) {
             dc.SelectObject(&pen);  // the pen outlives the device context
             dc.MoveTo(10, 20);
             dc.LineTo(60, 20);
         },
         QPoint(35, 20), qRgb(0, 0, 0)},
        {"flush_draws_them",
         [](CPainterDC& dc, CPen& pen) {
             dc.SelectObject(&pen);
             dc.MoveTo(10, 20);
             dc.LineTo(60, 20);
             dc.Flush();
             dc.GetPainter()->fillRect(QRect(30, 10, 10, 20), QColor(255, 0, 0));
         },
         QPoint(20, 20), qRgb(0, 0, 0)},
        {"a_new_mapping_mode_draws_them_in_the_old_one",
         [](CPainterDC& dc, CPen& pen) {
             CPen* pOld = dc.SelectObject(&pen);
             dc.MoveTo(10, 20);
             dc.LineTo(60, 20);
             dc.SetMapMode(MM_LOENGLISH);
             dc.SelectObject(pOld);
         },
         QPoint(35, 20), qRgb(0, 0, 0)},
    };
    for (const CPendingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPictureCache cache;
        for (int nTime = 1; nTime <= 3; ++nTime) {  // drawn, then made, then blitted
            SCOPED_TRACE("time " + std::to_string(nTime));
            QImage img = WhiteImage(100, 60);
            {
                CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
                QPainter painter(&img);
                CPainterDC dc(&painter);
                dc.SetPictureCache(&cache);
                dc.SetMapMode(MM_TEXT);
                c.draw(dc, pen);
            }
            EXPECT_EQ(img.pixel(c.probe) & 0xFFFFFF, c.want & 0xFFFFFF);
        }
    }
}

// A group of calls ends when the tools it began with are selected again, and only then: a
// pen made where a freed one lay is another pen (as when one style's device context goes
// and the next one's tools take its tools' places). The same calls make the same groups,
// looked up as often, and the same picture, whether the later pen lands at the freed pen's
// address or elsewhere.
TEST(PictureCache, APenMadeWhereAFreedOneLayIsAnotherPen) {
    auto draw = [](bool bSameAddress, CPictureCache& cache) {
        QImage img = WhiteImage(80, 50);
        QPainter painter(&img);
        CPainterDC dc(&painter);
        dc.SetPictureCache(&cache);
        std::optional<CPen> first;  // a pen made in it lies where the one before it lay
        std::optional<CPen> elsewhere;
        CPen wide(PS_SOLID, 5, RGB(0, 0, 200));
        first.emplace(PS_SOLID, 3, RGB(200, 0, 0));
        CPen* pStock = dc.SelectObject(&*first);
        dc.SetMapMode(MM_TEXT);  // nothing pending; the first pen stays selected
        dc.SelectObject(&wide);  // a group begins, to end when the first pen is back
        dc.MoveTo(10, 10);
        dc.LineTo(60, 10);
        first.reset();
        CPen* pNext = nullptr;
        if (bSameAddress) {
            pNext = &first.emplace(PS_SOLID, 1, RGB(0, 150, 0));
        } else {
            pNext = &elsewhere.emplace(PS_SOLID, 1, RGB(0, 150, 0));
        }
        EXPECT_EQ(pNext == &*first, bSameAddress);
        dc.SelectObject(pNext);
        dc.MoveTo(10, 30);
        dc.LineTo(60, 30);
        dc.SelectObject(pStock);
        dc.Flush();
        return img;
    };
    CPictureCache same;
    CPictureCache apart;
    const QImage a = draw(true, same);
    const QImage b = draw(false, apart);
    EXPECT_EQ(same.GetStats().nLookups, 1);
    EXPECT_EQ(apart.GetStats().nLookups, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.pixel(30, 30) & 0xFFFFFF, 0x009600u);
}

// ---------------------------------------------------------------------------------------
// The picture builder's blend, and the cache's budget.

// A call that covers a pixel in part, after one that covered it whole, is blended into the
// picture exactly as the raster engine blends the two calls one after the other: every
// level of the first call's colour (one row each) against every coverage of the second (one
// column each).
TEST(PictureCache, PartCoverageBlendsExactlyAsTheRasterEngine) {
    constexpr int kSide = 256;
    QImage whole(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    QImage part(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSide; ++y) {
        QRgb* pWhole = reinterpret_cast<QRgb*>(whole.scanLine(y));
        QRgb* pPart = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < kSide; ++x) {
            pWhole[x] = qRgb(y, 255 - y, (7 * y) & 255);
            pPart[x] = qPremultiply(qRgba(200, 60, 131, x));
        }
    }
    CPictureBuilder builder(whole.size());
    builder.AddCall(whole);
    builder.AddCall(part);
    const CPictureCache::CPicture picture = builder.Finish(QPoint(0, 0));
    QImage blitted = CheckeredImage(kSide, kSide);
    QImage drawn = blitted.copy();
    {
        QPainter painter(&blitted);
        for (const CPictureCache::CPiece& piece : picture.pieces) {
            painter.drawImage(piece.offset, piece.image);
        }
    }
    {
        QPainter painter(&drawn);
        painter.drawImage(0, 0, whole);
        painter.drawImage(0, 0, part);
    }
    const CDifference d = Compare(blitted, drawn);
    EXPECT_EQ(d.nDiffer, 0) << d;
}

// A picture of one piece, w by h pixels.
CPictureCache::CPicture PictureOf(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(0, 128, 0, 255));
    return {{{image, QPoint(0, 0)}}};
}

CPictureKey KeyOf(int n) {
    return {0, n};
}

bool Kept(CPictureCache& cache, int n) {
    bool bKeep = false;
    return cache.Find(KeyOf(n), &bKeep) != nullptr;
}

// A cache that holds eight pictures of 32 by 32, full.
struct CFullCache {
    std::size_t nBytes = [] {
        CPictureCache probe;
        probe.Insert(KeyOf(0), PictureOf(32, 32));
        return probe.GetStats().nBytes;  // what one such picture takes of the budget
    }();
    CPictureCache cache{8 * nBytes};
    CFullCache() {
        for (int n = 1; n <= 8; ++n) {
            EXPECT_NE(cache.Insert(KeyOf(n), PictureOf(32, 32)), nullptr);
        }
        EXPECT_EQ(cache.GetStats().nEntries, 8u);
        EXPECT_EQ(cache.GetStats().nEvictions, 0);
    }
};

// When a new picture would pass the budget, the pictures used longest ago go, down to three
// quarters of the budget, so that the next few pictures go in without evicting any; the one
// used last survives, though it was made first.
TEST(PictureCache, EvictsThePicturesUsedLongestAgoDownToThreeQuartersOfTheBudget) {
    CFullCache full;
    CPictureCache& cache = full.cache;
    ASSERT_TRUE(Kept(cache, 1));  // the first picture made is now the last used
    ASSERT_NE(cache.Insert(KeyOf(9), PictureOf(32, 32)), nullptr);
    EXPECT_GT(cache.GetStats().nEvictions, 0);
    EXPECT_LE(cache.GetStats().nBytes, cache.GetBudget() / 4 * 3);
    const std::int64_t nEvictions = cache.GetStats().nEvictions;
    EXPECT_NE(cache.Insert(KeyOf(10), PictureOf(32, 32)), nullptr);
    EXPECT_EQ(cache.GetStats().nEvictions, nEvictions) << "a picture went for the next one";
    EXPECT_TRUE(Kept(cache, 1)) << "the picture used last went";
    EXPECT_FALSE(Kept(cache, 2)) << "the picture used longest ago stayed";
    for (const int n : {8, 9, 10}) {
        EXPECT_TRUE(Kept(cache, n)) << "a picture made late went: " << n;
    }
}

// A picture larger than a quarter of the budget is not kept, and makes no room for itself.
TEST(PictureCache, APictureOverAQuarterOfTheBudgetIsNotKept) {
    CFullCache full;
    CPictureCache& cache = full.cache;
    const CPictureCache::CStats before = cache.GetStats();
    EXPECT_EQ(cache.Insert(KeyOf(9), PictureOf(32, 96)), nullptr);  // three small ones
    EXPECT_EQ(cache.GetStats().nEntries, before.nEntries);
    EXPECT_EQ(cache.GetStats().nBytes, before.nBytes);
    EXPECT_EQ(cache.GetStats().nEvictions, 0);
    EXPECT_FALSE(Kept(cache, 9));
    for (int n = 1; n <= 8; ++n) {
        EXPECT_TRUE(Kept(cache, n)) << n;
    }
}

}  // namespace
