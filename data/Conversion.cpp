// The conversion: every line of a plain source encoded into an output file.

#include "Codec.h"
#include "DataErrors.h"
#include "DataFile.h"

namespace tervalia {

std::size_t EncodeLines(LineReader& reader, LineWriter& writer)
{
    std::size_t lines = 0;
    PieceEncoder encoder;
    reader.ReadPieces([&](std::string_view piece, std::size_t, bool last) {
        writer.Write(encoder.Feed(piece));
        if (last) {
            writer.Write(encoder.Finish());
            writer.EndLine();
            ++lines;
        }
        return true;
    });
    return lines;
}

ConvertReport ConvertFile(const std::string& sourcePath, const std::string& outputPath)
{
    ConvertReport report;
    if (NameOneFile(sourcePath, outputPath)) {
        // Emptying the output would empty the source before it is read.
        report.output = make_error_code(DataErrc::SameFile);
        return report;
    }
    LineReader reader(sourcePath);
    LineWriter writer(outputPath);
    report.lines = EncodeLines(reader, writer);
    report.source = reader.OpenError() ? reader.OpenError() : reader.ReadError();
    report.output = writer.Close();
    if (report.output)
        report.lines = 0;
    return report;
}

} // namespace tervalia
