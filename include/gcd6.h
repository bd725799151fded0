/* gcd6: exact arithmetic modulo word-size primes, dense polynomials over Z/p,
 * sparse-interpolation building blocks, and readers of host objects.
 *
 * Plain C (C99 and later) and C++. Every name below is an unmangled symbol of
 * libgcd6.so.
 *
 * Defaults that hold unless a function says otherwise:
 *   - p is a modulus below 2^63; a prime wherever an inverse is taken.
 *   - Field elements are words in [0, p); inputs are not validated.
 *   - A dense polynomial is an array a with a separate int degree d: a[i] is the
 *     coefficient of x^i for 0 <= i <= d; the zero polynomial has degree -1.
 *   - Arrays belong to the caller, who sizes them; they are identical or
 *     disjoint, never partly overlapping.
 *   - Fatal conditions print one line to standard output and exit(1).
 */
#ifndef GCD6_H
#define GCD6_H

#include <stdint.h>

#if defined(__GNUC__)
#define GCD6_API __attribute__((visibility("default")))
#else
#define GCD6_API
#endif

/* ---- Version -------------------------------------------------------------
 * The version of this header; gcd6_version() gives the library's own. The
 * build checks these against the project's version, which also names the
 * shared object (libgcd6.so.MAJOR) and the CMake and pkg-config packages. */

#define GCD6_VERSION_MAJOR 0
#define GCD6_VERSION_MINOR 2
#define GCD6_VERSION_PATCH 0
#define GCD6_VERSION_STRING "0.2.0"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t UINT64;

/* An unsigned 128-bit value, returned in RAX:RDX. */
__extension__ typedef unsigned __int128 gcd6_uint128;

/* Reciprocal record of a one-word divisor (recip1) or a two-word divisor
 * (recip2); passed and returned by value. The two kinds are not
 * interchangeable. */
typedef struct {
  UINT64 shift; /* leading zero bits of the divisor (of its high word) */
  UINT64 v;     /* reciprocal word */
  UINT64 d0;    /* normalised divisor, low word */
  UINT64 d1;    /* normalised divisor, high word (= d0 for one word) */
} recip_t;

/* ---- Exported data, zero at load ---------------------------------------- */

GCD6_API extern UINT64 seed; /* generator state, replaced by every draw */
GCD6_API extern UINT64 mult; /* generator multiplier, never written here */
GCD6_API extern int __int128zero;
GCD6_API extern int __int128junk;
GCD6_API extern UINT64 CNTR;
GCD6_API extern char assert_UINT64_size[sizeof(UINT64) == 8 ? 1 : -1];

/* ---- Field scalars ------------------------------------------------------- */

GCD6_API long add64s(long a, long b, long p);
GCD6_API long sub64s(long a, long b, long p);
GCD6_API long neg64s(long a, long p);
GCD6_API UINT64 mul64s(UINT64 a, UINT64 b, UINT64 p);
GCD6_API long modinv64s(long a, long p);
GCD6_API long powmod64s(long a, long n, long p);
GCD6_API long rand64s(long p);
GCD6_API int min32s(int a, int b);
GCD6_API int max32s(int a, int b);

/* ---- One-word reciprocal reduction -------------------------------------- */

GCD6_API recip_t recip1(UINT64 d);
GCD6_API UINT64 mulrec64(UINT64 a, UINT64 b, recip_t R);
GCD6_API void rec128(UINT64 *x, recip_t R);
GCD6_API long powmodP64s(long a, long n, long p, recip_t R);

/* ---- Two- and four-word integers (least significant word first) --------- */

GCD6_API void add128(UINT64 *x, const UINT64 *y);
GCD6_API void sub128(UINT64 *x, const UINT64 *y);
GCD6_API void mul128(UINT64 *z, UINT64 a, UINT64 b);
GCD6_API void fma128(UINT64 *z, UINT64 a, UINT64 b);
GCD6_API void fms128(UINT64 *z, UINT64 a, UINT64 b);
GCD6_API void add256(UINT64 *x, const UINT64 *y);
GCD6_API void sub256(UINT64 *x, const UINT64 *y);
GCD6_API void mul256(UINT64 *z, const UINT64 *x, const UINT64 *y);
GCD6_API void fma256(UINT64 *z, const UINT64 *x, const UINT64 *y);
GCD6_API void fms256(UINT64 *z, const UINT64 *x, const UINT64 *y);
GCD6_API void mul256i(UINT64 *z, UINT64 x0, UINT64 x1, UINT64 y0, UINT64 y1);

/* ---- Two-word reciprocal reduction -------------------------------------- */

GCD6_API recip_t recip2(const UINT64 *D);
GCD6_API void rec256(UINT64 *x, recip_t R);
GCD6_API void mulrec128(UINT64 *out, const UINT64 *x, const UINT64 *y, recip_t R);
GCD6_API gcd6_uint128 mulrec128i(UINT64 x0, UINT64 x1, UINT64 y0, UINT64 y1, recip_t R);

/* ---- Long division and division-based modular products ------------------ */

GCD6_API void div128(UINT64 *x, UINT64 d);
GCD6_API UINT64 mulmod64(UINT64 a, UINT64 b, UINT64 d);
GCD6_API void div256(UINT64 *x, const UINT64 *D);
GCD6_API void div256i(const UINT64 *x, UINT64 d0, UINT64 d1, UINT64 *q, UINT64 *r);
GCD6_API void mulmod128(UINT64 *out, const UINT64 *a, const UINT64 *b, const UINT64 *D);
GCD6_API gcd6_uint128 mulmod128i(UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1, UINT64 d0,
                                 UINT64 d1);

/* ---- Dense polynomials: representation and elementary operations -------- */

GCD6_API void vecfill64s(long x, long *v, int n);
GCD6_API void polcopy64s(const long *a, int d, long *b);
GCD6_API void polrand64s(long *a, int d, long p);
GCD6_API void vecprint64s(const long *v, int n);
GCD6_API int vecequal64s(const long *u, const long *v, int n);
GCD6_API void polprint64s(const long *a, int d);
GCD6_API int polequal64s(const long *a, const long *b, int d);
GCD6_API int poladd64s(const long *a, const long *b, long *c, int da, int db, long p);
GCD6_API int polsub64s(const long *a, const long *b, long *c, int da, int db, long p);
GCD6_API void polscamul64s(long s, long *a, int d, long p);
GCD6_API void monic64s(long *a, int d, long p);

/* ---- Evaluation, derivative and translation ----------------------------- */

GCD6_API long poleval64s(const long *a, int d, long x, long p);
GCD6_API void polmultieval64s(const long *a, int d, const long *X, long *Y, int n, long p);
GCD6_API int poldiff64s(const long *a, int d, long *c, long p);
GCD6_API void poltranslate64s(const long *a, int d, long s, long *c, long p);

/* ---- Multiplication, squaring and division ------------------------------ */

GCD6_API int polmul64s(const long *a, const long *b, long *c, int da, int db, long p);
GCD6_API int polsqr64s(const long *a, long *c, int d, long p);
GCD6_API int poldiv64s(long *a, const long *b, int da, int db, long p);

/* ---- GCD, extended GCD, powers modulo a polynomial ---------------------- */

GCD6_API int polsubmul(long *A, const long *B, long q1, long q0, int dA, int dB, long p);
GCD6_API int polsubmulP(long *A, const long *B, long q1, long q0, int dA, int dB, long p,
                        recip_t R);
GCD6_API int polgcd64s(long *A, long *B, int dA, int dB, long p);
GCD6_API void polgcdext64s(long *A, long *B, int dA, int dB, long *G, long *S, long *T, int *dG,
                           int *dS, int *dT, long *W, long p);
GCD6_API int polpowmod64s(long *A, long n, const long *M, int dA, int dM, long *R, long *W,
                          long p);

/* ---- Sparse-interpolation toolkit --------------------------------------- */

GCD6_API int polroots64s(long *f, int d, long *roots, long *work, UINT64 p);
GCD6_API void polsplit64s(long *f, int d, long *roots, long *work, UINT64 p);
GCD6_API int BerlekampMassey64s(const long *a, int N, long *L, long *work, UINT64 p);
GCD6_API void polLambda64s(const long *m, int n, long *L, long *T, UINT64 p);
GCD6_API int Vander(long *c, const long *a, const long *m, long *L, long *Q, long *D, int n,
                    UINT64 p, long s);
GCD6_API void evalinit64s(long *X, int n, long alpha, UINT64 p);
GCD6_API void evalnext64s(long *X, const long *Y, int n, UINT64 p);
GCD6_API int evaladd64s(const long *X, long unused, const int *cnt, int d, long *out, UINT64 p);
GCD6_API UINT64 powmodPnew(UINT64 a, long n, const UINT64 *T, recip_t R);

/* ---- Host objects -------------------------------------------------------
 * A host object is a contiguous array of 64-bit words passed as a pointer to
 * word 0 (length in bits 0-31, type id in bits 32-37). Element words are
 * immediate integers (bit 0 set) or pointers to other objects. */

GCD6_API long getVorluLEN(const UINT64 *A);
GCD6_API int getVorluID(const UINT64 *A);
GCD6_API int indexofx(const UINT64 *S, int len, UINT64 v);
GCD6_API void getdegs64s(const UINT64 *A, int nterms, int *dmax, int n);
GCD6_API void getterms64s(const UINT64 *A, int nterms, int *T, int dx, int x, int n);
GCD6_API void gettermshomo64s(const UINT64 *A, int nterms, int *T, int D, int n);
GCD6_API long *array(long k);
GCD6_API int *array32s(long k);

GCD6_API void getsupport64s(const UINT64 *A, int nterms, const UINT64 *alpha, int n, int x, int dx,
                            int *T, long *E, long *M, UINT64 p);
GCD6_API void getsupporthomo64s(const UINT64 *A, int nterms, const UINT64 *alpha, int n, int D,
                                int *T, long *E, long *M, UINT64 p);

GCD6_API int evaldeg64s(const UINT64 *A, int nterms, long *out, int dx, const UINT64 *alpha, int n,
                        int x, UINT64 p);
GCD6_API long evalpoly64s(const UINT64 *A, const UINT64 *X, const long *vals, long **P, UINT64 p);

GCD6_API long evalrec(UINT64 f, const UINT64 *X, const long *vals, long **P, UINT64 p, recip_t R);
GCD6_API long eval64s(UINT64 f, const UINT64 *X, const UINT64 *A, const UINT64 *D, UINT64 p);
GCD6_API long evallists64s(const UINT64 *F, const UINT64 *X, const UINT64 *A, const UINT64 *D,
                           long *out, UINT64 p);
GCD6_API long myevallists64s(const UINT64 *F, const UINT64 *X, const UINT64 *A, const UINT64 *D,
                             long *out, UINT64 p);

/* ---- The library itself ------------------------------------------------- */

GCD6_API const char *gcd6_version(void);
/* The version of the loaded library, "MAJOR.MINOR.PATCH" (GCD6_VERSION_STRING
 * of the header it was built with); a host compares it with the header it
 * compiled against.
 * Returns: a static string, never NULL; the caller must not free it.
 * Fatal:   none. */

#ifdef __cplusplus
}
#endif

#endif /* GCD6_H */
