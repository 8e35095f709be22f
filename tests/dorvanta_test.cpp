// The dorvanta tool as its users run it.

#include "support/DataFiles.h"
#include "support/Run.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <random>

using testsupport::RunIn;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

const std::string kTool = DORVANTA_PATH;

// Written apart from the program's codec, bit by bit, to check it against.
std::string ReferenceEncode(const std::string& bytes)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bits;
    for (const char c : bytes)
        for (int i = 7; i >= 0; --i)
            bits += (static_cast<unsigned char>(c) >> i) & 1 ? '1' : '0';
    while (bits.size() % 6)
        bits += '0';
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 6)
        out += alphabet[std::stoul(bits.substr(i, 6), nullptr, 2)];
    while (out.size() % 4)
        out += '=';
    return out;
}

std::string ExpectedOutputLine(std::string bytes)
{
    while (!bytes.empty() && static_cast<unsigned char>(bytes.back()) <= 0x20)
        bytes.pop_back();
    while (!bytes.empty() && static_cast<unsigned char>(bytes.front()) <= 0x20)
        bytes.erase(0, 1);
    std::string escaped;
    for (const char c : bytes)
        escaped += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.decode(QByteArray::fromStdString(escaped));
    return text.toStdString() + "\n";
}

TEST(DorvantaDecode, AgreesWithAnIndependentDecoder)
{
    std::mt19937 random(2010);
    std::string file, expected;
    for (int i = 0; i < 500; ++i) {
        std::string line(random() % 90, '\0');
        for (auto& c : line)
            c = static_cast<char>(random() % 256);
        // Sometimes two encodings in one line: the fill then stands inside it.
        std::string second;
        if (i % 7 == 0)
            second = std::string(1 + random() % 2, 'z');
        file += ReferenceEncode(line) + ReferenceEncode(second) + (i % 2 ? "\r\n" : "\n");
        expected += ExpectedOutputLine(line + second);
    }
    TempDir dir;
    WriteBytes(dir.File("Dorvanta.dat"), file);
    const auto ran = RunIn(dir, kTool + " decode Dorvanta.dat");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, expected);
}

TEST(DorvantaDecode, StopsAtTheBadLineAfterTheLinesBeforeIt)
{
    TempDir dir;
    WriteBytes(dir.File("d.dat"), "Zm9v\r\nYWI=YQ==\r\nYQ=\r\nZm9v\r\n");
    const auto ran = RunIn(dir, kTool + " decode d.dat");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "foo\naba\n");
    EXPECT_EQ(ran.err, "d.dat:3: Uneven size in DecodeToStream.\n");
}

TEST(Dorvanta, ConvertThenDecodeGivesEachLineTrimmed)
{
    TempDir dir;
    WriteBytes(dir.File("Dorvanta.txt"), "  *D01.01\r\n\xcd\xee\xe2\xfb\xe9 \xe3\xee\xe4 \r\n\r\na\\b\n");
    ASSERT_EQ(RunIn(dir, kTool + " convert").status, 0);
    const auto ran = RunIn(dir, kTool + " decode Dorvanta.ddt");
    EXPECT_EQ(ran.out, "*D01.01\nНовый год\n\na\\\\b\n");
}

TEST(DorvantaEncode, NamesTheLineOfACharacterWithoutAForm)
{
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "Запись\nстрелка → сюда\n");
    WriteBytes(dir.File("out.dat"), "keep me");
    const auto ran = RunIn(dir, kTool + " encode in.txt out.dat");
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("in.txt:2:"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("U+2192"), std::string::npos) << ran.err;
    EXPECT_EQ(testsupport::ReadBytes(dir.File("out.dat")), "keep me") << "a failed run leaves the target alone";
}

TEST(DorvantaEncode, Utf8AndWindows1251GiveTheSameLines)
{
    TempDir dir;
    WriteBytes(dir.File("utf8.txt"), "Новый год\r\n\n");
    WriteBytes(dir.File("cp.txt"), "\xcd\xee\xe2\xfb\xe9 \xe3\xee\xe4\n\n");
    ASSERT_EQ(RunIn(dir, kTool + " encode utf8.txt a.dat").status, 0);
    const auto fromStdin = RunIn(dir, kTool + " encode --cp1251 < cp.txt");
    EXPECT_EQ(testsupport::ReadBytes(dir.File("a.dat")), "ze7i++kg4+7k\r\n\r\n");
    EXPECT_EQ(fromStdin.out, "ze7i++kg4+7k\r\n\r\n");
}

TEST(DorvantaShow, PrintsThePageInSectionOrder)
{
    TempDir dir;
    auto lines = testsupport::FixtureLines("calendar.txt");
    lines.push_back("*C01.01 две\r\nстроки\\");
    testsupport::WriteDataFile(dir.File("d.dat"), lines);
    const auto ran = RunIn(dir, kTool + " show d.dat 01.01");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "celebrations\tНовый год\n"
                       "celebrations\tНовогодние каникулы\n"
                       "namedays\tИлья, Пётр\n"
                       "humour\t— Что подарить программисту?\n"
                       "humour\t— Клавиатуру без клавиши Caps Lock.\n"
                       "technology\tCtrl+S сохраняет документ.\n"
                       "sun\t08:58 16:06 07:08\n"
                       "note\t Вторая заметка о Рождестве\n"
                       "note\t две\\r\\nстроки\\\\\n");
}

TEST(DorvantaShow, SaysWhenTheDayIsNotDescribedOrALineIsBad)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("d.dat"), {"*D01.01", "Новый год", "*D00.00"});
    auto ran = RunIn(dir, kTool + " show d.dat 02.01");
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.err, "Такой день в календаре не описан!\n");
    WriteBytes(dir.File("d.dat"), testsupport::ReadBytes(dir.File("d.dat")) + "Zm9\r\n");
    ran = RunIn(dir, kTool + " show d.dat 01.01");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "celebrations\tНовый год\n");
    EXPECT_EQ(ran.err, "d.dat:4: Uneven size in DecodeToStream.\n");
}

TEST(DorvantaSearch, FindsWhatTheWindowFinds)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("d.dat"), testsupport::FixtureLines("calendar.txt"));
    auto ran = RunIn(dir, kTool + " search --line d.dat ' Рождество '");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "07.01\nРождество Христово\n");
    ran = RunIn(dir, kTool + " search d.dat 'Купить цветы'");
    EXPECT_EQ(ran.out, "08.03\n");
    ran = RunIn(dir, kTool + " search d.dat 'новый год'");
    EXPECT_EQ(ran.status, 3);
    EXPECT_EQ(ran.err, "Фрагмент не найден!\n");
}

TEST(DorvantaSearch, QuotesAHeaderWithANulWhole)
{
    TempDir dir;
    testsupport::WriteDataFile(dir.File("d.dat"), {std::string("*D\0" "1.29", 7), "загадка", "*D00.00"});
    const auto ran = RunIn(dir, kTool + " search d.dat загадка");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "dorvanta: '29.\\x001.2010' is not a valid date\n");
}

struct Usage {
    const char* name;
    std::string args;
    int status;
    std::string inErr;
};

class DorvantaUsage : public testing::TestWithParam<Usage> {};

TEST_P(DorvantaUsage, ExitsWithAMessageNeverACrash)
{
    TempDir dir;
    const auto ran = RunIn(dir, kTool + " " + GetParam().args);
    EXPECT_EQ(ran.status, GetParam().status) << ran.err;
    EXPECT_NE(ran.err.find(GetParam().inErr), std::string::npos) << ran.err;
}

INSTANTIATE_TEST_SUITE_P(Calls, DorvantaUsage, testing::Values(
    Usage{"NoCommand", "", 2, "Usage:"},
    Usage{"UnknownCommand", "frobnicate", 2, "unknown command"},
    Usage{"DecodeWithoutFile", "decode", 2, "Usage:"},
    Usage{"TooManyFiles", "convert a b c", 2, "Usage:"},
    Usage{"MissingFile", "decode nothing.dat", 1, "nothing.dat: No such file or directory"},
    Usage{"Folder", "decode .", 1, ".: Is a directory"},
    Usage{"MissingSource", "encode nothing.txt out.dat", 1, "nothing.txt: No such file or directory"},
    Usage{"ConvertWithoutSource", "convert", 1, "Dorvanta.txt: No such file or directory"},
    Usage{"ShowWithoutDay", "show d.dat", 2, "Usage:"},
    Usage{"ShowBadDay", "show d.dat 1.1", 2, "DD.MM"},
    Usage{"ShowMissingFile", "show nothing.dat 01.01", 1, "nothing.dat: No such file or directory"},
    Usage{"SearchForeignText", "search d.dat '→'", 2, "Windows-1251"},
    Usage{"Help", "--help", 0, ""},
    Usage{"Version", "--version", 0, ""}),
    testsupport::CaseName());

} // namespace
