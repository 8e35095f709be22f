#pragma once
// The user's calendar folder gets its calendar: a whole copy of the pristine one, put in
// place so that neither a power cut nor a second start at the same moment can leave a
// part of it, and never over a calendar that holds anything.

#include <string>
#include <system_error>

namespace tervalia {

struct SeedResult {
    std::error_code error;
    std::string path; // the file or folder the failure is about
    bool Ok() const noexcept { return !error; }
};

// Makes the folder when needed and puts a copy of `pristine` there as Dorvanta.dat when
// no such file is there or when it is empty (a copy a crash cut short: an empty file
// holds no note). Anything else in that place is left as it is, for the window to read
// or to report. The copy is written to a name of its own, reaches the disk, and only
// then takes the calendar's name, with the folder synced after it.
SeedResult SeedDataFile(const std::string& folder, const std::string& pristine);

} // namespace tervalia
