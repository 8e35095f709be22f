// TMain::ShowDate on the offscreen platform with the calendar and a million notes, set
// beside its parts: the day-page scan of the same file, and the widget updates alone,
// measured as ShowDate on a file that holds the same page and nothing else.

#include "Clock.h"
#include "Codec.h"
#include "GeneratedFile.h"
#include "Messages.h"
#include "Scans.h"
#include "UnitMain.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

constexpr std::size_t kNotes = 1'000'000;
constexpr const char* kDate = "15.06.2010";

// The calendar and only the notes that the page of kDate shows on the big file: the
// same page, from a file hardly longer than the calendar.
std::string SamePageFile()
{
    const auto path = std::filesystem::temp_directory_path() / "tervalia-bench-same-page.dat";
    if (!std::filesystem::exists(path)) {
        std::filesystem::copy_file(bench::ContentFile(), path);
        std::ofstream out(path, std::ios::binary | std::ios::app);
        for (const std::string& note : tervalia::ScanDay(bench::DataFileWithNotes(kNotes), "15", "06").notes)
            out << tervalia::EncodeLine("*C15.06" + note) << "\r\n";
    }
    return path.string();
}

// A window in a folder of its own whose Dorvanta.dat is `data`, messages swallowed.
class Window {
public:
    explicit Window(const std::string& data)
    {
        folder_ = std::filesystem::temp_directory_path() / ("tervalia-bench-window-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::remove(folder_ / "Dorvanta.dat");
        std::filesystem::create_symlink(data, folder_ / "Dorvanta.dat");
        QDir::setCurrent(QString::fromStdString(folder_.string()));
        tervalia::SetToday(tervalia::Date{2010, 6, 15});
        tervalia::SetMessageHook([](tervalia::MessageKind, const QString&, const QString&) {});
        window_ = std::make_unique<TMain>(); // after the clock and the hook: it shows today's page
        window_->show();
        QApplication::processEvents();
    }
    ~Window()
    {
        window_.reset();
        tervalia::SetMessageHook({});
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TMain& operator*() { return *window_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<TMain> window_;
};

// The page's notes, as a counter of every benchmark: the CSV report takes the counters
// of the first run it writes as its columns and aborts on a run without them.
void CountNotes(benchmark::State& state, const std::string& data)
{
    state.counters["notes"] = static_cast<double>(tervalia::ScanDay(data, "15", "06").notes.size());
}

void Show(benchmark::State& state, const std::string& data)
{
    Window window(data);
    for (auto _ : state)
        (*window).ShowDate(kDate);
    CountNotes(state, data);
}

void ShowDateBigFile(benchmark::State& state)
{
    Show(state, bench::DataFileWithNotes(kNotes));
}

void ShowDateSamePage(benchmark::State& state)
{
    Show(state, SamePageFile());
}

void ScanDayBigFile(benchmark::State& state)
{
    const std::string data = bench::DataFileWithNotes(kNotes);
    for (auto _ : state)
        benchmark::DoNotOptimize(tervalia::ScanDay(data, "15", "06"));
    CountNotes(state, data);
}

void ScanDaySamePage(benchmark::State& state)
{
    const std::string data = SamePageFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(tervalia::ScanDay(data, "15", "06"));
    CountNotes(state, data);
}

} // namespace

BENCHMARK(ShowDateBigFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanDayBigFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ShowDateSamePage)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanDaySamePage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
