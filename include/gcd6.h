// gcd6: exact arithmetic modulo word-size primes, dense polynomials over Z/p,
// sparse-interpolation building blocks, and readers of host objects.
//
// Plain C (C99 and later) and C++. Every name below is an unmangled symbol of
// libgcd6.so; nothing else is exported.
//
// Platform: 64-bit Linux (long and pointers of 64 bits, int of 32; on x86-64 the
// System V AMD64 calling convention), built by GCC or Clang. Tuned for x86-64;
// portable to any 64-bit target whose compiler has unsigned __int128.
//
// ---- Defaults (hold unless a function says otherwise) ----------------------
//   - p is a modulus with 0 < p < 2^63, a prime wherever an inverse is taken.
//     Field elements are words in [0, p); inputs are not validated. p = 0 is
//     outside every contract: where a function would divide by p or build its
//     record, it stops with "division by zero" instead (not repeated below).
//   - A dense polynomial is an array a with a separate int degree d: a[i] is
//     the coefficient of x^i for 0 <= i <= d; the zero polynomial has degree
//     -1, the only negative degree. An input polynomial is "trimmed" (a[d] != 0
//     or d = -1), occupies a[0..d] and is only read. A returned degree is
//     trimmed whenever the inputs were.
//   - Degrees and counts are ints: every degree a call takes or forms is at
//     most 2^31 - 2 (so that its count d + 1 is an int). Where a call forms a
//     larger degree than it is given (a product, a square, a power, the
//     scratch of the root finder), Pre gives the bound in the arguments;
//     callers stay below it.
//   - Sizes are in 64-bit words (in ints where the array is of int), as
//     expressions in the arguments; "n words" means indices 0..n-1.
//   - Arrays belong to the caller, who sizes them. Two array arguments are
//     identical or disjoint, never partly overlapping, and identical only
//     where Alias allows it.
//   - A fatal stop prints one line to standard output and calls exit(1), or
//     first calls the host's handler (gcd6_set_fatal_handler, at the end).
//
// ---- Contract tags (under every prototype, in this order; empty ones left out)
//   Pre:     what the caller guarantees (not checked, except where Fatal says).
//   Room:    the words each array must hold, and what it holds on return on
//            every path, unchanged ones included.
//   Alias:   the arrays that may be the same array.
//   Scratch: work arrays the caller passes and their sizes, and the memory a
//            call takes for itself (released before it returns, but for the
//            one block of the transform products that a thread keeps: see
//            "Multiplication" below; "released before return" below allows
//            for it).
//   Returns: the result.
//   Fatal:   the exact line printed before exit(1), and when.
//   State:   process-wide state read or changed: the generator (seed, mult)
//            and lines printed on standard output on the way to a result.
//
// ---- Threads ----------------------------------------------------------------
// The library starts no thread and takes no lock. Every function is reentrant
// and may run concurrently with any other on disjoint arrays, except:
//   - rand64s, polrand64s, polsplit64s and polroots64s read and write the
//     process-wide generator pair seed and mult without synchronisation
//     (polroots64s also resets it): calls of them, and any code that sets
//     seed or mult, must be serialised;
//   - printed lines (the printers, diagnostics, getsupport64s and
//     getsupporthomo64s) share standard output and may interleave;
//   - a fatal stop ends the whole process (unless a handler leaves it), and
//     gcd6_set_fatal_handler is called once, before other threads call in.
//
// ---- Methods, crossovers and what a caller may rely on ---------------------
// Above a crossover (a degree or a length) a call changes method: Karatsuba's
// or the transform products, Newton's division, the half-GCD, the tangent
// Graeffe transform. Crossovers are tuning, not contract: they move between
// releases and with the code path chosen at run time (AVX-512, AVX2 with FMA,
// or portable; GCD6_CPU=portable or avx2 forces a lesser one). A contract that
// names one says "from a degree set per CPU path" or "a tuned degree", and
// doc/poly.md and doc/interp.md give the values in force. On every side of a
// crossover the caller may rely on the same things: the result (the same
// words whichever method runs), Room and Alias, and Scratch: whether the call
// may take memory of its own, its size as a formula in the arguments (the
// constant in it is this release's), and what happens when it cannot be had
// (the classical method with the same result, or the stop that Fatal quotes).
//
// ---- Exported names ----------------------------------------------------------
// Every name below is a global symbol of default visibility, the data objects
// (seed, mult, __int128zero, __int128junk, CNTR, assert_UINT64_size) as much as
// the functions; the names are the ABI and do not change. The dynamic linker
// binds every reference, the library's own included, to the first definition
// of a name in its lookup order, and the program comes first. So a program
// that defines a global seed (or mult, ...) of its own and links the library,
// or exports its symbols (-rdynamic, -Wl,-E) and loads it, has the library read
// and write the program's object: a program's seed = 12345 is replaced by the
// next rand64s. To keep the two apart, define none of these names (use the
// library's, declared here); or keep the program's out of its dynamic symbols
// (a static object, and no -rdynamic when it loads the library); or load the
// library with dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND), which binds
// the library's references to its own definitions first (RTLD_LOCAL alone does
// not: the program's exported names still come first). Between shared
// libraries the first one loaded that defines a name serves all of them.
#ifndef GCD6_H
#define GCD6_H

#include <stdint.h>

#if defined(__GNUC__)
#define GCD6_API __attribute__((visibility("default")))
#else
#define GCD6_API
#endif

// ---- Version ------------------------------------------------------------------
// The version of this header; gcd6_version() gives the library's own. The
// build checks these against the project's version, which also names the
// shared object (libgcd6.so.MAJOR) and the CMake and pkg-config packages.

#define GCD6_VERSION_MAJOR 0         // grows with an incompatible change (a new soname)
#define GCD6_VERSION_MINOR 2         // grows when entry points are added
#define GCD6_VERSION_PATCH 0         // grows with mends that keep every contract
#define GCD6_VERSION_STRING "0.2.0"  // "MAJOR.MINOR.PATCH"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Types ---------------------------------------------------------------------

// A 64-bit word: field elements, host object words, limbs of the wide integers.
typedef uint64_t UINT64;

// An unsigned 128-bit value, returned in RAX:RDX.
__extension__ typedef unsigned __int128 gcd6_uint128;

// Reciprocal record of a one-word divisor (recip1) or a two-word divisor
// (recip2); passed and returned by value. The two kinds are not
// interchangeable.
typedef struct {
  UINT64 shift;  // leading zero bits of the divisor (of its high word)
  UINT64 v;      // reciprocal word
  UINT64 d0;     // normalised divisor, low word
  UINT64 d1;     // normalised divisor, high word (= d0 for one word)
} recip_t;

// ---- Exported data, zero at load ---------------------------------------------

GCD6_API extern UINT64 seed;
// The generator state: every draw (rand64s) replaces it; polroots64s sets it to 1.
GCD6_API extern UINT64 mult;
// The generator multiplier, read by every draw; while it is 0 every draw returns
// 0. Written only by the host and by polroots64s (0x5851f42d4c957f2b).
GCD6_API extern int __int128zero;
GCD6_API extern int __int128junk;
GCD6_API extern UINT64 CNTR;
GCD6_API extern char assert_UINT64_size[sizeof(UINT64) == 8 ? 1 : -1];
// The last four are kept for the host; the library never reads or writes them.

// ---- Field scalars -------------------------------------------------------------

GCD6_API long add64s(long a, long b, long p);
// (a + b) mod p, without a branch.
// Pre:     a, b in [0, p).
// Returns: a value in [0, p).

GCD6_API long sub64s(long a, long b, long p);
// (a - b) mod p, without a branch.
// Pre:     a, b in [0, p).
// Returns: a value in [0, p).

GCD6_API long neg64s(long a, long p);
// (-a) mod p.
// Pre:     a in [0, p).
// Returns: 0 for a = 0, else p - a.

GCD6_API UINT64 mul64s(UINT64 a, UINT64 b, UINT64 p);
// (a * b) mod p by one 128-by-64-bit division.
// Pre:     p != 0; any a, b (the product is exact for every word).
// Returns: a value in [0, p).

GCD6_API long modinv64s(long a, long p);
// a^-1 mod p by the extended Euclidean algorithm.
// Pre:     a >= 0, p >= 0.
// Returns: the inverse in [0, p) of a mod p; 0 when there is none (a = 0, p = 1,
//          gcd(a, p) != 1); for p = 0, 1 when a = 1 and 0 otherwise.

GCD6_API long powmod64s(long a, long n, long p);
// a^n mod p by square-and-multiply.
// Pre:     a in (-p, p); n >= 0.
// Returns: 1 for n = 0 (also for p = 1); a, plus p when negative, for n = 1;
//          a^n mod p in [0, p) for n >= 2; 1 for n < 0.

GCD6_API long rand64s(long p);
// The next pseudo-random value: two multiplicative steps seed = seed * mult
// mod 2^64, a 63-bit value r made of the two states' high halves, r mod p.
// Pre:     p > 0.
// Returns: a value in [0, p).
// State:   reads mult, replaces seed. Not thread-safe (see Threads).

GCD6_API int min32s(int a, int b);
// Returns: the smaller of a and b.

GCD6_API int max32s(int a, int b);
// Returns: the larger of a and b.

// ---- One-word reciprocal reduction -------------------------------------------
// For a divisor d, R = recip1(d) holds shift = leading zero bits of d, dn = d <<
// shift in d0 and d1, and v = floor((2^128 - 1) / dn) - 2^64. Build it once per
// modulus; every product with it is multiplications only.

GCD6_API recip_t recip1(UINT64 d);
// The record of the one-word divisor d.
// Pre:     d != 0.
// Returns: {shift, v, dn, dn} as above.
// Fatal:   "division by zero" when d = 0.

GCD6_API UINT64 mulrec64(UINT64 a, UINT64 b, recip_t R);
// (a * b) mod d by the record R = recip1(d), without a division.
// Pre:     b < d; any a.
// Returns: a value in [0, d), equal to mul64s(a, b, d).

GCD6_API void rec128(UINT64 *x, recip_t R);
// x[0] = floor(x / d), x[1] = x mod d, for the two-word x = x[1] 2^64 + x[0] and
// R = recip1(d).
// Pre:     x[1] < d.
// Room:    x, 2 words, both rewritten.

GCD6_API long powmodP64s(long a, long n, long p, recip_t R);
// a^n mod p as powmod64s, each product by the record R.
// Pre:     R = recip1(p); a in (-p, p); n >= 0.
// Returns: as powmod64s.

// ---- Two- and four-word integers (least significant word first) --------------
// Sums, differences and fused products wrap modulo 2^128 or 2^256; a carry or
// borrow out of the top word is dropped. Each writes only its first argument.

GCD6_API void add128(UINT64 *x, const UINT64 *y);
// x = x + y mod 2^128.
// Room:    x, y: 2 words.
// Alias:   y may be x.

GCD6_API void sub128(UINT64 *x, const UINT64 *y);
// x = x - y mod 2^128.
// Room:    x, y: 2 words.
// Alias:   y may be x.

GCD6_API void mul128(UINT64 *z, UINT64 a, UINT64 b);
// z = a * b, exact.
// Room:    z, 2 words.

GCD6_API void fma128(UINT64 *z, UINT64 a, UINT64 b);
// z = z + a * b mod 2^128.
// Room:    z, 2 words.

GCD6_API void fms128(UINT64 *z, UINT64 a, UINT64 b);
// z = z - a * b mod 2^128.
// Room:    z, 2 words.

GCD6_API void add256(UINT64 *x, const UINT64 *y);
// x = x + y mod 2^256.
// Room:    x, y: 4 words.
// Alias:   y may be x.

GCD6_API void sub256(UINT64 *x, const UINT64 *y);
// x = x - y mod 2^256.
// Room:    x, y: 4 words.
// Alias:   y may be x.

GCD6_API void mul256(UINT64 *z, const UINT64 *x, const UINT64 *y);
// z = x * y, exact, for two-word x and y.
// Room:    z, 4 words; x, y: 2 words.
// Alias:   x may be y; z overlaps neither.

GCD6_API void fma256(UINT64 *z, const UINT64 *x, const UINT64 *y);
// z = z + x * y mod 2^256, for two-word x and y.
// Room:    z, 4 words; x, y: 2 words.
// Alias:   z may be x or y (both factors are read first); x may be y.

GCD6_API void fms256(UINT64 *z, const UINT64 *x, const UINT64 *y);
// z = z - x * y mod 2^256, for two-word x and y.
// Room:    z, 4 words; x, y: 2 words.
// Alias:   as fma256.

GCD6_API void mul256i(UINT64 *z, UINT64 x0, UINT64 x1, UINT64 y0, UINT64 y1);
// z = (x1 2^64 + x0) * (y1 2^64 + y0), exact.
// Room:    z, 4 words.

// ---- Two-word reciprocal reduction -------------------------------------------
// For a two-word divisor D = D[1] 2^64 + D[0] with D[1] != 0, R = recip2(D) holds
// shift = leading zero bits of D[1], Dn = D << shift = d1 2^64 + d0, and
// v = floor((2^192 - 1) / Dn) - 2^64.

GCD6_API recip_t recip2(const UINT64 *D);
// The record of the two-word divisor D.
// Pre:     D[1] != 0.
// Room:    D, 2 words, only read.
// Returns: {shift, v, d0, d1} as above.
// Fatal:   "division by zero" when D[1] = 0.

GCD6_API void rec256(UINT64 *x, recip_t R);
// x[0..1] = floor(x / D), x[2..3] = x mod D, for R = recip2(D).
// Pre:     x[3] 2^64 + x[2] < D.
// Room:    x, 4 words, all rewritten.

GCD6_API void mulrec128(UINT64 *out, const UINT64 *x, const UINT64 *y, recip_t R);
// out = (x * y) mod D, for R = recip2(D).
// Pre:     x * y < D 2^128 (true when x < D or y < D).
// Room:    out, x, y: 2 words.
// Alias:   out may be x, y or both (the factors are read first).

GCD6_API gcd6_uint128 mulrec128i(UINT64 x0, UINT64 x1, UINT64 y0, UINT64 y1, recip_t R);
// (x * y) mod D for x = x1 2^64 + x0, y = y1 2^64 + y0 and R = recip2(D).
// Pre:     as mulrec128.
// Returns: the remainder, below D.

// ---- Long division and division-based modular products -----------------------
// No record: for callers that reduce by a divisor only a few times. Every input
// is read before any output is written.

GCD6_API void div128(UINT64 *x, UINT64 d);
// x[0] = floor(x / d) mod 2^64, x[1] = x mod d.
// Pre:     d != 0. With x[1] < d the quotient is exact; otherwise x[0] gets its
//          low word and x[1] is still the exact remainder.
// Room:    x, 2 words, both rewritten.
// Fatal:   "division by zero" when d = 0.

GCD6_API UINT64 mulmod64(UINT64 a, UINT64 b, UINT64 d);
// (a * b) mod d, exact for every a and b; the value of mul64s(a, b, d).
// Returns: a value in [0, d).
// Fatal:   "division by zero" when d = 0.

GCD6_API void div256(UINT64 *x, const UINT64 *D);
// x[0..1] = floor(x / D) mod 2^128, x[2..3] = x mod D, by long division.
// Pre:     D != 0. The quotient is exact when x < D 2^128; otherwise its low
//          two words are kept, and the remainder is exact.
// Room:    x, 4 words, all rewritten; D, 2 words, only read.
// Fatal:   "division by zero" when D = 0.

GCD6_API void div256i(const UINT64 *x, UINT64 d0, UINT64 d1, UINT64 *q, UINT64 *r);
// q = floor(x / D) mod 2^128, r = x mod D, with D = d1 2^64 + d0.
// Pre:     as div256.
// Room:    x, 4 words, only read; q, r: 2 words each.
// Alias:   q and r may each lie inside x; q and r are disjoint.
// Fatal:   "division by zero" when D = 0.

GCD6_API void mulmod128(UINT64 *out, const UINT64 *a, const UINT64 *b, const UINT64 *D);
// out = (a * b) mod D, exact for every a and b.
// Room:    out, a, b, D: 2 words.
// Alias:   out may be a, b or D; a may be b.
// Fatal:   "division by zero" when D = 0.

GCD6_API gcd6_uint128 mulmod128i(UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1, UINT64 d0, UINT64 d1);
// (a * b) mod D for a = a1 2^64 + a0, b = b1 2^64 + b0, D = d1 2^64 + d0.
// Returns: the remainder, below D.
// Fatal:   "division by zero" when D = 0.

// ---- Dense polynomials: representation and elementary operations -------------

GCD6_API void vecfill64s(long x, long *v, int n);
// v[0..n-1] = x.
// Room:    v, n words (none when n <= 0).

GCD6_API void polcopy64s(const long *a, int d, long *b);
// b[0..d] = a[0..d], lowest index first.
// Pre:     -1 <= d <= 2^31 - 2.
// Room:    b, d + 1 words (none when d = -1).
// Alias:   b may be a (then nothing is written).

GCD6_API void polrand64s(long *a, int d, long p);
// A random monic polynomial of degree d: a[0..d-1] = d draws of rand64s(p), the
// constant term first, then a[d] = 1.
// Pre:     0 <= d <= 2^31 - 2.
// Room:    a, d + 1 words.
// State:   d draws (seed advances; none for d = 0). Not thread-safe.

GCD6_API void vecprint64s(const long *v, int n);
// Prints "[v0, v1, ...];" and a newline, each word as "%lld"; "[];" for n <= 0.
// State:   one line on standard output.

GCD6_API int vecequal64s(const long *u, const long *v, int n);
// Returns: 1 when u[i] = v[i] for every i < n (always for n <= 0), else 0.

GCD6_API void polprint64s(const long *a, int d);
// Prints the nonzero terms "%lld*x^%d+" from the top down, then "%lld;" for
// a[0] (also when 0) and a newline; the zero polynomial prints "0;".
// Pre:     -1 <= d <= 2^31 - 2.
// State:   one line on standard output.

GCD6_API int polequal64s(const long *a, const long *b, int d);
// Compares a[0..d] with b[0..d]; the caller compares the degrees first.
// Pre:     d <= 2^31 - 2.
// Returns: 1 when they agree (always for d < 0), else 0.

GCD6_API int poladd64s(const long *a, const long *b, long *c, int da, int db, long p);
// c = a + b.
// Pre:     -1 <= da, db <= 2^31 - 2.
// Room:    c, max(da, db) + 1 words (none when both are -1).
// Alias:   c may be a, b, or both.
// Returns: max(da, db), trimmed only when da = db.

GCD6_API int polsub64s(const long *a, const long *b, long *c, int da, int db, long p);
// c = a - b.
// Pre, Room, Alias, Returns: as poladd64s.

GCD6_API void polscamul64s(long s, long *a, int d, long p);
// a = s * a in place. s = 1 leaves a untouched; s = -1 (all bits set) negates.
// The degree is not trimmed: s = 0 zeroes a[0..d] and the caller owns the degree.
// Pre:     s in [0, p) or s = -1; -1 <= d <= 2^31 - 2.
// Room:    a, d + 1 words, rewritten (untouched when s = 1 or d = -1).

GCD6_API void monic64s(long *a, int d, long p);
// a = a / a[d] in place; a[d] becomes 1.
// Pre:     -1 <= d <= 2^31 - 2; a[d] invertible mod p when d >= 0.
// Room:    a, d + 1 words, rewritten (untouched when d = -1 or a[d] = 1).

// ---- Evaluation, derivative and translation ----------------------------------

GCD6_API long poleval64s(const long *a, int d, long x, long p);
// a(x) mod p by Horner's rule.
// Pre:     -1 <= d <= 2^31 - 2; x in [0, p).
// Returns: a value in [0, p): 0 for d = -1, a[0] itself for d = 0.

GCD6_API void polmultieval64s(const long *a, int d, const long *X, long *Y, int n, long p);
// Y[i] = a(X[i]) mod p for i < n: each point by its own Horner pass, or, for
// many points and a long polynomial, by subproduct trees (the same values).
// Pre:     -1 <= d <= 2^31 - 2; X[i] in [0, p).
// Room:    X, Y: n words (none when n <= 0).
// Alias:   Y may be X.
// Scratch: its own for the trees: one heap block of about (log2 m + 5) m + d
//          words, m = min(n, d + 1); without it, the Horner passes.

GCD6_API int poldiff64s(const long *a, int d, long *c, long p);
// c = a', the formal derivative.
// Pre:     -1 <= d <= 2^31 - 2; d < p.
// Room:    c, d words (none when d <= 0; c is then untouched).
// Alias:   c may be a.
// Returns: the trimmed degree of c; -1 when d <= 0.

GCD6_API void poltranslate64s(const long *a, int d, long s, long *c, long p);
// c = a(x + s), of degree d (leading coefficient a[d]); no degree is returned.
// Any modulus p > 0 (long polynomials go by a convolution with factorials when
// d! is invertible mod p, else by divide and conquer; the same words).
// Pre:     0 <= d <= 2^31 - 2; s in [0, p).
// Room:    c, d + 1 words.
// Alias:   none: c and a are disjoint.
// Scratch: its own for long polynomials: one heap block of about 3 (d + 1)
//          words (6 (d + 1) by divide and conquer); without it, the
//          triangular scheme of d (d + 1) / 2 products.

// ---- Multiplication, squaring and division -----------------------------------
// The product and the square take memory of their own only for long operands
// (a subquadratic method or the transforms): up to 16 KiB of stack and heap
// blocks of O(da + db) words. When a block cannot be had they run the
// classical method in place instead: the same result, never a stop.
// The block of a transform product of 2 MiB to 64 MiB (operands of some 2^15
// to 2^20 coefficients) is not freed at the end of the call: the thread keeps
// the largest it has used for its next product (by any function of the
// library), so that the pages need not be faulted in again, and frees it when
// the thread exits. A thread keeps at most one such block, at most 64 MiB.

GCD6_API int polmul64s(const long *a, const long *b, long *c, int da, int db, long p);
// c = a * b.
// Pre:     da, db >= -1; da + db <= 2^31 - 2.
// Room:    c, da + db + 1 words; untouched when da or db is -1.
// Alias:   c may be a, b, or both; a may be b.
// Scratch: its own for long operands (above), released before return, but
//          for the block a thread keeps (above).
// Returns: the trimmed degree of c, or -1.

GCD6_API int polsqr64s(const long *a, long *c, int d, long p);
// c = a^2, each cross product formed once.
// Pre:     -1 <= d <= 2^30 - 1 (so that 2d <= 2^31 - 2).
// Room:    c, 2d + 1 words; untouched when d = -1.
// Alias:   c may be a.
// Scratch: as polmul64s.
// Returns: the trimmed degree of c, or -1.

GCD6_API int poldiv64s(long *a, const long *b, int da, int db, long p);
// a = b q + r with deg r < db, in place in a.
// Pre:     -1 <= da <= 2^31 - 2; b[db] invertible mod p.
// Room:    a, da + 1 words. When da >= db: a[0..db-1] hold the remainder (zero
//          above its degree) and a[db..da] the quotient, its coefficient of x^k
//          at a[db + k] (the polynomial at a + db of degree da - db). When
//          da < db, a is untouched (the remainder is a, the quotient 0).
// Alias:   none: b and a are disjoint.
// Scratch: its own for long operands (by the inverse of the reversed divisor):
//          one heap block of about 3 min(da - db + 1, db) words; without it, the
//          classical division, with the same words.
// Returns: the trimmed degree of the remainder: -1 when db = 0; da when da < db.
// Fatal:   "division by zero" when db < 0 (whatever da), before anything is
//          written.

// ---- GCD, extended GCD, powers modulo a polynomial ---------------------------

GCD6_API int polsubmul(long *A, const long *B, long q1, long q0, int dA, int dB, long p);
// A = A - (q1 x + q0) B in place, each coefficient by one division.
// Pre:     -1 <= dA <= 2^31 - 2; -1 <= dB <= 2^31 - 3; q1, q0 in [0, p).
// Room:    A, max(dA, dB + 1) + 1 words; when dB >= dA, A[dA+1..dB+1] are set to
//          0 first (they need not be initialised). Untouched when dB = -1.
// Alias:   none: B and A are disjoint.
// Returns: the trimmed degree of A (dA when dB = -1).

GCD6_API int polsubmulP(long *A, const long *B, long q1, long q0, int dA, int dB, long p,
                        recip_t R);
// As polsubmul, with the record R instead of divisions.
// Pre:     as polsubmul; R = recip1(p).
// Room, Alias, Returns: as polsubmul.
// State:   prints "polsubmul failure: dAin=%d dAout=%d" (both the degree) and a
//          newline when dB >= 0 and the result equals dA (always when dA > dB + 1).

GCD6_API int polgcd64s(long *A, long *B, int dA, int dB, long p);
// The monic gcd of A and B, left in A.
// Pre:     0 <= dA, dB <= 2^31 - 2; p prime.
// Room:    A, dA + 1 words; B, dB + 1 words. Both are overwritten by the
//          remainder sequence: on return A[0..g] holds the gcd, the rest of A and
//          all of B are unspecified.
// Alias:   none: A and B are disjoint.
// Scratch: its own when both degrees reach a degree set per CPU path (the
//          half-GCD; see doc/poly.md): about 22 words per degree in one heap
//          block, freed before return; without it the classical sequence in
//          place, with the same result.
// Returns: g, the degree of the gcd (0 when the inputs are coprime).
// Fatal:   "division by zero" when dB < 0, or when dA < 0 (from the first
//          division).

GCD6_API void polgcdext64s(long *A, long *B, int dA, int dB, long *G, long *S, long *T, int *dG,
                           int *dS, int *dT, long *W, long p);
// g = gcd(A, B), monic, and the cofactors s, t with s A + t B = g. With
// n = max(dA, dB) + 1:
// Pre:     0 <= dA, dB <= 2^31 - 2; p prime.
// Room:    A, dA + 1 words; B, dB + 1 words: both overwritten (unspecified on
//          return). G, n words: scratch, then g in G[0..*dG]. S, n words, or
//          null: s in S[0..*dS]. T, n words, or null: t in T[0..*dT]. A null S
//          (or T) skips that cofactor. dG is always written, dS only when S is
//          given, dT only when T is given; a cofactor may be zero (degree -1).
// Alias:   none: all arrays disjoint (dS, dT may be null with S, T).
// Scratch: W: 2n words when T is given, n words when only S is given; unread
//          (may be null) when both are null. Its own when both degrees reach a
//          degree set per CPU path (the half-GCD; see doc/poly.md): about 28
//          words per degree in one heap block, freed before return; without it
//          the classical sequence, with the same result.
// Fatal:   "inputs must be non-zero" when dA < 0 or dB < 0, before anything is
//          written.

GCD6_API int polpowmod64s(long *A, long n, const long *M, int dA, int dM, long *R, long *W, long p);
// R = A^n mod M, by square-and-multiply.
// Pre:     -1 <= dA <= 2^31 - 2; dM <= 2^30; p prime. When n != 0: dM >= 0 and
//          M[dM] invertible mod p.
// Room:    R, max(dM, 1) words: R[0..d] = the result, d returned. A, dA + 1 words:
//          when n != 0 and dA >= dM it is reduced in place first (remainder below
//          dM, quotient above, as poldiv64s leaves them); otherwise only read.
//          M, dM + 1 words, only read.
// Alias:   none: A, M, R and W are disjoint.
// Scratch: W, 2 dM - 1 words (none when dM <= 0); unread when n = 0, n = 1,
//          n < 0 or the reduced base is 0. Its own from a tuned modulus degree
//          (see doc/poly.md): about 12 dM words, up to 16 KiB on the stack and one heap block
//          above, and the transforms of the modulus and of its inverse (about
//          9 dM words each; without them the classical steps run: the same
//          result, no stop); and for a base of degree dM / 2 or more and a long
//          modulus, sliding windows with their odd powers in one more heap block
//          of at most 4 dM words (without it, the binary method: the same
//          result). All released before return.
// Returns: the degree d of the result: 0 with R[0] = 1 when n = 0 (A, M unread,
//          also when dM <= 0); -1 when n != 0 and dM = 0; for n < 0, the reduced
//          base, as for n = 1.
// Fatal:   "division by zero" when n != 0 and dM < 0.

// ---- Sparse-interpolation toolkit ---------------------------------------------

GCD6_API int polroots64s(long *f, int d, long *roots, long *work, UINT64 p);
// The distinct roots of f in Z/p: 0 first when f(0) = 0, then the nonzero
// roots in the order of the splitting after the generator reset (a function of
// f and p alone).
// Pre:     0 <= d <= 2^30; f[d] != 0; p an odd prime.
// Room:    f, d + 1 words, overwritten (unspecified on return). roots, d words:
//          roots[0..r-1] written, r returned, the rest untouched.
// Alias:   none: f, roots and work are disjoint.
// Scratch: work, 3d - 1 words (unread when d <= 1). Its own for factors from
//          a tuned degree on (see doc/interp.md): about 12 words per degree, up
//          to 16 KiB on the stack and heap blocks above, released before
//          return; and for p = q 2^v + 1 with q odd and small beside d (both
//          bounds tuned), one heap block of about 14 words per degree (most
//          roots at once, by the tangent Graeffe transform). Without them the classical steps run
//          (same result, no stop).
// Returns: r, the number of distinct roots (0 <= r <= d).
// State:   when f has a nonzero root: seed = 1, mult = 0x5851f42d4c957f2b,
//          then one draw per splitting attempt. Otherwise untouched. Not
//          thread-safe.

GCD6_API void polsplit64s(long *f, int d, long *roots, long *work, UINT64 p);
// The d roots of f into roots[0..d-1], in the order of the random splitting
// from the current generator state.
// Pre:     1 <= d <= 2^30 (d < 1 does nothing); f monic, a product of d distinct
//          factors x - a with a != 0; p an odd prime.
// Room:    f, d + 1 words, overwritten (unspecified on return). roots, d words.
// Alias:   none: f, roots and work are disjoint.
// Scratch: work, 3d - 1 words, and its own memory as polroots64s.
// State:   one draw per splitting attempt (none for d = 1); seed and mult are not
//          reset. A generator that cannot vary (mult = 0, say) is given up
//          after a bounded number of draws, and the call still returns.
//          Not thread-safe.

GCD6_API int BerlekampMassey64s(const long *a, int N, long *L, long *work, UINT64 p);
// Lambda, the minimal polynomial of the sequence a[0..N'-1], where N' is N less
// the trailing zero terms: for a_j = c_1 m_1^j + ... + c_t m_t^j (distinct nonzero
// m_i, nonzero c_i) and N' >= 2t, Lambda = (x - m_1) ... (x - m_t). With
// m = floor(N'/2), only a[0..2m-1] are used.
// Pre:     0 <= N <= 2^30 - 1; a[i] in [0, p); p prime.
// Room:    a, N words, only read. L, floor(N/2) + 1 words (m + 1 suffice):
//          Lambda in L[0..t], monic, t returned; also scratch. Untouched when -1
//          is returned.
// Alias:   none: a, L and work are disjoint.
// Scratch: work, 6m + 3 words (6 floor(N/2) + 3 always suffice); unread when
//          m = 0. Its own from a tuned m on (the half-GCD; see doc/interp.md):
//          about 40 words per term in one heap block, freed before return; without it the
//          classical steps, with the same result.
// Returns: t = deg Lambda, 0 <= t <= m (0 with L[0] = 1 when m = 0); -1 when
//          a[0..2m-1] are all zero (the one nonzero term was a[2m]).

GCD6_API void polLambda64s(const long *m, int n, long *L, long *T, UINT64 p);
// L = (x - m[0]) (x - m[1]) ... (x - m[n-1]), monic of degree n.
// Pre:     0 <= n <= 2^31 - 2; m[i] in [0, p).
// Room:    m, n words, only read. L, n + 1 words.
// Alias:   none: m, L and T are disjoint.
// Scratch: T, n words (unread, and may be null, when n < 3). For many factors
//          the products of the halves take their own memory (heap); without
//          it, the classical products.

GCD6_API int Vander(long *c, const long *a, const long *m, long *L, long *Q, long *D, int n,
                    UINT64 p, long s);
// Solves the transposed Vandermonde system sum_i c_i m_i^(s+k) = a_k, k = 0..n-1.
// Pre:     0 <= n <= 2^30 - 1; s >= 0; a[k], m[i] in [0, p); the m_i distinct,
//          and nonzero when s > 0; p prime.
// Room:    c, n words: the solution. a, m: n words each, only read. L, n + 1
//          words: Lambda = prod (x - m_i) on return. D, 2 words: on return
//          D[0] = (p - m[n-1]) mod p, D[1] = 1 (only D[1] = 1 when n = 0).
// Alias:   none: all arrays disjoint.
// Scratch: Q, n + 1 words; on return (n >= 1) Q[0] = 0 and Q[1..n] =
//          Lambda / (x - m[n-1]). For many unknowns, its own: one heap block of
//          about (log2 n + 7) n words for a subproduct tree; without it, the
//          classical solve, with the same outputs.
// Returns: n. A repeated m_i, or m_i = 0 with s > 0, gives c_i = 0.

GCD6_API void evalinit64s(long *X, int n, long alpha, UINT64 p);
// X[i] = alpha^X[i] mod p for i < n, the exponents read as signed words: an
// exponent of 0 or below gives 1, an exponent of 1 gives alpha itself.
// Pre:     alpha in [0, p).
// Room:    X, n words, rewritten (none when n <= 0).

GCD6_API void evalnext64s(long *X, const long *Y, int n, UINT64 p);
// X[i] = X[i] Y[i] mod p for i < n: one step of the sequences of powers.
// Pre:     Y[i] in [0, p); any word X[i].
// Room:    X, n words, rewritten; Y, n words, only read (none when n <= 0).

GCD6_API int evaladd64s(const long *X, long unused, const int *cnt, int d, long *out, UINT64 p);
// out[j] = the sum mod p of the next max(cnt[j], 0) entries of X, j = 0..d, the
// groups following each other from X[0] on (the order of getsupport64s).
// unused is not read.
// Pre:     d <= 2^31 - 2; X[i] in [0, p).
// Room:    cnt, d + 1 ints; X, the sum of the positive cnt[j] words; out, d + 1
//          words (none, and untouched, when d < 0).
// Alias:   none: out is disjoint from X.
// Returns: the trimmed degree of out[0..d] (-1 when all are 0); d when d < 0.

GCD6_API UINT64 powmodPnew(UINT64 a, long n, const UINT64 *T, recip_t R);
// a^n mod p from the table T[k] = a^k mod p, k < 64: T[n] for n <= 63, otherwise
// by squaring the power of n >> 1.
// Pre:     R = recip1(p); a and T[k] in [0, p).
// Room:    T, 64 words, only read.
// Returns: a value in [0, p).
// Fatal:   "powmod -ve" when n < 0.

// ---- Host objects ----------------------------------------------------------------
// A host object is a contiguous array of 64-bit words passed as a pointer to
// word 0 (length in words, header included, in bits 0-31, type id in bits
// 32-37). Element words are immediate integers (bit 0 set, value = the word
// shifted right by one, sign kept) or pointers to other objects, compared by
// identity. Type ids: DAG_VARIABLE 8 and 10, DAG_PRODUCT 14 (pairs base,
// exponent), DAG_SUM 16 (pairs term, coefficient), DAG_POLY 17 (word 1 its
// variable sequence x1..xn, then pairs packed monomial, immediate coefficient),
// DAG_SEQUENCE 31, DAG_LIST 32 (word 1 its sequence). A packed monomial in n
// variables has fields of w = floor(64 / (n + 1)) bits: xi's exponent in field
// n - i, the total degree from bit n w up. The library only reads host objects;
// the host keeps them unchanged during a call. Scratch memory of these readers
// comes from the heap and is released before every normal return.

GCD6_API long getVorluLEN(const UINT64 *A);
// Returns: the length of A in words, header included (bits 0-31 of word 0).

GCD6_API int getVorluID(const UINT64 *A);
// Returns: the type id of A (bits 32-37 of word 0).

GCD6_API int indexofx(const UINT64 *S, int len, UINT64 v);
// Room:    S, len words (words 1..len-1 are searched), only read.
// Returns: the smallest i in 1..len-1 with S[i] = v, else 0 (always for len <= 1).

GCD6_API void getdegs64s(const UINT64 *A, int nterms, int *dmax, int n);
// dmax[j] = the largest exponent of x(j+1) over terms 0..nterms-1 of A (0 when
// nterms = 0).
// Pre:     A holds at least nterms terms; 0 <= n is its variable count.
// Room:    dmax, n ints (untouched when n <= 0).
// Fatal:   "getdeg64s: input is not a POLY DAG" when A is not a DAG_POLY.

GCD6_API void getterms64s(const UINT64 *A, int nterms, int *T, int dx, int x, int n);
// T[d] = the number of terms 0..nterms-1 of A of degree d in x(x); x = 0 counts
// by the total degree masked to the field width. A is not type-tested.
// Pre:     A holds at least nterms terms; 0 <= n is its variable count; 0 <= x <= n.
// Room:    T, dx + 1 ints, cleared first (untouched when dx < 0).
// Fatal:   "dx too small" at the first term whose degree exceeds dx (also any
//          term when dx < 0); T then counts the terms before it.

GCD6_API void gettermshomo64s(const UINT64 *A, int nterms, int *T, int D, int n);
// T[d] = the number of terms 0..nterms-1 of A of total degree d. A is not
// type-tested.
// Pre:     A holds at least nterms terms; 0 <= n is its variable count.
// Room:    T, D + 1 ints, cleared first (untouched when D < 0).
// Fatal:   "D too small" at the first term whose total degree exceeds D or is
//          negative (a monomial word with its top bit set); T then counts the
//          terms before it.

GCD6_API long *array(long k);
// Room for k 64-bit words from malloc, uninitialised; release it with free().
// Returns: the block; for k = 0, a block that free() accepts.
// Fatal:   "out of memory" when malloc gives nothing, or k < 0 or too large.

GCD6_API int *array32s(long k);
// Room for k ints; as array.
// Returns: the block.
// Fatal:   "out of memory" as array.

GCD6_API void getsupport64s(const UINT64 *A, int nterms, const UINT64 *alpha, int n, int x, int dx,
                            int *T, long *E, long *M, UINT64 p);
// The terms 0..nterms-1 of A grouped by their degree d in x(x), in a stable
// counting sort: E = the coefficients (unreduced), M = the monomials without
// x(x) at the point alpha (alpha[j] the value of x(j+1), any word), mod p. Group
// d starts at T[0] + ... + T[d-1].
// Pre:     A holds at least nterms terms; n its variable count, n <= 32;
//          1 <= x <= n; dx >= 0 and at least the degree of A in x(x).
// Room:    alpha, n words, only read. T, dx + 1 ints: T[d] = the number of terms
//          of degree d. E, M: nterms words each.
// Scratch: its own from the heap: the bucket starts and one power table per
//          variable.
// Fatal:   in this order: "dx too small" (a degree above dx); then, after the
//          line under State, "too many variables" (n > 32), "x=%d out of range"
//          with x, "getdeg64s: input is not a POLY DAG", per term "coefficient
//          is not immediate"; "out of memory" at any allocation. Terms placed
//          before a stop stay in E and M.
// State:   prints "#f=%d n=%d dx=%d x=%d" (nterms, n, dx, x) and a newline on
//          every call that gets past the count.

GCD6_API void getsupporthomo64s(const UINT64 *A, int nterms, const UINT64 *alpha, int n, int D,
                                int *T, long *E, long *M, UINT64 p);
// The terms 0..nterms-1 of A in stored order: E[i] its coefficient (unreduced),
// M[i] its monomial at the point alpha, mod p; T[d] counts the terms of total
// degree d.
// Pre:     A holds at least nterms terms; n its variable count, n <= 32; D at
//          least the total degree of A.
// Room:    alpha, n words, only read. T, D + 1 ints. E, M: nterms words each.
// Scratch: its own from the heap: one power table per variable.
// Fatal:   in this order: "too many variables" (n > 32, before anything else);
//          "getdeg64s: input is not a POLY DAG"; per term "coefficient is not
//          immediate" (before that term's line), "deg too small" (after it: a
//          total degree above D, or negative); "out of memory" at any
//          allocation. Terms placed before a stop stay in E and M.
// State:   prints "c=%lld  z=%llu" (the coefficient, two spaces, the monomial
//          word unsigned) and a newline for every term.

GCD6_API int evaldeg64s(const UINT64 *A, int nterms, long *out, int dx, const UINT64 *alpha, int n,
                        int x, UINT64 p);
// out = the polynomial in x(x) obtained from terms 0..nterms-1 of A by putting
// alpha[j] (any word, taken mod p) for x(j+1), j + 1 != x.
// Pre:     A holds at least nterms terms; dx at least the degree of A in x(x).
// Room:    alpha, n words, only read. out, dx + 1 words, cleared first
//          (untouched when dx < 0).
// Scratch: its own from the heap: one power table per variable.
// Returns: the trimmed degree of out (-1 when all are 0); dx when dx < 0.
// Fatal:   in this order: "evaldeg64s: input must be a POLY DAG";
//          "evaldeg64s: input has %d variables not %d" (A's count, n); "too many
//          variables" (n > 32); "x out of range"; then per term "coefficient
//          is not immediate" and "dx too small" (a degree above dx, or dx < 0),
//          the earlier terms already added into out; "out of memory" at any
//          allocation.

GCD6_API long evalpoly64s(const UINT64 *A, const UINT64 *X, const long *vals, long **P, UINT64 p);
// The value of the DAG_POLY A at the point whose powers P[k][e] belong to word k
// of X (the last equal word of X wins). vals is not read.
// Pre:     for every variable of A, its table has an entry for every exponent
//          of that variable in A (not checked: a direct call gives no bounds);
//          the coefficient words of A are immediate integers.
// Room:    X, its length in words; P, as many pointers (P[0] unread).
// Scratch: its own: the tables, bounds and values of A's variables in up to
//          16 KiB of stack, from the heap past 681 variables.
// Returns: the value in [0, p); -7 when word 1 of A is not a DAG_SEQUENCE (an
//          object too short included), and -7 after printing "poly is not fully
//          evaluated" when a variable of A is no word of X.
// Fatal:   "out of memory" when that heap block cannot be had.

GCD6_API long evalrec(UINT64 f, const UINT64 *X, const long *vals, long **P, UINT64 p, recip_t R);
// The value mod p of the expression f (an element word): integers, DAG_SUM,
// DAG_PRODUCT (immediate exponents, a negative one inverts), variables (P[h][1]
// for word h of X) and DAG_POLY (as evalpoly64s). vals is not read.
// Pre:     R = recip1(p); p prime; P[h][k] = (value of word h of X)^k mod p for
//          every power k that f takes of that variable (not checked).
// Room:    X, its length in words; P, as many pointers (P[0] unread).
// Scratch: its own: a stack of the open sums and products and a table of the
//          value or code of every object met, from the heap past a few dozen
//          (so nesting has no depth limit but memory). Each object is
//          evaluated once per call however many paths reach it: a shared
//          object that fails prints its line once.
// Returns: the value in [0, p), or a negative code: -1 for a failing term or
//          coefficient of a sum (both are evaluated first), a pair cut short by
//          the length, a non-immediate exponent, an object reached again while
//          it is being evaluated (a cycle), or an unknown type id after
//          printing "idfail=%d" with it; -2 after printing "division by zero"
//          (a negative power of 0); -4 for a variable not in X; -7 for a
//          DAG_POLY that evalpoly64s rejects; a failing base's own code.
// Fatal:   "out of memory" when the stack or the table cannot grow.

GCD6_API long eval64s(UINT64 f, const UINT64 *X, const UINT64 *A, const UINT64 *D, UINT64 p);
// The value of f at the point given by three DAG_LISTs: X the variables, A
// their values (immediates, any sign, taken mod p), D the largest powers used.
// The tables are sized from D; a power above its bound is raised directly.
// Pre:     p prime.
// Scratch: its own: the power tables from the heap; the values, bounds and
//          table pointers in up to 16 KiB of stack, from the heap past 681
//          variables; evalrec's stack and table (and evalpoly64s's for each
//          DAG_POLY).
// Returns: tested in this order, before any evaluation: -2 X is not a DAG_LIST,
//          -3 X's word 1 is not a DAG_SEQUENCE, -4 and -5 the same for A, -6 a
//          value missing or not immediate, -7 and -8 the same for D, -9 D's
//          length differs from X's, -10 a bound not immediate or negative; then
//          what evalrec returns.
// Fatal:   "out of memory" when the tables, or evalrec's stack and table,
//          cannot be had.

GCD6_API long evallists64s(const UINT64 *F, const UINT64 *X, const UINT64 *A, const UINT64 *D,
                           long *out, UINT64 p);
// Evaluates every expression of the DAG_LIST F of lists: with M - 1 lists (M the
// length of F's sequence) of K - 1 expressions each, out[(j-1)(M-1) + t-1] =
// expression t of list j (row-major, row stride M - 1). X, A, D as for eval64s.
// Pre:     p prime.
// Room:    out, (M - 2)(M - 1) + K - 1 words (none when M <= 1 or K <= 1; n^2
//          for n lists of n); entries written before a failure keep their values.
// Scratch: as eval64s.
// Returns: 1; or, tested in this order: -1 X is not a DAG_LIST, -2 A is not,
//          -3 A's length differs from X's, -4 a value not immediate, -5 D is not
//          a DAG_LIST, -6 D's length differs, -7 F is not a DAG_LIST, -9 after
//          printing "list expected" (an element of F is not a DAG_LIST), -10
//          after printing "lists must be same length", -10 a bound not
//          immediate or negative; then the code of the first failing
//          evaluation (evalrec). The expressions of one call share evalrec's
//          table: an object met in several of them is evaluated once.
// Fatal:   "out of memory" as eval64s.

GCD6_API long myevallists64s(const UINT64 *F, const UINT64 *X, const UINT64 *A, const UINT64 *D,
                             long *out, UINT64 p);
// As evallists64s with row stride M: out[(j-1) M + t-1], K from the first list;
// lists may be longer than the first (their extra expressions are not read).
// Room:    out, (M - 2) M + K - 1 words (none when M <= 1 or K <= 1; n (n + 1)
//          for n lists of n + 1).
// Returns: as evallists64s, except that a list shorter than the first returns
//          -10 with nothing printed, before any evaluation.
// Fatal:   "out of memory" as eval64s.

// ---- The library itself ----------------------------------------------------------

GCD6_API const char *gcd6_version(void);
// The version of the loaded library, "MAJOR.MINOR.PATCH" (GCD6_VERSION_STRING
// of the header it was built with); a host compares it with the header it
// compiled against.
// Returns: a static string, never NULL; the caller must not free it.

// ---- Embedding: the fatal handler ------------------------------------------------
// A fatal stop prints one line to standard output and calls exit(1); the Fatal
// line of each contract quotes it. The functions that can stop: with a zero
// divisor, recip1, recip2, div128, mulmod64, div256, div256i, mulmod128,
// mulmod128i, poldiv64s, polgcd64s, polgcdext64s and polpowmod64s, and with
// p = 0 every function that divides by p or builds its record (see the
// defaults); with a negative exponent, powmodPnew; when memory cannot be had,
// array, array32s, getsupport64s, getsupporthomo64s, evaldeg64s, evalpoly64s,
// evalrec, eval64s, evallists64s and myevallists64s (the polynomial and
// interpolation functions run their classical methods instead); on a
// malformed host object or a bound below its degrees, getdegs64s, getterms64s,
// gettermshomo64s, getsupport64s, getsupporthomo64s and evaldeg64s; and, in
// checked builds only, any function whose precondition fails. A host that must
// survive these sets a handler.

typedef void (*gcd6_fatal_handler_t)(const char *line);
// A fatal handler: called with the line of the stop (no newline).

GCD6_API gcd6_fatal_handler_t gcd6_set_fatal_handler(gcd6_fatal_handler_t handler);
// From now on a fatal stop calls handler(line) first; NULL restores the default
// (print the line, exit(1)). Opt-in: without a handler nothing changes. The
// handler is meant not to return; if it returns, the library prints the line
// and exits as before. The fatal path is noexcept: a C++ exception thrown by the
// handler ends the process (std::terminate) and never reaches the caller. To
// carry on, leave by longjmp to a setjmp made before the call: the call's
// scratch (heap blocks, tables) is abandoned (leaked) and its output arrays
// hold what was written so far, but no lock is held and no shared state is left
// half built, so every later call works.
// Pre:     set once, before other threads call into the library.
// Returns: the handler it replaces (NULL at load).

#ifdef __cplusplus
}
#endif

#endif  // GCD6_H
