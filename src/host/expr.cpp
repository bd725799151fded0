// Expression and list evaluation: sums, products with integer exponents,
// variables, packed polynomials and integers, modulo p, with every failure
// returned as a negative code.
#include <cstdio>
#include <cstdlib>

#include "host/host.hpp"

namespace gcd6::host {

long eval_node(UINT64 f, const Ctx& c) {
  if (is_imm(f)) return static_cast<long>(reduce(imm_value(f), c.p));
  const UINT64* o = reinterpret_cast<const UINT64*>(f);
  const long len = length_of(o);
  switch (id_of(o)) {
    case kSum: {
      u64 acc = 0;
      for (long i = 1; i < len; i += 2) {
        // A pair cut short by the length has no coefficient to read.
        if (i + 1 >= len) return -1;
        const long a = eval_node(o[i], c);
        const long b = eval_node(o[i + 1], c);
        if (a < 0 || b < 0) return -1;
        acc = field::addu(acc, field::mulrec(static_cast<u64>(a), static_cast<u64>(b), c.R), c.p);
      }
      return static_cast<long>(acc);
    }
    case kProduct: {
      u64 acc = 1;
      for (long i = 1; i < len; i += 2) {
        if (i + 1 >= len) return -1;
        const UINT64 ew = o[i + 1];
        if (!is_imm(ew)) return -1;
        const i64 k = imm_value(ew);
        const i64 ak = k < 0 ? -k : k;
        const int h = indexofx(c.X, c.L, o[i]);
        long val;
        if (h != 0) {
          if (c.bound != nullptr && ak > c.bound[h])
            val = powmodP64s(c.vals[h], ak, static_cast<long>(c.p), c.R);
          else
            val = c.P[h][ak];
        } else {
          const long r = eval_node(o[i], c);
          if (r < 0) return r;
          val = powmodP64s(r, ak, static_cast<long>(c.p), c.R);
        }
        if (k < 0) {
          if (val == 0) {
            std::puts("division by zero");
            return -2;
          }
          val = modinv64s(val, static_cast<long>(c.p));
        }
        acc = field::mulrec(acc, static_cast<u64>(val), c.R);
      }
      return static_cast<long>(acc);
    }
    case kVariable:
    case kVariableAlt: {
      if (c.L <= 1) return -4;
      const int h = indexofx(c.X, c.L, f);
      if (h == 0) return -4;
      if (c.bound != nullptr && c.bound[h] < 1) return c.vals[h];
      return c.P[h][1];
    }
    case kPoly:
      return eval_poly(o, c.X, c.L, c.P, c.bound, c.vals, c.p, c.R);
    default:
      std::printf("idfail=%d\n", id_of(o));
      return -1;
  }
}

namespace {

// Point values, table pointers and degree bounds indexed like X: on the stack
// for up to 63 variables, from the heap beyond. Released by the destructor.
class Frame {
 public:
  explicit Frame(long L) {
    if (L > kStack) {
      heap_ = array(3 * L);
      vals = heap_;
      bound = heap_ + L;
      P = reinterpret_cast<long**>(heap_ + 2 * L);
    }
  }
  ~Frame() { std::free(heap_); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  static constexpr long kStack = 64;
  long vals_s[kStack];
  long bound_s[kStack];
  long* P_s[kStack];
  long* vals = vals_s;
  long* bound = bound_s;
  long** P = P_s;

 private:
  long* heap_ = nullptr;
};

// One block for all tables: table i has bound[i] + 1 words, entry k =
// vals[i]^k mod p. Pre: bound[1..L-1] >= 0. Fatal: "out of memory", also when
// the total does not fit the address space.
long* fill_tables(Frame& fr, long L, const recip_t& R) {
  unsigned __int128 total = 0;
  for (long i = 1; i < L; ++i) total += static_cast<unsigned long>(fr.bound[i]) + 1;
  if (total > static_cast<unsigned __int128>(SIZE_MAX / 8)) fatal("out of memory");
  long* block = array(static_cast<long>(total));
  long* t = block;
  for (long i = 1; i < L; ++i) {
    const long d = fr.bound[i];
    const u64 vs = static_cast<u64>(fr.vals[i]) << R.shift;
    fr.P[i] = t;
    t[0] = 1;
    if (d >= 1) t[1] = fr.vals[i];
    for (long k = 2; k <= d; ++k)
      t[k] = static_cast<long>(field::mulrec_shifted(static_cast<u64>(t[k - 1]), vs, R));
    t += d + 1;
  }
  return block;
}

// The sequence behind a list: word 1 of a DAG_LIST long enough to have one
// that is an object, else nullptr.
const UINT64* seq_of(const UINT64* list) {
  if (!is_type(list, kList) || length_of(list) < 2) return nullptr;
  return as_object(list[1]);
}

long eval_lists(const UINT64* F, const UINT64* X, const UINT64* A, const UINT64* D, long* out,
                UINT64 p, bool wide_rows) {
  const recip_t R = recip1(p);
  const UINT64* Xs = seq_of(X);
  if (Xs == nullptr) return -1;
  const UINT64* As = seq_of(A);
  if (As == nullptr) return -2;
  const long L = length_of(Xs);
  if (length_of(As) != L) return -3;
  Frame fr(L);
  for (long i = 1; i < L; ++i) {
    if (!is_imm(As[i])) return -4;
    fr.vals[i] = static_cast<long>(reduce(imm_value(As[i]), p));
  }
  const UINT64* Ds = seq_of(D);
  if (Ds == nullptr) return -5;
  if (length_of(Ds) != L) return -6;
  const UINT64* Fs = seq_of(F);
  if (Fs == nullptr) return -7;
  const long M = length_of(Fs);
  long K = 0;
  for (long j = 1; j < M; ++j) {
    const UINT64* s = is_type(Fs[j], kList) ? seq_of(as_object(Fs[j])) : nullptr;
    if (s == nullptr) {
      std::puts("list expected");
      return -9;
    }
    if (j == 1) {
      K = length_of(s);
    } else if (!wide_rows) {
      if (length_of(s) != K) {
        std::puts("lists must be same length");
        return -10;
      }
    } else if (length_of(s) < K) {
      // Every list is read for K - 1 expressions: a shorter one has too few.
      return -10;
    }
  }
  for (long i = 1; i < L; ++i) {
    const UINT64 d = Ds[i];
    if (!is_imm(d) || imm_value(d) < 0) return -10;
    fr.bound[i] = imm_value(d);
  }
  long* block = fill_tables(fr, L, R);
  const Ctx c{Xs, static_cast<int>(L), fr.vals, fr.P, fr.bound, p, R};
  const long stride = wide_rows ? M : M - 1;
  for (long j = 1; j < M; ++j) {
    const UINT64* s = seq_of(as_object(Fs[j]));
    for (long t = 1; t < K; ++t) {
      const long r = eval_node(s[t], c);
      if (r < 0) {
        std::free(block);
        return r;
      }
      out[(j - 1) * stride + (t - 1)] = r;
    }
  }
  std::free(block);
  return 1;
}

}  // namespace
}  // namespace gcd6::host

using namespace gcd6;
using namespace gcd6::host;

extern "C" {

// Value of the expression f mod p: integers, DAG_SUM, DAG_PRODUCT (integer
// exponents, a negative one inverts), variables of X (P[h][1]) and DAG_POLY.
// Pre:     P[h][k] = (value of word h of X)^k mod p for every power k that f
//          takes of that variable (unchecked: a direct caller gives no
//          bounds); R = recip1(p); p prime. vals is not read.
// Returns: the value in [0, p), or -1 (a failing term of a sum, a non-immediate
//          exponent, a pair cut short by the length, an unknown type id after
//          "idfail=%d"), -2 after "division by zero", -4 (a variable not in
//          X), -7 (a rejected DAG_POLY), or the code of a failing base.
long evalrec(UINT64 f, const UINT64* X, const long* vals, long** P, UINT64 p, recip_t R) {
  const Ctx c{X, static_cast<int>(length_of(X)), vals, P, nullptr, p, R};
  return eval_node(f, c);
}

// Value of f at the point: X, A, D are DAG_LISTs of the variables, their
// values (immediates, any sign) and the largest powers used (tables are sized
// from them; a power above its bound is raised directly).
// Scratch: one table block from array(), freed before returning; point values
//          on the stack up to 63 variables, from array() beyond.
// Returns: the value, or -2..-10 for bad lists (tested in order, before any
//          evaluation: X -2/-3, A -4/-5, a missing or non-immediate value -6,
//          D -7/-8, D's length -9, a non-immediate or negative bound -10),
//          else what evalrec returns.
long eval64s(UINT64 f, const UINT64* X, const UINT64* A, const UINT64* D, UINT64 p) {
  const recip_t R = recip1(p);
  if (!is_type(X, kList)) return -2;
  const UINT64* Xs = length_of(X) >= 2 ? as_object(X[1]) : nullptr;
  if (!is_type(Xs, kSequence)) return -3;
  if (!is_type(A, kList)) return -4;
  const UINT64* As = length_of(A) >= 2 ? as_object(A[1]) : nullptr;
  if (!is_type(As, kSequence)) return -5;
  const long L = length_of(Xs);
  const long LA = length_of(As);
  Frame fr(L);
  for (long i = 1; i < L; ++i) {
    // A sequence of values shorter than the variables lacks the value of x(i).
    if (i >= LA || !is_imm(As[i])) return -6;
    fr.vals[i] = static_cast<long>(reduce(imm_value(As[i]), p));
  }
  if (!is_type(D, kList)) return -7;
  const UINT64* Ds = length_of(D) >= 2 ? as_object(D[1]) : nullptr;
  if (!is_type(Ds, kSequence)) return -8;
  if (length_of(Ds) != L) return -9;
  for (long i = 1; i < L; ++i) {
    // A negative bound leaves no room for a table's entry 0.
    if (!is_imm(Ds[i]) || imm_value(Ds[i]) < 0) return -10;
    fr.bound[i] = imm_value(Ds[i]);
  }
  long* block = fill_tables(fr, L, R);
  const Ctx c{Xs, static_cast<int>(L), fr.vals, fr.P, fr.bound, p, R};
  const long res = eval_node(f, c);
  std::free(block);
  return res;
}

// out[(j-1)*(M-1) + t-1] = expression t of list j of F, for the M-1 lists of
// F, each of K-1 expressions. X, A, D as for eval64s.
// Room:    out holds (M-2)*(M-1) + K-1 words; entries before a failure stay.
// Returns: 1, or -1..-7 and -10 for bad lists (in order: X -1, A -2, A's length
//          -3, a value -4, D -5, D's length -6, F -7; "list expected" -9;
//          "lists must be same length" -10; a bad bound -10), else the code
//          of the first failing evaluation.
long evallists64s(const UINT64* F, const UINT64* X, const UINT64* A, const UINT64* D, long* out,
                  UINT64 p) {
  return eval_lists(F, X, A, D, out, p, false);
}

// As evallists64s with row stride M: out[(j-1)*M + t-1], K from the first
// list. Lists may be longer than the first; a shorter one returns -10 with
// nothing printed, before any evaluation.
// Room:    out holds (M-2)*M + K-1 words.
long myevallists64s(const UINT64* F, const UINT64* X, const UINT64* A, const UINT64* D, long* out,
                    UINT64 p) {
  return eval_lists(F, X, A, D, out, p, true);
}

}  // extern "C"
