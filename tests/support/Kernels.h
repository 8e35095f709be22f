#pragma once
// Every implementation of the vector kernels the processor runs, for the tests that
// compare them: each check runs once with each, and the chosen one is in use again after.

#include "Simd.h"

#include <string>

namespace testsupport {

template <class Check>
void ForEachKernels(Check check)
{
    struct Restore {
        ~Restore() { tervalia::simd::Use(tervalia::simd::Chosen()); }
    } restore;
    for (const tervalia::simd::Kernels* kernels : tervalia::simd::Available()) {
        tervalia::simd::Use(*kernels);
        check(*kernels);
    }
}

inline std::string Name(const tervalia::simd::Kernels& kernels)
{
    return "kernels " + std::string(kernels.name);
}

} // namespace testsupport
