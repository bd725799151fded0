// Crossovers of the transform products, per code path: the products and
// squares whose shorter operand (whose operand) has at least this many
// coefficients take the transforms. Set on AMD EPYC (Zen 5, AVX-512) under
// KVM, g++ 12 -O2, taskset -c 3, p = 2^63 - 25: polmul64s and polsqr64s of
// two builds of the library (transforms from 32 on, and never) loaded side by
// side in one process, interleaved, medians of 21 rounds, at lengths 48 ..
// 256 (the portable ones at 512 .. 4096). bench/flint3/poly.cpp and
// bench/poly.cpp give the rows beside the peers.
#pragma once

namespace gcd6::ntt {

// AVX-512: the product costs 0.84 of Karatsuba's at 80 (1.18 at 64); the
// square 0.85 of it at 96 (1.08 at 80, 1.01 at 112).
constexpr long kMulMinAvx512 = 80;
constexpr long kSqrMinAvx512 = 96;

// AVX2 with FMA: the transforms from 144 (products) and 160 (squares) on,
// and, where the product fits a transform of kShortTransformAvx2 points,
// from kMulMinShortAvx2 and kSqrMinShortAvx2 on: from 129 coefficients a
// balanced product takes 384 points, and Karatsuba's wins again up to 143
// (159). bench/builds.cpp mul and sqr, GCD6_CPU=avx2, builds with the
// crossovers at 144 / 160 and at 64, taskset -c 9, Zen 5 (load 8 to 13),
// medians of 15, us, Karatsuba / transforms: mul 96 3.17 / 3.39, 104
// 3.63 / 3.63, 112 4.02 / 3.63, 120 4.43 / 3.66, 128 4.89 / 3.75, 129
// 5.02 / 5.98, 136 5.37 / 6.00, 143 5.88 / 6.22, 144 6.26 / 6.18, 160
// 6.45 / 6.37; sqr 112 2.70 / 2.75, 120 3.04 / 2.81, 128 3.25 / 2.87, 129
// 3.29 / 4.42, 144 3.87 / 4.40, 159 4.54 / 4.61, 160 4.63 / 4.60.
#ifndef GCD6_TUNE_MUL_MIN_AVX2
#define GCD6_TUNE_MUL_MIN_AVX2 144
#endif
#ifndef GCD6_TUNE_SQR_MIN_AVX2
#define GCD6_TUNE_SQR_MIN_AVX2 160
#endif
constexpr long kMulMinAvx2 = GCD6_TUNE_MUL_MIN_AVX2;
constexpr long kSqrMinAvx2 = GCD6_TUNE_SQR_MIN_AVX2;
constexpr long kShortTransformAvx2 = 256;
constexpr long kMulMinShortAvx2 = 112;
constexpr long kSqrMinShortAvx2 = 120;

// The portable word transforms: 349 against 378 us at 1536 for the product
// (331 against 232 at 1024); squares break even at 1536. Unchanged by the
// exact transforms of x86-64 (ntt/exact.hpp): Karatsuba's time / theirs, us,
// two builds (this crossover and 200), medians of 9, three runs, core 7,
// GCD6_CPU=portable, load 4-9: mul 768 82 / 115, 1024 128 / 134, 1280
// 184 / 233, 1536 243 / 243; sqr 1024 89 / 101, 1536 174 / 181. With SSE4.1's
// rounding, load 12: mul 1024 137 / 123 (a transform of 2048), 1152 164 / 206
// and 1280 194 / 210 (3 2^10), 1536 217 / 216.
constexpr long kMulMinPortable = 1536;
// The square on x86-64, where the exact transforms take it (SSE4.1's rounding;
// SSE2's alone: 181 against 174 at 1536): 160 against 181 at 1536, 187
// against 231 at 1792; Karatsuba's 133 against 151 at 1280.
#if defined(__x86_64__)
constexpr long kSqrMinPortable = 1536;
#else
constexpr long kSqrMinPortable = 2048;
#endif

// The portable path runs the double-precision transforms on two lanes from
// transform length 2^kVecMinLogPortable, the word transforms below. polmul64s
// and polsqr64s with transforms from 48 on, two builds (vectors from 2^0 and
// never), us, medians of 5, core 9, GCD6_CPU=portable, SSE2, load 15 (the
// vectors' time / the words'): mul 512 93.7 / 67.8, 768 (3 * 2^11) 165 / 111,
// 1024 201 / 145, 1536 (3 * 2^12) 350 / 323, 2048 429 / 487, 4096 928 /
// 1080; from 2^13 on 0.81 .. 0.86 of the words' time to 2^18.
#ifndef GCD6_TUNE_VEC_MIN_LOG_PORTABLE
#define GCD6_TUNE_VEC_MIN_LOG_PORTABLE 12
#endif
constexpr int kVecMinLogPortable = GCD6_TUNE_VEC_MIN_LOG_PORTABLE;

// The exact transforms of x86-64's portable path (ntt/exact.hpp) take products
// longer than their longest transforms (2^19, 3 2^18) in pieces, up to length
// 2^kExactPiecesMaxLog; above, fp.hpp's transforms on 50-bit primes. polmul64s
// of two operands of n coefficients, ms, GCD6_CPU=portable (SSE4.1), core 6,
// load 9-12, one build each, medians of 3 (pieces of 2^18 / fp.hpp's): 2^18
// 58.8 / 81.0 (one transform of 3 2^18: 72.5; of 2^19 on the second set of
// primes, since: 48.1), 2^19 124 / 163, 2^20 274 / 376 (pieces of 2^19, since:
// 130 and 287 against 141 and 294 for pieces of 2^18 in one run); at 2^21 and
// 2^22 (a build at 23) equal, for six primes do not hold those at
// p = 2^63 - 25 (2^20.6 terms): fp.hpp's primes in both. Not measured for
// smaller p beyond 2^21.
#ifndef GCD6_TUNE_EXACT_PIECES_MAX_LOG
#define GCD6_TUNE_EXACT_PIECES_MAX_LOG 21
#endif
constexpr int kExactPiecesMaxLog = GCD6_TUNE_EXACT_PIECES_MAX_LOG;

// The last levels of the forward transforms, the pointwise product and the
// first levels of the inverse in one pass in registers (fp.hpp last_conv), or
// in three. Two builds side by side in one process, interleaved, medians of
// 15, core 2, 256 .. 65536: fused 0.96 .. 0.98 of the three passes' time on
// AVX-512, 1.01 .. 1.03 on AVX2 (sixteen registers hold too little).
constexpr bool kFuseLastAvx512 = true;
constexpr bool kFuseLastAvx2 = false;
// The portable vectors (two lanes): fused 1.00 .. 1.03 of the three passes'
// time at 1024 .. 65536 (polmul64s, medians of 3, two runs, core 9, load 15).
constexpr bool kFuseLastPortable = false;

// The coefficients from their digits: the quotient by p estimated in doubles
// in vectors (fp.hpp Quotient), then the remainder in vectors of words (Wide)
// or one by one in words. Two builds side by side, interleaved, medians of 9,
// core 2, 256 .. 2^20: on AVX-512 vectors throughout 0.88 .. 0.96 of the time
// of the division of each coefficient by the reciprocal of p; on AVX2 they
// took 1.02 .. 1.08 of it (four lanes, each product of words from three of
// halves), the remainder in words 0.95 .. 0.98.
constexpr bool kWideCombineAvx512 = true;
constexpr bool kWideCombineAvx2 = false;

// The double-precision transforms keep whole tables of roots up to level
// kFpTableLog (2^19 doubles, 4 MiB, a prime and direction) and form the
// twiddles above it as products of two entries, one of a prefix of
// 2^kFpPrefixLog (fp.hpp Twiddles): whole tables for a transform of 2^25
// took 1.5 GiB and were a stream from memory in every pass. polmul64s of two
// operands of n coefficients, ms, medians of 4 .. 41 calls after the first,
// one process per build, alternated, core 10, p = 2^63 - 25, AVX-512 path
// (whole tables; 20 and 12; 16 and 14): 2^16 1.81, 1.81, 1.9; 2^18 8.86,
// 9.05, -; 2^20 44.3, 41.6, 44.2; 2^21 99.3, 97.5, -; 2^22 214, 201, 203;
// 2^24 980, 900, 930; the first call (the tables built) at 2^22 830 against
// 252, at 2^24 3000 .. 4000 against 950.
constexpr int kFpTableLog = 20;
constexpr int kFpPrefixLog = 12;

// The convolutions of 2^k and more take four levels a pass over memory (fp.hpp
// fwd16), below two. polmul64s and polsqr64s of two operands of n
// coefficients (transform 2n), ms, the best three of 5 calls after the first,
// two builds (at 21, and never) alternated, core 11, p = 2^63 - 25, AVX-512
// path: mul 2^20 47.1 / 46.8 (equal), 2^21 102.4 / 97.3, 2^22 214.6 / 206.5,
// 2^23 452 / 437, 2^24 950 / 865; sqr 2^19 14.5 / 14.6 (not taken: 2^20),
// 2^22 148 / 141.5, 2^24 642 / 621.
#ifndef GCD6_TUNE_RADIX16_MIN_LOG
#define GCD6_TUNE_RADIX16_MIN_LOG 21
#endif
constexpr int kRadix16MinLog = GCD6_TUNE_RADIX16_MIN_LOG;

// On AVX2, the products whose coefficients two (three) primes below 2^30
// hold take word transforms of eight lanes of 32 bits (avx2.cpp w32) in place
// of the double-precision ones on two primes, at power-of-two transform
// lengths up to 2^kWords32MaxLog2 (2^kWords32MaxLog3; the primes' roots reach
// 2^21; two primes hold a 20-bit p's 2^20 terms centred, not 2^21).
// bench_flint3_poly, GCD6_CPU=avx2, core 8, load 3-5, medians of 3,
// ours / FLINT 3 (the double-precision transforms in brackets, same hour):
// 20-bit p (two primes) mul 2048 0.52 (0.88), 2^16 0.56 (0.92), 2^19 0.63
// (0.95); 30-bit p (three primes) mul 1024 0.81 (0.89), 2^16 0.86 (0.92),
// 2^17 0.89 (0.92), 2^18 0.94 (0.95), 2^19 0.97 (0.95); sqr 2^17 0.92 (0.93),
// 2^18 0.99 (0.95), 2^19 0.99 (0.94); at load 14, 20-bit p at 2^20 (2^21,
// centred): mul 0.64 (0.98), sqr 0.65 (0.97). Operand n, transform 2n.
#ifndef GCD6_TUNE_WORDS32_MAX_LOG3
#define GCD6_TUNE_WORDS32_MAX_LOG3 18
#endif
constexpr int kWords32MaxLog2 = 21;
// Where the double-precision transforms would take a length 3 * 2^K, the
// word transforms take 2^(K + 2), on two primes (three: not). Same bench,
// operand n = 3 * 2^j (transform 3 * 2^(j+1)), load 5-16, ours / FLINT 3 with
// the words at 2^(K + 2) (the doubles at 3 * 2^K): 20-bit p mul 3072 0.71
// (1.04), 24576 0.75 (1.03), 98304 0.76 (1.02), 393216 0.83 (0.95); 30-bit p,
// three primes: mul 768 1.09 (1.02), 12288 1.13 (1.04), 98304 1.16 (1.02).
#ifndef GCD6_TUNE_WORDS32_SHAPE3_TWO
#define GCD6_TUNE_WORDS32_SHAPE3_TWO true
#endif
constexpr bool kWords32Shape3Two = GCD6_TUNE_WORDS32_SHAPE3_TWO;
#ifndef GCD6_TUNE_WORDS32_SHAPE3_THREE
#define GCD6_TUNE_WORDS32_SHAPE3_THREE false
#endif
constexpr bool kWords32Shape3Three = GCD6_TUNE_WORDS32_SHAPE3_THREE;
constexpr int kWords32MaxLog3 = GCD6_TUNE_WORDS32_MAX_LOG3;

// The blocks that a thread keeps for its next products and steps: base/scratch.hpp
// (kKeepCount, kKeepMax, kKeepLazy), with the rows that set them.

}  // namespace gcd6::ntt
