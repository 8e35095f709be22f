// The day page and the search over the calendar with 0 to 1 000 000 notes: the fast
// scans (with and without the vector kernels), the plain reading they replace, and the
// floor of any pass, reading the file and counting its lines.

#include "GeneratedFile.h"
#include "ReferenceScans.h"
#include "Scans.h"
#include "Simd.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr const char* kDay = "15";
constexpr const char* kMonth = "06";

std::string File(const benchmark::State& state)
{
    return bench::DataFileWithNotes(static_cast<std::size_t>(state.range(0)));
}

void Report(benchmark::State& state, const std::string& path)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Turns the vector kernels off for one benchmark, and on again after it.
struct PlainKernels {
    PlainKernels() { tervalia::simd::Use(*tervalia::simd::Available().front()); }
    ~PlainKernels() { tervalia::simd::Use(tervalia::simd::Chosen()); }
};

void CountLines(benchmark::State& state)
{
    const std::string path = File(state);
    std::size_t lines = 0;
    for (auto _ : state)
        lines = bench::CountNewlines(path);
    state.counters["lines"] = static_cast<double>(lines);
    Report(state, path);
}

void DayPage(benchmark::State& state)
{
    const std::string path = File(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(tervalia::ScanDay(path, kDay, kMonth));
    Report(state, path);
}

void DayPageScalar(benchmark::State& state)
{
    const PlainKernels plain;
    DayPage(state);
}

void DayPagePlain(benchmark::State& state)
{
    const std::string path = File(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(reference::ScanDay(path, kDay, kMonth));
    Report(state, path);
}

void SearchNothing(benchmark::State& state)
{
    const std::string path = File(state);
    const std::string fragment = bench::Cp1251(bench::kAbsentFragment);
    for (auto _ : state)
        benchmark::DoNotOptimize(tervalia::ScanSearch(path, fragment, "2010"));
    Report(state, path);
}

void SearchNothingScalar(benchmark::State& state)
{
    const PlainKernels plain;
    SearchNothing(state);
}

void SearchNothingPlain(benchmark::State& state)
{
    const std::string path = File(state);
    const std::string fragment = bench::Cp1251(bench::kAbsentFragment);
    for (auto _ : state)
        benchmark::DoNotOptimize(reference::ScanSearch(path, fragment, "2010"));
    Report(state, path);
}

} // namespace

BENCHMARK(CountLines)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(DayPage)->Arg(0)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(DayPageScalar)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(DayPagePlain)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchNothing)->Arg(0)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchNothingScalar)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchNothingPlain)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
