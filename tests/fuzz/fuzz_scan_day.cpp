// The day page on any file and any day and month: the fast scan gives what the plain
// reading gives (every line decoded whole), on the vector path and off it.

#include "FuzzData.h"
#include "Scans.h"
#include "perf/ReferenceScans.h"

using namespace tervalia;

namespace {

bool Same(const DayPage& a, const DayPage& b)
{
    const auto sun = [](const std::optional<SunTexts>& s) {
        return s ? std::optional<std::string>(s->sunrise + "|" + s->sunset + "|" + s->length) : std::nullopt;
    };
    const auto error = [](const std::optional<DecodeError>& e) { return e ? e->line() : std::size_t{0}; };
    return a.found == b.found && a.recordRead == b.recordRead && a.celebrations == b.celebrations &&
           a.nameDays == b.nameDays && a.humour == b.humour && a.technology == b.technology && sun(a.sun) == sun(b.sun) &&
           a.notes == b.notes && a.error.has_value() == b.error.has_value() && error(a.error) == error(b.error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::MemoryFile file("day");
    fuzz::Input input(data, size);
    // Fields of two characters as a date text gives them, or of any other size.
    const std::uint8_t sizes = input.Byte();
    const std::string day(input.Bytes(sizes & 0x80 ? sizes & 3 : 2));
    const std::string month(input.Bytes(sizes & 0x80 ? (sizes >> 2) & 3 : 2));
    const std::size_t longLine = fuzz::ChooseBuffer(input);
    file.Write(fuzz::DataFileBytes(input, longLine));

    const DayPage expected = reference::ScanDay(file.Path(), day, month);
    fuzz::AtEveryWidth([&] { FUZZ_CHECK(Same(ScanDay(file.Path(), day, month), expected)); });
    return 0;
}
