#pragma once
// The implementations of the kernels, each defined in the file of its instruction set.
// Only the chooser (Simd.cpp) and the implementations see them.

#include "Simd.h"

namespace tervalia::simd {

extern const Kernels kPlainKernels;
extern const Kernels kAvx2Kernels;
extern const Kernels kAvx512Kernels;

// The AVX2 decoder, which the AVX-512 kernels take too: one of 64 characters gains
// nothing on lines that are mostly shorter.
std::size_t DecodeBlocksAvx2(const char* chars, std::size_t size, char* out) noexcept;
// The AVX2 look at the lines of a stretch of the search's sweep (TakeLines in
// SimdCommon.h), which the AVX-512 kernels take too.
std::size_t TakeLinesAvx2(const char* text, std::size_t from, const std::uint16_t* ends, std::size_t count,
                          std::size_t start, std::size_t& held) noexcept;

} // namespace tervalia::simd
