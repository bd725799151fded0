// The vector instruction set the run-time dispatch may use on this processor,
// decided once per process from cpuid and the variable GCD6_CPU ("portable"
// forces the portable code, "sse2" the same without SSE4.1, "avx2" caps it at
// AVX2+FMA; results never change).
#pragma once

namespace gcd6 {

enum class CpuLevel { kPortable, kAvx2, kAvx512 };

// AVX-512 means F, DQ and VL, with AVX2 and FMA; AVX2 means AVX2 and FMA.
CpuLevel cpu_level() noexcept;

// Whether the portable code may use SSE4.1 (x86-64 only; false under
// GCD6_CPU=sse2).
bool cpu_has_sse41() noexcept;

}  // namespace gcd6
