// The search's pass over clean lines in their encoded form: the runs that stand for a
// fragment, and which lines the pass may pass over without decoding them, with every
// implementation of the kernels.

#include "Codec.h"
#include "RecordFormat.h"
#include "Simd.h"
#include "support/Kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tervalia;

namespace {

// Bytes of any value.
std::string AnyBytes(std::mt19937& random, std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    return text;
}

// Whether one of the runs stands in `encoded` with characters of its edges around it.
bool HoldsARun(const std::string& encoded, const std::array<EncodedRun, 3>& runs)
{
    const auto fits = [](const std::string& edge, std::size_t at, const std::string& in) {
        return edge.empty() || (at < in.size() && edge.find(in[at]) != std::string::npos);
    };
    for (const EncodedRun& run : runs)
        for (std::size_t at = encoded.find(run.chars); at != std::string::npos; at = encoded.find(run.chars, at + 1))
            if (fits(run.before, at - 1, encoded) && fits(run.after, at + run.chars.size(), encoded))
                return true;
    return false;
}

TEST(EncodedRuns, FragmentsTooShortHaveNone)
{
    for (const std::string_view fragment : {std::string_view(), std::string_view("\xF7")})
        for (const EncodedRun& run : EncodedRuns(fragment))
            EXPECT_TRUE(run.chars.empty() && run.before.empty() && run.after.empty());
}

TEST(EncodedRuns, AreTheCharactersOfTheFragmentAloneAndWhatItFixesAround)
{
    // "Man" is "TWFu"; one byte later "xMan" is "eE1hbg==", whose "1hb" only the
    // fragment's bits make, "E" holds the top four bits of "M" (0100) under two of "x"
    // and "g" the last two of "n" (10) over four of the next byte; two bytes later
    // "xyMan" is "eHlNYW4=", whose "NYW", with "l" ending in "M"'s top two bits (01) and
    // "4" beginning with the last four of "n" (1110).
    const std::array<EncodedRun, 3> runs = EncodedRuns("Man");
    EXPECT_EQ(runs[0].chars, "TWFu");
    EXPECT_EQ(runs[0].before, "");
    EXPECT_EQ(runs[0].after, "");
    EXPECT_EQ(runs[1].chars, "1hb");
    EXPECT_EQ(runs[1].before, "EUk0");
    EXPECT_EQ(runs[1].after, "ghijklmnopqrstuv");
    EXPECT_EQ(runs[2].chars, "NYW");
    EXPECT_EQ(runs[2].before, "BFJNRVZdhlptx159");
    EXPECT_EQ(runs[2].after, "4567");
}

TEST(EncodedRuns, OneOfThemStandsWhereverTheFragmentDoes)
{
    std::mt19937 random(11);
    for (std::size_t round = 0; round < 2000; ++round) {
        const std::string fragment = AnyBytes(random, 2 + round % 9);
        const std::array<EncodedRun, 3> runs = EncodedRuns(fragment);
        for (std::size_t before = 0; before < 6; ++before) {
            const std::string text = AnyBytes(random, before) + fragment + AnyBytes(random, round % 4);
            ASSERT_TRUE(HoldsARun(EncodeLine(text), runs)) << "round " << round << ", " << before << " bytes before";
        }
    }
}

// A line and whether a search must decode it.
struct LineCase {
    const char* name;
    std::string line; // with its terminator
    bool needsLook;
};

void PrintTo(const LineCase& lineCase, std::ostream* out)
{
    *out << lineCase.name;
}

const std::string kFragment = "\xF7\xF9\xF7\xF9"; // "чщчщ"

std::string Line(const std::string& text)
{
    return EncodeLine(text) + "\r\n";
}

std::vector<LineCase> Cases()
{
    const std::string note = "*C15.06 \xEA\xF3\xEF\xE8\xF2\xFC \xF5\xEB\xE5\xE1"; // "купить хлеб"
    return {
        {"ContentLine", Line("\xCF\xF0\xE0\xE7\xE4\xED\xE8\xEA"), false},
        {"NoteLine", Line(note), false},
        {"NoteLineEndingInLf", EncodeLine(note) + "\n", false},
        {"BareNoteTag", Line("*C"), false},
        {"OneFill", Line("ab"), false},
        {"TwoFills", Line("a"), false},
        {"EmptyLine", "\r\n", false},
        {"EmptyLineEndingInLf", "\n", false},
        {"HeaderLine", Line("*D06.15"), true},
        {"SectionTags", Line("*I"), true},
        {"HumourTag", Line("*A joke"), true},
        {"SunTag", Line("*H"), true},
        {"OpensWithParenthesis", Line("(x)"), true},
        {"OpensWithBlank", Line(" \xCF\xF0\xE0"), true},
        {"OpensWithControlByte", Line("\t*D06.15"), true},
        {"InnerFill", EncodeLine("ab") + EncodeLine("cdef") + "\r\n", true},
        {"FillTooMany", "Y===\r\n", true},
        {"FillNotAtTheEnd", "YQ=Q\r\n", true},
        {"LoneCr", "YWJj\rZGVm\r\n", true},
        {"TwoCrs", "YWJj\r\r\n", true},
        {"UnevenSize", "YWJjZ\r\n", true},
        {"OutsideTheAlphabet", "YW#j\r\n", true},
        {"HighByte", "YW\xC0j\r\n", true},
        {"EndMark", "YW\x1Aj\r\n", true},
        {"FragmentInANote", Line("*C15.06 " + kFragment), true},
        {"FragmentOneByteIn", Line("*C15.06 x" + kFragment + "y"), true},
        {"FragmentTwoBytesIn", Line("*C15.06 xy" + kFragment + "zz"), true},
        {"FragmentInContent", Line("\xCF\xF0\xE0" + kFragment), true},
        // Lines over several blocks, what they hold in the first one.
        {"FragmentEarlyInALongNote", Line("*C15.06 " + kFragment + std::string(300, 'x')), true},
        {"InnerFillEarlyInALongLine", EncodeLine("ab") + EncodeLine(std::string(300, 'x')) + "\r\n", true},
        {"LongLine", Line(std::string(300, 'x')), false},
        {"LongLineEndingInLf", EncodeLine(std::string(301, 'x')) + "\n", false},
        {"UnevenSizeOfALongLine", std::string(4 * 40 + 1, 'Q') + "\r\n", true},
        // What may stand in the last three places before the LF, which the sweep looks at
        // a line at a time.
        {"TwoFillsEndingInLf", EncodeLine("a") + "\n", false},
        {"FillTooManyEndingInLf", "Y===\n", true},
        {"FillNotAtTheEndEndingInLf", "YQ=Q\n", true},
        {"LoneCrTwoBeforeTheLf", "YWJjZG\rV\n", true},
        {"LoneCrThreeBeforeTheLf", "YWJjZ\rVm\n", true},
        {"ShortestLine", "QUFB\n", false},
        {"ShortUnevenLine", "QQ\n", true},
        {"PartOfTheFragment", Line("*C15.06 " + kFragment.substr(0, 3)), false},
        // "ш" for the last "щ": the same characters of the fragment's bits alone, but not
        // the character after them, which holds the last two bits.
        {"TheRunWithoutItsEdge", Line("*C15.06 x\xF7\xF9\xF7\xF8y"), false},
    };
}

class CleanLines : public testing::TestWithParam<LineCase> {};

// `before`, clean lines (`linesBefore` of them), then `line` and a clean one after it:
// with every kernel, the pass stops at the line's first byte or goes through.
void ExpectStopsAtItOrPasses(const std::string& before, std::size_t linesBefore, const std::string& line, bool needsLook)
{
    const std::array<EncodedRun, 3> runs = EncodedRuns(kFragment);
    const std::size_t lineAt = before.size();
    std::string text = before + line + Line("*C01.01 after");
    const std::size_t size = text.size();
    text.append(simd::kReadSlack, '\0');
    testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
        const simd::Skipped skipped = simd::SkipCleanLines(text.data(), size, runs);
        EXPECT_EQ(skipped.bytes, needsLook ? lineAt : size) << "line at " << lineAt << ", " << testsupport::Name(kernels);
        EXPECT_EQ(skipped.lines, needsLook ? linesBefore : linesBefore + 2)
            << "line at " << lineAt << ", " << testsupport::Name(kernels);
    });
}

// Clean lines before `line`, shifting it through every place of a 64-byte block (and,
// with `groups` up to 40, beyond).
void ExpectStopsAtItOrPasses(const std::string& line, bool needsLook, std::size_t groups = 40)
{
    for (std::size_t group = 0; group < groups; ++group)
        for (std::size_t emptyLines = 0; emptyLines < 4; ++emptyLines)
            ExpectStopsAtItOrPasses(Line("*C") + Line(std::string(3 * group, 'x')) + std::string(emptyLines, '\n'),
                                    2 + emptyLines, line, needsLook);
}

TEST_P(CleanLines, ArePassedOverUnlessTheyNeedALook)
{
    ExpectStopsAtItOrPasses(GetParam().line, GetParam().needsLook);
}

// The same after many clean lines, ending in CR LF and in LF, with fill and without, and
// then short lines ending in LF that shift the line through every place of a block (or,
// with `shifts` fewer, through some): the pass comes to it in the longest of its
// stretches, among lines it looks at eight at a time.
void ExpectStopsAtItOrPassesAfterMany(const std::string& line, bool needsLook, std::size_t shifts = 64)
{
    static const std::string many = [] {
        std::string lines;
        for (std::size_t i = 0; i < 400; ++i)
            lines += EncodeLine("*C15.06 " + std::string(i % 50, 'x')) + (i % 2 ? "\r\n" : "\n");
        return lines;
    }();
    for (std::size_t shift = 0; shift < 64; shift += 64 / shifts) {
        const std::size_t shortLines = shift % 4, groups = shift / 4;
        std::string before = many;
        for (std::size_t i = 0; i < shortLines; ++i)
            before += "QUFB\n";
        ExpectStopsAtItOrPasses(before + Line(std::string(3 * groups, 'x')), 400 + shortLines + 1, line, needsLook);
    }
}

TEST_P(CleanLines, ArePassedOverUnlessTheyNeedALookAfterManyLines)
{
    ExpectStopsAtItOrPassesAfterMany(GetParam().line, GetParam().needsLook);
}

// Each of the 256 bytes inside a line of whole groups, in every place of a block: the
// sweeps tell the alphabet by tables, and only its characters leave the line clean.
TEST_F(CleanLines, OnlyAlphabetCharactersLeaveALineClean)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        SCOPED_TRACE("byte " + std::to_string(byte));
        ExpectStopsAtItOrPasses(std::string("YW") + c + "jZGVm\r\n", record::kBase64Alphabet.find(c) == std::string::npos, 16);
        if (HasFailure())
            return;
    }
}

// Each of the 256 bytes in each of the last three places before a line's LF, with CR LF
// and with LF alone: the sweep looks at those places a line at a time, and only an
// alphabet character, or fill where fill may stand, leaves the line clean there.
TEST_F(CleanLines, OnlyWhatMayEndALineStandsAtItsEnd)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        for (std::size_t place = 1; place <= 3; ++place) {
            for (const std::string end : {"\n", "\r\n"}) {
                std::string line = "QUFBQUFB";
                line[line.size() - place] = c;
                const bool clean = record::kBase64Alphabet.find(c) != std::string::npos || (c == record::kFill && place == 1);
                SCOPED_TRACE("byte " + std::to_string(byte) + ", " + std::to_string(place) + " before the end, " +
                             (end.size() == 1 ? "LF" : "CR LF"));
                ExpectStopsAtItOrPasses(line + end, !clean, 16);
                ExpectStopsAtItOrPassesAfterMany(line + end, !clean, 8);
                if (HasFailure())
                    return;
            }
        }
    }
}

// Many short clean lines and one that holds an alien byte (fill, a CR, anything else)
// among its characters, anywhere: the pass stops right before that line. It counts alien
// bytes against those the ends of the lines hold, eight lines at a time where the
// kernels can, so a line's inside is known clean only by that count.
TEST_F(CleanLines, AStrayByteAmongManyShortLinesStopsThePass)
{
    std::mt19937 random(26);
    const std::array<EncodedRun, 3> runs = EncodedRuns(kFragment);
    const auto uniform = [&random](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random);
    };
    const auto cleanLine = [&] { return EncodeLine("*C01.01 " + std::string(uniform(0, 30), 'x')) + (uniform(0, 1) ? "\r\n" : "\n"); };
    const char strays[] = {record::kFill, '\r', '#', '\x1A', '\xC0'};
    for (std::size_t round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t before = uniform(0, 60);
        for (std::size_t i = 0; i < before; ++i)
            text += cleanLine();
        std::string stray = EncodeLine("*C01.01 " + std::string(uniform(3, 30), 'x'));
        stray[uniform(0, stray.size() - 4)] = strays[round % std::size(strays)];
        const std::size_t strayAt = text.size();
        text += stray + "\r\n";
        for (std::size_t i = uniform(0, 20); i > 0; --i)
            text += cleanLine();
        const std::size_t size = text.size();
        text.append(simd::kReadSlack, '\0');
        testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
            const simd::Skipped skipped = simd::SkipCleanLines(text.data(), size, runs);
            EXPECT_EQ(skipped.bytes, strayAt) << "round " << round << ", " << testsupport::Name(kernels);
            EXPECT_EQ(skipped.lines, before) << "round " << round << ", " << testsupport::Name(kernels);
        });
        if (HasFailure())
            return;
    }
}

// An empty line first: nothing before the run is read to see whether a CR ends it.
TEST_F(CleanLines, AnEmptyLineFirstIsPassedOver)
{
    const std::array<EncodedRun, 3> runs = EncodedRuns(kFragment);
    testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
        std::string text = std::string("\n").append(Line("*C01.01 after"));
        const std::size_t size = text.size();
        text.append(simd::kReadSlack, '\0');
        const simd::Skipped skipped = simd::SkipCleanLines(text.data(), size, runs);
        EXPECT_EQ(skipped.bytes, size) << testsupport::Name(kernels);
        EXPECT_EQ(skipped.lines, 2u) << testsupport::Name(kernels);
    });
}

// After a line that needed a closer look and held nothing, the pass goes on as before:
// clean lines, long or short, then one it must stop at, in every place of a block.
TEST_F(CleanLines, GoOnAfterALookAndStopWhereTheyMust)
{
    const std::array<EncodedRun, 3> runs = EncodedRuns(kFragment);
    const std::string looked = Line("*C15.06 x\xF7\xF9\xF7\xF8y"); // a run without its edge
    for (std::size_t groups = 0; groups < 70; ++groups) {
        for (const std::string& stop : {Line("*D06.15"), std::string(4 * 3 + 1, 'Q') + "\r\n", std::string("YW\rj\r\n")}) {
            std::string text = Line("*C") + looked + Line(std::string(3 * groups, 'x')) + Line("*C01.01 clean");
            const std::size_t stopAt = text.size();
            text += stop + Line("*C01.01 after");
            const std::size_t size = text.size();
            text.append(simd::kReadSlack, '\0');
            testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
                const simd::Skipped skipped = simd::SkipCleanLines(text.data(), size, runs);
                EXPECT_EQ(skipped.bytes, stopAt) << groups << " groups, " << testsupport::Name(kernels);
                EXPECT_EQ(skipped.lines, 4u) << groups << " groups, " << testsupport::Name(kernels);
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, CleanLines, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<LineCase>& lineCase) { return std::string(lineCase.param.name); });

} // namespace
