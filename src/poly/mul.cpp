// The product and the square; see mul.hpp. Karatsuba's route gives the same
// residues as the classical kernels.
//
// Defaults: coefficients in [0, p), p < 2^63; degrees >= -1 and normalised.
#include "poly/mul.hpp"

#include "poly/dot.hpp"
#include "poly/karatsuba.hpp"
#include "poly/product.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

void mullow_classical(u64* c, const u64* a, long na, const u64* b, long nb, long n,
                      const field::Mod& M) {
  const u64 p = M.p;
  const long da = na - 1, db = nb - 1;
  // c[k] reads a[0..k] and b[0..k] only, and is written after it has read
  // them; lower coefficients never read index k again. Coefficients go in
  // pairs (k, k - 1), which share their operands in one pass.
  long k = n - 1;
  for (; k >= 1; k -= 2) {
    const long lo = k > db ? k - db : 0;       // lowest i of c[k]
    const long hi1 = k - 1 < da ? k - 1 : da;  // highest i of c[k - 1]
    Acc acc0, acc1;
    dot2_rev_add(acc0, acc1, a + lo, b + (k - lo), hi1 - lo + 1, p);
    if (k <= da) {  // c[k] also has a[k] * b[0]
      acc_add(acc0, a[k], b[0]);
      acc_fold(acc0, p);
    }
    if (k > db) {  // c[k - 1] also has a[k - 1 - db] * b[db]
      acc_add(acc1, a[k - 1 - db], b[db]);
      acc_fold(acc1, p);
    }
    c[k] = acc_mod(acc0, M);
    c[k - 1] = acc_mod(acc1, M);
  }
  if (k == 0) c[0] = dot_rev(a, b, 1, M);
}

void sqr_classical(u64* c, const u64* a, long n, const field::Mod& M) {
  const u64 p = M.p;
  const long d = n - 1;
  // Coefficients in pairs (k, k - 1), k even, as in the product. The cross
  // products a[i] * a[k - i], i < k - i, are summed once and doubled; c[k]
  // then gets a[k/2]^2.
  for (long k = 2 * d; k >= 2; k -= 2) {
    const long lo = k > d ? k - d : 0;  // lowest i of the cross terms of c[k]
    const long h = k / 2;
    // Cross terms of c[k] are i = lo .. h - 1, those of c[k - 1] also
    // i = lo .. h - 1, plus i = lo - 1 when k > d.
    Acc acc0, acc1;
    dot2_rev_add(acc0, acc1, a + lo, a + (k - lo), h - lo, p);
    if (k > d) {
      acc_add(acc1, a[k - 1 - d], a[d]);
      acc_fold(acc1, p);
    }
    acc_double(acc0);
    acc_fold(acc0, p);
    acc_double(acc1);
    acc_fold(acc1, p);
    acc_add(acc0, a[h], a[h]);
    acc_fold(acc0, p);
    c[k] = acc_mod(acc0, M);
    c[k - 1] = acc_mod(acc1, M);
  }
  c[0] = dot_rev(a, a, 1, M);
}

}  // namespace gcd6::poly

using namespace gcd6;

extern "C" {

// Karatsuba's and then the transforms from their crossovers in the shorter factor on.
int polmul64s(const long* a, const long* b, long* c, int da, int db, long p) {
  if (da < 0 || db < 0) return -1;
  return poly::mul_trimmed(as_u64(a), as_u64(b), as_u64(c), da, db,
                           field::mod_prepare(static_cast<u64>(p)));
}

// Each cross product formed once; Karatsuba's and then the transforms from
// their crossovers on.
int polsqr64s(const long* a, long* c, int d, long p) {
  if (d < 0) return d;
  return poly::sqr_trimmed(as_u64(a), as_u64(c), d, field::mod_prepare(static_cast<u64>(p)));
}

}  // extern "C"
