// The certificate: G divides A over Z, with the quotient, by dense products modulo word primes.
//
// Kronecker substitution x_i -> z^(w_i), w_i the product of the radices r_j = max(deg_j A,
// deg_j B) + 1 of the later variables, maps polynomials of degree below r_i in each x_i one to
// one onto polynomials in z, and respects products of such polynomials. At a prime p that does
// not divide the leading coefficient of G, the packed division of A by G (poldiv64s, by the
// inverse of the reversed divisor) gives q_p with A = G q_p + r_p. If G divides A over Z, then
// r_p = 0 and q_p is the packing of Q = A / G reduced mod p, whose degree in x_i is deg_i A -
// deg_i G: a nonzero remainder, or a digit of q_p's exponents above that degree, proves that G
// does not divide A. Otherwise, with the digits within those degrees, G * unpack(q_p) has every
// degree below r_i, so G * unpack(q_p) = A mod p as polynomials.
//
// The division modulo p runs by G's terms while #G #Q stays small beside the packed length (each
// quotient term, found from the top down, subtracts its products with G's other terms; a short
// packing, where the transforms cost little a word, allows fewer), and by the inverse of the
// reversed divisor and transform products past that.
//
// On a pool, the divisions at the primes of a round (as many as the bound looks to need) run
// side by side; with fewer divisions than threads, each division by G's terms runs alone, its
// products spread over the pool in blocks of digits that do not feed one another.
//
// Chinese remaindering joins the q_p into Q (symmetric range of M, the product of the primes);
// then G Q = A mod M. Each coefficient of G Q is a sum of at most t = min(#G, #Q) products, so
//   |G Q - A|_inf <= |A|_inf + t |G|_inf |Q|_inf =: bound,
// and M > bound makes G Q - A, a multiple of M, zero: the comparison is exact and Q is the
// cofactor. No further product is formed: the divisions modulo p are the comparison.
//
// When G does divide A, Mahler's measure bounds the coefficients of the true quotient:
//   |G|_inf |Q|_inf <= 2^(sum_i deg_i A) ||A||_2,
// so once M passes twice |A|_inf + t 2^(sum_i deg_i A) ||A||_2 the CRT value is the true Q and
// the bound holds; M past that with the bound still failing proves that G does not divide A.
#include "mpoly/modcheck.hpp"

#include <gcd6.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "mpoly/modp.hpp"
#include "mpoly/modular.hpp"

namespace gcd6::mpoly::modcheck {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Packed length limits: a packing of more than kMaxPacked words, or more than kSparse times the
// terms of the polynomials plus kSmall, leaves the check to the heap division (divide_exact).
constexpr u64 kMaxPacked = u64{1} << 24;
constexpr u64 kSparse = 256;
// The packed division by G's terms (one product per term of G and of the quotient) runs first
// while that work stays below kTermWork times the packed length; past it, the division by the
// transform product (poldiv64s) takes over, for the rest of the check (power-v4-k20: #G #Q =
// 40 x the length, the check 0.3 s by terms, 1.6 s by transforms; dense-v3-g50c20: 115 x, the
// transforms faster).
constexpr u64 kTermWork = 48;
// Below kShortPacking words the transforms cost less a word (the division of a packed length
// of 2601 by one of 1300 takes 106 us, of 10 201 by 5 100 456 us: some 40 ns a word, against
// 2.5 ns a product by terms), and the budget is kTermWorkShort times the length
// (dense-v2-g25c25: #G #Q = 47 x the length; by terms, then by transforms past the budget,
// 0.46 ms; by transforms at once 0.33 ms).
constexpr u64 kShortPacking = u64{1} << 15;
constexpr u64 kTermWorkShort = 16;
// The budget of the division by terms for a packed dividend of `length` words.
u64 term_budget(u64 length) {
  return (length < kShortPacking ? kTermWorkShort : kTermWork) * length;
}
// Up to this many primes the packed check runs whatever the heap division would cost.
constexpr double kFewPrimes = 4;
constexpr u64 kSmall = u64{1} << 16;
// The divisions of one round run on the pool from this many packed words in all, and at most
// this many packed words of dividends at once (2^26 words: 512 MiB).
constexpr u64 kParallelWords = u64{1} << 17;
constexpr u64 kScratchWords = u64{1} << 26;
// One division runs by blocks on the pool when G's two leading keys are this far apart, and a
// block's products go to the pool from this many.
constexpr u64 kBlockGap = 1024;
constexpr u64 kBlockWork = u64{1} << 15;

struct Packing {
  std::vector<u64> weight, radix;
  u64 length = 1;  // product of the radices
  bool ok = true;
  Packing(const std::vector<Exp>& da, const std::vector<Exp>& db) {
    const std::size_t n = da.size();
    weight.resize(n);
    radix.resize(n);
    u128 w = 1;
    for (std::size_t i = n; i-- > 0;) {
      radix[i] = u64{std::max(da[i], db[i])} + 1;
      weight[i] = static_cast<u64>(w);
      w *= radix[i];
      if (w > kMaxPacked) {
        ok = false;
        return;
      }
    }
    length = static_cast<u64>(w);
  }
  u64 key(const Exp* e) const {
    u64 k = 0;
    for (std::size_t i = 0; i < weight.size(); ++i) k += weight[i] * e[i];
    return k;  // < length <= 2^24
  }
};

std::vector<u64> keys(const MPoly& f, const Packing& P) {
  std::vector<u64> k(f.size());
  for (std::size_t t = 0; t < f.size(); ++t) k[t] = P.key(f.exp(t));
  return k;
}

// c mod p in [0, p), read from the limbs: a coefficient of one limb (the common case) costs
// one word remainder and no call into GMP.
u64 residue(const mpz_class& c, u64 p) {
  const mpz_srcptr z = c.get_mpz_t();
  const int size = z->_mp_size;
  if (size == 0) return 0;
  if (size != 1 && size != -1) return mpz_fdiv_ui(z, p);
  const u64 r = static_cast<u64>(z->_mp_d[0]) % p;
  return size > 0 || r == 0 ? r : p - r;
}

// f mod p packed into out[0 .. key of f's first term].
void pack(const MPoly& f, const std::vector<u64>& k, u64 p, std::vector<long>& out) {
  out.assign(k.empty() ? 0 : k[0] + 1, 0);
  for (std::size_t t = 0; t < f.size(); ++t) out[k[t]] = static_cast<long>(residue(f.coefs[t], p));
}

std::size_t bits(const mpz_class& c) { return mpz_sizeinbase(c.get_mpz_t(), 2); }

mpz_class max_abs(const std::vector<mpz_class>& cs) {
  mpz_class m = 0;
  for (const mpz_class& c : cs)
    if (mpz_cmpabs(c.get_mpz_t(), m.get_mpz_t()) > 0) m = abs(c);
  return m;
}

// One dividend: A (or B), its keys, and the quotient found so far.
struct Side {
  const MPoly* f;
  std::vector<u64> k;
  std::vector<Exp> qdeg;          // deg_i A - deg_i G
  std::vector<u64> support;       // keys of the quotient's terms, descending
  std::vector<mpz_class> values;  // their coefficients modulo M
  mpz_class amax;                 // |A|_inf
  std::size_t cap_bits = 0;       // bits of M past which the bound failing proves "not"
  bool done = false;
};

// The digits of quotient key k within the quotient's degrees.
bool within(u64 key, const Side& s, const Packing& P) {
  for (std::size_t i = 0; i < P.weight.size(); ++i) {
    if (key / P.weight[i] > s.qdeg[i]) return false;
    key %= P.weight[i];
  }
  return true;
}

// G modulo p: its keys and residues, and packed (the latter only when the transform division
// needs it).
struct Divisor {
  const MPoly* G;
  const std::vector<u64>* k;
  std::vector<u64> res;
  std::vector<long> dense;
  u64 p = 0;
  bool by_terms = true;  // until one division by terms runs past its budget
  void at(u64 prime) {
    p = prime;
    res.resize(G->size());
    for (std::size_t t = 0; t < G->size(); ++t) res[t] = residue(G->coefs[t], p);
    dense.clear();
  }
  const std::vector<long>& packed() {
    if (dense.empty()) pack(*G, *k, p, dense);
    return dense;
  }
};

// One quotient digit of the division by terms: the value v = a[i] != 0 at packed index i >= dg
// (G's packed degree) gives the quotient's term of key qk = i - dg and coefficient q = v / lc G,
// left in a[i]. False when qk has a digit past the quotient's degrees (G does not divide A).
bool digit(const Side& s, const Packing& P, const modp::Fixed& linv, u64 p, long i, long dg,
           std::vector<long>& a, u64& qk, u64& q) {
  qk = static_cast<u64>(i - dg);
  if (!within(qk, s, P)) return false;
  q = linv.mul(static_cast<u64>(a[static_cast<std::size_t>(i)]), p);
  a[static_cast<std::size_t>(i)] = static_cast<long>(q);
  return true;
}

// The packed division of A by G modulo p in a: on return a[dg + k] holds the quotient's
// coefficient of z^k (dg = G's packed degree), a[0 .. dg - 1] the remainder. False when the
// remainder is nonzero or a digit exceeds its degree. First by G's terms: the quotient's terms
// are found from the top down, and each subtracts its product with G's other terms below it, so
// that the work is #G #Q plus one pass over the packed length; past kTermWork times the length,
// by the transform product instead.
bool divide_at(const Side& s, Divisor& D, const Packing& P, std::vector<long>& a,
               Pool* pool = nullptr) {
  const u64 p = D.p;
  const std::vector<u64>& kg = *D.k;
  pack(*s.f, s.k, p, a);
  const long da = static_cast<long>(a.size()) - 1, dg = static_cast<long>(kg[0]);
  if (da < dg) return false;
  // On the pool, by blocks: a quotient digit at index k of a sends G's other terms to indices
  // k - (dg - kg[t]) <= k - gap, gap = dg - kg[1], so the digits of a block of gap indices do
  // not feed one another. Each block's digits are read off in turn; their products with G's
  // other terms are then added in parallel, each task owning a range of target indices (for a
  // digit, the terms of G that land in the range are a run of kg, which descends).
  if (D.by_terms && pool && kg.size() > 1 && static_cast<u64>(dg) - kg[1] >= kBlockGap) {
    const modp::Fixed linv(modular::inverse(D.res[0], p), p);
    const u64 budget = term_budget(a.size());
    const long gap = dg - static_cast<long>(kg[1]);
    const std::size_t pieces = 4 * static_cast<std::size_t>(pool->threads());
    u64 work = 0;
    std::vector<std::pair<u64, modp::Fixed>> digits;  // (quotient key, -digit)
    for (long k = da; k >= dg;) {
      const long lo = std::max(dg, k - gap + 1);
      digits.clear();
      for (long i = k; i >= lo; --i) {
        if (a[static_cast<std::size_t>(i)] == 0) continue;
        u64 qk, q;
        if (!digit(s, P, linv, p, i, dg, a, qk, q)) return false;
        digits.push_back({qk, modp::Fixed(p - q, p)});
      }
      k = lo - 1;
      if (digits.empty()) continue;
      if ((work += digits.size() * kg.size()) > budget) {
        D.by_terms = false;
        break;
      }
      // Targets lie in [digits.back().first + kg.back(), digits.front().first + kg[1]].
      const u64 t0 = digits.back().first + kg.back(), t1 = digits.front().first + kg[1] + 1;
      auto add = [&](u64 lo_t, u64 hi_t) {
        for (const auto& [qk, Q] : digits) {
          // The t >= 1 with lo_t <= qk + kg[t] < hi_t: kg[t] in [lo_t - qk, hi_t - qk).
          if (qk + kg[1] < lo_t || qk + kg.back() >= hi_t) continue;
          const u64 want_hi = hi_t - qk;  // kg[t] < want_hi
          auto first =
              std::partition_point(kg.begin() + 1, kg.end(), [&](u64 x) { return x >= want_hi; });
          for (auto it = first; it != kg.end() && *it + qk >= lo_t; ++it) {
            long& c = a[static_cast<std::size_t>(qk + *it)];
            c = static_cast<long>(
                modp::add(static_cast<u64>(c),
                          Q.mul(D.res[static_cast<std::size_t>(it - kg.begin())], p), p));
          }
        }
      };
      if (digits.size() * kg.size() < kBlockWork) {
        add(t0, t1);
      } else {
        pool->run(pieces, [&](std::size_t c) {
          add(t0 + (t1 - t0) * c / pieces, t0 + (t1 - t0) * (c + 1) / pieces);
        });
      }
    }
    if (D.by_terms) {
      for (long i = 0; i < dg; ++i)
        if (a[static_cast<std::size_t>(i)] != 0) return false;
      return true;
    }
  }
  if (D.by_terms) {
    const modp::Fixed linv(modular::inverse(D.res[0], p), p);
    const u64 budget = term_budget(a.size());
    u64 work = 0;
    bool over = false;
    for (long k = da; k >= dg && !over; --k) {
      if (a[static_cast<std::size_t>(k)] == 0) continue;
      u64 qk, q;
      if (!digit(s, P, linv, p, k, dg, a, qk, q)) return false;
      const modp::Fixed Q(p - q, p);  // -q
      for (std::size_t t = 1; t < kg.size(); ++t) {
        long& c = a[static_cast<std::size_t>(qk + kg[t])];  // below k: kg[t] < dg
        c = static_cast<long>(modp::add(static_cast<u64>(c), Q.mul(D.res[t], p), p));
      }
      over = (work += kg.size()) > budget;
    }
    if (!over) {
      for (long i = 0; i < dg; ++i)
        if (a[static_cast<std::size_t>(i)] != 0) return false;
      return true;
    }
    D.by_terms = false;
  }
  pack(*s.f, s.k, p, a);
  const std::vector<long>& g = D.packed();
  poldiv64s(a.data(), g.data(), static_cast<int>(da), static_cast<int>(dg), static_cast<long>(p));
  for (long i = 0; i < dg; ++i)
    if (a[static_cast<std::size_t>(i)] != 0) return false;
  for (long k = da - dg; k >= 0; --k)
    if (a[static_cast<std::size_t>(dg + k)] != 0 && !within(static_cast<u64>(k), s, P))
      return false;
  return true;
}

bool suits(const Packing& P, const MPoly& A, const MPoly& B) {
  return P.ok && P.length <= kSparse * (A.size() + B.size()) + kSmall;
}

// The quotient's terms, its values moved out of s.
MPoly unpack(Side& s, const Packing& P, const std::vector<std::string>& vars) {
  MPoly q;
  q.vars = vars;
  const std::size_t n = vars.size();
  q.exps.reserve(s.support.size() * n);
  q.coefs.reserve(s.support.size());
  for (std::size_t j = 0; j < s.support.size(); ++j) {
    if (s.values[j] == 0) continue;
    u64 key = s.support[j];
    for (std::size_t i = 0; i < n; ++i) {
      q.exps.push_back(static_cast<Exp>(key / P.weight[i]));
      key %= P.weight[i];
    }
    q.coefs.push_back(std::move(s.values[j]));
  }
  return q;
}

}  // namespace

bool fits(const MPoly& A, const MPoly& B) { return suits(Packing(degrees(A), degrees(B)), A, B); }

bool may_divide(const MPoly& A, const MPoly& G) {
  const auto da = degrees(A), dg = degrees(G);
  const Packing P(da, da);
  if (!P.ok) return true;
  Side s{&A, keys(A, P), std::vector<Exp>(da.size()), {}, {}, 0, 0, false};
  for (std::size_t i = 0; i < da.size(); ++i) {
    if (dg[i] > da[i]) return false;
    s.qdeg[i] = da[i] - dg[i];
  }
  modular::Primes primes;
  u64 p = primes.next();
  while (modular::residue(G.coefs[0], p) == 0) p = primes.next();
  const std::vector<u64> kg = keys(G, P);
  Divisor D{&G, &kg, {}, {}, 0, true};
  D.at(p);
  std::vector<long> a;
  return divide_at(s, D, P, a);
}

Result cofactors(const MPoly& A, const MPoly& B, const MPoly& G, MPoly& abar, MPoly& bbar,
                 Pool* pool) {
  const auto da = degrees(A), db = degrees(B), dg = degrees(G);
  const std::size_t n = dg.size();
  const Packing P(da, db);
  if (!suits(P, A, B)) return Result::kUnfit;
  Side sides[2] = {{&A, {}, {}, {}, {}, 0, 0, A.is_zero()},
                   {&B, {}, {}, {}, {}, 0, 0, B.is_zero()}};
  const std::vector<Exp>* degs[2] = {&da, &db};
  for (int j = 0; j < 2; ++j) {
    Side& s = sides[j];
    if (s.done) continue;
    s.k = keys(*s.f, P);
    s.qdeg.resize(n);
    std::size_t dsum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (dg[i] > (*degs[j])[i]) return Result::kNot;
      s.qdeg[i] = (*degs[j])[i] - dg[i];
      dsum += (*degs[j])[i];
    }
    s.amax = max_abs(s.f->coefs);
    // 2 (|A| + t 2^dsum ||A||_2) < 2^cap_bits, with ||A||_2 <= sqrt(#A) |A|_inf, t <= #A.
    std::size_t tb = 1;
    while ((std::size_t{1} << tb) <= s.f->size()) ++tb;
    s.cap_bits = 2 * bits(s.amax) + 2 * tb + dsum + 8;
  }
  // Cost: about (primes) x (packed length) word operations for the packed check, against
  // #G #Q products of the coefficients' size for the heap division, #Q at most #A and the box of
  // the quotient's degrees; the heap division takes the inputs whose coefficients need many
  // primes in a large box (mixed-v5-g2000c10-one5000: 85 primes of a 4 * 10^6 box, 0.6 s,
  // against 0.02 s for the heap division).
  {
    std::size_t bmax = 1, gbits = 0;
    for (const Side& s : sides)
      if (!s.done) bmax = std::max(bmax, bits(s.amax));
    for (const mpz_class& c : G.coefs) gbits += bits(c);
    const double primes = 1.0 + static_cast<double>(bmax + 24) / 62;  // |G Q| ~ |A|
    double qbox = 1;
    for (std::size_t i = 0; i < n; ++i) qbox *= 1.0 + static_cast<double>(da[i] - dg[i]);
    const double q = std::min(qbox, static_cast<double>(std::max(A.size(), B.size())));
    const double limbs = 1.0 + static_cast<double>(gbits) / 64 / static_cast<double>(G.size());
    if (primes > kFewPrimes &&
        primes * static_cast<double>(P.length) * 4 > static_cast<double>(G.size()) * q * limbs * 2)
      return Result::kUnfit;
  }
  const std::vector<u64> kg = keys(G, P);
  const mpz_class gmax = max_abs(G.coefs);
  const std::size_t gbits = bits(gmax);
  modular::Primes primes;
  mpz_class M = 1;
  std::size_t used = 0;  // primes joined so far
  // Whether the divisions still go by G's terms: the first to run past its budget turns the
  // rest to the transform division (either gives the same quotient). They start by transforms
  // when the quotient, as dense in its box as A is in A's, looks past the budget already
  // (dense-v2-g150c150: #G #Q = 1450 x the packed length, 7 % of the run saved, 13 % on
  // dense-v3-g50c20; power-v4-k20: #Q = 10 626 against 9 700 so estimated, by terms).
  bool start_by_terms = true;
  for (int j = 0; j < 2; ++j) {
    const Side& s = sides[j];
    if (s.done) continue;
    const std::vector<Exp>& d = *degs[j];
    double qbox = 1, box = 1;
    for (std::size_t i = 0; i < n; ++i) {
      qbox *= 1.0 + static_cast<double>(d[i] - dg[i]);
      box *= 1.0 + static_cast<double>(d[i]);
    }
    const double q = qbox * static_cast<double>(s.f->size()) / box;
    if (static_cast<double>(G.size()) * q > static_cast<double>(term_budget(s.k[0] + 1)))
      start_by_terms = false;
  }
  std::atomic<bool> by_terms{start_by_terms};
  // Each division at a prime is a task of its own; a round runs as many primes as the bound
  // looks to need, on the pool, then joins them in the order of the primes, so that the
  // result and every decision are those of one prime at a time. Each running task holds one
  // packed dividend: a round runs at most kScratchWords / length of them.
  const int threads = pool ? pool->threads() : 1;
  const std::size_t scratch = std::max<std::size_t>(1, kScratchWords / P.length);
  std::vector<long> serial;
  while (!sides[0].done || !sides[1].done) {
    std::size_t batch = 1;
    if (threads > 1) {
      // The bits the bound needs beside those M has, per side still open: |G| |Q| is about
      // |A| before a prime has shown Q; while Q's values fill M they have not settled, and
      // the round doubles the primes.
      for (const Side& s : sides) {
        if (s.done) continue;
        std::size_t need = bits(s.amax) + 8;
        if (used > 0) {
          const std::size_t qbits = bits(max_abs(s.values));
          if (qbits + 2 >= bits(M)) {
            batch = std::max(batch, used);
            continue;
          }
          need = std::max(need,
                          qbits + gbits + 64 -
                              static_cast<std::size_t>(__builtin_clzll(s.support.size() | 1)) + 2);
        }
        const std::size_t have = used > 0 ? bits(M) : 0;
        if (need > have) batch = std::max<std::size_t>(batch, (need - have + 61) / 62);
      }
      const std::size_t live = !sides[0].done + !sides[1].done;
      batch = std::min(batch, std::max<std::size_t>(1, scratch / live));
    }
    std::vector<u64> ps;
    while (ps.size() < batch) {
      const u64 p = primes.next();
      if (modular::residue(G.coefs[0], p) != 0) ps.push_back(p);
    }
    // The quotient's residues of each (prime, side): its nonzero digits, keys descending.
    struct Task {
      std::size_t prime;
      int side;
      bool ok = false;
      std::vector<std::pair<u64, u64>> q;
    };
    std::vector<Task> tasks;
    for (std::size_t i = 0; i < ps.size(); ++i)
      for (int j = 0; j < 2; ++j)
        if (!sides[j].done) tasks.push_back({i, j, false, {}});
    // Fewer divisions than threads, each by G's terms with its digits in blocks: one at a
    // time, each by blocks on the pool; else the divisions side by side.
    const bool blocks = pool && threads > 1 && tasks.size() < static_cast<std::size_t>(threads) &&
                        by_terms.load() && kg.size() > 1 && kg[0] - kg[1] >= kBlockGap &&
                        P.length >= kParallelWords;
    const bool parallel = !blocks && pool && threads > 1 && tasks.size() > 1 &&
                          P.length * tasks.size() >= kParallelWords;
    // alone: no other division runs meanwhile (one dividend, reused).
    auto divide = [&](std::size_t ti, bool alone) {
      Task& T = tasks[ti];
      const Side& s = sides[T.side];
      Divisor D{&G, &kg, {}, {}, 0, by_terms.load(std::memory_order_relaxed)};
      D.at(ps[T.prime]);
      std::vector<long> own;
      std::vector<long>& a = alone ? serial : own;
      T.ok = divide_at(s, D, P, a, alone && blocks ? pool : nullptr);
      if (!D.by_terms) by_terms.store(false, std::memory_order_relaxed);
      if (!T.ok) return;
      const std::size_t dg0 = static_cast<std::size_t>(kg[0]);
      for (std::size_t k = a.size(); k-- > dg0;)
        if (a[k] != 0) T.q.push_back({static_cast<u64>(k - dg0), static_cast<u64>(a[k])});
    };
    if (parallel) {
      pool->run(tasks.size(), [&](std::size_t ti) { divide(ti, false); });
    } else {
      std::size_t ti = 0;
      for (; ti < tasks.size() && (!blocks || by_terms.load()); ++ti) divide(ti, true);
      // A division by blocks that ran past its budget: the rest by transforms, side by side.
      if (ti < tasks.size())
        pool->run(tasks.size() - ti, [&](std::size_t i) { divide(ti + i, false); });
    }
    for (const Task& T : tasks)
      if (!T.ok) return Result::kNot;
    for (std::size_t i = 0; i < ps.size() && (!sides[0].done || !sides[1].done); ++i) {
      const u64 p = ps[i];
      const u64 minv = modular::inverse(modular::residue(M, p), p);
      const mpz_class Mp = M * static_cast<unsigned long>(p);
      const mpz_class half = Mp / 2;
      for (const Task& T : tasks) {
        if (T.prime != i) continue;
        Side& s = sides[T.side];
        if (s.done) continue;
        // Merge the new residues into the support (both descending).
        std::vector<u64> sup;
        std::vector<mpz_class> val;
        sup.reserve(std::max(s.support.size(), T.q.size()));
        val.reserve(sup.capacity());
        std::size_t j = 0, l = 0;
        while (j < s.support.size() || l < T.q.size()) {
          if (l >= T.q.size() || (j < s.support.size() && s.support[j] > T.q[l].first)) {
            modular::crt_step(s.values[j], 0, p, M, minv, Mp, half);
            sup.push_back(s.support[j]);
            val.push_back(std::move(s.values[j++]));
          } else if (j < s.support.size() && s.support[j] == T.q[l].first) {
            modular::crt_step(s.values[j], T.q[l++].second, p, M, minv, Mp, half);
            sup.push_back(s.support[j]);
            val.push_back(std::move(s.values[j++]));
          } else if (used == 0) {  // the first prime: the symmetric residue
            val.push_back(modular::symmetric(T.q[l].second, p));
            sup.push_back(T.q[l++].first);
          } else {
            mpz_class h = 0;
            modular::crt_step(h, T.q[l].second, p, M, minv, Mp, half);
            sup.push_back(T.q[l++].first);
            val.push_back(std::move(h));
          }
        }
        s.support = std::move(sup);
        s.values = std::move(val);
        // bound = |A| + t |G| |Q| < M proves G Q = A.
        const mpz_class qmax = max_abs(s.values);
        const mpz_class t = static_cast<unsigned long>(std::min(G.size(), s.support.size()));
        const mpz_class bound = s.amax + t * gmax * qmax;
        if (bound < Mp) {
          s.done = true;
        } else if (bits(Mp) > s.cap_bits) {
          return Result::kNot;
        }
      }
      M = Mp;
      ++used;
    }
  }
  abar = A.is_zero() ? MPoly{} : unpack(sides[0], P, A.vars);
  bbar = B.is_zero() ? MPoly{} : unpack(sides[1], P, B.vars);
  abar.vars = A.vars;
  bbar.vars = B.vars;
  return Result::kDivides;
}

}  // namespace gcd6::mpoly::modcheck
