// The tables of roots of unity: one slot per (family, prime, direction,
// level), filled once under a lock and read without one after that.
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "field/mod.hpp"
#include "ntt/primes.hpp"

namespace gcd6::ntt {
namespace {

enum Family { kFp, kFp3, kInt, kInt3, kFamilies };

std::atomic<void*> slots[kFamilies][3][2][kMaxLog + 1];
std::mutex build_lock;

// w^e mod q.
u64 power(u64 w, u64 e, field::Mod M) { return field::pow(w, e, M); }

// The table of (fam, i, inv, k), built.
void* build(Family fam, int i, bool inv, int k) {
  const bool fp = fam == kFp || fam == kFp3;
  const bool three = fam == kFp3 || fam == kInt3;
  const u64 q = fp ? kFpPrimes[i] : kIntPrimes[i];
  const u64 g = fp ? kFpRoots[i] : kIntRoots[i];
  const field::Mod M = field::mod_prepare(q);
  const u64 order = three ? u64{3} << k : u64{1} << k;
  // The radix-3 tables also hold W^(2^k), the cube root of unity.
  const long count = three ? (1L << k) + 1 : 1L << (k - 1);
  u64 w = power(g, (q - 1) / order, M);
  if (inv) w = power(w, order - 1, M);
  if (fp) {
    double* t = static_cast<double*>(std::malloc(static_cast<size_t>(count) * sizeof(double)));
    if (t == nullptr) return nullptr;
    u64 x = 1;
    for (long j = 0; j < count; ++j) {
      t[j] = x > q / 2 ? -static_cast<double>(q - x) : static_cast<double>(x);
      x = field::mul(x, w, M);
    }
    return t;
  }
  u64* t = static_cast<u64*>(std::malloc(static_cast<size_t>(2 * count) * sizeof(u64)));
  if (t == nullptr) return nullptr;
  u64 x = 1;
  for (long j = 0; j < count; ++j) {
    t[2 * j] = x;
    t[2 * j + 1] = static_cast<u64>((static_cast<u128>(x) << 64) / q);
    x = field::mul(x, w, M);
  }
  return t;
}

void* get(Family fam, int i, int k, bool inv) {
  std::atomic<void*>& s = slots[fam][i][inv ? 1 : 0][k];
  if (void* t = s.load(std::memory_order_acquire)) return t;
  std::lock_guard<std::mutex> hold(build_lock);
  void* t = s.load(std::memory_order_relaxed);
  if (t == nullptr) {
    t = build(fam, i, inv, k);
    s.store(t, std::memory_order_release);
  }
  return t;
}

}  // namespace

const double* fp_roots(int i, int k, bool inv) { return static_cast<double*>(get(kFp, i, k, inv)); }
const double* fp_roots3(int i, int k, bool inv) {
  return static_cast<double*>(get(kFp3, i, k, inv));
}
const u64* int_roots(int i, int k, bool inv) { return static_cast<u64*>(get(kInt, i, k, inv)); }
const u64* int_roots3(int i, int k, bool inv) { return static_cast<u64*>(get(kInt3, i, k, inv)); }

}  // namespace gcd6::ntt
