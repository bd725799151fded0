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
  const recip_t R = poly::recip_prepare(pu);
  // c[k] reads a[0..k] and b[0..k] only, and is written after it has read
  // them; lower coefficients never read index k again. Coefficients go in
  // pairs (k, k - 1), which share their operands in one pass.
  int k = da + db;
  for (; k >= 1; k -= 2) {
    const int lo = k > db ? k - db : 0;       // lowest i of c[k]
    const int hi1 = k - 1 < da ? k - 1 : da;  // highest i of c[k - 1]
    poly::Acc acc0, acc1;
    poly::dot2_rev_add(acc0, acc1, a + lo, b + (k - lo), hi1 - lo + 1, pu);
    if (k <= da) {  // c[k] also has a[k] * b[0]
      poly::acc_add(acc0, static_cast<u64>(a[k]), static_cast<u64>(b[0]));
      poly::acc_fold(acc0, pu);
    }
    if (k > db) {  // c[k - 1] also has a[k - 1 - db] * b[db]
      poly::acc_add(acc1, static_cast<u64>(a[k - 1 - db]), static_cast<u64>(b[db]));
      poly::acc_fold(acc1, pu);
    }
    c[k] = static_cast<long>(poly::acc_mod(acc0, R));
    c[k - 1] = static_cast<long>(poly::acc_mod(acc1, R));
  }
  if (k == 0) c[0] = static_cast<long>(poly::dot_rev(a, b, 1, pu, R));
  return trim(c, da + db);
}

// c = a^2 over Z/p, forming each cross product once.
// Room:    c holds 2d + 1 words; untouched if d == -1.
// Alias:   c may be a.
// Returns: the trimmed degree of c, or -1.
int polsqr64s(const long* a, long* c, int d, long p) {
  if (d < 0) return d;
  const u64 pu = static_cast<u64>(p);
  const recip_t R = poly::recip_prepare(pu);
  // Coefficients in pairs (k, k - 1), k even, as in the product. The cross
  // products a[i] * a[k - i], i < k - i, are summed once and doubled; c[k]
  // then gets a[k/2]^2.
  for (int k = 2 * d; k >= 2; k -= 2) {
    const int lo = k > d ? k - d : 0;  // lowest i of the cross terms of c[k]
    const int h = k / 2;
    // Cross terms of c[k] are i = lo .. h - 1, those of c[k - 1] also
    // i = lo .. h - 1, plus i = lo - 1 when k > d.
    poly::Acc acc0, acc1;
    poly::dot2_rev_add(acc0, acc1, a + lo, a + (k - lo), h - lo, pu);
    if (k > d) {
      poly::acc_add(acc1, static_cast<u64>(a[k - 1 - d]), static_cast<u64>(a[d]));
      poly::acc_fold(acc1, pu);
    }
    poly::acc_double(acc0);
    poly::acc_fold(acc0, pu);
    poly::acc_double(acc1);
    poly::acc_fold(acc1, pu);
    poly::acc_add(acc0, static_cast<u64>(a[h]), static_cast<u64>(a[h]));
    poly::acc_fold(acc0, pu);
    c[k] = static_cast<long>(poly::acc_mod(acc0, R));
    c[k - 1] = static_cast<long>(poly::acc_mod(acc1, R));
  }
  c[0] = static_cast<long>(poly::dot_rev(a, a, 1, pu, R));
  return trim(c, 2 * d);
}

}  // extern "C"
