// Maze > Generate at each size level, beside two baselines: the same generation with a
// plain start scan that tests every interior cell in turn (the same mazes from the same
// draws), and as many draws from the document's random sequence as a generation at that
// level makes and nothing else. The ratio to that baseline is what the generator costs on
// top of its random source.
// Compare in one run with interleaved repetitions, e.g. with --benchmark_filter=/8
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.
// bench/gen_vs_yardstick.sh sets generation beside the plain C++ yardstick in the same way.
//
// The number of draws is measured, not estimated: after a generation from a known seed,
// the generator's next values are looked up in that seed's sequence, and their position is
// the number of values the generation drew.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "maze/RandomSequence.h"
#include "maze/TressalineDoc.h"
#include "res/resource.h"
#include "tests/support/PlainGenerator.h"
#include "tests/support/RandDraws.h"

namespace {

constexpr UINT kSizeIds[] = {ID_SIZE_6X8,   ID_SIZE_9X12,  ID_SIZE_12X16, ID_SIZE_15X20,
                             ID_SIZE_18X24, ID_SIZE_21X28, ID_SIZE_24X32};
constexpr unsigned kSeed = 1;

// The mean number of values one generation at a level draws, over 200 seeds.
double MeanDraws(int nLevel) {
    static double s_aMean[9] = {};
    if (s_aMean[nLevel] == 0) {
        constexpr unsigned kSeeds = 200;
        auto pDoc = std::make_unique<CTressalineDoc>();
        pDoc->OnCmdMsg(kSizeIds[nLevel - 2], CN_COMMAND, nullptr);
        long nTotal = 0;
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            pDoc->m_random.Seed(seed);
            pDoc->OnMazeGenerate();
            const long n = DrawsSince(pDoc->m_random, seed, 10'000'000);
            if (n < 0) {
                std::abort();  // cannot happen: a generation draws a few thousand values
            }
            nTotal += n;
        }
        s_aMean[nLevel] = static_cast<double>(nTotal) / kSeeds;
    }
    return s_aMean[nLevel];
}

void SetCounters(benchmark::State& state, int nLevel) {
    const double nCells = 12.0 * nLevel * nLevel;  // 3 * level rows by 4 * level columns
    state.counters["cells"] = nCells;
    state.counters["draws"] = MeanDraws(nLevel);
    state.counters["per_cell"] = benchmark::Counter(
        nCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Generate(benchmark::State& state) {
    const int nLevel = static_cast<int>(state.range(0));
    MeanDraws(nLevel);  // measured before timing
    auto pDoc = std::make_unique<CTressalineDoc>();
    pDoc->OnCmdMsg(kSizeIds[nLevel - 2], CN_COMMAND, nullptr);
    pDoc->m_random.Seed(kSeed);
    for (auto _ : state) {
        pDoc->OnMazeGenerate();  // a new maze each time: the sequence runs on
        benchmark::DoNotOptimize(pDoc->m_aCell);
        benchmark::ClobberMemory();
    }
    SetCounters(state, nLevel);
}

void BM_GeneratePlainScan(benchmark::State& state) {
    const int nLevel = static_cast<int>(state.range(0));
    MeanDraws(nLevel);
    auto pDoc = std::make_unique<CTressalineDoc>();
    pDoc->OnCmdMsg(kSizeIds[nLevel - 2], CN_COMMAND, nullptr);
    auto pPlain = std::make_unique<CPlainGenerator>(CPlainGenerator::Of(*pDoc));
    pPlain->random.Seed(kSeed);
    for (auto _ : state) {
        pPlain->Generate();
        benchmark::DoNotOptimize(pPlain->aCell);
        benchmark::ClobberMemory();
    }
    SetCounters(state, nLevel);
}

void BM_RandBaseline(benchmark::State& state) {
    const int nLevel = static_cast<int>(state.range(0));
    const long nDraws = std::lround(MeanDraws(nLevel));
    CRandomSequence random(kSeed);
    for (auto _ : state) {
        for (long i = 0; i < nDraws; ++i) {
            benchmark::DoNotOptimize(random.Next());
        }
    }
    SetCounters(state, nLevel);
}

}  // namespace

int main(int argc, char** argv) {
    // Each level's generation and its baselines side by side.
    for (int nLevel = 2; nLevel <= 8; ++nLevel) {
        benchmark::RegisterBenchmark("BM_Generate", BM_Generate)
            ->Arg(nLevel)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_GeneratePlainScan", BM_GeneratePlainScan)
            ->Arg(nLevel)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_RandBaseline", BM_RandBaseline)
            ->Arg(nLevel)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
