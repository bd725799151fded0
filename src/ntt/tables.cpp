// The tables of roots of unity: one slot per (family, prime, direction,
// level), filled once under a lock and read without one after that.
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "field/mod.hpp"
#include "ntt/primes.hpp"

namespace gcd6::ntt {
namespace {

enum Family { kFp, kFp3, kInt, kInt3, kFpLo, kFp3Lo, kFamilies };

std::atomic<void*> slots[kFamilies][3][2][kMaxLog + 1];
std::recursive_mutex build_lock;  // build() takes the table below it

// w^e mod q.
u64 power(u64 w, u64 e, field::Mod M) { return field::pow(w, e, M); }

void* get(Family fam, int i, int k, bool inv);

// x w mod q for x < q < 2^62, with ws = floor(w 2^64 / q) (Shoup).
inline u64 mul_by(u64 x, u64 w, u64 ws, u64 q) {
  const u64 h = static_cast<u64>((static_cast<u128>(x) * ws) >> 64);
  const u64 r = x * w - h * q;
  return r >= q ? r - q : r;
}

// The table of (fam, i, inv, k), built. A power-of-two table above level 1
// is the one below it (W_{2^k}^{2j} = W_{2^(k-1)}^j) interleaved with those
// entries times W_{2^k}: half the products, each by a fixed root.
void* build(Family fam, int i, bool inv, int k) {
  const bool fp = fam == kFp || fam == kFp3 || fam == kFpLo || fam == kFp3Lo;
  const bool three = fam == kFp3 || fam == kInt3 || fam == kFp3Lo;
  const bool prefix = fam == kFpLo || fam == kFp3Lo;
  const u64 q = fp ? kFpPrimes[i] : kIntPrimes[i];
  const u64 g = fp ? kFpRoots[i] : kIntRoots[i];
  const field::Mod M = field::mod_prepare(q);
  const u64 order = three ? u64{3} << k : u64{1} << k;
  // The radix-3 tables also hold W^(2^k), the cube root of unity.
  const long count = prefix ? 1L << kFpPrefixLog : three ? (1L << k) + 1 : 1L << (k - 1);
  u64 w = power(g, (q - 1) / order, M);
  if (inv) w = power(w, order - 1, M);
  const u64 ws = static_cast<u64>((static_cast<u128>(w) << 64) / q);
  const bool from_below = !three && !prefix && k >= 2;
  const void* below = from_below ? get(fam, i, k - 1, inv) : nullptr;
  if (from_below && below == nullptr) return nullptr;
  const long half = count / 2;  // entries of the table below
  if (fp) {
    double* t = static_cast<double*>(std::malloc(static_cast<size_t>(count) * sizeof(double)));
    if (t == nullptr) return nullptr;
    const auto word = [q](double d) {
      return d < 0 ? q - static_cast<u64>(-d) : static_cast<u64>(d);
    };
    const auto centred = [q](u64 x) {
      return x > q / 2 ? -static_cast<double>(q - x) : static_cast<double>(x);
    };
    if (below != nullptr) {
      const double* b = static_cast<const double*>(below);
      for (long j = 0; j < half; ++j) {
        t[2 * j] = b[j];
        t[2 * j + 1] = centred(mul_by(word(b[j]), w, ws, q));
      }
      return t;
    }
    u64 x = 1;
    for (long j = 0; j < count; ++j) {
      t[j] = centred(x);
      x = mul_by(x, w, ws, q);
    }
    return t;
  }
  u64* t = static_cast<u64*>(std::malloc(static_cast<size_t>(2 * count) * sizeof(u64)));
  if (t == nullptr) return nullptr;
  const auto put = [t, q](long j, u64 x) {
    t[2 * j] = x;
    t[2 * j + 1] = static_cast<u64>((static_cast<u128>(x) << 64) / q);
  };
  if (below != nullptr) {
    const u64* b = static_cast<const u64*>(below);
    for (long j = 0; j < half; ++j) {
      t[4 * j] = b[2 * j];
      t[4 * j + 1] = b[2 * j + 1];
      put(2 * j + 1, mul_by(b[2 * j], w, ws, q));
    }
    return t;
  }
  u64 x = 1;
  for (long j = 0; j < count; ++j) {
    put(j, x);
    x = mul_by(x, w, ws, q);
  }
  return t;
}

void* get(Family fam, int i, int k, bool inv) {
  std::atomic<void*>& s = slots[fam][i][inv ? 1 : 0][k];
  if (void* t = s.load(std::memory_order_acquire)) return t;
  std::lock_guard<std::recursive_mutex> hold(build_lock);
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
const double* fp_prefix(int i, int k, bool inv) {
  return static_cast<double*>(get(kFpLo, i, k, inv));
}
const double* fp_prefix3(int i, int k, bool inv) {
  return static_cast<double*>(get(kFp3Lo, i, k, inv));
}
const u64* int_roots(int i, int k, bool inv) { return static_cast<u64*>(get(kInt, i, k, inv)); }
const u64* int_roots3(int i, int k, bool inv) { return static_cast<u64*>(get(kInt3, i, k, inv)); }

}  // namespace gcd6::ntt
