// The search's sweep alone (simd::SkipCleanLines), with each implementation of the
// kernels the processor runs, over the calendar and a million notes held in memory and
// handed over as the reader hands them: 128 KiB of whole lines at a time, from a buffer
// the bytes are copied into, and past a line the sweep stops at. On a guest whose
// processors change speed, builds compare by running in turns.

#include "Codec.h"
#include "GeneratedFile.h"
#include "Simd.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One pass: the lines the sweep passed over.
std::size_t Sweep(const std::string& file, const std::array<tervalia::EncodedRun, 3>& runs, std::vector<char>& buffer)
{
    constexpr std::size_t kWindow = 128 * 1024;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t size = std::min(kWindow, file.size() - at);
        std::memcpy(buffer.data(), file.data() + at, size);
        const auto* lastLf = static_cast<const char*>(::memrchr(buffer.data(), '\n', size));
        const std::size_t whole = lastLf ? static_cast<std::size_t>(lastLf - buffer.data()) + 1 : size;
        for (std::size_t done = 0; done < whole;) {
            const tervalia::simd::Skipped skipped = tervalia::simd::SkipCleanLines(buffer.data() + done, whole - done, runs);
            done += skipped.bytes;
            lines += skipped.lines;
            if (done < whole) { // a line the search decodes: the sweep goes on after it
                done = static_cast<std::size_t>(
                           static_cast<const char*>(std::memchr(buffer.data() + done, '\n', whole - done)) - buffer.data()) + 1;
                ++lines;
            }
        }
        at += whole;
    }
    return lines;
}

void SweepAlone(benchmark::State& state, const tervalia::simd::Kernels* kernels, const char* fragment)
{
    static const std::string file = [] {
        std::ifstream in(bench::DataFileWithNotes(1'000'000), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    std::vector<char> buffer(128 * 1024 + tervalia::simd::kReadSlack);
    const auto runs = tervalia::EncodedRuns(bench::Cp1251(fragment));
    tervalia::simd::Use(*kernels);
    std::size_t lines = 0;
    for (auto _ : state)
        lines = Sweep(file, runs, buffer);
    tervalia::simd::Use(tervalia::simd::Chosen());
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const tervalia::simd::Kernels* kernels : tervalia::simd::Available())
        for (const char* fragment : {"щъщ", "щъщъ", "Купить хлеб", "тайник под третьей ступенькой"})
            benchmark::RegisterBenchmark(("SweepAlone/" + std::string(kernels->name) + "/" + fragment).c_str(), SweepAlone,
                                         kernels, fragment)
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
