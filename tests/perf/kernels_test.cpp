// The implementations of the vector kernels: which one a run takes, and each against a
// plain reading of the same bytes on random buffers made of what the data file holds.

#include "RecordFormat.h"
#include "Simd.h"
#include "support/Kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tervalia;

namespace {

TEST(Kernels, PlainFirstAndEachNamedOnce)
{
    const auto available = simd::Available();
    ASSERT_FALSE(available.empty());
    EXPECT_EQ(available.front()->name, "plain");
    for (std::size_t i = 0; i < available.size(); ++i)
        for (std::size_t j = i + 1; j < available.size(); ++j)
            EXPECT_NE(available[i]->name, available[j]->name);
}

TEST(Kernels, TheEnvironmentNarrowsTheChoice)
{
    const auto available = simd::Available();
    EXPECT_EQ(&simd::ChosenFor(nullptr), available.back());
    EXPECT_EQ(&simd::ChosenFor(""), available.back());
    for (const simd::Kernels* kernels : available)
        EXPECT_EQ(&simd::ChosenFor(std::string(kernels->name).c_str()), kernels);
    testing::internal::CaptureStderr();
    EXPECT_EQ(&simd::ChosenFor("sse9"), available.back()); // not there: the widest, and a word why
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TERVALIA_KERNELS=sse9"), std::string::npos);
}

// Bytes as the data file has them: mostly the alphabet, CR LF and LF ends, now and then
// a fill, a lone CR, an end mark or another control byte.
std::string RandomBytes(std::mt19937& random, std::size_t size)
{
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::string odd = "\r\x1A\t=\x80 *";
    std::string bytes;
    const std::size_t oddEvery = 1 + pick(3000);
    while (bytes.size() < size) {
        if (pick(oddEvery) == 0)
            bytes += odd[pick(odd.size())];
        else if (pick(70) == 0)
            bytes += pick(4) == 0 ? "\n" : "\r\n";
        else
            bytes += record::kBase64Alphabet[pick(64)];
    }
    bytes.resize(size);
    return bytes;
}

// What FindLineEnds must record: the LFs that end ordinary lines, up to the first line
// that is not.
std::vector<std::uint32_t> OrdinaryLineEnds(const std::string& bytes, std::size_t size)
{
    std::vector<std::uint32_t> ends;
    for (std::size_t at = 0; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\n')
            ends.push_back(static_cast<std::uint32_t>(at));
        else if (byte == '\r' && at + 1 < size && bytes[at + 1] == '\n')
            continue;
        else if (byte < 0x20)
            break;
    }
    return ends;
}

TEST(Kernels, FindTheEndsOfOrdinaryLines)
{
    std::mt19937 random(26);
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3000)(random);
        std::string bytes = RandomBytes(random, size);
        bytes.append(simd::kReadSlack, '\n'); // past the end: nothing read there counts
        const std::vector<std::uint32_t> expected = OrdinaryLineEnds(bytes, size);
        testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
            std::vector<std::uint32_t> ends(size + 256);
            ends.resize(simd::FindLineEnds(bytes.data(), size, ends.data(), ends.size()));
            ASSERT_EQ(ends, expected) << "round " << round << ", " << testsupport::Name(kernels);
            // A small index stops the sweep early, at the same line for every kernel.
            std::vector<std::uint32_t> few(130);
            few.resize(simd::FindLineEnds(bytes.data(), size, few.data(), few.size()));
            ASSERT_LE(few.size(), expected.size());
            ASSERT_TRUE(std::equal(few.begin(), few.end(), expected.begin())) << testsupport::Name(kernels);
        });
        if (HasFatalFailure())
            return;
    }
}

// A group of four alphabet characters, decoded by looking each up in the alphabet.
void DecodeByLookup(const char* group, std::string& out)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 6 | static_cast<std::uint32_t>(record::kBase64Alphabet.find(group[i]));
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

TEST(Kernels, DecodeTheBlocksBeforeTheFirstCharacterOutsideTheAlphabet)
{
    std::mt19937 random(2010);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 200)(random);
        std::string chars;
        for (std::size_t i = 0; i < size; ++i)
            chars += record::kBase64Alphabet[random() % 64];
        if (size > 0 && round % 2 == 0) // one character outside the alphabet, anywhere
            chars[random() % size] = "=*\n\x80-_"[random() % 6];
        const std::size_t whole = chars.find_first_not_of(record::kBase64Alphabet) / 32 * 32;
        const std::size_t decodable = std::min(whole, size / 32 * 32);
        std::string expected;
        for (std::size_t at = 0; at < decodable; at += 4)
            DecodeByLookup(chars.data() + at, expected);
        testsupport::ForEachKernels([&](const simd::Kernels& kernels) {
            std::string out(size + 32, '\0');
            const std::size_t done = simd::DecodeBlocks(chars.data(), size, out.data());
            ASSERT_EQ(done, decodable) << "round " << round << ", " << testsupport::Name(kernels);
            ASSERT_EQ(out.substr(0, done / 4 * 3), expected) << "round " << round << ", " << testsupport::Name(kernels);
        });
        if (HasFatalFailure())
            return;
    }
}

} // namespace
