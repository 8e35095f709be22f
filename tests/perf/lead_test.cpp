// The lead of a line and the quick look at its characters, against decoding the line
// whole, over every way of writing the same text: "=" closing groups anywhere, blanks
// in front and behind, characters outside the alphabet where an "A" stands.

#include "Codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace tervalia;

namespace {

// A text written as one line in every way that decodes back to it: whole, cut in two
// or three pieces at every place (each piece encoded by itself), with an "A" replaced
// by a character outside the alphabet, and with "==" written "=Q" (a third "=" alone
// makes a group of one byte).
std::vector<std::string> Writings(const std::string& text)
{
    std::vector<std::string> lines = {EncodeLine(text)};
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        lines.push_back(EncodeLine(text.substr(0, cut)) + EncodeLine(text.substr(cut)));
        for (std::size_t second = cut + 1; second < text.size() && second < cut + 4; ++second)
            lines.push_back(EncodeLine(text.substr(0, cut)) + EncodeLine(text.substr(cut, second - cut)) +
                            EncodeLine(text.substr(second)));
    }
    for (std::size_t i = 0, count = lines.size(); i < count; ++i) {
        if (const auto a = lines[i].find('A'); a != std::string::npos) {
            lines.push_back(lines[i]);
            lines.back()[a] = '#';
        }
        if (const auto fills = lines[i].find("=="); fills != std::string::npos) {
            lines.push_back(lines[i]);
            lines.back()[fills + 1] = 'Q';
        }
    }
    return lines;
}

std::string Lead7(std::string_view line)
{
    return std::string(TrimControl(DecodeLine(line)).substr(0, kLeadSize));
}

// Whether a lead is the one a filter looks for: all seven characters but the fifth.
bool IsLead(std::string_view lead, std::string_view pattern)
{
    return lead.size() == kLeadSize && lead.substr(0, 4) == pattern.substr(0, 4) && lead.substr(5) == pattern.substr(5);
}

const std::vector<std::string> kPatterns = {"*C15.06", "*D06.15", "*C 5.1 ", "*C@@.\xC0\xC0", "*D\xC0\xC0.@@"};

std::vector<std::string> Texts()
{
    std::vector<std::string> texts = {
        "", " ", "\t\r\n", "*", "*C", "*C15.0", "*C15.06", "*C15-06 note", "*C15.06 \xEA\xF3\xEF\xE8\xF2\xFC",
        " *C15.06 x", "\t\r\n*C15.06\r\nx", "\x1A*C15.06", "*C15.0 ", "*C15.0   5", "*C15.06   ", "*C 5.1  ",
        "*C 5.1 x", "*D06.15", "*D06/15 tail", "  *D06.15  ", "*d06.15", "* D06.15", "*C@@.\xC0\xC0 x",
        "*D\xC0\xC0.@@", "\xC0\xC0\xC0\xC0\xC0\xC0\xC0\xC0", "@@@@@@@@@",
    };
    // And texts of random bytes, blanks and the fields above mixed in.
    std::mt19937 random(7);
    const std::string pieces[] = {"*C", "*D", "15", "06", ".", " ", "\t", "\r\n", "\xC0", "@", "x", "\xFF"};
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int n = static_cast<int>(random() % 8); n > 0; --n)
            text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
    }
    return texts;
}

TEST(Lead, IsTheStartOfTheTrimmedTextHoweverTheLineIsWritten)
{
    for (const std::string& text : Texts())
        for (const std::string& line : Writings(text))
            ASSERT_EQ(DecodeLead(line).Text(), Lead7(line)) << "line " << line;
}

TEST(LeadFilter, PassesEveryLineWithTheLead)
{
    int matching = 0;
    for (const std::string& pattern : kPatterns) {
        const LeadFilter filter(pattern);
        for (const std::string& text : Texts())
            for (const std::string& line : Writings(text))
                if (IsLead(Lead7(line), pattern)) {
                    ++matching;
                    ASSERT_TRUE(filter.MayMatch(line)) << "pattern " << pattern << ", line " << line;
                }
    }
    EXPECT_GT(matching, 500);
}

// Characters outside the alphabet, "=" among them, stand for 0, so a line may begin
// with blanks that no "A" to "I" announces. (Found by the fuzzer.)
TEST(LeadFilter, PassesALineThatBeginsWithCharactersOutsideTheAlphabet)
{
    const LeadFilter filter("*D03.08");
    int lines = 0;
    for (const char* front : {"\xAA\xAA\xAA\xAA", "####", "=AAA", "=\xAA==", "\xAA"})
        for (const std::string& tail : {EncodeLine("*D03.08"), EncodeLine("*D03.08 x"), EncodeLine("  *D03.08")}) {
            const std::string line = std::string(front).append(tail).substr(0, (std::strlen(front) + tail.size()) / 4 * 4);
            if (Lead7(line) != "*D03.08")
                continue;
            ++lines;
            EXPECT_TRUE(filter.MayMatch(line)) << line;
            EXPECT_TRUE(filter.Matches(line)) << line;
        }
    EXPECT_GE(lines, 10);
}

// It may let a line of a neighbouring day through (16 for 15), but must stop most.
TEST(LeadFilter, StopsLinesOfOtherDays)
{
    const LeadFilter filter("*C15.06");
    EXPECT_TRUE(filter.MayMatch(EncodeLine("*C15.06 x")));
    for (const char* text : {"*C25.06 x", "*C15.16 x", "*C15.09 x", "*D15.06 x", "*c15.06 x", "x*C15.06", "*C15.0", "*C1"})
        EXPECT_FALSE(filter.MayMatch(EncodeLine(text))) << text;
}

} // namespace
