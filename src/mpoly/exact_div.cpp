// Exact division over Z in word arithmetic.
//
// Monomials below the radices r_i = deg_i A + 1 are numbered in mixed radix (the first variable
// most significant): key(e) = sum_i e_i w_i, w_i the product of the later radices. The numbering
// is then the Kronecker substitution x_i -> z^(w_i), one to one on such monomials, so A and G
// become polynomials in z and the division runs on their keys, from the top down: the largest
// key k still holding a nonzero value c gives the quotient's term c / lc(G) at key k - key(lm G),
// and that term's products with G's other terms are subtracted below k. If G divides A over Z,
// the quotient in z is the packing of A / G, whose exponents are at most deg_i A - deg_i G; so a
// value c that lc(G) does not divide, a quotient key with a digit past that degree, or a nonzero
// value left below key(lm G) proves that G does not divide A. When none occurs, G * Q has every
// degree below r_i, so G * Q = A as polynomials: the division is its own certificate.
//
// The arithmetic is exact, in 128-bit accumulators, under these bounds (checked before and as it
// runs): |A|_inf < 2^120, |G|_inf < 2^bg with bg <= 62, every quotient coefficient below 2^62 in
// absolute value, and bg + 62 + lg <= 125 where 2^lg > #G. A key receives at most #G - 1 products
// (for each of G's other terms, one quotient key at most lands there), each below 2^(bg + 62):
//   |accumulator| < 2^120 + 2^(lg + bg + 62) <= 2^120 + 2^125 < 2^127.
// When the coefficients are smaller, 64-bit values take the same argument: |A|_inf < 2^62 and
// every quotient coefficient below 2^(62 - bg - lg), so each product is below 2^(62 - lg) and
//   |accumulator| < 2^62 + 2^lg 2^(62 - lg) = 2^63;
// a quotient coefficient past that bound starts the division again in 128-bit values. Half the
// bytes a value: the power rows' quotients (coefficients of 17 bits and less) divide 3-4 times
// faster so.
//
// The values at the keys live in a dense array of the packed length when it is not much longer
// than A; otherwise in an open-addressing table with the keys not yet reached in a heap (each key
// enters the heap once, when its first product creates it), so that the work is one probe per
// product and one heap step per distinct key.
//
// On a pool, a block's products are spread over it, each task owning a range of target keys;
// the arithmetic is exact, so the result does not depend on the order of the subtractions or on
// the number of threads. cofactors() runs such divisions one after the other over the whole
// pool, and other divisions of A and B side by side.
#include "mpoly/exact_div.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <queue>
#include <vector>

namespace gcd6::mpoly::exactdiv {

namespace {

using u64 = std::uint64_t;
using i64 = std::int64_t;
using i128 = __int128;
using u128 = unsigned __int128;

// A dense array takes the values while the packed length is at most kDenseRatio times A's terms
// plus kDenseSmall, and at most kDenseMax entries (16 bytes each: 128 MiB).
constexpr u64 kDenseRatio = 256;
constexpr u64 kDenseSmall = u64{1} << 16;
constexpr u64 kDenseMax = u64{1} << 24;
// (mixed-v5-g2000c10-cofactor5000: a quotient of about 10 terms, 4 * 10^6 keys: the array
// 2.5 ms, the heap well under 1.)
constexpr double kDenseWork = 4;
// Leave the check to the packed division modulo primes when the quotient, as dense in its box as
// A is in A's, has more than kTermWork times the packed length of products with G (there the
// division by transform products is the faster; the packed check's own rule).
constexpr double kTermWork = 48;

// The dense division runs in blocks (run_blocks) when G's two leading keys are at least
// kBlockGap apart; a run of a block's quotient terms spans fewer than kRun keys (power-v4-k20's
// certificate on one thread: 2^10 131 ms, 2^12 129, 2^14 141), and a block's products go to
// the pool from kBlockWork.
constexpr u64 kBlockGap = 64;
constexpr u64 kRun = u64{1} << 12;
constexpr std::size_t kBlockWork = std::size_t{1} << 16;

// The hashed table starts at the power of two at or above 3 #A slots, and takes the division
// only while that is at most kHashBytes: past it, its probes miss the caches, and the heap
// division over Z (mpoly.cpp), which holds one heap entry a quotient term and reads A in order,
// is the faster (sparse-v8d15g4000c170: #A = 680 000, #Q = 170; the table 2-3 times slower).
constexpr std::size_t kHashBytes = std::size_t{8} << 20;
// And only while the products, estimated, are at least kHashReuse times A's terms: each of A's
// terms costs the table an insertion and a probe, but the heap little (sparse-v6d10g100c500:
// two products a term, the table 11.6 ms, the heap 5.9; sparse-v6d12g1000c50: one a term, 14.1
// against 5.3; power-v7-k5: 32 a term, the table 5 ms, the heap 40).
constexpr double kHashReuse = 8;
// And only where G's shifts overlap (overlap() below) at least kHashOverlap times: where they do
// not, each product lands on a key of its own, one a term of A (sparse-v6d12g1000c50: the
// estimate above gives 650 quotient terms for its 50; G's overlap 1.0, power-v7-k5's 3.4).
constexpr double kHashOverlap = 2;
std::size_t table_slots(std::size_t terms) {
  std::size_t cap = 64;
  while (cap < 3 * terms) cap *= 2;
  return cap;
}

constexpr i128 kDigitMax = i128{1} << 62;
// 64-bit values are tried first when the bound leaves quotient terms at least this many bits.
constexpr std::size_t kNarrowBits = 8;

std::size_t bits(const mpz_class& c) { return mpz_sizeinbase(c.get_mpz_t(), 2); }

// The numbering of monomials below a's degrees, and the quotient's degrees.
struct Keys {
  std::vector<u64> weight;
  std::vector<Exp> qdeg;
  u64 span = 1;  // the product of the radices, below 2^63
  u64 key(const Exp* e) const {
    u64 k = 0;
    for (std::size_t i = 0; i < weight.size(); ++i) k += weight[i] * e[i];
    return k;
  }
  // The digits of quotient key k within the quotient's degrees.
  bool within(u64 k) const {
    for (std::size_t i = 0; i < weight.size(); ++i) {
      if (k / weight[i] > qdeg[i]) return false;
      k %= weight[i];
    }
    return true;
  }
};

// 0: b does not divide a (a degree), 1: keys ready, -1: the monomials do not number in a word.
int numbering(const std::vector<Exp>& da, const std::vector<Exp>& db, Keys& K) {
  const std::size_t n = da.size();
  K.weight.assign(n, 0);
  K.qdeg.assign(n, 0);
  u128 w = 1;
  for (std::size_t i = n; i-- > 0;) {
    if (db[i] > da[i]) return 0;
    K.qdeg[i] = da[i] - db[i];
    K.weight[i] = static_cast<u64>(w);
    w *= u128{da[i]} + 1;  // da[i] < 2^63, w < 2^63 before: the product stays below 2^126
    if (w >> 63 != 0) return -1;
  }
  K.span = static_cast<u64>(w);
  return 1;
}

// The sizes the bounds above read: the bits of |A|_inf and |G|_inf, lg with 2^lg > #G. G's
// first (divisor(): false when they rule words out), then A's, each pass left as soon as a
// coefficient rules words out.
struct Sizes {
  std::size_t abits = 0, bg = 0, lg = 1;
  bool wide = false;  // the 128-bit bounds hold
  bool divisor(const MPoly& b) {
    for (const mpz_class& c : b.coefs)
      if ((bg = std::max(bg, bits(c))) > 62) return false;
    while ((std::size_t{1} << lg) <= b.size()) ++lg;
    return bg + 62 + lg <= 125 || bg + lg + kNarrowBits <= 62;
  }
  void dividend(const MPoly& a) {
    for (const mpz_class& c : a.coefs)
      if ((abits = std::max(abits, bits(c))) >= 120) return;
    wide = bg + 62 + lg <= 125;
  }
  bool narrow() const { return abits < 62 && bg + lg + kNarrowBits <= 62; }
};

i128 to_i128(const mpz_class& c) {  // |c| < 2^120
  const mpz_srcptr z = c.get_mpz_t();
  u128 m = mpz_getlimbn(z, 0);
  if (mpz_size(z) > 1) m |= static_cast<u128>(mpz_getlimbn(z, 1)) << 64;
  return mpz_sgn(z) < 0 ? -static_cast<i128>(m) : static_cast<i128>(m);
}

// The block a thread keeps between divisions: a fresh block of tens of megabytes costs more in
// page faults than the division that fills it (power-v5-k10's certificate: 12 ms kept, 40 ms
// fresh, on a loaded machine). One block a thread, of kKeepMin to kKeepMax bytes, the larger
// kept; past kKeepLazy the kernel may take its pages back meanwhile (MADV_FREE); freed when
// the thread ends. Checked builds keep nothing, so that AddressSanitizer sees exact sizes.
#if !defined(GCD6_CHECKED)
constexpr std::size_t kKeepMin = std::size_t{2} << 20, kKeepMax = std::size_t{1} << 30,
                      kKeepLazy = std::size_t{64} << 20;
struct Kept {
  void* p = nullptr;
  std::size_t bytes = 0;
  Kept() = default;
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() { std::free(p); }
};
Kept& kept() {
  thread_local Kept k;
  return k;
}
#endif
void* take(std::size_t& bytes) {
#if !defined(GCD6_CHECKED)
  if (bytes >= kKeepMin) {
    bytes = (bytes + kKeepMin - 1) / kKeepMin * kKeepMin;
    Kept& k = kept();
    if (k.p != nullptr && k.bytes >= bytes) {
      void* p = k.p;
      bytes = k.bytes;
      k.p = nullptr;
      k.bytes = 0;
      return p;
    }
    void* p = std::aligned_alloc(kKeepMin, bytes);
#if defined(MADV_HUGEPAGE)
    if (p != nullptr) (void)madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
  }
#endif
  return std::aligned_alloc(64, bytes);
}
void give(void* p, std::size_t bytes) {
  (void)bytes;
#if !defined(GCD6_CHECKED)
  if (p != nullptr && bytes >= kKeepMin && bytes <= kKeepMax) {
    Kept& k = kept();
    if (k.bytes < bytes) {
#if defined(MADV_FREE)
      if (bytes > kKeepLazy) (void)madvise(p, bytes, MADV_FREE);
#endif
      std::free(k.p);
      k.p = p;
      k.bytes = bytes;
      return;
    }
  }
#endif
  std::free(p);
}

// A zeroed array of len values; null when the memory cannot be had. With a pool, the zeroing
// (which faults a fresh block in) is spread over it in pieces of 2 MiB.
template <class Acc>
class Array {
 public:
  explicit Array(u64 len, Pool* pool = nullptr) : len_(len) {
    bytes_ = std::max<std::size_t>(64, (len * sizeof(Acc) + 63) / 64 * 64);
    p_ = static_cast<Acc*>(take(bytes_));
    if (p_ == nullptr) return;
    char* c = reinterpret_cast<char*>(p_);
    const std::size_t bytes = len * sizeof(Acc);
    constexpr std::size_t kPiece = std::size_t{1} << 21;
    if (pool == nullptr || pool->threads() < 2 || bytes < 2 * kPiece) {
      std::memset(c, 0, bytes);
      return;
    }
    const std::size_t pieces = (bytes + kPiece - 1) / kPiece;
    pool->run(pieces, [&](std::size_t i) {
      std::memset(c + i * kPiece, 0, std::min(kPiece, bytes - i * kPiece));
    });
  }
  ~Array() { give(p_, bytes_); }
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  Acc* data() { return p_; }
  u64 size() const { return len_; }

 private:
  Acc* p_ = nullptr;
  std::size_t bytes_ = 0;
  u64 len_;
};

// The divisor's keys and coefficients, its leading term apart.
struct Divisor {
  std::vector<u64> k;  // keys of terms 1..#G-1, descending
  std::vector<i64> c;  // their coefficients
  u64 k0 = 0;
  i64 c0 = 0;
  Divisor(const MPoly& b, const Keys& K) {
    k0 = K.key(b.exp(0));
    c0 = b.coefs[0].get_si();
    for (std::size_t t = 1; t < b.size(); ++t) {
      k.push_back(K.key(b.exp(t)));
      c.push_back(b.coefs[t].get_si());
    }
  }
};

// The values in an array indexed by key.
template <class Acc>
class Dense {
 public:
  Dense(const MPoly& a, const Keys& K) : a_(K.key(a.exp(0)) + 1), v_(a_.data()) {
    if (v_ == nullptr) return;
    for (std::size_t t = 0; t < a.size(); ++t)
      v_[K.key(a.exp(t))] = static_cast<Acc>(to_i128(a.coefs[t]));
    pos_ = static_cast<long>(a_.size()) - 1;
  }
  bool ok() const { return v_ != nullptr; }
  // The next key down holding a nonzero value.
  bool next(u64& k, Acc& c) {
    while (pos_ >= 0 && v_[static_cast<std::size_t>(pos_)] == 0) --pos_;
    if (pos_ < 0) return false;
    k = static_cast<u64>(pos_);
    c = v_[static_cast<std::size_t>(pos_--)];
    return true;
  }
  // Subtracts q * G's other terms, shifted by key base.
  void sub(u64 base, i64 q, const Divisor& D) {
    Acc* v = v_ + base;
    const u64* k = D.k.data();
    const i64* c = D.c.data();
    const std::size_t m = D.k.size();
    for (std::size_t t = 0; t < m; ++t) v[k[t]] -= static_cast<Acc>(q) * c[t];
  }

 private:
  Array<Acc> a_;
  Acc* v_;
  long pos_ = -1;
};

// The values in an open-addressing table, each key beside its value; the keys below the current
// one that A does not hold wait in a heap, each once.
template <class Acc>
class Hashed {
 public:
  Hashed(const MPoly& a, const Keys& K) : ka_(a.size()) {
    for (std::size_t t = 0; t < a.size(); ++t) ka_[t] = K.key(a.exp(t));
    grow(table_slots(a.size()));
    for (std::size_t t = 0; t < a.size(); ++t)
      s_[slot(ka_[t])].v = static_cast<Acc>(to_i128(a.coefs[t]));
  }
  bool ok() const { return true; }
  bool next(u64& k, Acc& c) {
    const bool from_a = ai_ < ka_.size();
    if (!from_a && heap_.empty()) return false;
    if (from_a && (heap_.empty() || ka_[ai_] > heap_.top())) {
      k = ka_[ai_++];
    } else {
      k = heap_.top();
      heap_.pop();
    }
    cur_ = k;
    std::size_t s = hash(k);
    while (s_[s].k != k) s = (s + 1) & mask_;
    c = s_[s].v;
    return true;
  }
  void sub(u64 base, i64 q, const Divisor& D) {
    const u64* k = D.k.data();
    const i64* c = D.c.data();
    const std::size_t m = D.k.size();
    for (std::size_t t = 0; t < m; ++t) {
      const u64 key = base + k[t];
      std::size_t s = hash(key);
      while (s_[s].k != key && s_[s].k != kEmpty) s = (s + 1) & mask_;
      if (s_[s].k == kEmpty) {
        if (2 * (used_ + 1) > s_.size()) {
          grow(s_.size());  // keeps only the keys still to come
          s = slot(key);
        } else {
          s_[s] = {key, 0};
          ++used_;
        }
        heap_.push(key);
      }
      s_[s].v -= static_cast<Acc>(q) * c[t];
    }
  }

 private:
  struct Slot {
    u64 k;
    Acc v;
  };
  static constexpr u64 kEmpty = ~u64{0};  // no key: keys are below 2^63
  std::size_t hash(u64 k) const {
    return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  // The slot of key k, which the table may not hold yet.
  std::size_t slot(u64 k) {
    std::size_t s = hash(k);
    while (s_[s].k != k && s_[s].k != kEmpty) s = (s + 1) & mask_;
    if (s_[s].k == kEmpty) {
      s_[s] = {k, 0};
      ++used_;
    }
    return s;
  }
  // A table of at least want slots and 4 per live key, holding the keys below the current one
  // (the keys at and above it are never read again).
  void grow(std::size_t want) {
    std::vector<Slot> old = std::move(s_);
    std::size_t live = 0;
    for (const Slot& x : old) live += x.k != kEmpty && x.k < cur_;
    std::size_t cap = 64;
    while (cap < want || cap < 4 * live) cap *= 2;
    s_.assign(cap, Slot{kEmpty, 0});
    mask_ = cap - 1;
    shift_ = 64 - __builtin_ctzll(cap);
    used_ = 0;
    for (const Slot& x : old)
      if (x.k != kEmpty && x.k < cur_) s_[slot(x.k)].v = x.v;
  }

  std::vector<u64> ka_;  // A's keys, descending
  std::size_t ai_ = 0;
  std::priority_queue<u64> heap_;
  std::vector<Slot> s_;
  std::size_t mask_ = 0, used_ = 0;
  int shift_ = 64;
  u64 cur_ = kEmpty;
};

// The quotient's term from value c at key k: kDivides with its key and coefficient, or why not.
Result digit(u64 k, i128 c, const Divisor& D, const Keys& K, i128 qmax, u64& key, i64& coef) {
  if (k < D.k0) return Result::kNot;  // a nonzero remainder
  key = k - D.k0;
  if (!K.within(key)) return Result::kNot;
  i128 v = c;
  if (D.c0 == -1) {
    v = -c;
  } else if (D.c0 != 1) {
    if (c % D.c0 != 0) return Result::kNot;
    v = c / D.c0;
  }
  if (v >= qmax || v <= -qmax) return Result::kUnfit;
  coef = static_cast<i64>(v);
  return Result::kDivides;
}

MPoly quotient(const MPoly& a, const Keys& K, const std::vector<u64>& qk,
               const std::vector<i64>& qc) {
  const std::size_t n = a.vars.size();
  MPoly q;
  q.vars = a.vars;
  q.exps.resize(qk.size() * n);
  q.coefs.reserve(qk.size());
  for (std::size_t j = 0; j < qk.size(); ++j) {
    u64 key = qk[j];
    Exp* e = q.exps.data() + j * n;
    for (std::size_t i = 0; i < n; ++i) {
      e[i] = static_cast<Exp>(key / K.weight[i]);
      key %= K.weight[i];
    }
    q.coefs.emplace_back(static_cast<long>(qc[j]));
  }
  return q;
}

// One term at a time: each subtracts its products with G's other terms.
template <class Acc, template <class> class Values>
Result run(const MPoly& a, const MPoly& b, const Keys& K, i128 qmax, MPoly& q) {
  const Divisor D(b, K);
  Values<Acc> vals(a, K);
  if (!vals.ok()) return Result::kUnfit;
  std::vector<u64> qk;
  std::vector<i64> qc;
  u64 k, key;
  Acc c;
  i64 coef;
  while (vals.next(k, c)) {
    if (c == 0) continue;
    if (const Result r = digit(k, c, D, K, qmax, key, coef); r != Result::kDivides) return r;
    qk.push_back(key);
    qc.push_back(coef);
    vals.sub(key, coef, D);
  }
  q = quotient(a, K, qk, qc);
  return Result::kDivides;
}

// In blocks, on the dense array: a quotient term at key k sends G's other terms to keys at most
// k - gap, gap = key(lm G) - key(G's second term), so the terms of a block of gap keys do not
// feed one another. Each block's terms are read off first; their products are then subtracted
// G's term by G's term over runs of the block's terms whose targets span at most kRun keys, so
// that one run's targets stay in cache while G's terms pass over them.
template <class Acc>
Result run_blocks(const MPoly& a, const MPoly& b, const Keys& K, i128 qmax, Pool* pool, MPoly& q) {
  const Divisor D(b, K);
  Array<Acc> arr(K.key(a.exp(0)) + 1, pool);
  Acc* v = arr.data();
  if (v == nullptr) return Result::kUnfit;
  for (std::size_t t = 0; t < a.size(); ++t)
    v[K.key(a.exp(t))] = static_cast<Acc>(to_i128(a.coefs[t]));
  const u64 gap = D.k0 - D.k[0];
  std::vector<u64> qk;
  std::vector<i64> qc;
  std::vector<std::size_t> runs;
  const std::size_t m = D.k.size();
  // Subtracts the products of the block's runs with G's other terms whose keys lie in [lo, hi).
  // In a run the keys descend; so do G's, so the terms t that reach the range are consecutive.
  auto apply = [&](u64 lo, u64 hi) {
    for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
      const u64* rk = qk.data() + runs[r];
      const i64* rc = qc.data() + runs[r];
      const std::size_t len = runs[r + 1] - runs[r];
      const u64 top_k = rk[0], low_k = rk[len - 1];
      // The first t with low_k + k[t] < hi.
      std::size_t t = static_cast<std::size_t>(
          std::partition_point(D.k.begin(), D.k.end(), [&](u64 x) { return low_k + x >= hi; }) -
          D.k.begin());
      for (; t < m && top_k + D.k[t] >= lo; ++t) {
        Acc* w = v + D.k[t];
        const i64 c = D.c[t];
        if (top_k + D.k[t] < hi && low_k + D.k[t] >= lo) {
          for (std::size_t j = 0; j < len; ++j) w[rk[j]] -= static_cast<Acc>(rc[j]) * c;
        } else {
          for (std::size_t j = 0; j < len; ++j) {
            const u64 x = rk[j] + D.k[t];
            if (x >= lo && x < hi) w[rk[j]] -= static_cast<Acc>(rc[j]) * c;
          }
        }
      }
    }
  };
  for (u64 top = arr.size(); top > D.k0;) {
    const u64 lo = top - std::min(gap, top - D.k0);  // the block is [lo, top)
    const std::size_t first = qk.size();
    for (u64 k = top; k-- > lo;) {
      if (v[k] == 0) continue;
      u64 key;
      i64 coef;
      if (const Result r = digit(k, v[k], D, K, qmax, key, coef); r != Result::kDivides) return r;
      qk.push_back(key);
      qc.push_back(coef);
    }
    top = lo;
    if (qk.size() == first) continue;
    // The runs of the block's terms: [runs[i], runs[i + 1]).
    runs.clear();
    for (std::size_t r0 = first; r0 < qk.size();) {
      runs.push_back(r0);
      std::size_t r1 = r0 + 1;
      while (r1 < qk.size() && qk[r0] - qk[r1] < kRun) ++r1;
      r0 = r1;
    }
    runs.push_back(qk.size());
    const std::size_t work = (qk.size() - first) * m;
    if (pool == nullptr || pool->threads() < 2 || work < kBlockWork) {
      apply(0, ~u64{0});
      continue;
    }
    // On the pool, each task owns a range of target keys, so no two write the same value.
    const u64 t0 = qk.back() + (m ? D.k.back() : 0), t1 = qk[first] + (m ? D.k[0] : 0) + 1;
    const std::size_t pieces = 4 * static_cast<std::size_t>(pool->threads());
    pool->run(pieces, [&](std::size_t c) {
      apply(t0 + (t1 - t0) * c / pieces, t0 + (t1 - t0) * (c + 1) / pieces);
    });
  }
  for (u64 k = 0; k < D.k0; ++k)
    if (v[k] != 0) return Result::kNot;  // a nonzero remainder
  q = quotient(a, K, qk, qc);
  return Result::kDivides;
}

bool dense(const MPoly& a, const Keys& K);
bool dense(const MPoly& a, const MPoly& b, const Keys& K);

template <class Acc>
Result with(const MPoly& a, const MPoly& b, const Keys& K, bool is_dense, i128 qmax, Pool* pool,
            MPoly& q) {
  if (!is_dense) {
    if (table_slots(a.size()) * 2 * sizeof(Acc) > kHashBytes) return Result::kUnfit;
    return run<Acc, Hashed>(a, b, K, qmax, q);
  }
  if (b.size() > 1 && K.key(b.exp(0)) - K.key(b.exp(1)) >= kBlockGap)
    return run_blocks<Acc>(a, b, K, qmax, pool, q);
  return run<Acc, Dense>(a, b, K, qmax, q);
}

// Whether the hashed table takes a / b: its size, and the products against A's terms, with the
// quotient's terms estimated as dense in its box as A's are in A's.
// The quotient's terms, estimated as dense among the monomials of its total degree as A's are
// among those of A's (for n variables and total degree d there are C(d + n, n)), and in its box
// as A's in A's box: the smaller of the two, and at least one.
double quotient_terms(const MPoly& a, const MPoly& b, const Keys& K) {
  double qbox = 1;
  for (Exp e : K.qdeg) qbox *= 1.0 + static_cast<double>(e);
  double q = qbox * static_cast<double>(a.size()) / static_cast<double>(K.span);
  auto total = [](const MPoly& f) {
    Exp d = 0;
    for (std::size_t t = 0; t < f.size(); ++t) {
      Exp s = 0;
      for (int i = 0; i < f.n(); ++i) s += f.exp(t)[i];  // the key fits a word: no wrap
      d = std::max(d, s);
    }
    return static_cast<double>(d);
  };
  const double n = static_cast<double>(a.n()), da = total(a), dq = da - total(b);
  // log C(d + n, n) = sum over i = 1 .. n of log((d + i) / i); lgamma is not thread-safe.
  auto lc = [n](double d) {
    double l = 0;
    for (double i = 1; i <= n; ++i) l += std::log((d + i) / i);
    return l;
  };
  q = std::min(q, static_cast<double>(a.size()) * std::exp(lc(dq) - lc(da)));
  return std::max(1.0, q);
}

// How much G's shifts overlap: the sums of G's kOverlapLead leading keys with its first
// kOverlapSample keys, against the distinct ones among them. About 1 for G's terms in general
// position, towards kOverlapLead where G fills a simplex or a box.
constexpr std::size_t kOverlapLead = 8, kOverlapSample = 512;
double overlap(const MPoly& b, const Keys& K) {
  const std::size_t lead = std::min(kOverlapLead, b.size());
  std::vector<u64> sums;
  for (std::size_t t = 0; t < std::min(b.size(), kOverlapSample); ++t) {
    const u64 kt = K.key(b.exp(t));
    for (std::size_t s = 0; s < lead; ++s) sums.push_back(kt + K.key(b.exp(s)));
  }
  std::sort(sums.begin(), sums.end());
  const std::size_t distinct =
      static_cast<std::size_t>(std::unique(sums.begin(), sums.end()) - sums.begin());
  return static_cast<double>(sums.size()) / static_cast<double>(distinct);
}

bool hashed(const MPoly& a, const MPoly& b, const Keys& K) {
  if (table_slots(a.size()) * 2 * sizeof(i64) > kHashBytes || overlap(b, K) < kHashOverlap)
    return false;
  return static_cast<double>(b.size()) * quotient_terms(a, b, K) >=
         kHashReuse * static_cast<double>(a.size());
}

bool dense(const MPoly& a, const Keys& K) {
  const u64 len = K.key(a.exp(0)) + 1;
  return len <= kDenseMax && len <= kDenseRatio * a.size() + kDenseSmall;
}

// The dense array when it suits A, and the products, estimated, are at least a kDenseWork-th of
// its length: it is zeroed and passed over once, which the heap does not pay.
bool dense(const MPoly& a, const MPoly& b, const Keys& K) {
  if (!dense(a, K)) return false;
  const double len = static_cast<double>(K.key(a.exp(0)) + 1);
  return static_cast<double>(b.size()) * quotient_terms(a, b, K) * kDenseWork >= len;
}

}  // namespace

namespace {

// How a / b divides: the keys, the sizes and the way, each found once.
struct Plan {
  Result r = Result::kDivides;  // kDivides: divide as below; else the answer already
  Keys K;
  std::size_t abits = 0, bg = 0, lg = 1;
  bool narrow = false, wide = false, blocks = false, is_dense = false;
  // da: a's degrees when the caller has them.
  Plan(const MPoly& a, const MPoly& b, const std::vector<Exp>& db, const std::vector<Exp>* da) {
    // G's sizes first, then the degrees and the way from the exponents alone, then A's sizes.
    Sizes s;
    if (!s.divisor(b)) {
      r = Result::kUnfit;
      return;
    }
    if (const int n = numbering(da ? *da : degrees(a), db, K); n <= 0) {
      r = n == 0 ? Result::kNot : Result::kUnfit;
      return;
    }
    is_dense = dense(a, b, K);
    if (!is_dense && !hashed(a, b, K)) {
      r = Result::kUnfit;
      return;
    }
    s.dividend(a);
    abits = s.abits;
    bg = s.bg;
    lg = s.lg;
    // 64-bit values unless the quotient's leading coefficient already passes their bound.
    narrow = s.narrow() && bits(mpz_class(a.coefs[0] / b.coefs[0])) < 62 - bg - lg;
    wide = s.wide && (is_dense || table_slots(a.size()) * 2 * sizeof(i128) <= kHashBytes);
    if (!narrow && !wide) r = Result::kUnfit;
    blocks = is_dense && b.size() > 1 && K.key(b.exp(0)) - K.key(b.exp(1)) >= kBlockGap;
  }
  Result run(const MPoly& a, const MPoly& b, MPoly& q, Pool* pool) const {
    if (r != Result::kDivides) return r;
    // In words while the bound allows quotient terms of kNarrowBits: 64-bit values then.
    if (narrow) {
      const int qbits = 62 - static_cast<int>(bg + lg);
      const Result x = with<i64>(a, b, K, is_dense, i128{1} << qbits, pool, q);
      if (x != Result::kUnfit) return x;
    }
    if (!wide) return Result::kUnfit;
    return with<i128>(a, b, K, is_dense, kDigitMax, pool, q);
  }
};

}  // namespace

Result divide(const MPoly& a, const MPoly& b, MPoly& q, Pool* pool, const std::vector<Exp>* da) {
  if (a.is_zero()) {
    q = MPoly{};
    q.vars = a.vars;
    return Result::kDivides;
  }
  return Plan(a, b, degrees(b), da).run(a, b, q, pool);
}

Result cofactors(const MPoly& A, const MPoly& B, const MPoly& G, MPoly& abar, MPoly& bbar,
                 Pool* pool) {
  const MPoly* f[2] = {&A, &B};
  MPoly* out[2] = {&abar, &bbar};
  const auto dg = degrees(G);
  std::optional<Plan> plans[2];
  bool blocks = true;  // each division runs in blocks, which can spread over the pool
  // The two plans side by side: each reads its dividend's exponents and coefficients once.
  auto plan = [&](std::size_t j) {
    if (!f[j]->is_zero()) plans[j].emplace(*f[j], G, dg, nullptr);
  };
  if (pool && pool->threads() > 1)
    pool->run(2, plan);
  else
    for (std::size_t j = 0; j < 2; ++j) plan(j);
  for (const auto& P : plans)
    if (P && P->r != Result::kDivides) return P->r;
  for (int j = 0; j < 2; ++j) {
    if (f[j]->is_zero()) continue;
    const Plan& P = *plans[j];
    // The estimate of the packed check's rule: past it, its transform division is the faster.
    double qbox = 1, box = 1;
    for (std::size_t i = 0; i < dg.size(); ++i) {
      qbox *= 1.0 + static_cast<double>(P.K.qdeg[i]);
      box *= 1.0 + static_cast<double>(P.K.qdeg[i] + dg[i]);
    }
    const double q = qbox * static_cast<double>(f[j]->size()) / box;
    if (P.is_dense && static_cast<double>(G.size()) * q >
                          kTermWork * static_cast<double>(P.K.key(f[j]->exp(0)) + 1))
      return Result::kUnfit;
    blocks = blocks && P.blocks;
  }
  // With more threads than the two divisions, divisions in blocks run one after the other,
  // each over the whole pool; otherwise side by side.
  const int threads = pool ? pool->threads() : 1;
  const bool spread = threads > 2 && blocks;
  Result r[2] = {Result::kDivides, Result::kDivides};
  auto one = [&](std::size_t j) {
    if (f[j]->is_zero()) {
      *out[j] = MPoly{};
      out[j]->vars = f[j]->vars;
    } else {
      r[j] = plans[j]->run(*f[j], G, *out[j], spread ? pool : nullptr);
    }
  };
  if (threads > 1 && !spread && !A.is_zero() && !B.is_zero())
    pool->run(2, one);
  else
    for (std::size_t j = 0; j < 2; ++j) one(j);
  for (Result x : r)
    if (x == Result::kNot) return Result::kNot;
  for (Result x : r)
    if (x == Result::kUnfit) return Result::kUnfit;
  return Result::kDivides;
}

}  // namespace gcd6::mpoly::exactdiv
