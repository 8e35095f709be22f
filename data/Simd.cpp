// The one place that lists the implementations of the kernels and chooses among them.

#include "Simd.h"
#include "SimdKernels.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tervalia::simd {
namespace {

// Each implementation the build has, narrowest first, with what it needs of the
// processor.
struct Implementation {
    const Kernels* kernels;
    bool (*runsHere)();
};

constexpr Implementation kImplementations[] = {
    {&kPlainKernels, [] { return true; }},
#ifdef TERVALIA_AVX2_KERNELS
    {&kAvx2Kernels,
     [] {
         __builtin_cpu_init();
         return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
     }},
#endif
#ifdef TERVALIA_AVX512_KERNELS
    {&kAvx512Kernels,
     [] {
         __builtin_cpu_init();
         return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx2") &&
                __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
     }},
#endif
};

const std::vector<const Kernels*>& AvailableList() noexcept
{
    static const std::vector<const Kernels*> available = [] {
        std::vector<const Kernels*> list;
        for (const Implementation& implementation : kImplementations)
            if (implementation.runsHere())
                list.push_back(implementation.kernels);
        return list;
    }();
    return available;
}

} // namespace

const Kernels& ChosenFor(const char* asked) noexcept
{
    const auto& available = AvailableList();
    if (asked == nullptr || *asked == '\0')
        return *available.back();
    for (const Kernels* kernels : available)
        if (kernels->name == asked)
            return *kernels;
    std::fprintf(stderr, "TERVALIA_KERNELS=%s: not available here (available:", asked);
    for (const Kernels* kernels : available)
        std::fprintf(stderr, " %.*s", static_cast<int>(kernels->name.size()), kernels->name.data());
    std::fprintf(stderr, "); taking %.*s\n", static_cast<int>(available.back()->name.size()),
                 available.back()->name.data());
    return *available.back();
}

// The plain kernels until the choice is made before main, so that a static initialiser
// elsewhere that runs first still has kernels to call.
constinit const Kernels* detail::inUse = &kPlainKernels;

namespace {
[[maybe_unused]] const bool choiceMade = (detail::inUse = &Chosen(), true);
} // namespace

std::span<const Kernels* const> Available() noexcept
{
    return AvailableList();
}

const Kernels& Chosen() noexcept
{
    static const Kernels& chosen = ChosenFor(std::getenv("TERVALIA_KERNELS"));
    return chosen;
}

void Use(const Kernels& kernels) noexcept
{
    detail::inUse = &kernels;
}

} // namespace tervalia::simd
