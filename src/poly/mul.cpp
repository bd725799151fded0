// The product and the square by delayed-reduction dot products, one output
// coefficient at a time from the top down, so the result may overwrite an input.
//
// Defaults: coefficients in [0, p), p < 2^63; degrees >= -1 and normalised.
#include "field/field.hpp"
#include "poly/dot.hpp"

using namespace gcd6;

namespace {

inline int trim(const long* a, int d) {
  while (d >= 0 && a[d] == 0) --d;
  return d;
}

}  // namespace

extern "C" {

// c = a * b over Z/p.
// Room:    c holds da + db + 1 words; untouched if either degree is -1.
// Alias:   c may be a, b, or both.
// Returns: the trimmed degree of c, or -1.
int polmul64s(const long* a, const long* b, long* c, int da, int db, long p) {
  if (da < 0 || db < 0) return -1;
  const u64 pu = static_cast<u64>(p);
  const recip_t R = field::recip_of(pu);
  // c[k] reads a[0..k] and b[0..k] only, and is written after it has read
  // them; lower coefficients never read index k again.
  for (int k = da + db; k >= 0; --k) {
    const int lo = k > db ? k - db : 0;
    const int hi = k < da ? k : da;
    c[k] = static_cast<long>(poly::dot_rev(a + lo, b + (k - lo), hi - lo + 1, pu, R));
  }
  return trim(c, da + db);
}

// c = a^2 over Z/p, forming each cross product once.
// Room:    c holds 2d + 1 words; untouched if d == -1.
// Alias:   c may be a.
// Returns: the trimmed degree of c, or -1.
int polsqr64s(const long* a, long* c, int d, long p) {
  if (d < 0) return d;
  const u64 pu = static_cast<u64>(p);
  const recip_t R = field::recip_of(pu);
  for (int k = 2 * d; k >= 0; --k) {
    const int i = k > d ? k - d : 0;
    const int j = k - i;
    // Cross products a[i'] * a[k - i'] for i' = i .. (k-1)/2.
    const int ncross = (j - i + 1) / 2;
    poly::Acc acc;
    poly::dot_rev_add(acc, a + i, a + j, ncross, pu);
    poly::acc_double(acc);
    poly::acc_fold(acc, pu);
    if ((k & 1) == 0) {
      const u64 m = static_cast<u64>(a[k >> 1]);
      poly::acc_add(acc, m, m);
      poly::acc_fold(acc, pu);
    }
    c[k] = static_cast<long>(poly::acc_mod(acc, R));
  }
  return trim(c, 2 * d);
}

}  // extern "C"
