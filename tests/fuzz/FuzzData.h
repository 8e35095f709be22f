#pragma once
// A data file from the fuzzer's bytes: mostly logical lines, encoded as the program's
// writers encode them, so that the scans get past the first line; now and then a
// line as it stands, or the whole file raw, for what no writer of ours makes.

#include "Codec.h"
#include "FuzzFile.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace fuzz {

// `longLine`: how many bytes make a line too long for the reader's buffer.
inline std::string DataFileBytes(Input& input, std::size_t longLine)
{
    const std::uint8_t shape = input.Byte();
    const std::string_view rest = input.Rest();
    if (shape & 1)
        return std::string(rest);
    const std::string_view terminator = shape & 2 ? "\n" : "\r\n";
    std::string bytes;
    std::size_t at = 0;
    while (at < rest.size()) {
        std::size_t end = rest.find('\n', at);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string_view line = rest.substr(at, end - at);
        // A line that begins with 0x01 goes out raw. One that begins with 0x02 or 0x03
        // is too long for the reader's buffer: the encoding of what comes before its
        // first 0x00 written again and again, then the encoding of the rest (0x03: and
        // one character more, which makes it a bad line).
        const char kind = line.empty() ? '\0' : line.front();
        if (kind == '\x01') {
            bytes.append(line.substr(1));
        } else if (kind == '\x02' || kind == '\x03') {
            const std::string_view body = line.substr(1);
            const std::size_t cut = std::min(body.find('\0'), body.size());
            const std::string unit = tervalia::EncodeLine(body.substr(0, cut));
            const std::string tail = tervalia::EncodeLine(body.substr(std::min(cut + 1, body.size())));
            const std::size_t start = bytes.size();
            while (!unit.empty() && bytes.size() - start < longLine)
                bytes.append(unit);
            bytes.append(tail);
            if (kind == '\x03')
                bytes.append("Q");
        } else {
            bytes.append(tervalia::EncodeLine(line));
        }
        bytes.append(terminator);
        at = end + 1;
    }
    return bytes;
}

} // namespace fuzz
