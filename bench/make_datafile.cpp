// make_datafile OUT NOTES [CONTENT]: the calendar (by default the one the build encodes)
// followed by NOTES note lines, for measuring the tools on files of any size.

#include "GeneratedFile.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_datafile OUT NOTES [CONTENT]\n");
        return 2;
    }
    try {
        bench::WriteDataFile(argv[1], std::stoul(argv[2]), argc == 4 ? argv[3] : bench::ContentFile());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_datafile: %s\n", error.what());
        return 1;
    }
    return 0;
}
