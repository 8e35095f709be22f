#include "GeneratedFile.h"

#include "Codec.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace bench {
namespace {

constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Windows-1251 letters, so the lines weigh what Russian text weighs.
std::string Words(std::mt19937& random, std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += (random() % 7 == 0) ? ' ' : static_cast<char>(0xE0 + random() % 32);
    return text;
}

void Line(std::ofstream& out, const std::string& logical)
{
    out << tervalia::EncodeLine(logical) << "\r\n";
}

} // namespace

std::string DataFileWithNotes(std::size_t notes)
{
    const auto path = std::filesystem::temp_directory_path() / ("tervalia-bench-" + std::to_string(notes) + ".dat");
    if (!std::filesystem::exists(path)) {
        const auto partial = path.string() + ".part";
        WriteDataFile(partial, notes);
        std::filesystem::rename(partial, path);
    }
    return path.string();
}

void WriteDataFile(const std::string& path, std::size_t notes)
{
    std::mt19937 random(2010);
    {
        std::ofstream out(path, std::ios::binary);
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= kDaysInMonth[month - 1]; ++day) {
                Line(out, "*D" + Two(month) + "." + Two(day));
                for (int i = 0; i < 2; ++i)
                    Line(out, Words(random, 50));
                Line(out, "*I");
                Line(out, Words(random, 90));
                for (const char* tag : {"*A", "*T"}) {
                    Line(out, tag);
                    for (int i = 0; i < 4; ++i)
                        Line(out, Words(random, 70));
                }
                Line(out, "*H");
                Line(out, "08:58 16:06 07:08");
            }
        }
        Line(out, "*D00.00");
        for (std::size_t i = 0; i < notes; ++i)
            Line(out, "*C" + Two(1 + static_cast<int>(random() % 28)) + "." + Two(1 + static_cast<int>(random() % 12)) +
                          " " + Words(random, 20 + random() % 40));
    }
}

} // namespace bench
