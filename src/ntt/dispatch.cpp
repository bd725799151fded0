// The choice of transform code for this processor, made once per process, and
// the split of products whose shorter operand is too long for three primes.
#include "base/cpu.hpp"
#include "ntt/backends.hpp"
#include "ntt/ntt.hpp"
#include "ntt/tuning.hpp"

namespace gcd6::ntt {
namespace {

using Product = bool (*)(u64*, const u64*, long, const u64*, long, field::Mod, bool);
using Transform = bool (*)(void*, const u64*, long, Shape, int);
using Cyclic = bool (*)(u64*, long, const u64*, long, const void*, Shape, int, field::Mod);

struct Path {
  Product product;
  Transform transform;
  Cyclic cyclic;
  const char* name;
  long mul_min, sqr_min;
  int bits;  // every transform prime has more bits than this
};

Path choose() {
  switch (cpu_level()) {
    case CpuLevel::kAvx512:
      return Path{product_avx512,
                  transform_avx512,
                  cyclic_avx512,
                  "avx512",
                  kMulMinAvx512,
                  kSqrMinAvx512,
                  49};
    case CpuLevel::kAvx2:
      return Path{product_avx2, transform_avx2, cyclic_avx2, "avx2", kMulMinAvx2, kSqrMinAvx2, 49};
    case CpuLevel::kPortable:
      break;
  }
  return Path{product_portable,
              transform_portable,
              cyclic_portable,
              "portable",
              kMulMinPortable,
              kSqrMinPortable,
              61};
}

const Path& path() {
  static const Path chosen = choose();
  return chosen;
}

// Three primes hold every coefficient of a product whose shorter operand has
// at most this many coefficients (2^20 (2^63)^2 < 2^147).
constexpr long kMaxShort = 1L << 20;

bool run(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M, bool square) {
  if (na < nb) {
    const u64* t = a;
    a = b;
    b = t;
    const long n = na;
    na = nb;
    nb = n;
  }
  if (nb <= kMaxShort) return path().product(c, a, na, b, nb, M, square);
  // b in pieces of kMaxShort, each product added in at its offset, into a
  // block of its own so that c may still be a or b.
  const long len = na + kMaxShort - 1, total = na + nb - 1;
  u64* t = static_cast<u64*>(std::malloc(static_cast<size_t>(len + total) * sizeof(u64)));
  if (t == nullptr) return false;
  u64* acc = t + len;
  for (long i = 0; i < total; ++i) acc[i] = 0;
  bool ok = true;
  for (long off = 0; ok && off < nb; off += kMaxShort) {
    const long m = nb - off < kMaxShort ? nb - off : kMaxShort;
    ok = path().product(t, a, na, b + off, m, M, false);
    for (long i = 0; ok && i < na + m - 1; ++i) acc[off + i] = field::add(acc[off + i], t[i], M);
  }
  if (ok)
    for (long i = 0; i < total; ++i) c[i] = acc[i];
  std::free(t);
  return ok;
}

}  // namespace

bool mul(u64* c, const u64* a, long na, const u64* b, long nb, field::Mod M) {
  if (a == b && na == nb) return run(c, a, na, a, na, M, true);
  return run(c, a, na, b, nb, M, false);
}

bool sqr(u64* c, const u64* a, long n, field::Mod M) { return run(c, a, n, a, n, M, true); }

Transformed::~Transformed() { std::free(data_); }

bool Transformed::prepare(const u64* b, long nb, long n, field::Mod M) {
  std::free(data_);
  data_ = nullptr;
  if (nb > kMaxShort) return false;
  const Shape S = shape_for(n > nb ? n : nb);
  const int k = primes_needed(nb, M.p, path().bits);
  void* y = take_block(static_cast<size_t>(k * S.n()) * 8);
  if (y == nullptr) return false;
  if (!path().transform(y, b, nb, S, k)) {
    std::free(y);
    return false;
  }
  data_ = y;
  K_ = S.K;
  three_ = S.three;
  primes_ = k;
  M_ = M;
  return true;
}

bool Transformed::mul(u64* c, long nc, const u64* a, long na) const {
  return path().cyclic(c, nc, a, na, data_, Shape{K_, three_}, primes_, M_);
}

const char* path_name() { return path().name; }
long mul_min() { return path().mul_min; }
long sqr_min() { return path().sqr_min; }

}  // namespace gcd6::ntt
