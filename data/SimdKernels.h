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

} // namespace tervalia::simd
