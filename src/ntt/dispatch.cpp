// The choice of transform code for this processor, made once per process, and
// the split of products whose shorter operand is too long for three primes.
#include "base/cpu.hpp"
#include "ntt/backends.hpp"
#include "ntt/ntt.hpp"
#include "ntt/primes.hpp"
#include "ntt/tuning.hpp"

namespace gcd6::ntt {
namespace {

using Product = bool (*)(u64*, long, long, const u64*, long, const u64*, long, field::Mod, bool);
using Transform = bool (*)(void*, const u64*, long, Shape, Form, u64);
using Cyclic = bool (*)(u64*, long, long, const u64*, long, const void*, Shape, Form, field::Mod);

struct Path {
  Product product;
  Transform transform;
  Cyclic cyclic;
  const char* name;
  long mul_min, sqr_min;
  // From these lengths on, products of at most short_len coefficients.
  long mul_short_min, sqr_short_min, short_len;
  const u64* primes;  // the path's three transform primes
  bool centres;       // whether it may centre the operands (crt.hpp Form)
};

Path choose() {
  switch (cpu_level()) {
#if defined(__x86_64__)
    case CpuLevel::kAvx512:
      return Path{product_avx512,
                  transform_avx512,
                  cyclic_avx512,
                  "avx512",
                  kMulMinAvx512,
                  kSqrMinAvx512,
                  kMulMinAvx512,
                  kSqrMinAvx512,
                  0,
                  kFpPrimes,
                  true};
    case CpuLevel::kAvx2:
      return Path{product_avx2,
                  transform_avx2,
                  cyclic_avx2,
                  "avx2",
                  kMulMinAvx2,
                  kSqrMinAvx2,
                  kMulMinShortAvx2,
                  kSqrMinShortAvx2,
                  kShortTransformAvx2,
                  kFpPrimes,
                  true};
#endif
    default:
      break;
  }
  return Path{product_portable,
              transform_portable,
              cyclic_portable,
              "portable",
              kMulMinPortable,
              kSqrMinPortable,
              kMulMinPortable,
              kSqrMinPortable,
              0,
              kFpPrimes,
              true};
}

const Path& path() {
  static const Path chosen = choose();
  return chosen;
}

// c[0 .. nc - 1] = coefficients lo .. lo + nc - 1 of a b.
bool run(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb, field::Mod M,
         bool square) {
  if (na < nb) {
    const u64* t = a;
    a = b;
    b = t;
    const long n = na;
    na = nb;
    nb = n;
  }
  // Three primes above 2^49 hold 2^20 terms below 2^126 (and more by max_terms).
  if (nb <= (1L << 20)) return path().product(c, lo, nc, a, na, b, nb, M, square);
  const long most = max_terms(M.p, path().primes, path().centres);
  if (nb <= most) return path().product(c, lo, nc, a, na, b, nb, M, square);
  // b in pieces of equal length at most `most`, each product added in at its
  // offset, into a block of its own so that c may still be a or b.
  const long pieces = (nb + most - 1) / most, piece = (nb + pieces - 1) / pieces;
  const long len = na + piece - 1, total = na + nb - 1;
  u64* t = static_cast<u64*>(std::malloc(static_cast<size_t>(len + total) * sizeof(u64)));
  if (t == nullptr) return false;
  u64* acc = t + len;
  for (long i = 0; i < total; ++i) acc[i] = 0;
  bool ok = true;
  for (long off = 0; ok && off < nb; off += piece) {
    const long m = nb - off < piece ? nb - off : piece;
    ok = path().product(t, 0, na + m - 1, a, na, b + off, m, M, false);
    for (long i = 0; ok && i < na + m - 1; ++i) acc[off + i] = field::add(acc[off + i], t[i], M);
  }
  if (ok)
    for (long i = 0; i < nc; ++i) c[i] = acc[lo + i];
  std::free(t);
  return ok;
}

}  // namespace

bool mul(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  const long len = na + nb - 1;
  if (a == b && na == nb) return run(c, 0, len, a, na, a, na, M, true);
  return run(c, 0, len, a, na, b, nb, M, false);
}

bool mul_part(u64* c, long lo, long nc, const u64* a, long na, const u64* b, long nb,
              field::Mod M) {
  return run(c, lo, nc, a, na, b, nb, M, a == b && na == nb);
}

bool sqr(u64* c, const u64* a, long n, field::Mod M) {
  return run(c, 0, 2 * n - 1, a, n, a, n, M, true);
}

Transformed::~Transformed() { return_block(Lease{data_, size_}); }

bool Transformed::prepare(const u64* b, long nb, long n, field::Mod M) {
  return_block(Lease{data_, size_});
  data_ = nullptr;
  size_ = 0;
  const Form F = form_for(nb, M.p, path().primes, path().centres);
  if (F.k == 0) return false;
  const Shape S = shape_for(n > nb ? n : nb);
  const Lease y = lease_block(static_cast<size_t>(F.k * S.n()) * 8);
  if (y.p == nullptr) return false;
  if (!path().transform(y.p, b, nb, S, F, M.p)) {
    return_block(y);
    return false;
  }
  data_ = y.p;
  size_ = y.size;
  K_ = S.K;
  three_ = S.three;
  primes_ = F.k;
  centred_ = F.centred;
  M_ = M;
  return true;
}

bool Transformed::mul(u64* c, long nc, const u64* a, long na, long lo) const {
  return path().cyclic(c, lo, nc, a, na, data_, Shape{K_, three_}, Form{primes_, centred_}, M_);
}

long Transformed::length() const { return three_ ? 3L << K_ : 1L << K_; }

long max_length(u64 p) { return max_terms(p, path().primes, path().centres); }

const char* path_name() { return path().name; }
long mul_min() { return path().mul_min; }
long sqr_min() { return path().sqr_min; }

bool mul_pays(long m, long len) {
  const Path& P = path();
  return m >= P.mul_min || (m >= P.mul_short_min && len <= P.short_len);
}

bool sqr_pays(long n) {
  const Path& P = path();
  return n >= P.sqr_min || (n >= P.sqr_short_min && 2 * n - 1 <= P.short_len);
}

}  // namespace gcd6::ntt
