// The subproduct tree of n points and evaluation by its scaled remainders:
// the product of the linear factors x - x_i level by level, and the values of
// a polynomial at all the points from one power-series inverse and two middle
// products per node going down (the transposed form of the tree's products).
//
// Layout: level j (0 .. levels) holds, for the blocks of 2^j consecutive
// points (the last block shorter), the product of their linear factors, monic
// of degree len = the block's size, as its len low coefficients at the block's
// offset: every level is n words, the leading ones implicit. Level 0 holds
// -x_i. One word after the top level holds the root's leading 1.
//
// Defaults: p < 2^63 (not necessarily prime: the tree is monic); points and
// coefficients in [0, p); n >= 1. Nothing here allocates except through the
// products of poly/product.hpp, which never stop.
#pragma once

#include "field/mod.hpp"

namespace gcd6::poly {

// c[0 .. m + k - 1] = the low coefficients of (x^m + A)(x^k + B) =
// A B + x^k A + x^m B, its leading 1 implicit: the product of two nodes.
// Pre: m, k >= 1. Alias: c disjoint from A and B.
void tree_node_mul(u64* c, const u64* A, long m, const u64* B, long k, field::Mod M);

// Levels above the leaves: ceil(log2 n) (0 for n = 1).
long tree_levels(long n);

// Words of a tree on n points: (tree_levels(n) + 1) n + 1.
long tree_words(long n);

// The root of a tree T on n points: prod (x - x_i), degree n, its low n
// coefficients (the n + 1st, 1, follows them).
inline const u64* tree_root(const u64* T, long n) { return T + tree_levels(n) * n; }

// Builds the tree of x[0 .. n - 1] into T. Room: T holds tree_words(n) words.
void tree_build(u64* T, const u64* x, long n, field::Mod M);

// Words of scratch of tree_eval on n points.
long tree_eval_scratch(long n);

// y[i] = f(x_i) for the points of the tree T, f = f[0 .. nf - 1], nf <= n.
// inv: rev(root)^-1 mod x^n (inverse_rev of poly/polymod.hpp on the root).
// Room: y holds n words. Scratch: s, tree_eval_scratch(n) words.
// Alias: y may be f or x (both are read before y is written); none other.
void tree_eval(u64* y, const u64* f, long nf, const u64* T, long n, const u64* inv, field::Mod M,
               u64* s);

}  // namespace gcd6::poly
