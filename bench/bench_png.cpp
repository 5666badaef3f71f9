// tressaline-render's PNG writer beside the toolkit's (QImage::save), on the same picture
// in the same run: a 24x32 maze at unit 2 (640x480), without and with the way (about 130
// and 200 colours: palette files); the same maze with the way at unit 5 (1600x1200, over
// 300 colours) and a 640x480 gradient, both RGB files. Each is timed encoding alone, and
// the mazes at unit 2 also drawing plus encoding, the whole of what the tool does in
// process for one picture. The counters give the file sizes.
// Compare as ratios of medians, interleaved:
//   bench_png --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <iterator>
#include <string>

#include "framework/qt/PainterDC.h"
#include "sheets/MazeRenderer.h"
#include "tools/render/PngWriter.h"

namespace {

constexpr int kLevel24x32 = 8;
constexpr unsigned kSeed = 1;

// The pictures, by the benchmarks' argument.
struct CPicture {
    const char* pszName;
    int nUnit;  // 0: the gradient
    BOOL bWay;
};
constexpr CPicture kPictures[] = {
    {"maze_unit2", 2, FALSE},
    {"maze_unit2_way", 2, TRUE},
    {"maze_unit5_way_rgb", 5, TRUE},
    {"gradient_rgb", 0, FALSE},
};
constexpr int kPicturesDrawnAndEncoded = 2;  // the first two

enum class EEncoder { kPngWriter, kQt };

// Encodes image into memory as the tool would into its file; the file's size.
qint64 Encode(EEncoder encoder, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool bOk = false;
    if (encoder == EEncoder::kPngWriter) {
        std::string strError;
        bOk = WritePng(image, 0, &buffer, &strError);
    } else {
        bOk = image.save(&buffer, "PNG");
    }
    return bOk ? bytes.size() : -1;
}

QImage Draw(CMazeRenderer& renderer, const CPicture& picture) {
    const CSize size = renderer.PictureSize(picture.nUnit, FALSE);
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    QPainter painter(&image);
    CPainterDC dc(&painter, FALSE);
    renderer.PaintPicture(&dc, picture.nUnit, picture.bWay, std::string());
    return image;
}

// 640x480: red across, green down, blue along the diagonal.
QImage Gradient() {
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 255 / 639, y * 255 / 479, (x + y) * 255 / 1118));
        }
    }
    return image;
}

void SetCounters(benchmark::State& state, const QImage& image, qint64 nBytes) {
    state.SetLabel(kPictures[state.range(0)].pszName);
    if (nBytes < 0) {
        state.SkipWithError("encoding failed");
        return;
    }
    state.counters["png_bytes"] = static_cast<double>(nBytes);
    state.counters["pixels"] = static_cast<double>(image.width()) * image.height();
}

// Encoding alone, of a picture drawn before timing.
void BM_Encode(benchmark::State& state, EEncoder encoder) {
    const CPicture& picture = kPictures[state.range(0)];
    QImage image;
    if (picture.nUnit == 0) {
        image = Gradient();
    } else {
        CMazeRenderer renderer;
        renderer.Generate(kLevel24x32, kSeed);
        image = Draw(renderer, picture);
    }
    qint64 nBytes = 0;
    for (auto _ : state) {
        nBytes = Encode(encoder, image);
        benchmark::DoNotOptimize(nBytes);
    }
    SetCounters(state, image, nBytes);
}

// Drawing the maze through the view and encoding it: one picture of the tool.
void BM_DrawAndEncode(benchmark::State& state, EEncoder encoder) {
    const CPicture& picture = kPictures[state.range(0)];
    CMazeRenderer renderer;
    renderer.Generate(kLevel24x32, kSeed);
    QImage image;
    qint64 nBytes = 0;
    for (auto _ : state) {
        image = Draw(renderer, picture);
        nBytes = Encode(encoder, image);
        benchmark::DoNotOptimize(nBytes);
    }
    SetCounters(state, image, nBytes);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const struct {
        const char* pszName;
        EEncoder encoder;
    } kEncoders[] = {{"PngWriter", EEncoder::kPngWriter}, {"QtPng", EEncoder::kQt}};
    for (const auto& e : kEncoders) {
        const EEncoder encoder = e.encoder;
        benchmark::RegisterBenchmark(
            (std::string("BM_Encode_") + e.pszName).c_str(),
            [encoder](benchmark::State& state) { BM_Encode(state, encoder); })
            ->ArgName("picture")
            ->DenseRange(0, static_cast<int>(std::size(kPictures)) - 1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (std::string("BM_DrawAndEncode_") + e.pszName).c_str(),
            [encoder](benchmark::State& state) { BM_DrawAndEncode(state, encoder); })
            ->ArgName("picture")
            ->DenseRange(0, kPicturesDrawnAndEncoded - 1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
