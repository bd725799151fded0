// The half-GCD (see hgcd.hpp).
//
// hgcd(a, b), deg a = n > deg b, m = ceil(n / 2), takes the steps of the
// remainder sequence whose divisor has degree >= m: it returns the pair
// (c, d) of consecutive remainders with deg c >= m > deg d and the matrix M of
// those steps, (c, d) = M (a, b). Write a = a0 x^k + a1, b = b0 x^k + b1 with
// deg a1, deg b1 < k. Any step of (a0, b0) whose divisor has degree >= deg a0
// / 2 is a step of (a, b) (the lower words cannot reach the coefficients its
// quotient depends on), and the same matrix maps (a, b) to x^k times the
// reduced (a0, b0) plus M (a1, b1). So with k = m a first recursion on the top
// halves takes the steps down to about 3n/4, one division follows, and a
// second recursion with k = 2m - l (l the degree reached) takes those down
// to m: two recursions on half the size and products of matrices of degree
// n/4 by polynomials of degree n/2.
//
// Below kHalfGcdBase the steps are the classical ones: degree-one steps
// scaled by the square of the divisor's leading coefficient (no inverse, as
// in gcd.cpp), larger quotients by the division of poly/div.hpp. The
// matrices keep those constant factors; so do the remainders, consistently.
//
// Scratch is one block taken at the top and handed out in stack order: each
// call takes its outputs first and releases its temporaries on return. Its
// size is a bound proven on the degrees alone. Write W(n) for the most words
// hgcd takes (outputs included) for a first input of degree n, h = floor(n/2),
// and own(n) = 2 (n + 2) + 4 (h + 2) for its outputs: the pair and the four
// entries. The classical steps take one more array: W(n) = own(n) + n + 2
// below kHalfGcdBase (and whenever b is already below m). Above it, the first
// recursion is on degree n - m = h; its outputs own(h) stay while the lifted
// pair and a product (3 (n + 2)) and the new row E (2 (h + 2)) are taken; the
// second recursion is on degree 2 (l - m) < h, because l = deg B1 < k + m0
// with m0 = ceil(h / 2) (B1 = x^k d0 + R's row 1 times the low words: deg d0
// < m0, deg R row 1 <= h - m0, the low words below k); and the product of the
// matrices takes one more array of the two entries' degrees plus 2, at most
// h/2 + n/2 + 4. So, W being nondecreasing,
//   W(n) = own(n) + own(h) + 3 (n + 2) + 2 (h + 2)
//          + max(W(h), own(h) + h/2 + n/2 + 4),
// about 10 n per level, which stays below hgcd_scratch_words(n) = 20 n + 40
// bit_width(n) + 16 for every n and every base case of at least 2 (the test
// walks the recurrence to 2^20). The degree bounds hold over any ring once
// every division lowers the degree (which is checked): they need no inverse.
// Still, Arena::take checks its capacity in every build; past it (never, by
// the bound) the call unwinds as when a division fails and the caller runs
// its classical method. The entries' degrees stay within their h + 2 words
// for the same reason (deg M <= n - deg c <= h).
#include "poly/hgcd.hpp"

#include <utility>

#include "base/scratch.hpp"
#include "poly/basic.hpp"
#include "poly/div.hpp"
#include "poly/dot.hpp"
#include "poly/euclid.hpp"
#include "poly/gcd.hpp"
#include "poly/gcdext.hpp"
#include "poly/polymod.hpp"
#include "poly/product.hpp"
#include "poly/trim.hpp"
#include "poly/tuning.hpp"

namespace gcd6::poly {

namespace {

using field::Mod;

class Arena {
 public:
  explicit Arena(long n) : mem_(n, std::nothrow), base_(mem_.data()), cap_(n) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  bool ok() const { return base_ != nullptr; }
  // n words, or null and `bad` set when the block would not hold them (never
  // within the bound of the opening comment: checked builds stop there).
  u64* take(long n) {
    GCD6_ASSERT(top_ + n <= cap_);
    if (top_ + n > cap_) {
      bad = true;
      return nullptr;
    }
    u64* r = base_ + top_;
    top_ += n;
    return r;
  }
  long mark() const { return top_; }
  void release(long m) { top_ = m; }

  // Set when a step did not lower the degree as the field guarantees (only
  // for inputs outside the contract: p not prime), or when the block would be
  // exceeded. The calls then unwind and the caller runs its classical method.
  bool bad = false;

 private:
  Scratch mem_;
  u64* base_;
  long cap_;
  long top_ = 0;
};

struct Pol {
  u64* c = nullptr;
  int d = -1;
};

// The matrix of a run of steps: (c, d) = M (a, b), that is c = e00 a + e01 b
// and d = e10 a + e11 b.
struct Mat {
  Pol e00, e01, e10, e11;
  Pol& at(int row, int col) { return row == 0 ? (col == 0 ? e00 : e01) : (col == 0 ? e10 : e11); }
  const Pol& at(int row, int col) const { return const_cast<Mat*>(this)->at(row, col); }
};

// The entries of a Mat a caller asks for.
struct Entries {
  bool e00 = false, e01 = false, e10 = false, e11 = false;
  bool has(int row, int col) const {
    return row == 0 ? (col == 0 ? e00 : e01) : (col == 0 ? e10 : e11);
  }
  // Whether column col is needed: the steps act on each column alone, so an
  // entry needs its whole column.
  bool column(int col) const { return has(0, col) || has(1, col); }
  Entries columns() const { return {column(0), column(1), column(0), column(1)}; }
};
constexpr Entries kNoEntries{};
constexpr Entries kAllEntries{true, true, true, true};
constexpr Entries kCofactorOfB{false, false, false, true};  // e11: d's multiple of b

inline int imax(int a, int b) { return a > b ? a : b; }

void set_one(Pol& x) {
  x.c[0] = 1;
  x.d = 0;
}

// c = a b, c disjoint from a and b. Returns deg c.
int mulp(u64* c, const u64* a, int da, const u64* b, int db, Mod M) {
  if (da < 0 || db < 0) return -1;
  mul(c, a, da + 1, b, db + 1, M);
  return trim(c, da + db);
}

// a := a + b (sub: a - b). Room: a holds max(da, db) + 1 words.
int addto(u64* a, int da, const u64* b, int db, Mod M, bool sub) {
  for (int i = da + 1; i <= db; ++i) a[i] = 0;
  for (int i = 0; i <= db; ++i) a[i] = sub ? field::sub(a[i], b[i], M) : field::add(a[i], b[i], M);
  return trim(a, imax(da, db));
}

// out = x^k h + e0 u + e1 v; t is scratch for one product. Room: out and t
// hold max(deg e0 + du, deg e1 + dv, k + deg h) + 1 words.
int lin2(u64* out, const Pol& h, int k, const Pol& e0, const u64* u, int du, const Pol& e1,
         const u64* v, int dv, u64* t, Mod M) {
  int d = mulp(out, e0.c, e0.d, u, du, M);
  const int dt = mulp(t, e1.c, e1.d, v, dv, M);
  d = addto(out, d, t, dt, M, false);
  if (h.d >= 0) {
    for (int i = d + 1; i < k + h.d + 1; ++i) out[i] = 0;
    for (int i = 0; i <= h.d; ++i)
      out[k + i] = k + i <= d ? field::add(out[k + i], h.c[i], M) : h.c[i];
    d = trim(out, imax(d, k + h.d));
  }
  return d;
}

// x = a b + c e into x (room for the result, whose summands have no larger
// degree), with scratch of deg c + deg e + 2 words from the arena.
void dot2(Pol& x, const Pol& a, const Pol& b, const Pol& c, const Pol& e, Arena& ar, Mod M) {
  const long mk = ar.mark();
  u64* t = ar.take(c.d + e.d + 2 > 1 ? c.d + e.d + 2 : 1);
  if (t == nullptr) return;
  x.d = mulp(x.c, a.c, a.d, b.c, b.d, M);
  const int dt = mulp(t, c.c, c.d, e.c, e.d, M);
  x.d = addto(x.c, x.d, t, dt, M, false);
  ar.release(mk);
}

void copy_pol(Pol& dst, const Pol& src) {
  copy(src.c, src.d, dst.c);
  dst.d = src.d;
}

// The classical half-GCD: (c, d) start as copies of (a, b), the columns of M
// asked for in `want` start as the identity's.
void hgcd_base(int da, Entries want, Mat& Mx, Pol& c, Pol& d, Arena& ar, Mod M) {
  const int m = (da + 1) / 2;
  const long mk = ar.mark();
  u64* t = ar.take(da + 2);
  if (t == nullptr) return;
  while (d.d >= m) {
    const int dC = c.d, dD = d.d;
    if (dC - dD == 1) {
      const u64 u = c.c[dC], v = d.c[dD];
      const u64 c2 = field::mul(v, v, M);
      const u64 n1 = field::neg(field::mul(u, v, M), M);
      const u64 n0 =
          field::neg(field::sub(field::mul(v, c.c[dD], M), field::mul(u, d.c[dD - 1], M), M), M);
      c.d = combine(c.c, d.c, c2, n1, n0, dC, dD, M);
      for (int j = 0; j < 2; ++j)
        if (want.column(j)) {
          Pol& r0 = Mx.at(0, j);
          r0.d = combine(r0.c, Mx.at(1, j).c, c2, n1, n0, r0.d, Mx.at(1, j).d, M);
        }
    } else {
      c.d = divrem_inplace(c.c, dC, polymod_prepare(d.c, dD, M));
      if (c.d >= dD) {
        ar.bad = true;
        break;
      }
      const u64* q = c.c + dD;
      for (int j = 0; j < 2; ++j)
        if (want.column(j)) {
          Pol& r0 = Mx.at(0, j);
          const int dt = mulp(t, q, dC - dD, Mx.at(1, j).c, Mx.at(1, j).d, M);
          r0.d = addto(r0.c, r0.d, t, dt, M, true);
        }
    }
    // (c, d) := (d, c) with the rows of M: the arrays change hands.
    std::swap(c, d);
    std::swap(Mx.e00, Mx.e10);
    std::swap(Mx.e01, Mx.e11);
  }
  ar.release(mk);
}

// hgcd of (a, da) and (b, db), da > db >= -1: the outputs (c, d) and the
// entries of M in `want` (more may be formed), all taken from the arena by
// this call. Their degrees: c, d <= da; M's entries <= da / 2.
void hgcd(const u64* a, int da, const u64* b, int db, Entries want, Mat& Mx, Pol& c, Pol& d,
          Arena& ar, Mod M) {
  const int m = (da + 1) / 2;
  const bool base = da < kHalfGcdBase || db < m;
  const Entries have = base ? want.columns() : want;
  c.c = ar.take(da + 2);
  d.c = ar.take(da + 2);
  Mx = Mat{};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      if (have.has(row, col)) Mx.at(row, col).c = ar.take(da / 2 + 2);
  if (ar.bad) return;
  if (base) {
    copy(a, da, c.c);
    c.d = da;
    copy(b, db, d.c);
    d.d = db;
    if (have.e00) set_one(Mx.e00);
    if (have.e11) set_one(Mx.e11);
    hgcd_base(da, have, Mx, c, d, ar, M);
    return;
  }
  const long mk = ar.mark();
  // The top halves.
  const int k = m;
  Mat R;
  Pol c0, d0;
  hgcd(a + k, da - k, b + k, db - k, kAllEntries, R, c0, d0, ar, M);
  if (ar.bad) return;
  const int da1 = trim(a, k - 1), db1 = trim(b, k - 1);
  u64* A1 = ar.take(da + 2);
  u64* B1 = ar.take(da + 2);
  u64* t = ar.take(da + 2);
  if (ar.bad) return;
  const int dA1 = lin2(A1, c0, k, R.e00, a, da1, R.e01, b, db1, t, M);
  const int dB1 = lin2(B1, d0, k, R.e10, a, da1, R.e11, b, db1, t, M);
  if (dA1 > da || dB1 >= dA1 || dB1 >= 2 * m) {
    ar.bad = true;
    return;
  }
  if (dB1 < m) {
    copy(A1, dA1, c.c);
    c.d = dA1;
    copy(B1, dB1, d.c);
    d.d = dB1;
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col)
        if (want.has(row, col)) copy_pol(Mx.at(row, col), R.at(row, col));
    ar.release(mk);
    return;
  }
  // One division: (A1, B1) -> (B1, A1 mod B1), and Q R = (R row 1; E) with
  // the new row E = R row 0 - q R row 1.
  const int dr = divrem_inplace(A1, dA1, polymod_prepare(B1, dB1, M));
  if (dr >= dB1) {
    ar.bad = true;
    return;
  }
  const Pol q{A1 + dB1, dA1 - dB1};
  Pol E[2];
  for (int col = 0; col < 2; ++col) {
    E[col].c = ar.take(da / 2 + 2);
    if (ar.bad) return;
    const Pol& r1 = R.at(1, col);
    const int dt = mulp(t, q.c, q.d, r1.c, r1.d, M);
    if (dt > da / 2 + 1) {  // deg E <= da - l (the opening comment)
      ar.bad = true;
      return;
    }
    copy_pol(E[col], R.at(0, col));
    E[col].d = addto(E[col].c, E[col].d, t, dt, M, true);
  }
  const int l = dB1;
  if (dr < m) {
    copy(B1, l, c.c);
    c.d = l;
    copy(A1, dr, d.c);
    d.d = dr;
    for (int col = 0; col < 2; ++col) {
      if (want.has(0, col)) copy_pol(Mx.at(0, col), R.at(1, col));
      if (want.has(1, col)) copy_pol(Mx.at(1, col), E[col]);
    }
    ar.release(mk);
    return;
  }
  // The second recursion, on the tops of (B1, r) above k2 = 2m - l: degree
  // 2 (l - m) < da - m (the bound of the opening comment).
  const int k2 = 2 * m - l;
  if (l - k2 > da - m) {
    ar.bad = true;
    return;
  }
  Mat S;
  Pol c2, d2;
  hgcd(B1 + k2, l - k2, A1 + k2, dr - k2, kAllEntries, S, c2, d2, ar, M);
  if (ar.bad) return;
  const int dl0 = trim(B1, k2 - 1), dl1 = trim(A1, k2 - 1);
  c.d = lin2(c.c, c2, k2, S.e00, B1, dl0, S.e01, A1, dl1, t, M);
  d.d = lin2(d.c, d2, k2, S.e10, B1, dl0, S.e11, A1, dl1, t, M);
  // M = S (Q R).
  const Mat QR{R.e10, R.e11, E[0], E[1]};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      if (want.has(row, col)) {
        Pol& x = Mx.at(row, col);
        dot2(x, S.at(row, 0), QR.at(0, col), S.at(row, 1), QR.at(1, col), ar, M);
        if (ar.bad) return;
        GCD6_ASSERT(x.d <= da / 2 + 1);
      }
  ar.release(mk);
}

// (X, Y) := (Y, X mod Y) with the rows of cofactors (x, y) := (y, x - q y) for
// each cofactor pair asked for; q is read from X's array above deg Y.
// Room: t holds deg q + max cofactor degree + 1 words. False when the
// remainder's degree did not fall below deg Y (outside the contract).
bool euclid_step(Pol& X, Pol& Y, Pol* cx, Pol* cy, int pairs, u64* t, Mod M) {
  const int dX = X.d;
  X.d = divrem_inplace(X.c, dX, polymod_prepare(Y.c, Y.d, M));
  if (X.d >= Y.d) return false;
  const u64* q = X.c + Y.d;
  for (int j = 0; j < pairs; ++j) {
    const int dt = mulp(t, q, dX - Y.d, cy[j].c, cy[j].d, M);
    cx[j].d = addto(cx[j].c, cx[j].d, t, dt, M, true);
    std::swap(cx[j], cy[j]);
  }
  std::swap(X, Y);
  return true;
}

// The inputs ordered for the sequence: X of the larger degree (A on a tie),
// and on a tie one scaled step X := lc(Y) X - lc(X) Y first, after which
// (X, Y) := (Y, X). The cofactor pairs (sx, sy) follow when given.
void order_pair(const u64* A, int dA, const u64* B, int dB, Pol& X, Pol& Y, Pol* cx, Pol* cy,
                int pairs, Mod M) {
  const bool swap = dB > dA;
  copy(swap ? B : A, swap ? dB : dA, X.c);
  X.d = swap ? dB : dA;
  copy(swap ? A : B, swap ? dA : dB, Y.c);
  Y.d = swap ? dA : dB;
  // cx[0], cy[0] are the cofactors of A, cx[1], cy[1] those of B.
  for (int j = 0; j < pairs; ++j) {
    cx[j].d = -1;
    cy[j].d = -1;
    set_one(((j == 0) != swap) ? cx[j] : cy[j]);
  }
  if (X.d != Y.d) return;
  const u64 v = Y.c[Y.d], nu = field::neg(X.c[X.d], M);
  X.d = combine(X.c, Y.c, v, 0, nu, X.d, Y.d, M);
  for (int j = 0; j < pairs; ++j)
    cx[j].d = combine(cx[j].c, cy[j].c, v, 0, nu, cx[j].d, cy[j].d, M);
  std::swap(X, Y);
  for (int j = 0; j < pairs; ++j) std::swap(cx[j], cy[j]);
}

}  // namespace

bool gcd_half(const u64* A, int dA, const u64* B, int dB, u64* g, int* dg, Mod M) {
  const int n = imax(dA, dB) + 1;
  // The pair (X, Y), then the recursion on degree below n.
  Arena ar(2L * (n + 2) + hgcd_scratch_words(n));
  if (!ar.ok()) return false;
  Pol X{ar.take(n + 2)}, Y{ar.take(n + 2)};
  if (ar.bad) return false;
  order_pair(A, dA, B, dB, X, Y, nullptr, nullptr, 0, M);
  const int kmin = gcd_half_min();
  while (Y.d >= kmin) {
    const long mk = ar.mark();
    Mat R;
    Pol c, d;
    hgcd(X.c, X.d, Y.c, Y.d, kNoEntries, R, c, d, ar, M);
    if (ar.bad) return false;
    copy(c.c, c.d, X.c);
    X.d = c.d;
    copy(d.c, d.d, Y.c);
    Y.d = d.d;
    ar.release(mk);
    if (Y.d <= 0) break;
    if (!euclid_step(X, Y, nullptr, nullptr, 0, nullptr, M)) return false;
  }
  if (Y.d >= 0) {
    *dg = gcd_classical(X.c, Y.c, X.d, Y.d, M);
    copy(X.c, *dg, g);
    return true;
  }
  const u64 inv = field::inv(X.c[X.d], M);
  for (int i = 0; i < X.d; ++i) g[i] = field::mul(X.c[i], inv, M);
  g[X.d] = 1;
  *dg = X.d;
  return true;
}

bool gcdext_half(const u64* A, int dA, const u64* B, int dB, u64* G, u64* S, u64* T, int* dG,
                 int* dS, int* dT, Mod M) {
  const int n = imax(dA, dB) + 1;
  // The pair, the cofactor pairs and a product: 8 (n + 2); then either the
  // recursion, or after it its outputs (4 n + 12) with the new cofactors and
  // their product's scratch (5.5 n + 12), or the classical tail (8 n + 11):
  // each within hgcd_scratch_words(n) >= 20 n.
  Arena ar(8L * (n + 2) + hgcd_scratch_words(n));
  if (!ar.ok()) return false;
  // Pair j of cofactors: j = 0 for A (when S is asked for), j = 1 for B (when
  // only T is asked for). With both, t = (g - s A) / B at the end: one product
  // and one exact division cost less than following t through every step.
  u64* out[2] = {S, S ? nullptr : T};
  int* dout[2] = {dS, dT};
  // t from g and s, once both are in place; false when the block would not
  // hold the product.
  auto derive_t = [&] {
    if (!S || !T) return true;
    Pol r{ar.take(*dS + dA + 2 > *dG + 1 ? *dS + dA + 2 : *dG + 1)};
    if (ar.bad) return false;
    r.d = mulp(r.c, S, *dS, A, dA, M);
    for (int i = 0; i <= r.d; ++i) r.c[i] = field::neg(r.c[i], M);
    r.d = addto(r.c, r.d, G, *dG, M, false);
    if (r.d < dB) {
      *dT = -1;  // g - s A = 0: t = 0
      return true;
    }
    divrem_inplace(r.c, r.d, polymod_prepare(B, dB, M));
    copy(r.c + dB, r.d - dB, T);
    *dT = r.d - dB;
    return true;
  };
  Pol X{ar.take(n + 2)}, Y{ar.take(n + 2)};
  Pol cx[2], cy[2];
  for (int j = 0; j < 2; ++j) {
    cx[j].c = ar.take(n + 2);
    cy[j].c = ar.take(n + 2);
  }
  u64* t = ar.take(2L * n + 4);
  if (ar.bad) return false;
  order_pair(A, dA, B, dB, X, Y, cx, cy, 2, M);
  const int kmin = gcdext_half_min();
  while (Y.d >= kmin) {
    const long mk = ar.mark();
    Mat R;
    Pol c, d;
    hgcd(X.c, X.d, Y.c, Y.d, kAllEntries, R, c, d, ar, M);
    if (ar.bad) return false;
    copy(c.c, c.d, X.c);
    X.d = c.d;
    copy(d.c, d.d, Y.c);
    Y.d = d.d;
    for (int j = 0; j < 2; ++j) {
      if (!out[j]) continue;
      Pol nx{ar.take(2L * n + 4)}, ny{ar.take(2L * n + 4)};
      if (ar.bad) return false;
      dot2(nx, R.e00, cx[j], R.e01, cy[j], ar, M);
      dot2(ny, R.e10, cx[j], R.e11, cy[j], ar, M);
      if (ar.bad) return false;
      copy_pol(cx[j], nx);
      copy_pol(cy[j], ny);
    }
    ar.release(mk);
    if (Y.d <= 0) break;
    // The pairs that are not asked for ride along as zero polynomials.
    Pol px[2], py[2];
    int k = 0;
    for (int j = 0; j < 2; ++j)
      if (out[j]) {
        px[k] = cx[j];
        py[k] = cy[j];
        ++k;
      }
    if (!euclid_step(X, Y, px, py, k, t, M)) return false;
    k = 0;
    for (int j = 0; j < 2; ++j)
      if (out[j]) {
        cx[j] = px[k];
        cy[j] = py[k];
        ++k;
      }
  }
  if (Y.d < 0) {
    // X is the gcd up to its leading coefficient; so are its cofactors.
    const u64 inv = field::inv(X.c[X.d], M);
    for (int i = 0; i <= X.d; ++i) G[i] = field::mul(X.c[i], inv, M);
    *dG = X.d;
    for (int j = 0; j < 2; ++j)
      if (out[j]) {
        for (int i = 0; i <= cx[j].d; ++i) out[j][i] = field::mul(cx[j].c[i], inv, M);
        *dout[j] = cx[j].d;
      }
    return derive_t();
  }
  // The classical tail on (X, Y): s' X + t' Y = g, then s = s' sx + t' sy and
  // t = s' tx + t' ty.
  const int m = X.d + 1;
  Pol s1{ar.take(m + 1)}, t1{ar.take(m + 1)};
  u64* W = ar.take(2L * m + 2);
  if (ar.bad) return false;
  gcdext_classical(X.c, Y.c, X.d, Y.d, G, s1.c, t1.c, dG, &s1.d, &t1.d, W, M);
  for (int j = 0; j < 2; ++j)
    if (out[j]) {
      Pol r{ar.take(2L * n + 4)};
      if (ar.bad) return false;
      dot2(r, s1, cx[j], t1, cy[j], ar, M);
      if (ar.bad) return false;
      copy(r.c, r.d, out[j]);
      *dout[j] = r.d;
    }
  return derive_t();
}

bool hgcd_cofactor(const u64* a, int da, const u64* b, int db, u64* t, int* dt, Mod M) {
  Arena ar(hgcd_scratch_words(da));
  if (!ar.ok()) return false;
  Mat R;
  Pol c, d;
  hgcd(a, da, b, db, kCofactorOfB, R, c, d, ar, M);
  if (ar.bad) return false;
  copy(R.e11.c, R.e11.d, t);
  *dt = R.e11.d;
  return true;
}

}  // namespace gcd6::poly
