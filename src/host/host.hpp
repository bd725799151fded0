// Internal helpers of the host-object readers: header fields, element words,
// packed-monomial widths (inline), and the power tables and accessors of
// host/objects.cpp. The packed evaluation shared with the expressions is in
// host/packed.hpp.
//
// Defaults for this subsystem: host objects are read in place and never
// written; an element word is an immediate integer (bit 0 set) or the address
// of another object; lengths count the header word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field/mod.hpp"

namespace gcd6::host {

constexpr int kVariable = 8;
constexpr int kVariableAlt = 10;
constexpr int kProduct = 14;
constexpr int kSum = 16;
constexpr int kPoly = 17;
constexpr int kSequence = 31;
constexpr int kList = 32;

inline long length_of(const UINT64* a) { return static_cast<long>(a[0] & 0xffffffffULL); }
inline int id_of(const UINT64* a) { return static_cast<int>((a[0] >> 32) & 63); }

inline bool is_imm(UINT64 w) { return (w & 1) != 0; }
// Value of an immediate integer word: the word shifted right by one, sign kept.
inline i64 imm_value(UINT64 w) { return static_cast<i64>(w) >> 1; }
// The object an element word points to, or nullptr for an immediate or 0.
inline const UINT64* as_object(UINT64 w) {
  return (w & 1) != 0 || w == 0 ? nullptr : reinterpret_cast<const UINT64*>(w);
}
// True when w points to an object of type id.
inline bool is_type(UINT64 w, int id) {
  const UINT64* o = as_object(w);
  return o != nullptr && id_of(o) == id;
}
inline bool is_type(const UINT64* o, int id) { return o != nullptr && id_of(o) == id; }

// Field width of a packed monomial in n variables: floor(64 / (n + 1)); 0 for
// n < 0 (no fields) and for n >= 64.
inline int width(long n) { return n >= 0 ? static_cast<int>(64 / (n + 1)) : 0; }
// 2^w - 1, taken as 0 for w = 64 (no variables) and w = 0.
inline u64 field_mask(int w) { return (w <= 0 || w >= 64) ? 0 : (u64{1} << w) - 1; }
// Arithmetic shift right by s, 0 <= s < 64.
inline u64 sar(u64 m, int s) { return static_cast<u64>(static_cast<i64>(m) >> s); }

// c reduced into [0, p): the truncating remainder, plus p when negative.
inline u64 reduce(i64 c, u64 p) {
  i64 r = c % static_cast<i64>(p);
  return static_cast<u64>(r < 0 ? r + static_cast<i64>(p) : r);
}

// Frees the n power tables of tables_for.
void free_tables(long** tab, int n);

// The exponent maxima of getdegs64s (with its type test and stop), the handle
// of p, then the power tables of all n <= 32 variables into tab[0..n-1]:
// tab[j] has dmax[j] + 1 words from array(), entry k = alpha[j]^k mod p.
// Fatal: "out of memory".
field::Mod tables_for(const UINT64* A, int nterms, const UINT64* alpha, int n, UINT64 p,
                      long** tab);

// The internal forms of the exported accessors (host/objects.cpp): indexofx
// for a long length, getdegs64s, getterms64s, array and array32s.
long index_of(const UINT64* S, long len, UINT64 v);
void degrees(const UINT64* A, int nterms, int* dmax, int n);
void term_counts(const UINT64* A, int nterms, int* T, int dx, int x, int n);
long* alloc_words(long k);
int* alloc_ints(long k);

}  // namespace gcd6::host
