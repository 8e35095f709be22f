// DecodeLine on any line: it refuses uneven lengths and nothing else, gives back what
// EncodeLine made, and its vector path, its lead and the lead filter agree with it.
// Every part of an encoded text leaves one of its runs in the encoding. Windows-1251
// goes to UTF-8 and back unchanged, and UTF-8 that converts comes back as it was.

#include "Codec.h"
#include "FuzzFile.h"
#include "Simd.h"
#include "Windows1251.h"

using namespace tervalia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::string_view leadWanted = input.Bytes(kLeadSize);
    const std::string_view line = input.Rest();

    // Whatever the bytes, encoding then decoding gives them back.
    const std::string encoded = EncodeLine(line);
    FUZZ_CHECK(DecodeLine(encoded) == line);

    FUZZ_CHECK(windows1251::FromUtf8(windows1251::ToUtf8(line)) == line);
    if (const auto bytes = windows1251::FromUtf8(line)) {
        const std::string_view text = line.starts_with("\xEF\xBB\xBF") ? line.substr(3) : line;
        FUZZ_CHECK(windows1251::ToUtf8(*bytes) == text);
    }

    // Any part of two bytes or more leaves one of its runs in the encoding.
    if (line.size() >= 2) {
        const auto choice = [&](std::size_t i) -> std::size_t {
            return i < leadWanted.size() ? static_cast<unsigned char>(leadWanted[i]) : 0;
        };
        const std::size_t from = choice(0) % (line.size() - 1);
        const std::size_t length = 2 + choice(1) % (line.size() - from - 1);
        // With characters of its edges around it.
        const auto fits = [&](const std::string& edge, std::size_t at) {
            return edge.empty() || (at < encoded.size() && edge.find(encoded[at]) != std::string::npos);
        };
        bool held = false;
        for (const EncodedRun& run : EncodedRuns(line.substr(from, length)))
            for (std::size_t at = encoded.find(run.chars); !held && at != std::string::npos; at = encoded.find(run.chars, at + 1))
                held = fits(run.before, at - 1) && fits(run.after, at + run.chars.size());
        FUZZ_CHECK(held);
    }

    std::string decoded;
    try {
        decoded = DecodeLine(line);
    } catch (const DecodeError& error) {
        FUZZ_CHECK(line.size() % 4 != 0 && error.what() == kUnevenSize && error.line() == 0);
        return 0;
    }
    FUZZ_CHECK(line.size() % 4 == 0);
    FUZZ_CHECK(decoded.size() <= line.size() / 4 * 3);

    // Every implementation of the kernels decodes exactly as the chosen one.
    for (const simd::Kernels* kernels : simd::Available()) {
        simd::Use(*kernels);
        FUZZ_CHECK(DecodeLine(line) == decoded);
    }
    simd::Use(simd::Chosen());

    const std::string_view trimmed = TrimControl(decoded);
    const Lead lead = DecodeLead(line);
    FUZZ_CHECK(lead.Text() == trimmed.substr(0, kLeadSize));

    if (leadWanted.size() == kLeadSize) {
        const LeadFilter filter(leadWanted);
        const bool same = lead.size == kLeadSize && lead.Text().substr(0, 4) == leadWanted.substr(0, 4) &&
                          lead.Text().substr(5, 2) == leadWanted.substr(5, 2);
        FUZZ_CHECK(filter.Matches(line) == same);
        if (same)
            FUZZ_CHECK(filter.MayMatch(line));
    }
    return 0;
}
