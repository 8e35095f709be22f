#include "Notes.h"

namespace tervalia {

std::string ComposeNoteLine(std::string_view entry, std::string_view text)
{
    std::string line;
    line.reserve(2 + entry.size() + 1 + text.size());
    line.append("*C").append(entry).append(" ").append(text);
    return line;
}

} // namespace tervalia
