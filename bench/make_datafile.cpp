// make_datafile OUT NOTES: a data file of a year of records and NOTES note lines, for
// measuring the tools on files of any size.

#include "GeneratedFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_datafile OUT NOTES\n");
        return 2;
    }
    bench::WriteDataFile(argv[1], std::stoul(argv[2]));
    return 0;
}
