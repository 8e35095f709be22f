// dorvanta check: lints a calendar data file before it ships. The file is read as the
// window reads it (the same reader, decoding and trimming), so what passes here is what
// the pages will show: one full page for every day of the year, and nothing a reader
// could take for something else.

#include "Commands.h"
#include "DataFile.h"
#include "Dates.h"
#include "Input.h"
#include "Output.h"
#include "RecordFormat.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tervalia;

namespace dorvanta {
namespace {

using record::kEndLine;
using record::kYear;
using record::Section;

// Memo6 and Memo5 are 201 x 89 pixels in 11-pixel PT Sans and cannot scroll: they show
// five lines of 14 pixels, and a line holds 28 to 34 characters of ordinary Russian text
// (fewer when wide letters such as Ж, Ш and Ю crowd together). Counting lines of 28
// characters keeps a warning-free text safely inside the pane.
constexpr std::size_t kPaneColumns = 28;
constexpr std::size_t kPaneLines = 5;

constexpr Section kCelebrations = Section::Celebrations, kNameDays = Section::NameDays, kHumour = Section::Humour,
                  kTechnology = Section::Technology, kSun = Section::Sun;

// Something kept for each section of a record.
template <class T>
struct PerSection {
    std::array<T, record::kSectionCount> items{};
    T& operator[](Section section) { return items[static_cast<std::size_t>(section)]; }
    const T& operator[](Section section) const { return items[static_cast<std::size_t>(section)]; }
};

const PerSection<const char*> kSectionNames{{"celebrations", "name-day", "humour", "technology", "sun"}};

struct Finding {
    std::size_t line; // 0: the file as a whole
    bool warning;
    std::string text; // UTF-8
};

struct Numbered {
    std::size_t line;
    std::string text;
    bool cut; // only the start of a line too long to hold
};

// Of a line too long to hold, so much of its start is looked at.
constexpr std::size_t kLongLineKept = 64 * 1024;

struct Record {
    std::size_t line = 0;
    std::string date; // "DD.MM: ", empty when the header names no date
    PerSection<std::vector<Numbered>> sections;
    PerSection<std::size_t> opened; // the line that opened each section, 0 when none did
};

// A line's text in quotes, its start only when it is long: a finding is one line to read.
std::string Quoted(std::string_view cp1251Text)
{
    constexpr std::size_t kShown = 200;
    std::string quoted(1, '"');
    quoted += PrintableLine(cp1251Text.substr(0, kShown));
    quoted += cp1251Text.size() > kShown ? "\"…" : "\"";
    return quoted;
}

// As the day is typed into the window and given to dorvanta show: DD.MM.
std::string DayMonth(const Date& date)
{
    return DateToStr(date).substr(0, 5);
}

int Digit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Minutes since midnight of "hh:mm".
std::optional<int> Clock(std::string_view text)
{
    const int h1 = Digit(text[0]), h2 = Digit(text[1]), m1 = Digit(text[3]), m2 = Digit(text[4]);
    if (text[2] != ':' || h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0 || h1 * 10 + h2 > 23 || m1 * 10 + m2 > 59)
        return std::nullopt;
    return (h1 * 10 + h2) * 60 + m1 * 10 + m2;
}

// What is wrong with a sun line, or nothing.
std::optional<std::string> SunLineProblem(std::string_view line)
{
    if (line.size() != 17 || line[5] != ' ' || line[11] != ' ')
        return "sun line " + Quoted(line) + " is not \"hh:mm hh:mm hh:mm\"";
    const auto sunrise = Clock(line.substr(0, 5)), sunset = Clock(line.substr(6, 5)), length = Clock(line.substr(12, 5));
    if (!sunrise || !sunset || !length)
        return "sun line " + Quoted(line) + " holds a time that is no time of day";
    // The length comes from the unrounded times, so it may differ by a minute.
    if (std::abs(*sunset - *sunrise - *length) > 1)
        return "sun line " + Quoted(line) + ": the day length is not sunset minus sunrise";
    return std::nullopt;
}

// Pane lines that a line of text takes when wrapped at word boundaries, a word longer
// than a pane line being broken as the pane breaks it.
std::size_t WrappedLines(std::string_view text, std::size_t columns)
{
    std::size_t lines = 1, used = 0;
    while (!text.empty()) {
        const std::size_t word = std::min(text.find(' '), text.size());
        text.remove_prefix(std::min(word + 1, text.size()));
        if (word == 0)
            continue;
        if (used == 0 || used + 1 + word <= columns) {
            used += (used == 0 ? 0 : 1) + word;
        } else {
            ++lines;
            used = word;
        }
        for (; used > columns; used -= columns)
            ++lines;
    }
    return lines;
}

class Checker {
public:
    void Take(std::size_t line, const std::string& text, bool cut)
    {
        const std::string_view tag = record::TagOf(text);
        if (endLine_) {
            if (tag != record::kNoteTag)
                Problem(line, "after the end line only note lines may stand, not " + Quoted(text));
            return;
        }
        if (tag == record::kHeaderTag) {
            CloseRecord();
            if (text == kEndLine)
                endLine_ = line;
            else
                OpenRecord(line, text);
            return;
        }
        if (!record_) // lines before the first header belong to no day; no reader shows them
            return;
        if (const auto section = record::SectionOfTag(tag)) {
            section_ = *section;
            if (!record_->opened[section_])
                record_->opened[section_] = line;
            if (text.size() > record::kTagSize)
                Problem(line, record_->date + "the text after the tag " + std::string(tag) + " is shown nowhere");
            return;
        }
        if (tag == record::kNoteTag)
            Problem(line, record_->date + "a content line begins with the note tag " + std::string(record::kNoteTag) +
                              ": " + Quoted(text));
        record_->sections[section_].push_back({line, text, cut});
    }

    const std::vector<Finding>& Finish()
    {
        CloseRecord();
        if (!endLine_)
            Problem(0, "no end line " + std::string(kEndLine) + " after the day records");
        ReportMissingDays();
        // The file-wide findings last; the rest in the order of the file.
        std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
            return (a.line ? a.line : std::numeric_limits<std::size_t>::max()) <
                   (b.line ? b.line : std::numeric_limits<std::size_t>::max());
        });
        return findings_;
    }

private:
    std::size_t& FirstHeader(const Date& date)
    {
        return headers_[static_cast<std::size_t>(date.month)][static_cast<std::size_t>(date.day)];
    }

    // Missing dates come in runs when a month file is left out: one finding a run.
    void ReportMissingDays()
    {
        std::vector<std::pair<Date, Date>> runs;
        for (Date date{kYear, 1, 1}; date.year == kYear; date = AddDays(date, 1)) {
            if (FirstHeader(date))
                continue;
            if (!runs.empty() && AddDays(runs.back().second, 1) == date)
                runs.back().second = date;
            else
                runs.emplace_back(date, date);
        }
        for (const auto& [first, last] : runs)
            Problem(0, first == last ? "no day record for " + DayMonth(first)
                                     : "no day records for " + DayMonth(first) + " to " + DayMonth(last));
    }

    void Problem(std::size_t line, std::string text) { findings_.push_back({line, false, std::move(text)}); }
    void Warning(std::size_t line, std::string text) { findings_.push_back({line, true, std::move(text)}); }

    void OpenRecord(std::size_t line, const std::string& header)
    {
        record_ = Record{};
        record_->line = line;
        record_->opened[kCelebrations] = line;
        section_ = kCelebrations;
        const auto fields = record::HeaderDateOf(header);
        const int month = fields ? fields->month : 0;
        const int day = fields ? fields->day : 0;
        if (!fields || !IsValidDate(kYear, month, day)) {
            Problem(line, "header line " + Quoted(header) + " is not *DMM.DD with a date of 2010");
            return;
        }
        const Date date{kYear, month, day};
        record_->date = DayMonth(date) + ": ";
        // The window reads the date and nothing after it, so the day is there all the same.
        if (header.size() > 7)
            Problem(line, record_->date + "header line " + Quoted(header) + " has text after its date that no one reads");
        std::size_t& first = FirstHeader(date);
        if (first)
            Problem(line, record_->date + "a second day record; the window shows the one on line " + std::to_string(first));
        else
            first = line;
    }

    void CloseRecord()
    {
        if (!record_)
            return;
        const Record& record = *record_;
        for (const Section section : {kCelebrations, kNameDays, kHumour, kTechnology}) {
            const auto& lines = record.sections[section];
            if (std::any_of(lines.begin(), lines.end(), [](const Numbered& l) { return !l.text.empty(); }))
                continue;
            const std::size_t opened = record.opened[section];
            Problem(opened ? opened : record.line, record.date + "the " + kSectionNames[section] + " section is " +
                                                       (opened ? "empty" : "missing"));
        }
        for (const Section pane : {kCelebrations, kNameDays}) {
            std::size_t taken = 0;
            bool cut = false;
            for (const Numbered& line : record.sections[pane]) {
                taken += WrappedLines(line.text, kPaneColumns);
                cut = cut || line.cut;
            }
            if (taken > kPaneLines)
                Warning(record.sections[pane].front().line,
                        record.date + "the " + kSectionNames[pane] + " text takes " + (cut ? "more than " : "about ") +
                            std::to_string(taken) +
                            " pane lines and may not fit its pane (" + std::to_string(kPaneLines) + " lines of " +
                            std::to_string(kPaneColumns) + " characters)");
        }
        const auto& sun = record.sections[kSun];
        if (sun.empty())
            Problem(record.line, record.date + "no sun line");
        for (std::size_t i = 0; i < sun.size(); ++i) {
            if (i > 0)
                Problem(sun[i].line, record.date + "a second sun line; the page shows the last one");
            if (const auto problem = SunLineProblem(sun[i].text))
                Problem(sun[i].line, record.date + *problem);
        }
        record_.reset();
    }

    std::vector<Finding> findings_;
    std::optional<Record> record_;
    Section section_ = kCelebrations;
    std::size_t endLine_ = 0;
    std::size_t headers_[13][32] = {}; // the line of the first header of each date, by month and day
};

std::string Count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

int CheckFile(LineReader& reader, const std::string& path)
{
    Checker checker;
    // Of a line too long to hold, its start is enough: no pane shows more of it.
    PieceText longLine(kLongLineKept);
    std::string text;
    std::size_t badLine = 0;
    reader.ReadPieces([&](std::string_view piece, std::size_t number, bool last) {
        const auto bad = [&] {
            badLine = number;
            return false;
        };
        if (last && longLine.Size() == 0) {
            if (piece.size() % 4 != 0)
                return bad();
            text.clear();
            AppendDecodedGroups(piece, text);
            checker.Take(number, std::string(TrimControl(text)), false);
            return true;
        }
        longLine.Feed(piece);
        if (!last)
            return true;
        if (longLine.Size() % 4 != 0)
            return bad();
        checker.Take(number, std::string(longLine.Text()), longLine.Cut());
        longLine.Reset();
        return true;
    });
    if (reader.ReadError()) {
        Complain(Describe(path, reader.ReadError()));
        return kFailed;
    }
    if (badLine) {
        ReportBadLine(path, DecodeError(badLine));
        return kFailed;
    }

    std::size_t problems = 0, warnings = 0;
    for (const Finding& finding : checker.Finish()) {
        (finding.warning ? warnings : problems) += 1;
        std::string where;
        if (finding.line)
            where.append(":").append(std::to_string(finding.line));
        PutLine(path + where + ": " + (finding.warning ? "warning: " : "") + finding.text);
    }
    if (problems + warnings > 0)
        PutLine(path + ": " + Count(problems, "problem", "problems") + ", " + Count(warnings, "warning", "warnings"));
    else
        PutLine(path + ": clean: no problems, no warnings");
    return problems == 0 ? kOk : kFailed;
}

} // namespace

int Check(const Args& args)
{
    return WithOneFile(args, CheckFile);
}

} // namespace dorvanta
