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
// call takes its outputs first and releases its temporaries on return.
#include "poly/hgcd.hpp"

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
  u64* take(long n) {
    GCD6_ASSERT(top_ + n <= cap_);
    u64* r = base_ + top_;
    top_ += n;
    return r;
  }
  long mark() const { return top_; }
  void release(long m) { top_ = m; }

  // Set when a step did not lower the degree as the field guarantees: only for
  // inputs outside the contract (p not prime). The calls then unwind and the
  // caller runs its classical method.
  bool bad = false;

 private:
  Scratch mem_;
  u64* base_;
  [[maybe_unused]] long cap_;  // read by the capacity assertion of checked builds
  long top_ = 0;
};

// Words of the block for inputs of degree below n (bounded in hgcd.hpp).
long arena_words(long n) { return kHalfGcdWordsPerDegree * (n + 2) + 4096; }

struct Pol {
  u64* c = nullptr;
  int d = -1;
};

// Entries (e[0] e[1]; e[2] e[3]): (c, d) = M (a, b).
struct Mat {
  Pol e[4];
};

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
// degree), with t scratch of deg a + deg b + 1 words.
void dot2(Pol& x, const Pol& a, const Pol& b, const Pol& c, const Pol& e, Arena& ar, Mod M) {
  const long mk = ar.mark();
  x.d = mulp(x.c, a.c, a.d, b.c, b.d, M);
  u64* t = ar.take(c.d + e.d + 2 > 1 ? c.d + e.d + 2 : 1);
  const int dt = mulp(t, c.c, c.d, e.c, e.d, M);
  x.d = addto(x.c, x.d, t, dt, M, false);
  ar.release(mk);
}

// The columns of M that a request for the entries in the mask `want` (bit i
// for e[i]) needs: the steps act on each column alone.
unsigned columns(unsigned want) {
  unsigned w = 0;
  if (want & 5u) w |= 5u;
  if (want & 10u) w |= 10u;
  return w;
}

void copy_pol(Pol& dst, const Pol& src) {
  copy(src.c, src.d, dst.c);
  dst.d = src.d;
}

// The classical half-GCD: (C, D) start as copies of (a, b), the columns of M
// asked for in `want` start as the identity's.
void hgcd_base(int da, unsigned want, Mat& Mx, Pol& c, Pol& d, Arena& ar, Mod M) {
  const int m = (da + 1) / 2;
  const long mk = ar.mark();
  u64* t = ar.take(da + 2);
  Pol* r0[2] = {&Mx.e[0], &Mx.e[1]};
  Pol* r1[2] = {&Mx.e[2], &Mx.e[3]};
  Pol* C = &c;
  Pol* D = &d;
  while (D->d >= m) {
    const int dC = C->d, dD = D->d;
    if (dC - dD == 1) {
      const u64 u = C->c[dC], v = D->c[dD];
      const u64 c2 = field::mul(v, v, M);
      const u64 n1 = field::neg(field::mul(u, v, M), M);
      const u64 n0 =
          field::neg(field::sub(field::mul(v, C->c[dD], M), field::mul(u, D->c[dD - 1], M), M), M);
      C->d = combine(C->c, D->c, c2, n1, n0, dC, dD, M);
      for (int j = 0; j < 2; ++j)
        if (want & (1u << j))
          r0[j]->d = combine(r0[j]->c, r1[j]->c, c2, n1, n0, r0[j]->d, r1[j]->d, M);
    } else {
      C->d = divrem_inplace(C->c, dC, polymod_prepare(D->c, dD, M));
      if (C->d >= dD) {
        ar.bad = true;
        break;
      }
      const u64* q = C->c + dD;
      for (int j = 0; j < 2; ++j)
        if (want & (1u << j)) {
          const int dt = mulp(t, q, dC - dD, r1[j]->c, r1[j]->d, M);
          r0[j]->d = addto(r0[j]->c, r0[j]->d, t, dt, M, true);
        }
    }
    Pol* s = C;
    C = D;
    D = s;
    for (int j = 0; j < 2; ++j) {
      Pol* e = r0[j];
      r0[j] = r1[j];
      r1[j] = e;
    }
  }
  ar.release(mk);
  // The pair and the rows may have ended exchanged: put them in place.
  if (C != &c) {
    const Pol x = c;
    c = d;
    d = x;
  }
  for (int j = 0; j < 2; ++j)
    if (r0[j] != &Mx.e[j]) {
      const Pol x = Mx.e[j];
      Mx.e[j] = Mx.e[j + 2];
      Mx.e[j + 2] = x;
    }
}

// hgcd of (a, da) and (b, db), da > db >= -1: the outputs (c, d) and the
// entries of M in the mask `want` (more may be formed), all taken from the
// arena by this call. Their degrees: c, d <= da; M's entries <= da / 2.
void hgcd(const u64* a, int da, const u64* b, int db, unsigned want, Mat& Mx, Pol& c, Pol& d,
          Arena& ar, Mod M) {
  const int m = (da + 1) / 2;
  const bool base = da < kHalfGcdBase || db < m;
  const unsigned have = base ? columns(want) : want;
  c.c = ar.take(da + 2);
  d.c = ar.take(da + 2);
  for (int i = 0; i < 4; ++i) Mx.e[i] = Pol{};
  for (int i = 0; i < 4; ++i)
    if (have & (1u << i)) Mx.e[i].c = ar.take(da / 2 + 2);
  if (base) {
    copy(a, da, c.c);
    c.d = da;
    copy(b, db, d.c);
    d.d = db;
    if (have & 1u) set_one(Mx.e[0]);
    if (have & 8u) set_one(Mx.e[3]);
    hgcd_base(da, have, Mx, c, d, ar, M);
    return;
  }
  const long mk = ar.mark();
  // The top halves.
  const int k = m;
  Mat R;
  Pol c0, d0;
  hgcd(a + k, da - k, b + k, db - k, 15u, R, c0, d0, ar, M);
  if (ar.bad) return;
  const int da1 = trim(a, k - 1), db1 = trim(b, k - 1);
  u64* A1 = ar.take(da + 2);
  u64* B1 = ar.take(da + 2);
  u64* t = ar.take(da + 2);
  const int dA1 = lin2(A1, c0, k, R.e[0], a, da1, R.e[1], b, db1, t, M);
  const int dB1 = lin2(B1, d0, k, R.e[2], a, da1, R.e[3], b, db1, t, M);
  if (dA1 > da || dB1 >= dA1 || dB1 >= 2 * m) {
    ar.bad = true;
    return;
  }
  if (dB1 < m) {
    copy(A1, dA1, c.c);
    c.d = dA1;
    copy(B1, dB1, d.c);
    d.d = dB1;
    for (int i = 0; i < 4; ++i)
      if (want & (1u << i)) copy_pol(Mx.e[i], R.e[i]);
    ar.release(mk);
    return;
  }
  // One division: (A1, B1) -> (B1, A1 mod B1), Q R = (R row 1; R row 0 - q R row 1).
  const int dr = divrem_inplace(A1, dA1, polymod_prepare(B1, dB1, M));
  if (dr >= dB1) {
    ar.bad = true;
    return;
  }
  const Pol q{A1 + dB1, dA1 - dB1};
  Pol E[2];
  for (int j = 0; j < 2; ++j) {
    E[j].c = ar.take(da / 2 + 2);
    const int dt = mulp(t, q.c, q.d, R.e[2 + j].c, R.e[2 + j].d, M);
    copy(R.e[j].c, R.e[j].d, E[j].c);
    E[j].d = addto(E[j].c, R.e[j].d, t, dt, M, true);
  }
  const int l = dB1;
  if (dr < m) {
    copy(B1, l, c.c);
    c.d = l;
    copy(A1, dr, d.c);
    d.d = dr;
    for (int j = 0; j < 2; ++j) {
      if (want & (1u << j)) copy_pol(Mx.e[j], R.e[2 + j]);
      if (want & (4u << j)) copy_pol(Mx.e[2 + j], E[j]);
    }
    ar.release(mk);
    return;
  }
  // The second recursion, on the tops of (B1, r) above k2 = 2m - l.
  const int k2 = 2 * m - l;
  Mat S;
  Pol c2, d2;
  hgcd(B1 + k2, l - k2, A1 + k2, dr - k2, 15u, S, c2, d2, ar, M);
  if (ar.bad) return;
  const int dl0 = trim(B1, k2 - 1), dl1 = trim(A1, k2 - 1);
  c.d = lin2(c.c, c2, k2, S.e[0], B1, dl0, S.e[1], A1, dl1, t, M);
  d.d = lin2(d.c, d2, k2, S.e[2], B1, dl0, S.e[3], A1, dl1, t, M);
  // M = S (Q R).
  const Pol QR[4] = {R.e[2], R.e[3], E[0], E[1]};
  for (int i = 0; i < 4; ++i)
    if (want & (1u << i)) {
      const int row = i >> 1, col = i & 1;
      dot2(Mx.e[i], S.e[2 * row], QR[col], S.e[2 * row + 1], QR[2 + col], ar, M);
      GCD6_ASSERT(Mx.e[i].d <= da / 2 + 1);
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
    const Pol s = cx[j];
    cx[j] = cy[j];
    cy[j] = s;
  }
  const Pol s = X;
  X = Y;
  Y = s;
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
  Pol s = X;
  X = Y;
  Y = s;
  for (int j = 0; j < pairs; ++j) {
    s = cx[j];
    cx[j] = cy[j];
    cy[j] = s;
  }
}

}  // namespace

bool gcd_half(const u64* A, int dA, const u64* B, int dB, u64* g, int* dg, Mod M) {
  const int n = imax(dA, dB) + 1;
  Arena ar(arena_words(n));
  if (!ar.ok()) return false;
  Pol X{ar.take(n + 2)}, Y{ar.take(n + 2)};
  order_pair(A, dA, B, dB, X, Y, nullptr, nullptr, 0, M);
  const int kmin = gcd_half_min();
  while (Y.d >= kmin) {
    const long mk = ar.mark();
    Mat R;
    Pol c, d;
    hgcd(X.c, X.d, Y.c, Y.d, 0u, R, c, d, ar, M);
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
  Arena ar(arena_words(n) + 8L * (n + 2));
  if (!ar.ok()) return false;
  // Pair j of cofactors: j = 0 for A (when S is asked for), j = 1 for B (when
  // only T is asked for). With both, t = (g - s A) / B at the end: one product
  // and one exact division cost less than following t through every step.
  u64* out[2] = {S, S ? nullptr : T};
  int* dout[2] = {dS, dT};
  // t from g and s, once both are in place.
  auto derive_t = [&] {
    if (!S || !T) return;
    Pol r{ar.take(*dS + dA + 2 > *dG + 1 ? *dS + dA + 2 : *dG + 1)};
    r.d = mulp(r.c, S, *dS, A, dA, M);
    for (int i = 0; i <= r.d; ++i) r.c[i] = field::neg(r.c[i], M);
    r.d = addto(r.c, r.d, G, *dG, M, false);
    if (r.d < dB) {
      *dT = -1;  // g - s A = 0: t = 0
      return;
    }
    divrem_inplace(r.c, r.d, polymod_prepare(B, dB, M));
    copy(r.c + dB, r.d - dB, T);
    *dT = r.d - dB;
  };
  Pol X{ar.take(n + 2)}, Y{ar.take(n + 2)};
  Pol cx[2], cy[2];
  for (int j = 0; j < 2; ++j) {
    cx[j].c = ar.take(n + 2);
    cy[j].c = ar.take(n + 2);
  }
  u64* t = ar.take(2L * n + 4);
  order_pair(A, dA, B, dB, X, Y, cx, cy, 2, M);
  const int kmin = gcdext_half_min();
  while (Y.d >= kmin) {
    const long mk = ar.mark();
    Mat R;
    Pol c, d;
    hgcd(X.c, X.d, Y.c, Y.d, 15u, R, c, d, ar, M);
    if (ar.bad) return false;
    copy(c.c, c.d, X.c);
    X.d = c.d;
    copy(d.c, d.d, Y.c);
    Y.d = d.d;
    for (int j = 0; j < 2; ++j) {
      if (!out[j]) continue;
      Pol nx{ar.take(2L * n + 4)}, ny{ar.take(2L * n + 4)};
      dot2(nx, R.e[0], cx[j], R.e[1], cy[j], ar, M);
      dot2(ny, R.e[2], cx[j], R.e[3], cy[j], ar, M);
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
    derive_t();
    return true;
  }
  // The classical tail on (X, Y): s' X + t' Y = g, then s = s' sx + t' sy and
  // t = s' tx + t' ty.
  const int m = X.d + 1;
  Pol s1{ar.take(m + 1)}, t1{ar.take(m + 1)};
  u64* W = ar.take(2L * m + 2);
  gcdext_classical(X.c, Y.c, X.d, Y.d, G, s1.c, t1.c, dG, &s1.d, &t1.d, W, M);
  for (int j = 0; j < 2; ++j)
    if (out[j]) {
      Pol r{ar.take(2L * n + 4)};
      dot2(r, s1, cx[j], t1, cy[j], ar, M);
      copy(r.c, r.d, out[j]);
      *dout[j] = r.d;
    }
  derive_t();
  return true;
}

bool hgcd_cofactor(const u64* a, int da, const u64* b, int db, u64* t, int* dt, Mod M) {
  Arena ar(arena_words(da + 1));
  if (!ar.ok()) return false;
  Mat R;
  Pol c, d;
  hgcd(a, da, b, db, 8u, R, c, d, ar, M);
  if (ar.bad) return false;
  copy(R.e[3].c, R.e[3].d, t);
  *dt = R.e[3].d;
  return true;
}

}  // namespace gcd6::poly
