// Host stand-in: lays out host objects (DAGs) in memory the way the host does,
// for the tests, benchmarks, fuzz target and examples. Not part of libgcd6.so.
//
// Layout built here:
//   word 0      header: length in words (header included) in bits 0-31, type id
//               in bits 32-37;
//   other words element words: an immediate integer (bit 0 set, value = word >> 1,
//               arithmetic) or a pointer to another object (bit 0 clear).
// Objects are compared by identity: the word that refers to an object is its
// address. Every object lives in the Dag arena that made it and dies with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gcd6.h"

namespace gcd6::stub {

constexpr int kDagVariable = 8;
constexpr int kDagVariableAlt = 10;
constexpr int kDagProduct = 14;
constexpr int kDagSum = 16;
constexpr int kDagPoly = 17;
constexpr int kDagSequence = 31;
constexpr int kDagList = 32;

// Header word of an object of len words (header included) and type id.
constexpr UINT64 header(UINT64 len, int id) {
  return (len & 0xffffffffULL) | (static_cast<UINT64>(id & 63) << 32);
}

// Immediate integer word of v. Pre: -2^62 <= v < 2^62.
constexpr UINT64 imm(long v) { return (static_cast<UINT64>(v) << 1) | 1; }
// Value of an immediate integer word.
constexpr long imm_value(UINT64 w) { return static_cast<long>(w) >> 1; }
constexpr bool is_imm(UINT64 w) { return (w & 1) != 0; }

// The element word that refers to obj, and back.
inline UINT64 ref(const UINT64* obj) { return reinterpret_cast<UINT64>(obj); }
inline const UINT64* ptr(UINT64 w) { return reinterpret_cast<const UINT64*>(w); }

// The readers of DAG_POLYs take at most this many variables.
constexpr int kDagPolyVars = 32;

// Field width of a packed monomial in n >= 0 variables: floor(64 / (n + 1)).
constexpr int pack_width(int n) { return 64 / (n + 1); }

// Packed monomial of a DAG_POLY in n = e.size() variables: e[i] is the exponent
// of x(i+1), stored in field n-1-i; the total degree (sum of e, or `total` when
// given >= 0) goes to the top field, bits n*w and up. Throws std::invalid_argument
// when an exponent is negative or does not fit its field. With 64 or more
// variables the width is 0 and the word is 0.
UINT64 pack(const std::vector<long>& e, long total = -1);

// Exponents of x1..xn and the total degree read back from a packed word.
std::vector<long> unpack(UINT64 m, int n);
long unpack_total(UINT64 m, int n);

// One term of a DAG_POLY: exponents of x1..xn and the integer coefficient.
struct Term {
  std::vector<long> exps;
  long coeff;
};

// An arena of host objects. Every builder returns the element word that
// refers to the new object (its address); ptr() turns it into the pointer that
// the library's entry points take.
class Dag {
 public:
  Dag() = default;
  Dag(const Dag&) = delete;
  Dag& operator=(const Dag&) = delete;

  // Any object: header (length words.size() + 1, type id) then the words.
  UINT64 object(int id, const std::vector<UINT64>& words);
  // An object of type id with `words` words after its header, left for the caller to write
  // (through mut) before anything reads it.
  UINT64 blank_object(int id, std::size_t words);
  // Writable access for tests that patch an object after building it.
  UINT64* mut(UINT64 w) { return reinterpret_cast<UINT64*>(w); }

  // A fresh variable (id 8, or 10 with alt): length 2, word 1 a serial number.
  UINT64 variable(bool alt = false);
  // A DAG_SEQUENCE of the given elements.
  UINT64 sequence(const std::vector<UINT64>& elems);
  // A DAG_LIST (length 2) whose word 1 points to a new sequence of elems.
  UINT64 list(const std::vector<UINT64>& elems);
  // A DAG_LIST whose word 1 is the given word (a sequence, or anything else).
  UINT64 list_of(UINT64 word1);
  // A DAG_LIST of immediate integers.
  UINT64 int_list(const std::vector<long>& values);
  // DAG_SUM of (term, coefficient) pairs; both element words.
  UINT64 sum(const std::vector<std::pair<UINT64, UINT64>>& pairs);
  // DAG_PRODUCT of (base, exponent) pairs; the exponent becomes an immediate.
  UINT64 product(const std::vector<std::pair<UINT64, long>>& pairs);
  // DAG_POLY over the variable sequence vars (an element word): word 1 = vars,
  // then (packed monomial, immediate coefficient) per term, in the given order.
  UINT64 poly(UINT64 vars, const std::vector<Term>& terms);
  // DAG_POLY with raw (monomial word, coefficient word) pairs.
  UINT64 poly_words(UINT64 vars, const std::vector<std::pair<UINT64, UINT64>>& pairs);

  std::size_t objects() const { return store_.size(); }

 private:
  UINT64* alloc(std::size_t words);
  std::vector<std::unique_ptr<UINT64[]>> store_;
  long serial_ = 0;
};

}  // namespace gcd6::stub
