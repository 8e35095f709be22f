// The physical line reader on any file: the same lines as a plain split by the rules
// of the file (LF ends a line, every CR goes, 0x1A at the start of a line ends the
// file and inside a line ends the line and then the file), on the vector path and
// off it, line by line and in passes. The same file converted and read back gives
// each line trimmed.

#include "Codec.h"
#include "DataFile.h"
#include "FuzzFile.h"
#include "LineReader.h"

#include <vector>

using namespace tervalia;

namespace {

std::vector<std::string> PlainSplit(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] != '\x1A') {
        std::string line;
        bool marked = false;
        for (; at < bytes.size(); ++at) {
            const char c = bytes[at];
            if (c == '\n') {
                ++at;
                break;
            }
            if (c == '\x1A') {
                marked = true;
                break;
            }
            if (c != '\r')
                line += c;
        }
        lines.push_back(line);
        if (marked)
            break;
    }
    return lines;
}

std::vector<std::string> ByLines(const std::string& path)
{
    std::vector<std::string> lines;
    LineReader reader(path);
    while (!reader.AtEnd()) {
        lines.emplace_back(reader.ReadLine());
        FUZZ_CHECK(reader.LineNumber() == lines.size());
    }
    FUZZ_CHECK(reader.ReadLine().empty());
    return lines;
}

// Long lines skimmed: their pieces joined give the line.
std::vector<std::string> Skimmed(const std::string& path)
{
    std::vector<std::string> lines;
    std::string pieces;
    bool skimmed = false;
    LineReader reader(path);
    reader.SkimLongLines([&](std::string_view piece) {
        pieces.append(piece);
        skimmed = true;
    });
    reader.ReadLines([&](std::string_view line, std::size_t) {
        FUZZ_CHECK(!skimmed || line.empty());
        lines.emplace_back(skimmed ? pieces : std::string(line));
        pieces.clear();
        skimmed = false;
        return true;
    });
    return lines;
}

std::vector<std::string> InPasses(const std::string& path, std::size_t stopEvery)
{
    std::vector<std::string> lines;
    LineReader reader(path);
    // Passes stopped now and then and taken up again, as the day page does.
    while (reader.ReadLines([&](std::string_view line, std::size_t number) {
        lines.emplace_back(line);
        FUZZ_CHECK(number == lines.size());
        return lines.size() % stopEvery != 0;
    })) {
    }
    FUZZ_CHECK(reader.AtEnd());
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::MemoryFile file("reader"), output("converted");
    fuzz::Input input(data, size);
    fuzz::ChooseBuffer(input);
    const std::uint8_t shape = input.Byte();
    std::string bytes;
    bytes.append(input.Rest());
    file.Write(bytes);

    const std::vector<std::string> expected = PlainSplit(bytes);
    fuzz::AtEveryWidth([&] {
        FUZZ_CHECK(ByLines(file.Path()) == expected);
        FUZZ_CHECK(InPasses(file.Path(), 1 + shape % 5) == expected);
        FUZZ_CHECK(Skimmed(file.Path()) == expected);
    });

    const ConvertReport report = ConvertFile(file.Path(), output.Path());
    FUZZ_CHECK(report.Ok() && report.lines == expected.size());
    LineReader converted(output.Path());
    for (const std::string& line : expected) {
        FUZZ_CHECK(!converted.AtEnd());
        FUZZ_CHECK(ReadDataLine(converted) == TrimControl(line));
    }
    FUZZ_CHECK(converted.AtEnd());
    return 0;
}
