#pragma once
// The two readings of the data file that the window makes: the page of one day, and
// the first day whose texts hold a fragment. Each opens the file, reads it from its
// first line and closes it before returning; nothing is kept between calls. Each waits
// for another program's append to end (kLockWait at most, then reads all the same) and
// passes over what an append still going on or cut short left at the end (MayBeTornNote).

#include "Codec.h"
#include "Dates.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tervalia {

class LineReader;

struct SunTexts {
    std::string sunrise; // characters 1-5 of the sun line
    std::string sunset;  // characters 7-11
    std::string length;  // characters 13-17
};

// The three times a sun line holds.
inline SunTexts SunTextsOf(std::string_view line)
{
    return {std::string(Chars(line, 1, 5)), std::string(Chars(line, 7, 5)), std::string(Chars(line, 13, 5))};
}

// How much of each pane a page keeps, so that a reader's memory can follow what it
// shows rather than the file: after a pane's first `lines` lines or `bytes` bytes of
// text, what follows is only counted.
struct PaneLimits {
    std::size_t lines = std::numeric_limits<std::size_t>::max();
    std::size_t bytes = std::numeric_limits<std::size_t>::max();
};

// What the limits left out of a pane: whole lines, and bytes of the last line kept.
struct LeftOut {
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    bool Any() const noexcept { return lines > 0 || bytes > 0; }
};

// Why a page or a search ended before the end of the file, if it did; what was read
// before stays in the result. ThrowStop makes it the one failure the window reports.
struct ScanStop {
    // Reading stopped at this line.
    std::optional<DecodeError> error;
    // Reading stopped because the file could not be read to its end (it shrank, say).
    std::error_code readError;
    // The file could not be opened and read as empty (no stop: the window takes a
    // missing file for an empty one).
    std::error_code openError;
    bool Stopped() const noexcept { return error || readError; }
};

// A file that could not be read to its end. Its text is the user's, in Windows-1251
// like every text of the data layer: "Не удалось дочитать файл: <why>!".
class ReadFailure : public std::runtime_error {
public:
    ReadFailure(std::error_code error, std::string_view fileName);
};

// Throws what stopped a page or a search: the rejected line as its DecodeError, a file
// not read to its end as ReadFailure. Nothing when it did not stop.
void ThrowStop(const ScanStop& stop, std::string_view fileName);

// What the data file holds for one day and month, as far as it could be read.
struct DayPage : ScanStop {
    bool found = false;      // the header line of the day was met
    bool recordRead = false; // and its record was read to its end
    std::vector<std::string> celebrations;
    std::vector<std::string> nameDays;
    std::vector<std::string> humour;
    std::vector<std::string> technology;
    std::optional<SunTexts> sun;    // the last sun line read
    std::vector<std::string> notes; // each from the blank before its text
    LeftOut celebrationsLeftOut, nameDaysLeftOut, humourLeftOut, technologyLeftOut, notesLeftOut;
};

// `day` and `month` are compared, as they stand, with the header line (month at
// characters 3-4, day at 6-7) and with the note lines (day at 3-4, month at 6-7).
DayPage ScanDay(const std::string& path, std::string_view day, std::string_view month, PaneLimits limits = {});
// The same from a reader not yet read from, of a file or of a stream.
DayPage ScanDay(LineReader& reader, std::string_view day, std::string_view month, PaneLimits limits = {});

struct SearchHit {
    std::string day;   // characters 6-7 of the header line, or 3-4 of a note line
    std::string month; // characters 3-4 of the header line, or 6-7 of a note line
    bool inNote = false;
    std::string line;  // the logical line that holds the fragment
    bool lineCut = false; // `line` is only the first kHitLineKept bytes of a longer line
};

inline constexpr std::size_t kHitLineKept = 64 * 1024;

// A stop is kept only when there is no hit: a hit before the stop stands.
struct SearchResult : ScanStop {
    std::optional<SearchHit> hit;
};

// The first line, in file order, that holds `fragment`: a content line of a
// celebrations, name-day, humour or technology section, or the text of a note line
// (from character 9) wherever one stands. A note whose day and month make no valid
// date in `year` is passed over. An empty fragment is never found.
SearchResult ScanSearch(const std::string& path, std::string_view fragment, std::string_view year);
SearchResult ScanSearch(LineReader& reader, std::string_view fragment, std::string_view year);

} // namespace tervalia
