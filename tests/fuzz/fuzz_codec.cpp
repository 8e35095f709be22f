// DecodeLine on any line: it refuses uneven lengths and nothing else, gives back what
// EncodeLine made, and its vector path, its lead and the lead filter agree with it.

#include "Codec.h"
#include "FuzzFile.h"
#include "Simd.h"

using namespace tervalia;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::string_view leadWanted = input.Bytes(kLeadSize);
    const std::string_view line = input.Rest();

    // Whatever the bytes, encoding then decoding gives them back.
    FUZZ_CHECK(DecodeLine(EncodeLine(line)) == line);

    std::string decoded;
    try {
        decoded = DecodeLine(line);
    } catch (const DecodeError& error) {
        FUZZ_CHECK(line.size() % 4 != 0 && error.what() == kUnevenSize && error.line() == 0);
        return 0;
    }
    FUZZ_CHECK(line.size() % 4 == 0);
    FUZZ_CHECK(decoded.size() <= line.size() / 4 * 3);

    // The plain path decodes exactly as the vector one.
    const simd::Width widest = simd::Widest();
    simd::Use(simd::Width::None);
    const std::string plain = DecodeLine(line);
    simd::Use(widest);
    FUZZ_CHECK(plain == decoded);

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
