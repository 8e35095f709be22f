// A note as the window writes it: composed from the date field and the note text,
// appended to a file whose end may be torn or carry end marks, and read back on the
// page of its day: the page lists it from its blank on, trimmed at its end, after the
// notes that were there before. A file with an end mark before other lines refuses it.

#include "DataErrors.h"
#include "DataFile.h"
#include "Dates.h"
#include "FuzzFile.h"
#include "Notes.h"
#include "Scans.h"

using namespace tervalia;

namespace {

// What the masked date field can hold: a digit or a blank in each place, "." between.
std::string Entry(fuzz::Input& input)
{
    constexpr std::size_t kPlaces[] = {0, 1, 3, 4};
    std::string entry = "  .  ";
    for (const std::size_t at : kPlaces) {
        const std::uint8_t b = input.Byte() % 11;
        entry[at] = b == 10 ? ' ' : static_cast<char>('0' + b);
    }
    return entry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::MemoryFile file("notes");
    fuzz::Input input(data, size);
    const std::string entry = Entry(input);
    const std::string day = entry.substr(0, 2), month = entry.substr(3, 2);
    const std::uint8_t tail = input.Byte(), shape = input.Byte();
    const std::string earlier(input.Bytes(input.Byte() % 16));
    const std::string text(input.Rest());

    std::string bytes = EncodeLine("*D" + month + "." + day + " x") + "\r\n" + EncodeLine("*D00.00") + "\r\n";
    if (tail & 1) // a note of the same day before
        bytes += EncodeLine(ComposeNoteLine(entry, earlier)) + "\r\n";
    if (tail & 2) // a note cut short anywhere, without its terminator: taken away, decodable or not
        bytes += EncodeLine("*Cxx.xx torn").substr(0, 1 + shape % 16);
    if (tail & 4) { // end marks at the very end, now and then more than the appender reads at once, line ends among them
        const std::size_t marks = (tail & 8 ? 4090 : 1) + (tail >> 4);
        for (std::size_t i = 0; i < marks; ++i)
            bytes += (shape >> 4) != 0 && i % (shape >> 4) == 0 ? "\x1A\r\n" : "\x1A";
    }
    const bool hidden = (shape & 0x30) == 0x30; // an end mark in the first line hides the rest
    if (hidden)
        bytes.insert(shape % 8, "\x1A");
    file.Write(bytes);

    const std::string line = ComposeNoteLine(entry, text);
    FUZZ_CHECK(line.size() == 2 + 5 + 1 + text.size());
    if (hidden) {
        FUZZ_CHECK(AppendDataLine(file.Path(), line) == DataErrc::HiddenByEndMark);
        FUZZ_CHECK(file.Read() == bytes);
        return 0;
    }
    FUZZ_CHECK(!AppendDataLine(file.Path(), line));

    const std::string after = file.Read();
    FUZZ_CHECK(after.size() >= 2 && after.substr(after.size() - 2) == "\r\n");
    FUZZ_CHECK(after.find('\x1A') == std::string::npos);

    // A page lists a note by the characters of its trimmed line: an entry whose month
    // is blank at its end loses them with the trailing blanks of the text.
    const std::string read(TrimControl(line));
    const bool listed = Chars(read, 3, 2) == day && Chars(read, 6, 2) == month;
    const std::string before = ComposeNoteLine(entry, earlier);
    const bool earlierListed = (tail & 1) && Chars(TrimControl(before), 6, 2) == month;
    const DayPage page = ScanDay(file.Path(), day, month);
    FUZZ_CHECK(page.found && page.recordRead && !page.error);
    FUZZ_CHECK(page.notes.size() == std::size_t{listed} + std::size_t{earlierListed});
    if (listed)
        FUZZ_CHECK(page.notes.back() == read.substr(7));
    return 0;
}
