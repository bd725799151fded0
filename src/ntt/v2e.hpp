// v2.hpp's two doubles with the exact modular product of ntt/exact.hpp, for
// primes below 2^25: a b - t q with t = round(fl(a b / q)), three products and
// three sums, for |a b| < 2^53: then c = a b is exact; fl(c / q) is within
// (|c| / q) 2^-52 of c / q, so t q (below 2^53, exact) is within q/2 + |c| 2^-52
// of c, and r = c - t q is exact, |r| <= q/2 + |a b| 2^-52 (q/2 + 1.4 at the
// transforms' largest product, 6.25 q^2 < 2^52.4). Included after v2.hpp,
// which it extends; x86-64 only. Base is V2 (rounding by the magic constant,
// two sums) or V2Round (SSE4.1's rounding, one instruction: the butterflies
// take 0.85 of their time), whose round() the products and reductions call.

template <class Base>
struct Exact : Base {
  using T = typename Base::T;
  // fp.hpp's forward butterflies may leave a sum of two products unreduced.
  static constexpr bool kReduced = true;
  static T mul_mod(T a, T b, T q, T pinv) {
    const T c = a * b;
    return c - Base::round(c * pinv) * q;
  }
};

// Compiled only inside functions for SSE4.1 (portable.cpp).
struct V2Round : V2 {
  static T round(T x) { return _mm_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
};
