#include "base/cpu.hpp"

#include <cstdlib>
#include <cstring>

namespace gcd6 {
namespace {

CpuLevel detect() noexcept {
  const char* env = std::getenv("GCD6_CPU");
  if (env != nullptr && (std::strcmp(env, "portable") == 0 || std::strcmp(env, "sse2") == 0))
    return CpuLevel::kPortable;
#if !defined(__x86_64__)
  return CpuLevel::kPortable;  // the vector code of other processors is the portable path's
#else
  const bool cap_avx2 = env != nullptr && std::strcmp(env, "avx2") == 0;
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return CpuLevel::kPortable;
  if (!cap_avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl"))
    return CpuLevel::kAvx512;
  return CpuLevel::kAvx2;
#endif
}

bool detect_sse41() noexcept {
#if !defined(__x86_64__)
  return false;
#else
  const char* env = std::getenv("GCD6_CPU");
  if (env != nullptr && std::strcmp(env, "sse2") == 0) return false;
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1");
#endif
}

}  // namespace

CpuLevel cpu_level() noexcept {
  static const CpuLevel level = detect();
  return level;
}

bool cpu_has_sse41() noexcept {
  static const bool has = detect_sse41();
  return has;
}

}  // namespace gcd6
