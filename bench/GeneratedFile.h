#pragma once
// Data files for the benchmarks: the real 2010 calendar (build/Dorvanta.dat) followed by
// a given number of note lines written as a user writes them, on random days of 2010,
// some of several lines. A million notes make about 110 MB. Made once per size and kept
// in the temporary folder.

#include <cstddef>
#include <string>

namespace bench {

// The pristine calendar the build encodes.
std::string ContentFile();

// Path of a data file with `notes` note lines, written if it is not there yet.
std::string DataFileWithNotes(std::size_t notes);

// Writes such a file to `path`: the lines of `content`, copied byte for byte, then the notes.
void WriteDataFile(const std::string& path, std::size_t notes, const std::string& content = ContentFile());

// A fragment found nowhere in such a file (UTF-8), to make a search read to the end.
inline constexpr const char* kAbsentFragment = "чщчщ";

// The floor of any pass over a file: reading it through a 128 KiB buffer and counting
// its newlines with memchr.
std::size_t CountNewlines(const std::string& path);

// UTF-8 Russian text in Windows-1251 (Cyrillic letters, Ё/ё and ASCII only).
std::string Cp1251(const std::string& utf8);

} // namespace bench
