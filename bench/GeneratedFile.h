#pragma once
// Data files for the benchmarks: a year of day records shaped like the real calendar
// (same line counts and lengths), the end line, then a given number of note lines.
// Made once per size and kept in the temporary folder.

#include <cstddef>
#include <string>

namespace bench {

// Path of a data file with `notes` note lines, written if it is not there yet.
std::string DataFileWithNotes(std::size_t notes);

// Writes such a file to `path`.
void WriteDataFile(const std::string& path, std::size_t notes);

} // namespace bench
