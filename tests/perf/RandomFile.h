#pragma once
// The generator of the sameness test's data files: random records with their sections
// in any order, notes with CR LF inside, lines closed early by "=", blanks before tags
// and around texts, lone CRs, end marks and bad lines anywhere.

#include "Codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace perftest {

using tervalia::EncodeLine;

// What a kind of file is made of.
struct Shape {
    const char* name;
    int files;
    int records;     // day records in a file, about
    int notes;       // note lines in a file, about
    double oddLines; // the chance of a physical line being made odd
    double badLines; // the chance of one being undecodable or hiding the rest
    bool longLines;  // now and then a line longer than the reader's buffer
};

inline void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.name;
}

// One generated data file, with the days and fragments worth asking it for.
class RandomFile {
public:
    RandomFile(std::uint32_t seed, const Shape& shape) : random_(seed), shape_(shape)
    {
        for (int i = 0; i < 8; ++i)
            dates_.emplace_back(Two(Pick(1, 31)), Two(Pick(1, 12)));
        // Fields no date text gives, which the scans still compare as they stand: blanks
        // at either end, and bytes whose encoding holds "A".
        dates_.emplace_back(" 5", "1 ");
        dates_.emplace_back("@@", "\xC0\xC0");
        // Now and then only a part of the content is ordinary, the rest anything.
        Line(Text(Pick(0, 30)));
        const int records = Pick(shape.records / 2, shape.records * 3 / 2);
        for (int r = 0; r < records; ++r)
            Record();
        if (Chance(0.85)) // the end line, sometimes a bare tag
            Line(Blanks() + (Chance(0.8) ? "*D00.00" : "*D") + Blanks());
        const int notes = Pick(shape.notes / 2, shape.notes * 3 / 2);
        for (int n = 0; n < notes; ++n)
            Note();
        if (Chance(0.1)) // the file ends with an end mark, at once or inside a line
            bytes_ += Chance(0.5) ? "\x1A" : EncodeLine("xyz").substr(0, 4) + "\x1A" + EncodeLine("after") + "\r\n";
    }

    const std::string& Bytes() const { return bytes_; }
    std::vector<std::pair<std::string, std::string>> Days() const
    {
        auto days = dates_;
        days.insert(days.end(), {{"5", "06"}, {"15", ""}, {"", ""}, {"150", "06"}});
        return days;
    }
    std::vector<std::string> Fragments()
    {
        std::vector<std::string> fragments = {"", "zzzz", "*C", "*D", ".", " "};
        // One from the last text, so that hits late in the file come up too.
        if (!texts_.empty() && texts_.back().size() >= 2)
            fragments.push_back(texts_.back().substr(texts_.back().size() / 2));
        for (int i = 0; i < 12 && !texts_.empty(); ++i) {
            const std::string& text = texts_[static_cast<std::size_t>(Pick(0, static_cast<int>(texts_.size()) - 1))];
            if (text.empty())
                continue;
            const auto from = static_cast<std::size_t>(Pick(0, static_cast<int>(text.size()) - 1));
            fragments.push_back(text.substr(from, static_cast<std::size_t>(Pick(1, 12))));
        }
        return fragments;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

    static std::string Two(int n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

    // Bytes 0x00-0x20 that every reader trims away.
    std::string Blanks()
    {
        static const std::string kinds = {' ', ' ', '\t', '\r', '\n', '\0', '\x1A', '\x1F'};
        std::string blanks;
        if (Chance(0.2))
            for (int i = Pick(1, 3); i > 0; --i)
                blanks += kinds[static_cast<std::size_t>(Pick(0, static_cast<int>(kinds.size()) - 1))];
        return blanks;
    }

    // Windows-1251 letters mostly, with blanks, digits, stars and the odd control byte.
    std::string Text(int length)
    {
        std::string text;
        for (int i = 0; i < length; ++i) {
            const int kind = Pick(0, 19);
            text += kind < 12  ? static_cast<char>(0xC0 + Pick(0, 63))
                    : kind < 15 ? ' '
                    : kind < 17 ? static_cast<char>('0' + Pick(0, 9))
                    : kind < 18 ? '*'
                    : kind < 19 ? static_cast<char>(Pick(0x21, 0x7E))
                                : static_cast<char>(Pick(0, 0x20));
        }
        return text;
    }

    std::pair<std::string, std::string> Date()
    {
        if (Chance(0.1))
            return {Two(Pick(0, 39)), Two(Pick(0, 15))};
        return dates_[static_cast<std::size_t>(Pick(0, static_cast<int>(dates_.size()) - 1))];
    }

    void Record()
    {
        const auto [day, month] = Date();
        // Most headers as written, some one could mistake for one.
        static const char* const kTags[] = {"*D", "*D", "*D", "*D", "*D", "*d", "* D", "*C"};
        const char* tag = kTags[Pick(0, 7)];
        const std::string separator = Chance(0.9) ? "." : std::string(1, static_cast<char>(Pick(0x20, 0x7E)));
        std::string header = tag + month + separator + day + (Chance(0.2) ? Text(Pick(1, 10)) : "");
        if (Chance(0.05)) // cut short: a tag with a part of its fields, or alone
            header.resize(static_cast<std::size_t>(Pick(2, 6)));
        Line(Blanks() + header + Blanks());
        Content(Pick(0, 3));
        for (int s = Pick(0, 6); s > 0; --s) {
            static const char* const kSections[] = {"*I", "*A", "*T", "*H"};
            const std::string section = kSections[Pick(0, 3)];
            Line(Blanks() + section + (Chance(0.2) ? Text(Pick(1, 12)).insert(0, 1, ' ') : "") + Blanks());
            if (section == "*H")
                for (int i = Pick(0, 2); i > 0; --i)
                    Line(Blanks() + Text(Pick(0, 25)) + Blanks());
            else
                Content(Pick(0, 4));
        }
    }

    void Content(int lines)
    {
        for (int i = 0; i < lines; ++i) {
            std::string text = Text(Pick(0, 60));
            if (Chance(0.05))
                text = "*C" + Date().first + "." + Date().second + " " + text; // a note inside a record
            texts_.push_back(text);
            Line(Blanks() + text + Blanks());
        }
    }

    void Note()
    {
        const auto [day, month] = Date();
        std::string text = Chance(0.1) ? "" : Text(Pick(0, 80));
        if (Chance(0.3))
            text += "\r\n" + Text(Pick(0, 40));
        texts_.push_back(text);
        const std::string separator = Chance(0.95) ? "." : "-";
        Line(Blanks() + "*C" + day + separator + month + " " + text + Blanks());
    }

    enum class Oddity {
        None,
        InnerFills,
        LoneCrs,
        StrangeCharacter,
        StrangeForA,
        CrBeforeTheEnd,
        Long,
        BadLength,
        EndMark,
        EndMarkLast
    };

    Oddity PickOddity()
    {
        if (Chance(shape_.badLines))
            return std::array{Oddity::BadLength, Oddity::BadLength, Oddity::EndMark, Oddity::EndMarkLast}[static_cast<std::size_t>(Pick(0, 3))];
        if (!Chance(shape_.oddLines))
            return Oddity::None;
        return static_cast<Oddity>(Pick(1, shape_.longLines ? 6 : 5));
    }

    // Encodes a logical line into a physical one, ordinary or made odd in one of the
    // ways a reader must stand.
    void Line(const std::string& text)
    {
        std::string line = EncodeLine(text);
        const auto anywhere = [&] { return static_cast<std::size_t>(Pick(0, static_cast<int>(line.size()))); };
        switch (PickOddity()) {
        case Oddity::None: break;
        case Oddity::InnerFills: // encoded in two pieces: "=" closes groups inside the line
            if (text.size() > 1) {
                // Often within the tag and fields, where the scans look first.
                const int last = static_cast<int>(text.size()) - 1;
                const auto cut = static_cast<std::size_t>(Chance(0.5) ? Pick(1, std::min(last, 8)) : Pick(1, last));
                line = EncodeLine(text.substr(0, cut)) + EncodeLine(text.substr(cut));
            }
            break;
        case Oddity::LoneCrs: // dropped by the reader
            for (int i = Pick(1, 3); i > 0; --i)
                line.insert(anywhere(), 1, '\r');
            break;
        case Oddity::StrangeCharacter:
            if (!line.empty())
                line[anywhere() % line.size()] = "#-_.=\x7F\xC0 "[Pick(0, 7)];
            break;
        case Oddity::StrangeForA: // a character outside the alphabet decodes as "A" does
            if (const auto a = line.find('A', anywhere()); a != std::string::npos)
                line[a] = "#-_.\x7F\xC0 !"[Pick(0, 7)];
            break;
        case Oddity::CrBeforeTheEnd: line += '\r'; break;
        case Oddity::Long: line = EncodeLine(text + std::string(300'000 + static_cast<std::size_t>(Pick(0, 3)), 'x')); break;
        case Oddity::BadLength: line += std::string(static_cast<std::size_t>(Pick(1, 3)), 'Q'); break;
        case Oddity::EndMark: line.insert(anywhere(), 1, '\x1A'); break; // nothing after it is read
        case Oddity::EndMarkLast: line += '\x1A'; break;
        }
        bytes_ += line;
        bytes_ += Chance(0.9) ? "\r\n" : "\n";
    }

    std::mt19937 random_;
    const Shape& shape_;
    std::vector<std::pair<std::string, std::string>> dates_;
    std::vector<std::string> texts_;
    std::string bytes_;
};

} // namespace perftest
