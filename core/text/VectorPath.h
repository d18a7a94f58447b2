#pragma once

// Which instructions the passes over a whole text use. The build's baseline
// is plain x86-64; processors with AVX-512 (BW, VL, VBMI2) take a path of
// their own, chosen at run time. Every path gives the same result, and each
// one stays callable so that they can be compared.

namespace orvane {

enum class VectorPath { portable, avx512 };

// What a function of the AVX-512 path is compiled for.
#define ORVANE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt")))

// Whether this processor can take `path`.
inline bool available(VectorPath path)
{
    if (path == VectorPath::portable)
        return true;
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2")
        && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

// The fastest path this processor can take, looked up once.
inline VectorPath fastestPath()
{
    static const VectorPath path = available(VectorPath::avx512) ? VectorPath::avx512 : VectorPath::portable;
    return path;
}

} // namespace orvane
