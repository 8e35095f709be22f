#pragma once
// The note line the window appends for a note: what a page later lists is decided
// here, so the tests and the fuzzers check the very composition the window makes.

#include <string>
#include <string_view>

namespace tervalia {

// "*C", the day-month entry as read from the date field (not trimmed), one blank and
// the note text as the field returns it: the page of the entry's day lists the note
// from that blank on.
std::string ComposeNoteLine(std::string_view entry, std::string_view text);

} // namespace tervalia
