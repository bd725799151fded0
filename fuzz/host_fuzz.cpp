// Fuzz target: random, partly malformed host-object graphs fed to eval64s,
// evallists64s and myevallists64s. Every word the graphs hold where an element
// word may be read is an immediate integer or the address of a real object, as
// in the host's memory; what varies is the types, lengths, exponents, bounds,
// lists and variable sets. Nothing may crash, trip a sanitizer, or stop the
// process; a list of one expression must agree with eval64s. The graphs share
// objects freely (an object is evaluated once per call, so the cost is the
// size of the graph, not of its unfolded tree) and hold chains thousands of
// levels deep. Calls whose degree bounds ask for more than 2^22 table words
// are left out: the library answers them with the orderly "out of memory" stop
// (tested on its own), which would end the run.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dag_builder.hpp"
#include "gcd6.h"

using namespace gcd6::stub;

namespace {

constexpr UINT64 kPrimes[] = {
    3, 11, 101, 1000003, 2305843009213693951ULL, 4611686018427387847ULL, 9223372036854775783ULL};
constexpr int kIds[] = {kDagVariable, kDagVariableAlt, kDagProduct, kDagSum, kDagPoly,
                        kDagSequence, kDagList,        0,           5,       63};
constexpr long kMaxTableWords = 1L << 22;

struct Graph {
  FuzzedDataProvider& in;
  Dag d;
  std::vector<UINT64> pool;  // every object, in building order
  std::vector<bool> packed;  // a DAG_POLY: its monomial words are data
  std::vector<UINT64> vars;
  long levels_left = 40000;

  explicit Graph(FuzzedDataProvider& p) : in(p) {}

  void add(UINT64 w, bool is_poly = false) {
    pool.push_back(w);
    packed.push_back(is_poly);
  }
  UINT64 small_imm() { return imm(in.ConsumeIntegralInRange<long>(-8, 8)); }
  UINT64 any_imm() { return in.ConsumeBool() ? small_imm() : imm(in.ConsumeIntegral<long>() >> 2); }
  // An element word: an immediate or any earlier object (a DAG_POLY unless
  // allow_packed is false).
  UINT64 element(bool allow_packed = true) {
    if (pool.empty() || in.ConsumeIntegralInRange<int>(0, 3) == 0) return any_imm();
    for (int tries = 0; tries < 3; ++tries) {
      const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1);
      if (allow_packed || !packed[k]) return pool[k];
    }
    return any_imm();
  }
  UINT64 variable_word() {
    if (vars.empty() || in.ConsumeIntegralInRange<int>(0, 7) == 0) {
      const UINT64 v = d.variable(in.ConsumeBool());
      add(v);
      return v;
    }
    return vars[in.ConsumeIntegralInRange<std::size_t>(0, vars.size() - 1)];
  }
  int exponent() {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
        return in.ConsumeIntegralInRange<int>(-3, 3);
      case 1:
        return in.ConsumeIntegralInRange<int>(0, 20);
      case 2:
        return in.ConsumeIntegralInRange<int>(-40, 40);
      default:
        return in.ConsumeIntegral<int>();
    }
  }

  void build_one() {
    const int kind = in.ConsumeIntegralInRange<int>(0, 9);
    switch (kind) {
      case 8: {  // a chain up to 20000 deep: f = f*c + e, or f = f^k * b
        UINT64 f = element();
        const bool sum = in.ConsumeBool();
        // At most 40000 levels per input in all, to keep the process small.
        const int depth = std::min<long>(
            levels_left, in.ConsumeIntegralInRange<int>(1, in.ConsumeBool() ? 40 : 20000));
        levels_left -= depth;
        const UINT64 c = element(), e = element();
        const int k = in.ConsumeIntegralInRange<int>(-2, 3);
        for (int i = 0; i < depth; ++i)
          f = sum ? d.sum({{f, c}, {e, imm(1)}}) : d.product({{f, k}, {e, 1}});
        add(f);
        break;
      }
      case 9: {  // doubling: f = f*c + f*c, or f = f^1 * f^k, up to 64 levels of sharing
        UINT64 f = element();
        const bool sum = in.ConsumeBool();
        const int levels = in.ConsumeIntegralInRange<int>(1, 64);
        const UINT64 c = element();
        const int k = in.ConsumeIntegralInRange<int>(-2, 2);
        for (int i = 0; i < levels; ++i)
          f = sum ? d.sum({{f, c}, {f, c}}) : d.product({{f, 1}, {f, k}});
        add(f);
        break;
      }
      case 0: {  // sum
        std::vector<UINT64> w;
        const int k = in.ConsumeIntegralInRange<int>(0, 8);
        for (int i = 0; i < k; ++i) {
          const UINT64 e = element();
          w.push_back(e);
        }
        add(d.object(kDagSum, w));
        break;
      }
      case 1: {  // product, variables as bases more often than not
        std::vector<UINT64> w;
        const int k = in.ConsumeIntegralInRange<int>(0, 4);
        for (int i = 0; i < k; ++i) {
          const UINT64 b = in.ConsumeBool() ? variable_word() : element();
          w.push_back(b);
          if (in.ConsumeIntegralInRange<int>(0, 15) == 0)
            w.push_back(element());  // an exponent that may not be immediate
          else if (i + 1 < k || in.ConsumeIntegralInRange<int>(0, 7) != 0)
            w.push_back(imm(exponent()));  // else the last pair is cut short
        }
        add(d.object(kDagProduct, w));
        break;
      }
      case 2: {  // packed polynomial over a set of variables (known, foreign, repeated)
        std::vector<UINT64> vs;
        const int n = in.ConsumeIntegralInRange<int>(0, in.ConsumeBool() ? 8 : 66);
        for (int i = 0; i < n; ++i) vs.push_back(variable_word());
        UINT64 seq;
        if (in.ConsumeIntegralInRange<int>(0, 9) == 0) {
          seq = element();  // not a sequence, or an immediate
        } else {
          seq = d.sequence(vs);
          add(seq);
        }
        std::vector<std::pair<UINT64, UINT64>> terms;
        const int t = in.ConsumeIntegralInRange<int>(0, 6);
        const int w = pack_width(n);
        for (int i = 0; i < t; ++i) {
          UINT64 m;
          if (in.ConsumeBool()) {
            std::vector<long> e(static_cast<std::size_t>(n));
            const long cap = w >= 64 || w == 0 ? 0 : (1L << std::min(w, 5)) - 1;
            for (auto& x : e) x = in.ConsumeIntegralInRange<long>(0, cap);
            try {
              m = pack(e);
            } catch (...) {
              m = 0;
            }
          } else {
            m = in.ConsumeIntegral<UINT64>();  // any word: exponents up to the field width
          }
          terms.emplace_back(m, in.ConsumeIntegralInRange<int>(0, 7) == 0
                                    ? in.ConsumeIntegral<UINT64>()
                                    : any_imm());
        }
        UINT64 f = d.poly_words(seq, terms);
        if (in.ConsumeIntegralInRange<int>(0, 15) == 0)
          f = d.object(kDagPoly, {});  // too short to hold its variable sequence
        else if (in.ConsumeIntegralInRange<int>(0, 15) == 0)
          d.mut(f)[0] = header(getVorluLEN(ptr(f)) - 1, kDagPoly);  // a dangling monomial
        add(f, true);
        break;
      }
      case 3: {  // a sequence or list of expressions
        std::vector<UINT64> w;
        const int k = in.ConsumeIntegralInRange<int>(0, 5);
        for (int i = 0; i < k; ++i) w.push_back(element(false));
        const UINT64 s = d.sequence(w);
        add(s);
        add(d.list_of(s));
        break;
      }
      case 4: {  // any id, element words inside
        std::vector<UINT64> w;
        const int k = in.ConsumeIntegralInRange<int>(0, 6);
        for (int i = 0; i < k; ++i) {
          const UINT64 e = element(false);
          w.push_back(e);
        }
        const int id = kIds[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kIds) - 1)];
        add(d.object(id, w));
        break;
      }
      default: {  // a variable
        const UINT64 v = d.variable(in.ConsumeBool());
        vars.push_back(v);
        add(v);
        break;
      }
    }
  }

  // A list argument: usually well formed, sometimes not a list, a list of
  // something else, or a list without its word 1.
  UINT64 arg_list(const std::vector<UINT64>& elems) {
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
      case 0:
        return d.sequence(elems);
      case 1:
        return d.list_of(d.list(elems));
      case 2:
        return d.list_of(small_imm());
      case 3:
        return d.object(kDagList, {});
      case 4:
        return d.list_of(element(false));
      default:
        return d.list(elems);
    }
  }
};

// An upper bound on the table words a call with these X and D asks for: the
// bounds the library may read (immediates, whatever the object behind D's
// word 1 is), one more word each.
long table_words(const UINT64* X, const UINT64* D) {
  if (getVorluLEN(X) < 2 || is_imm(X[1]) || X[1] == 0) return 0;
  if (getVorluLEN(D) < 2 || is_imm(D[1]) || D[1] == 0) return 0;
  const UINT64* Xs = ptr(X[1]);
  const UINT64* Ds = ptr(D[1]);
  const long n = std::min(getVorluLEN(Xs), getVorluLEN(Ds));
  long total = 0;
  for (long i = 1; i < n; ++i)
    if (is_imm(Ds[i]) && (static_cast<long>(Ds[i]) >> 1) >= 0) {
      const long b = static_cast<long>(Ds[i]) >> 1;
      if (b > kMaxTableWords) return b;
      total += b + 1;
    }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Graph g(in);
  const UINT64 p = kPrimes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPrimes) - 1)];
  const int nv =
      in.ConsumeIntegralInRange<int>(0, in.ConsumeIntegralInRange<int>(0, 9) == 0 ? 70 : 8);
  for (int i = 0; i < nv; ++i) {
    const UINT64 v = g.d.variable(in.ConsumeBool());
    g.vars.push_back(v);
    g.add(v);
  }
  const int nobj = in.ConsumeIntegralInRange<int>(0, 60);
  for (int i = 0; i < nobj && in.remaining_bytes() > 0; ++i) g.build_one();

  // Variables (sometimes with a repeat or a stranger), values and bounds.
  std::vector<UINT64> xs = g.vars, as, ds;
  if (!xs.empty() && in.ConsumeIntegralInRange<int>(0, 7) == 0) xs.push_back(xs[0]);
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) xs.push_back(g.element());
  std::size_t na = xs.size(), nd = xs.size();
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
    na = in.ConsumeIntegralInRange<std::size_t>(0, xs.size() + 2);
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
    nd = in.ConsumeIntegralInRange<std::size_t>(0, xs.size() + 2);
  for (std::size_t i = 0; i < na; ++i)
    as.push_back(in.ConsumeIntegralInRange<int>(0, 31) == 0 ? g.element() : g.any_imm());
  for (std::size_t i = 0; i < nd; ++i)
    // Bounds stay small (a huge bound is a request for a huge table); a few are
    // objects instead of integers.
    ds.push_back(in.ConsumeIntegralInRange<int>(0, 31) == 0 && !g.pool.empty()
                     ? g.pool[0]
                     : imm(in.ConsumeIntegralInRange<long>(-2, 24)));
  const UINT64 X = g.arg_list(xs), A = g.arg_list(as), D = g.arg_list(ds);
  if (table_words(ptr(X), ptr(D)) > kMaxTableWords) return 0;

  const UINT64 f = g.element();
  const long r = eval64s(f, ptr(X), ptr(A), ptr(D), p);
  if (r >= static_cast<long>(p)) __builtin_trap();

  // F: rows of expressions, of equal or unequal lengths, or malformed.
  std::vector<UINT64> rows;
  const int nr = in.ConsumeIntegralInRange<int>(0, 4);
  const int K = in.ConsumeIntegralInRange<int>(0, 4);
  for (int j = 0; j < nr; ++j) {
    std::vector<UINT64> es;
    const int k =
        in.ConsumeIntegralInRange<int>(0, 7) == 0 ? in.ConsumeIntegralInRange<int>(0, 6) : K;
    for (int t = 0; t < k; ++t) es.push_back(g.element());
    rows.push_back(in.ConsumeIntegralInRange<int>(0, 15) == 0 ? g.element(false) : g.d.list(es));
  }
  const UINT64 F = g.arg_list(rows);
  // The caller's out: room for M - 1 rows of stride M and the first row's length.
  std::size_t room = 1;
  if (getVorluID(ptr(F)) == kDagList && getVorluLEN(ptr(F)) >= 2 && !is_imm(ptr(F)[1])) {
    const UINT64* Fs = ptr(ptr(F)[1]);
    const long M = getVorluLEN(Fs);
    long K1 = 0;
    if (M > 1 && !is_imm(Fs[1]) && getVorluID(ptr(Fs[1])) == kDagList &&
        getVorluLEN(ptr(Fs[1])) >= 2 && !is_imm(ptr(Fs[1])[1]))
      K1 = getVorluLEN(ptr(ptr(Fs[1])[1]));
    room = static_cast<std::size_t>((M > 1 ? M - 1 : 0) * M + K1 + 1);
  }
  std::vector<long> out(room, -1);
  const long r1 = evallists64s(ptr(F), ptr(X), ptr(A), ptr(D), out.data(), p);
  const long r2 = myevallists64s(ptr(F), ptr(X), ptr(A), ptr(D), out.data(), p);
  if (r1 > 1 || r2 > 1 || r1 == 0 || r2 == 0 || r1 == -8 || r2 == -8) __builtin_trap();

  // A list of the expression, after another one that shares the call's table
  // of values, agrees with eval64s.
  if (r >= 0) {
    const UINT64 F1 = g.d.list({g.d.list({g.element(), f})});
    long o[3] = {-1, -1, -1};
    if (evallists64s(ptr(F1), ptr(X), ptr(A), ptr(D), o, p) == 1 && o[1] != r) __builtin_trap();
  }
  std::fflush(stdout);
  return 0;
}
