// One full reading pass over a data file, beside the floor: counting its newlines.

#include "DataFile.h"
#include "GeneratedFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void ReadEveryLogicalLine(benchmark::State& state)
{
    const std::string path = bench::DataFileWithNotes(static_cast<std::size_t>(state.range(0)));
    std::size_t lines = 0;
    for (auto _ : state) {
        tervalia::LineReader reader(path);
        lines = 0;
        while (!reader.AtEnd()) {
            benchmark::DoNotOptimize(tervalia::ReadDataLine(reader));
            ++lines;
        }
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void CountNewlines(benchmark::State& state)
{
    const std::string path = bench::DataFileWithNotes(static_cast<std::size_t>(state.range(0)));
    std::size_t lines = 0;
    for (auto _ : state)
        lines = bench::CountNewlines(path);
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

} // namespace

BENCHMARK(ReadEveryLogicalLine)->Arg(0)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CountNewlines)->Arg(0)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
