// The fast day page and search against the plain reading, on many generated files:
// random records with their sections in any order, notes with CR LF inside, lines
// closed early by "=", blanks before tags and around texts, lone CRs, end marks and bad
// lines anywhere. Every page, hit and error must be the same, with every implementation
// of the vector kernels the processor has.

#include "RandomFile.h"
#include "ReferenceScans.h"
#include "LineReader.h"
#include "Scans.h"
#include "Simd.h"
#include "support/Kernels.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <sstream>

using namespace tervalia;
using perftest::RandomFile;
using perftest::Shape;

namespace {

std::string Show(const std::optional<DecodeError>& error)
{
    return error ? "error at line " + std::to_string(error->line()) + ": " + error->what() : "no error";
}

// Everything a page holds, one item a line, for comparing and for reading a difference.
std::string Show(const DayPage& page)
{
    std::ostringstream out;
    out << "found " << page.found << ", record read " << page.recordRead << "\n";
    for (const auto& [name, lines] : {std::pair{"celebrations", &page.celebrations}, {"name days", &page.nameDays},
                                      {"humour", &page.humour}, {"technology", &page.technology},
                                      {"notes", &page.notes}})
        for (const std::string& line : *lines)
            out << name << ": [" << line << "]\n";
    if (page.sun)
        out << "sun: [" << page.sun->sunrise << "|" << page.sun->sunset << "|" << page.sun->length << "]\n";
    out << Show(page.error) << "\n";
    return out.str();
}

std::string Show(const SearchResult& result)
{
    std::ostringstream out;
    if (result.hit)
        out << "hit " << result.hit->day << "." << result.hit->month << (result.hit->inNote ? " in a note" : "")
            << ": [" << result.hit->line.substr(0, kHitLineKept) << "]\n"; // a long line keeps only so much
    out << Show(result.error) << "\n";
    return out.str();
}

// The reader's buffers: of the usual size, and small ones (61 bytes) that every few
// lines cross.
struct Reading {
    std::size_t size;
};
constexpr Reading kReadings[] = {{0}, {61}};

void Use(Reading reading)
{
    LineReader::SetBufferSizeForTests(reading.size);
}

std::string Name(Reading reading)
{
    return "buffer " + std::to_string(reading.size);
}

class Sameness : public testing::TestWithParam<Shape> {
protected:
    void TearDown() override { Use(kReadings[0]); }
    testsupport::TempDir dir;
};

TEST_P(Sameness, PagesHitsAndErrorsAreThoseOfThePlainReading)
{
    const Shape& shape = GetParam();
    const std::string path = dir.File("Dorvanta.dat");
    // What the files gave, so that a generator gone tame shows.
    int pagesWithNotes = 0, hitsInNotes = 0, hitsInRecords = 0, errors = 0;
    for (int file = 0; file < shape.files; ++file) {
        const auto seed = static_cast<std::uint32_t>(1000 * file + 7);
        RandomFile random(seed, shape);
        testsupport::WriteBytes(path, random.Bytes());
        const auto days = random.Days();
        const auto fragments = random.Fragments();
        for (const auto& [day, month] : days) {
            const DayPage page = reference::ScanDay(path, day, month);
            pagesWithNotes += !page.notes.empty();
            errors += page.error.has_value();
            const std::string expected = Show(page);
            for (const Reading reading : kReadings) {
                Use(reading);
                testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
                    ASSERT_EQ(Show(ScanDay(path, day, month)), expected)
                        << "seed " << seed << ", day '" << day << "' month '" << month << "', "
                        << testsupport::Name(kernels) << ", " << Name(reading);
                });
                if (HasFatalFailure())
                    return;
            }
            Use(kReadings[0]);
        }
        for (const std::string& fragment : fragments) {
            const SearchResult result = reference::ScanSearch(path, fragment, "2010");
            hitsInNotes += result.hit && result.hit->inNote;
            hitsInRecords += result.hit && !result.hit->inNote;
            const std::string expected = Show(result);
            for (const Reading reading : kReadings) {
                Use(reading);
                testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
                    ASSERT_EQ(Show(ScanSearch(path, fragment, "2010")), expected)
                        << "seed " << seed << ", fragment '" << fragment << "', " << testsupport::Name(kernels) << ", "
                        << Name(reading);
                });
                if (HasFatalFailure())
                    return;
            }
            Use(kReadings[0]);
        }
    }
    EXPECT_GT(pagesWithNotes, 0);
    EXPECT_GT(hitsInNotes, 0);
    EXPECT_GT(hitsInRecords, 0);
    EXPECT_EQ(errors > 0, shape.badLines > 0);
}

INSTANTIATE_TEST_SUITE_P(Files, Sameness, testing::Values(
    // Mostly well-formed files of a few records, as the program writes them.
    Shape{"Tidy", 150, 12, 20, 0.0, 0.0, false},
    // Every kind of odd line now and then.
    Shape{"Odd", 300, 10, 15, 0.05, 0.005, false},
    // Files larger than the reader's buffer, some with lines larger than it.
    Shape{"Large", 16, 300, 2500, 0.01, 0.0002, true}),
    [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

} // namespace
