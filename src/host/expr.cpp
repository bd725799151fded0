// Expression and list evaluation: sums, products with integer exponents,
// variables, packed polynomials and integers, modulo p, with every failure
// returned as a negative code (EvalCode; the lists' own tests, PointCode and
// ListsCode).
//
// The walk is iterative, so that the depth of an expression is bounded by
// memory, not by the machine stack. An open sum or product is an Entry: the
// pair i it is at, what it has accumulated, and where it resumes (Resume)
// once the value of the word it waits for arrives. start() finishes an object
// on the spot when it can (an immediate, a variable, a DAG_POLY, an object met
// before, a sum or product of immediates and variables) and otherwise pushes
// its Entry; value() runs the Entry on top until it waits again or is done,
// and a done one is popped with its value into the memo. An object gets its
// memo slot, as kPending, when it is pushed, so a path that reaches it while
// it is open closes a cycle (kFailed) and one that reaches it later reads its
// value: each object is evaluated once per call, and a failing one prints its
// line once. The machine stack stays two calls deep (run() called from
// value() may call start() once, never nested further).
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/scratch.hpp"
#include "field/scalar.hpp"
#include "host/packed.hpp"

namespace gcd6::host {

// Evaluation context of an expression tree.
struct Ctx {
  const UINT64* X;    // variable sequence
  long L;             // its length
  const long* vals;   // reduced point values, indexed like X (read only with bound)
  long** P;           // power tables, indexed like X
  const long* bound;  // last entry of each table, or nullptr when unknown
  field::Mod M;
};

namespace {

// Value or code of every object met in one call, keyed by its address (open
// addressing, linear probing, at most half full). The first 32 slots live in
// the object; beyond, the table is doubled on the heap.
// Fatal: "out of memory" when a larger table cannot be had.
class Memo {
 public:
  static constexpr long kPending = LONG_MIN;  // being evaluated: met again, a cycle

  Memo() {
    for (auto& e : inline_) e.key = nullptr;
  }
  ~Memo() {
    if (slots_ != inline_) std::free(slots_);
  }
  Memo(const Memo&) = delete;
  Memo& operator=(const Memo&) = delete;

  // The value of o when it is in the table.
  bool lookup(const UINT64* o, long& v) const {
    for (std::size_t i = home(o);; i = (i + 1) & (cap_ - 1)) {
      if (slots_[i].key == o) {
        v = slots_[i].val;
        return true;
      }
      if (slots_[i].key == nullptr) return false;
    }
  }
  // Adds o, not in the table, with v; returns its slot, valid until the table
  // grows (epoch() changes).
  std::size_t insert(const UINT64* o, long v) {
    if (2 * (n_ + 1) > cap_) grow();
    std::size_t i = home(o);
    while (slots_[i].key != nullptr) i = (i + 1) & (cap_ - 1);
    slots_[i] = Slot{o, v};
    ++n_;
    return i;
  }
  unsigned epoch() const { return bits_; }
  // Sets the value of o, inserted before in the slot i of epoch e.
  void set(const UINT64* o, std::size_t i, unsigned e, long v) {
    if (e != bits_)
      for (i = home(o); slots_[i].key != o; i = (i + 1) & (cap_ - 1)) {
      }
    slots_[i].val = v;
  }

 private:
  struct Slot {
    const UINT64* key;
    long val;
  };
  static constexpr std::size_t kInline = 32;

  std::size_t home(const UINT64* o) const {
    return static_cast<std::size_t>(
        (reinterpret_cast<std::uintptr_t>(o) >> 3) * 0x9E3779B97F4A7C15ULL >> (64 - bits_));
  }
  void grow() {
    if (cap_ > SIZE_MAX / (2 * sizeof(Slot))) fatal("out of memory");
    Slot* b = static_cast<Slot*>(std::calloc(2 * cap_, sizeof(Slot)));
    if (b == nullptr) fatal("out of memory");
    Slot* old = slots_;
    const std::size_t old_cap = cap_;
    slots_ = b;
    cap_ *= 2;
    ++bits_;
    for (std::size_t k = 0; k < old_cap; ++k)
      if (old[k].key != nullptr) {
        std::size_t i = home(old[k].key);
        while (slots_[i].key != nullptr) i = (i + 1) & (cap_ - 1);
        slots_[i] = old[k];
      }
    if (old != inline_) std::free(old);
  }

  Slot inline_[kInline];
  Slot* slots_ = inline_;
  std::size_t cap_ = kInline;
  unsigned bits_ = 5;
  std::size_t n_ = 0;
};

// Where an evaluation of a sum or product takes up again: pair i not started;
// waiting for the value of its word i (a sum's term, a product's base); or
// (sums) for that of its word i + 1, the coefficient.
enum class Resume : int { kPair, kWord, kNextWord };

// A sum or product being evaluated: the pair it is at and what it has so far.
struct Entry {
  const UINT64* o;
  long len;
  long i;       // word of the current pair
  u64 acc;      // sum or product of the pairs before i
  long a;       // a sum: the value of the term of pair i; a product: its exponent
  Resume step;  // where run() takes it up
  unsigned epoch;
  std::size_t slot;  // o's slot in the memo of that epoch
};

// The evaluator of one call: an explicit stack of frames on the heap (no depth
// limit but memory) and the memo, so that each object is evaluated once
// whatever the number of paths to it, its line (if it fails with one) printed
// once. A sum or product whose words are all immediates and variables is
// evaluated on the spot, without a frame, and kept in the memo only when it
// fails or is longer than kSmall words: evaluating it again costs at most
// that many words.
// Fatal: "out of memory" when the stack or the memo cannot grow.
class Evaluator {
 public:
  explicit Evaluator(const Ctx& c) : c_(c) {}
  ~Evaluator() {
    if (st_ != st_s_) std::free(st_);
  }
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  long value(UINT64 f) {
    long v;
    UINT64 child;
    if (start(f, v, child)) return v;
    for (;;) {
      if (!start(child, v, child)) continue;  // child has a frame now, waiting for its own child
      // v is the value of the word the frame on top waits for.
      for (;;) {
        Entry& t = st_[n_ - 1];
        if (!run(t, v, child, true)) break;
        memo_.set(t.o, t.slot, t.epoch, v);
        if (--n_ == 0) return v;
      }
    }
  }

 private:
  static constexpr std::size_t kInline = 16;
  static constexpr long kSmall = 32;

  // The value of an immediate or a variable.
  bool quick(UINT64 f, long& v) const {
    if (is_imm(f)) {
      v = static_cast<long>(reduce(imm_value(f), c_.M.p));
      return true;
    }
    const int id = id_of(reinterpret_cast<const UINT64*>(f));
    if (id != kVariable && id != kVariableAlt) return false;
    v = variable(f);
    return true;
  }

  // Starts on f: true with its value in v, or false when f got a frame on the
  // stack that waits for the value of child. An object met before gives its
  // value (a cycle gives EvalCode::kFailed).
  bool start(UINT64 f, long& v, UINT64& child) {
    return quick(f, v) || start_object(reinterpret_cast<const UINT64*>(f), v, child);
  }
  // As start, for an object that is neither an immediate nor a variable.
  bool start_object(const UINT64* o, long& v, UINT64& child) {
    if (memo_.lookup(o, v)) {
      if (v == Memo::kPending) v = EvalCode::kFailed;
      return true;
    }
    const int id = id_of(o);
    if (id == kSum || id == kProduct) {
      Entry t{o, length_of(o), 1, id == kSum ? 0u : 1u, 0, Resume::kPair, 0, 0};
      if (run(t, v, child, false)) {
        if (v < 0 || t.len > kSmall) memo_.insert(o, v);
        return true;
      }
      t.epoch = memo_.epoch();
      t.slot = memo_.insert(o, Memo::kPending);
      push(t);
      return false;
    }
    if (id == kPoly) {
      v = eval_poly(o, c_.X, c_.L, c_.P, c_.bound, c_.vals, c_.M);
    } else {
      std::printf("idfail=%d\n", id);
      v = EvalCode::kFailed;
    }
    memo_.insert(o, v);
    return true;
  }

  long variable(UINT64 f) const {
    if (c_.L <= 1) return EvalCode::kNotInX;
    const long h = index_of(c_.X, c_.L, f);
    if (h == 0) return EvalCode::kNotInX;
    if (c_.bound != nullptr && c_.bound[h] < 1) return c_.vals[h];
    return c_.P[h][1];
  }

  // Goes on with t, given v, the value of the word it waits for (not read at
  // its first step). Returns true when t is done (its value or code in v),
  // else false with child the word that the frame on top of the stack waits
  // for. Immediates and variables are taken on the spot; when top (t is the
  // frame on top of the stack), other words are tried by start(), so that a
  // sum or product of immediates and variables, or an object met before,
  // needs no round through the stack. Not top (t is start()'s own), no
  // start() is nested: the machine stack stays two calls deep.
  bool run(Entry& t, long& v, UINT64& child, bool top) {
    return id_of(t.o) == kSum ? run_sum(t, v, child, top) : run_product(t, v, child, top);
  }

  // The value x of the word w of t, neither an immediate nor a variable, t's
  // state saved by the caller: false when t must wait (t is then left alone:
  // a push may have moved it).
  bool fetch(UINT64 w, long& x, UINT64& child, bool top) {
    if (!top) {
      child = w;
      return false;
    }
    return start_object(reinterpret_cast<const UINT64*>(w), x, child);
  }

  // True at the end of a sum or product of length len, at pair i: v = acc
  // past the last pair, EvalCode::kFailed for a pair cut short by the length
  // (it has no coefficient or exponent to read).
  static bool done(long i, long len, u64 acc, long& v) {
    if (i + 1 < len) return false;
    v = i >= len ? static_cast<long>(acc) : EvalCode::kFailed;
    return true;
  }

  bool run_product(Entry& t, long& v, UINT64& child, bool top) {
    const UINT64* o = t.o;
    const long len = t.len;
    const Ctx& c = c_;
    long i = t.i;
    u64 acc = t.acc;
    i64 k = t.a;
    long r = v;
    bool resumed = t.step == Resume::kWord;
    for (;; i += 2) {
      if (!resumed) {
        if (done(i, len, acc, v)) return true;
        const UINT64 ew = o[i + 1];
        if (!is_imm(ew)) {
          v = EvalCode::kFailed;
          return true;
        }
        k = imm_value(ew);
        const i64 ak = k < 0 ? -k : k;
        const long h = index_of(c.X, c.L, o[i]);
        if (h != 0) {
          // A variable of X: its table, or its value raised above the bound.
          const long val = c.bound != nullptr && ak > c.bound[h]
                               ? static_cast<long>(field::pow(static_cast<u64>(c.vals[h]),
                                                              static_cast<u64>(ak), c.M))
                               : c.P[h][ak];
          if (!times(acc, k, val, v)) return true;
          continue;
        }
        if (!quick(o[i], r)) {
          t.i = i;
          t.acc = acc;
          t.a = k;
          t.step = Resume::kWord;
          if (!fetch(o[i], r, child, top)) return false;
        }
      }
      resumed = false;
      if (r < 0) {  // a failing base passes its code on
        v = r;
        return true;
      }
      const long val =
          static_cast<long>(field::pow(static_cast<u64>(r), static_cast<u64>(k < 0 ? -k : k), c.M));
      if (!times(acc, k, val, v)) return true;
    }
  }

  // Entered at Resume::kPair, kWord (v the value of term i) or kNextWord (v
  // the value of coefficient i, t.a that of term i).
  bool run_sum(Entry& t, long& v, UINT64& child, bool top) {
    const UINT64* o = t.o;
    const long len = t.len;
    long i = t.i;
    u64 acc = t.acc;
    long a = t.a;
    long b = v;
    Resume st = t.step;
    for (;; i += 2, st = Resume::kPair) {
      if (st == Resume::kPair) {
        if (done(i, len, acc, v)) return true;
        if (!quick(o[i], a)) {
          t.i = i;
          t.acc = acc;
          t.step = Resume::kWord;
          if (!fetch(o[i], a, child, top)) return false;
        }
      } else if (st == Resume::kWord) {
        a = b;
      }
      if (st != Resume::kNextWord && !quick(o[i + 1], b)) {
        t.i = i;
        t.acc = acc;
        t.a = a;
        t.step = Resume::kNextWord;
        if (!fetch(o[i + 1], b, child, top)) return false;
      }
      // Term and coefficient are both evaluated before either is tested.
      if (a < 0 || b < 0) {
        v = EvalCode::kFailed;
        return true;
      }
      acc = field::add(acc, field::mul(static_cast<u64>(a), static_cast<u64>(b), c_.M), c_.M);
    }
  }

  // acc *= val^sign(k); false with v = EvalCode::kDivisionByZero after
  // "division by zero" for a negative k on 0.
  bool times(u64& acc, i64 k, long val, long& v) const {
    if (k < 0) {
      if (val == 0) {
        std::puts("division by zero");
        v = EvalCode::kDivisionByZero;
        return false;
      }
      val = field::inv_any(val, static_cast<long>(c_.M.p));
    }
    acc = field::mul(acc, static_cast<u64>(val), c_.M);
    return true;
  }

  void push(const Entry& f) {
    if (n_ == cap_) {
      if (cap_ > SIZE_MAX / (2 * sizeof(Entry))) fatal("out of memory");
      Entry* b = static_cast<Entry*>(std::malloc(2 * cap_ * sizeof(Entry)));
      if (b == nullptr) fatal("out of memory");
      std::memcpy(static_cast<void*>(b), st_, n_ * sizeof(Entry));
      if (st_ != st_s_) std::free(st_);
      st_ = b;
      cap_ *= 2;
    }
    st_[n_++] = f;
  }

  const Ctx& c_;
  Memo memo_;
  Entry st_s_[kInline];
  Entry* st_ = st_s_;
  std::size_t n_ = 0;
  std::size_t cap_ = kInline;
};

}  // namespace

namespace {

// The codes of eval64s's tests of its lists, in the order it makes them, before
// any evaluation; the numbers are the ABI's (gcd6.h).
struct PointCode {
  enum : long {
    kXNotList = -2,
    kXNotSequence = -3,  // X's word 1
    kANotList = -4,
    kANotSequence = -5,
    kBadValue = -6,  // a value missing or not immediate
    kDNotList = -7,
    kDNotSequence = -8,
    kDLength = -9,   // D's length differs from X's
    kBadBound = -10  // a bound not immediate or negative
  };
};

// The same for the list evaluators (evallists64s, myevallists64s).
struct ListsCode {
  enum : long {
    kXNotList = -1,
    kANotList = -2,
    kALength = -3,   // A's length differs from X's
    kBadValue = -4,  // a value not immediate
    kDNotList = -5,
    kDLength = -6,
    kFNotList = -7,
    kNotList = -9,  // an element of F is not a DAG_LIST, after "list expected"
    // A list of another length than the first (after "lists must be same
    // length"; myevallists64s: shorter, nothing printed), or a bad bound.
    kLengths = -10,
    kBadBound = -10
  };
};

// The point of a call, indexed like X (L words each): the reduced values, the
// last entry of each power table, the tables; one Scratch of 3 L words
// (L < 2^32, the header's length field), on the stack for a few hundred.
struct Point {
  explicit Point(long L)
      : mem(3 * L), vals(mem.as<long>()), bound(mem.as<long>(L)), P(mem.as<long*>(2 * L)) {}
  Scratch mem;
  long* vals;
  long* bound;
  long** P;
};

// One block for all tables: table i has bound[i] + 1 words, entry k =
// vals[i]^k mod p. Pre: bound[1..L-1] >= 0. Fatal: "out of memory", also when
// the total does not fit the address space.
long* fill_tables(Point& fr, long L, field::Mod M) {
  unsigned __int128 total = 0;
  for (long i = 1; i < L; ++i) total += static_cast<unsigned long>(fr.bound[i]) + 1;
  if (total > static_cast<unsigned __int128>(SIZE_MAX / 8)) fatal("out of memory");
  long* block = alloc_words(static_cast<long>(total));
  long* t = block;
  for (long i = 1; i < L; ++i) {
    const long d = fr.bound[i];
    const u64 v = static_cast<u64>(fr.vals[i]);
    fr.P[i] = t;
    t[0] = 1;
    if (d >= 1) t[1] = fr.vals[i];
    for (long k = 2; k <= d; ++k)
      t[k] = static_cast<long>(field::mul(static_cast<u64>(t[k - 1]), v, M));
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
  const field::Mod mod = field::mod_prepare(p);
  const UINT64* Xs = seq_of(X);
  if (Xs == nullptr) return ListsCode::kXNotList;
  const UINT64* As = seq_of(A);
  if (As == nullptr) return ListsCode::kANotList;
  const long L = length_of(Xs);
  if (length_of(As) != L) return ListsCode::kALength;
  Point fr(L);
  for (long i = 1; i < L; ++i) {
    if (!is_imm(As[i])) return ListsCode::kBadValue;
    fr.vals[i] = static_cast<long>(reduce(imm_value(As[i]), p));
  }
  const UINT64* Ds = seq_of(D);
  if (Ds == nullptr) return ListsCode::kDNotList;
  if (length_of(Ds) != L) return ListsCode::kDLength;
  const UINT64* Fs = seq_of(F);
  if (Fs == nullptr) return ListsCode::kFNotList;
  const long M = length_of(Fs);
  long K = 0;
  for (long j = 1; j < M; ++j) {
    const UINT64* s = is_type(Fs[j], kList) ? seq_of(as_object(Fs[j])) : nullptr;
    if (s == nullptr) {
      std::puts("list expected");
      return ListsCode::kNotList;
    }
    if (j == 1) {
      K = length_of(s);
    } else if (!wide_rows) {
      if (length_of(s) != K) {
        std::puts("lists must be same length");
        return ListsCode::kLengths;
      }
    } else if (length_of(s) < K) {
      // Every list is read for K - 1 expressions: a shorter one has too few.
      return ListsCode::kLengths;
    }
  }
  for (long i = 1; i < L; ++i) {
    const UINT64 d = Ds[i];
    if (!is_imm(d) || imm_value(d) < 0) return ListsCode::kBadBound;
    fr.bound[i] = imm_value(d);
  }
  long* block = fill_tables(fr, L, mod);
  const Ctx c{Xs, L, fr.vals, fr.P, fr.bound, mod};
  const long stride = wide_rows ? M : M - 1;
  Evaluator ev(c);  // one memo for every expression of the call
  for (long j = 1; j < M; ++j) {
    const UINT64* s = seq_of(as_object(Fs[j]));
    for (long t = 1; t < K; ++t) {
      const long r = ev.value(s[t]);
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

// The walk is iterative, on an explicit stack of the open sums and products, with a
// table of the value or code of each object met: an object is evaluated once per
// call however many paths reach it.
long evalrec(UINT64 f, const UINT64* X, const long* vals, long** P, UINT64 p, recip_t R) {
  const Ctx c{X, length_of(X), vals, P, nullptr, field::mod_prepare(p, R)};
  return Evaluator(c).value(f);
}

// The tables are sized from D; a power above its bound is raised directly.
long eval64s(UINT64 f, const UINT64* X, const UINT64* A, const UINT64* D, UINT64 p) {
  const field::Mod M = field::mod_prepare(p);
  if (!is_type(X, kList)) return PointCode::kXNotList;
  const UINT64* Xs = length_of(X) >= 2 ? as_object(X[1]) : nullptr;
  if (!is_type(Xs, kSequence)) return PointCode::kXNotSequence;
  if (!is_type(A, kList)) return PointCode::kANotList;
  const UINT64* As = length_of(A) >= 2 ? as_object(A[1]) : nullptr;
  if (!is_type(As, kSequence)) return PointCode::kANotSequence;
  const long L = length_of(Xs);
  const long LA = length_of(As);
  Point fr(L);
  for (long i = 1; i < L; ++i) {
    // A sequence of values shorter than the variables lacks the value of x(i).
    if (i >= LA || !is_imm(As[i])) return PointCode::kBadValue;
    fr.vals[i] = static_cast<long>(reduce(imm_value(As[i]), p));
  }
  if (!is_type(D, kList)) return PointCode::kDNotList;
  const UINT64* Ds = length_of(D) >= 2 ? as_object(D[1]) : nullptr;
  if (!is_type(Ds, kSequence)) return PointCode::kDNotSequence;
  if (length_of(Ds) != L) return PointCode::kDLength;
  for (long i = 1; i < L; ++i) {
    // A negative bound leaves no room for a table's entry 0.
    if (!is_imm(Ds[i]) || imm_value(Ds[i]) < 0) return PointCode::kBadBound;
    fr.bound[i] = imm_value(Ds[i]);
  }
  long* block = fill_tables(fr, L, M);
  const Ctx c{Xs, L, fr.vals, fr.P, fr.bound, M};
  const long res = Evaluator(c).value(f);
  std::free(block);
  return res;
}

// The expressions of one call share evalrec's table of values.
long evallists64s(const UINT64* F, const UINT64* X, const UINT64* A, const UINT64* D, long* out,
                  UINT64 p) {
  return eval_lists(F, X, A, D, out, p, false);
}

long myevallists64s(const UINT64* F, const UINT64* X, const UINT64* A, const UINT64* D, long* out,
                    UINT64 p) {
  return eval_lists(F, X, A, D, out, p, true);
}

}  // extern "C"
