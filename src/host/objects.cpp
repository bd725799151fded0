// Host-object accessors: header fields, variable lookup, the term counters of
// a packed polynomial, scratch allocation and the power tables.
#include <cstdio>
#include <cstdlib>

#include "host/host.hpp"

namespace gcd6::host {
namespace {

// Power tables of alpha[0..n-1] for the maxima dmax: tab[j] from array() with
// dmax[j] + 1 words, entry k = alpha[j]^k mod p. Fatal: "out of memory".
void build_tables(const UINT64* alpha, const std::uint32_t* dmax, int n, field::Mod M, long** tab) {
  for (int j = 0; j < n; ++j) {
    const long d = static_cast<long>(dmax[j]);
    long* t = alloc_words(d + 1);
    t[0] = 1;
    const u64 a = alpha[j];
    for (long k = 1; k <= d; ++k)
      t[k] = static_cast<long>(field::mul(a, static_cast<u64>(t[k - 1]), M));
    tab[j] = t;
  }
}

}  // namespace

void free_tables(long** tab, int n) {
  for (int j = 0; j < n; ++j) std::free(tab[j]);
}

field::Mod tables_for(const UINT64* A, int nterms, const UINT64* alpha, int n, UINT64 p,
                      long** tab) {
  int idmax[32];
  std::uint32_t dmax[32];
  degrees(A, nterms, idmax, n);
  const field::Mod M = field::mod_prepare(p);
  for (int j = 0; j < n; ++j) dmax[j] = static_cast<std::uint32_t>(idmax[j]);
  build_tables(alpha, dmax, n, M, tab);
  return M;
}

long index_of(const UINT64* S, long len, UINT64 v) {
  for (long i = 1; i < len; ++i)
    if (S[i] == v) return i;
  return 0;
}

void degrees(const UINT64* A, int nterms, int* dmax, int n) {
  if (id_of(A) != kPoly) fatal("getdeg64s: input is not a POLY DAG");
  if (n <= 0) return;
  // A 32-bit field (one variable) is compared whole and stored as its int image.
  const int w = width(n);
  const u64 mask = field_mask(w);
  for (int j = 0; j < n; ++j) dmax[j] = 0;
  for (int i = 0; i < nterms; ++i) {
    u64 m = A[2 + 2 * static_cast<long>(i)];
    for (int j = n - 1; j >= 0; --j) {
      const u64 e = m & mask;
      if (e > static_cast<std::uint32_t>(dmax[j])) dmax[j] = static_cast<int>(e);
      m = sar(m, w);
    }
  }
}

void term_counts(const UINT64* A, int nterms, int* T, int dx, int x, int n) {
  const int w = width(n);
  const u64 mask = field_mask(w);
  // For x in 0..n the shift lies in 0..63. Outside that range it would leave
  // the word: a shift of 64 or more reads the sign fill, a negative one reads 0.
  const long s = (static_cast<long>(n) - x) * w;
  for (long d = 0; d <= dx; ++d) T[d] = 0;
  for (int i = 0; i < nterms; ++i) {
    const u64 m = A[2 + 2 * static_cast<long>(i)];
    const u64 f = s < 0 ? 0 : sar(m, s < 64 ? static_cast<int>(s) : 63);
    // A field of 2^31 or more has a negative int image: it fits no T either.
    const int d = static_cast<int>(f & mask);
    if (d < 0 || d > dx) fatal("dx too small");
    ++T[d];
  }
}

long* alloc_words(long k) {
  void* b = nullptr;
  if (k >= 0 && static_cast<unsigned long>(k) <= SIZE_MAX / 8)
    b = std::malloc(k == 0 ? 1 : static_cast<std::size_t>(k) * 8);
  if (b == nullptr) fatal("out of memory");
  return static_cast<long*>(b);
}

int* alloc_ints(long k) {
  void* b = nullptr;
  if (k >= 0 && static_cast<unsigned long>(k) <= SIZE_MAX / 4)
    b = std::malloc(k == 0 ? 1 : static_cast<std::size_t>(k) * 4);
  if (b == nullptr) fatal("out of memory");
  return static_cast<int*>(b);
}

}  // namespace gcd6::host

using namespace gcd6;
using namespace gcd6::host;

extern "C" {

long getVorluLEN(const UINT64* A) { return length_of(A); }

int getVorluID(const UINT64* A) { return id_of(A); }

int indexofx(const UINT64* S, int len, UINT64 v) {
  return static_cast<int>(host::index_of(S, len, v));
}

void getdegs64s(const UINT64* A, int nterms, int* dmax, int n) {
  host::degrees(A, nterms, dmax, n);
}

void getterms64s(const UINT64* A, int nterms, int* T, int dx, int x, int n) {
  host::term_counts(A, nterms, T, dx, x, n);
}

void gettermshomo64s(const UINT64* A, int nterms, int* T, int D, int n) {
  const int s = width(n) * (n > 0 ? n : 0);
  for (long d = 0; d <= D; ++d) T[d] = 0;
  for (int i = 0; i < nterms; ++i) {
    const u64 m = A[2 + 2 * static_cast<long>(i)];
    // A word with its top bit set reads a negative total degree: no T holds it.
    const int d = static_cast<int>(static_cast<i64>(sar(m, s)));
    if (d < 0 || d > D) fatal("D too small");
    ++T[d];
  }
}

long* array(long k) { return host::alloc_words(k); }

int* array32s(long k) { return host::alloc_ints(k); }

}  // extern "C"
