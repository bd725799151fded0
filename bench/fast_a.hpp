// The large operations beside one FLINT (whichever nmod_poly.h is on the
// include path: 2.9 in bench/fast_a.cpp, 3 in bench/flint3/fast_a.cpp) and,
// optionally, NTL: division 2n by n, values at n points of a polynomial of
// degree n - 1, the product of n linear factors, the Taylor shift of degree
// n - 1 and the transposed Vandermonde solve of n unknowns (FLINT's after its
// product of the linear factors), at n = 8 .. 65536, p = 2^63 - 25.
//
// Each cell is the median of interleaved rounds (ours, then the peer, on the
// same inputs), every result checked equal once; the table gives microseconds
// per call and the ratio ours / peer.
#pragma once

#include <flint/n_poly.h>
#include <flint/nmod_poly.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gcd6.h"

namespace fast_a {

using u64 = std::uint64_t;
constexpr u64 kP = 9223372036854775783ULL;  // 2^63 - 25

inline double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds per call of f, in batches of at least a millisecond.
struct Timer {
  std::function<void()> f;
  int inner = 1;
  void calibrate() {
    const double t0 = now();
    f();
    const double t = now() - t0;
    inner = t > 1e-3 ? 1 : static_cast<int>(1e-3 / (t + 1e-9)) + 1;
  }
  double round() const {
    const double t0 = now();
    for (int i = 0; i < inner; ++i) f();
    return (now() - t0) / inner;
  }
};

// Medians of interleaved rounds of the two calls; fewer rounds for slow calls.
inline std::pair<double, double> race(Timer& ours, Timer& peer) {
  ours.calibrate();
  peer.calibrate();
  const double first = ours.round() + peer.round();
  const int rounds = first > 2.0 ? 1 : first > 0.2 ? 3 : 7;
  std::vector<double> a, b;
  for (int r = 0; r < rounds; ++r) {
    a.push_back(ours.round());
    b.push_back(peer.round());
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return {a[a.size() / 2], b[b.size() / 2]};
}

inline std::vector<long> random_vec(std::mt19937_64& g, long n) {
  std::vector<long> v(static_cast<std::size_t>(n));
  for (auto& c : v) c = static_cast<long>(g() % kP);
  if (n > 0 && v[n - 1] == 0) v[n - 1] = 1;
  return v;
}

inline ulong* U(std::vector<long>& v) { return reinterpret_cast<ulong*>(v.data()); }
inline const ulong* U(const std::vector<long>& v) {
  return reinterpret_cast<const ulong*>(v.data());
}

struct Row {
  std::string op;
  long n;
  double ours, peer;
  bool equal;
  double third = -1;  // a third library's seconds per call, or -1
};

// A third library timed on its own (its own prime, so not checked equal):
// seconds per call of op at n, or -1 when it has no such operation.
inline std::function<double(const std::string&, long)>& third_peer() {
  static std::function<double(const std::string&, long)> f;
  return f;
}
inline const char*& third_name() {
  static const char* s = nullptr;
  return s;
}

// One operation at one size: ours and FLINT's on the same random inputs.
inline Row measure(const std::string& op, long n) {
  std::mt19937_64 g(7000 + static_cast<u64>(n));
  nmod_t mod;
  nmod_init(&mod, kP);
  const long P = static_cast<long>(kP);
  Row row{op, n, 0, 0, false};
  Timer ours, peer;
  std::vector<long> mine, theirs;
  // Inside each branch, while its inputs live: check once, then time.
  std::function<void()> mine_of;
  auto done = [&] {
    ours.f();
    peer.f();
    mine_of();
    row.equal = mine == theirs;
    const auto t = race(ours, peer);
    row.ours = t.first;
    row.peer = t.second;
  };
  if (op == "divrem") {
    const std::vector<long> a = random_vec(g, 2 * n), b = random_vec(g, n + 1);
    std::vector<long> w(a.size()), q(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
    ours.f = [&] {
      std::copy(a.begin(), a.end(), w.begin());
      poldiv64s(w.data(), b.data(), static_cast<int>(2 * n - 1), static_cast<int>(n), P);
    };
    peer.f = [&] { _nmod_poly_divrem(U(q), U(r), U(a), 2 * n, U(b), n + 1, mod); };
    ours.f();
    peer.f();
    mine = w;
    theirs = r;
    theirs.insert(theirs.end(), q.begin(), q.end());
    row.equal = mine == theirs;
    const auto t = race(ours, peer);
    row.ours = t.first;
    row.peer = t.second;
  } else if (op == "multieval") {
    const std::vector<long> a = random_vec(g, n), x = random_vec(g, n);
    std::vector<long> y(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n));
    ours.f = [&] {
      polmultieval64s(a.data(), static_cast<int>(n - 1), x.data(), y.data(), static_cast<int>(n),
                      P);
    };
    peer.f = [&] { _nmod_poly_evaluate_nmod_vec_fast(U(z), U(a), n, U(x), n, mod); };
    mine_of = [&] {
      mine = y;
      theirs = z;
    };
    done();
  } else if (op == "lambda") {
    const std::vector<long> m = random_vec(g, n);
    std::vector<long> L(static_cast<std::size_t>(n + 1)), T(static_cast<std::size_t>(n)),
        F(static_cast<std::size_t>(n + 1));
    ours.f = [&] { polLambda64s(m.data(), static_cast<int>(n), L.data(), T.data(), kP); };
    peer.f = [&] { _nmod_poly_product_roots_nmod_vec(U(F), U(m), n, mod); };
    mine_of = [&] {
      mine = L;
      theirs = F;
    };
    done();
  } else if (op == "taylor") {
    const std::vector<long> a = random_vec(g, n);
    const long s = static_cast<long>(g() % kP);
    std::vector<long> c(static_cast<std::size_t>(n)), t(static_cast<std::size_t>(n));
    ours.f = [&] { poltranslate64s(a.data(), static_cast<int>(n - 1), s, c.data(), P); };
    peer.f = [&] {
      std::copy(a.begin(), a.end(), t.begin());
      _nmod_poly_taylor_shift(U(t), static_cast<ulong>(s), n, mod);
    };
    mine_of = [&] {
      mine = c;
      theirs = t;
    };
    done();
  } else if (op == "vander") {  // s = 1, FLINT's exponent offset
    const std::vector<long> m = random_vec(g, n), a = random_vec(g, n);
    std::vector<long> c(static_cast<std::size_t>(n)), L(static_cast<std::size_t>(n + 1)),
        Q(static_cast<std::size_t>(n + 1)), D(2), fc(static_cast<std::size_t>(n)),
        master(static_cast<std::size_t>(n + 1)), scratch(static_cast<std::size_t>(3 * n + 3));
    ours.f = [&] {
      Vander(c.data(), a.data(), m.data(), L.data(), Q.data(), D.data(), static_cast<int>(n), kP,
             1);
    };
    peer.f = [&] {
      _nmod_poly_product_roots_nmod_vec(U(master), U(m), n, mod);
      _nmod_zip_vand_solve(U(fc), U(m), n, U(a), n, U(master), U(scratch), mod);
    };
    mine_of = [&] {
      mine = c;
      theirs = fc;
    };
    done();
  }
  return row;
}

// Runs every operation at every size of [lo, hi] (powers of two), printing a
// line per cell as it goes and the ratio table at the end. Returns 1 when a
// result differed.
inline int run(const char* peer, long lo, long hi, const std::vector<std::string>& ops) {
  std::vector<Row> rows;
  bool all_equal = true;
  for (const std::string& op : ops)
    for (long n = lo; n <= hi; n *= 2) {
      Row r = measure(op, n);
      if (third_peer()) r.third = third_peer()(op, n);
      std::fprintf(stderr, "%-10s n = %6ld  ours %12.2f us  %s %12.2f us  %.3f%s\n", op.c_str(), n,
                   r.ours * 1e6, peer, r.peer * 1e6, r.ours / r.peer,
                   r.equal ? "" : "  RESULTS DIFFER");
      all_equal = all_equal && r.equal;
      rows.push_back(r);
    }
  std::printf("\nours / %s (median us per call), p = 2^63 - 25\n\n| op |", peer);
  for (long n = lo; n <= hi; n *= 2) std::printf(" %ld |", n);
  std::printf("\n|---|");
  for (long n = lo; n <= hi; n *= 2) std::printf("---|");
  for (const std::string& op : ops) {
    std::printf("\n| %s |", op.c_str());
    for (const Row& r : rows)
      if (r.op == op) std::printf(" %.2f |", r.ours / r.peer);
  }
  const char* third = third_name() != nullptr ? third_name() : "-";
  std::printf("\n\n| op, n | ours us | %s us | %s us |\n|---|---|---|---|\n", peer, third);
  for (const Row& r : rows) {
    std::printf("| %s %ld | %.2f | %.2f |", r.op.c_str(), r.n, r.ours * 1e6, r.peer * 1e6);
    if (r.third >= 0)
      std::printf(" %.2f |\n", r.third * 1e6);
    else
      std::printf(" - |\n");
  }
  if (!all_equal) std::printf("\nRESULTS DIFFER\n");
  return all_equal ? 0 : 1;
}

// Command line: [--ops a,b,...] [--min N] [--max N]; --help prints this.
inline int main_with(int argc, char** argv, const char* peer) {
  long lo = 8, hi = 65536;
  std::vector<std::string> ops = {"divrem", "multieval", "lambda", "taylor", "vander"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::printf(
          "usage: %s [--ops divrem,multieval,lambda,taylor,vander] [--min N] [--max N]\n"
          "Times ours beside %s at n = min .. max (powers of two); pin it with taskset.\n",
          argv[0], peer);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s: %s needs a value\n", argv[0], a.c_str());
      return 2;
    }
    const std::string v = argv[++i];
    if (a == "--min") {
      lo = std::atol(v.c_str());
    } else if (a == "--max") {
      hi = std::atol(v.c_str());
    } else if (a == "--ops") {
      ops.clear();
      for (std::size_t s = 0, e; s <= v.size(); s = e + 1) {
        e = v.find(',', s);
        if (e == std::string::npos) e = v.size();
        ops.push_back(v.substr(s, e - s));
      }
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], a.c_str());
      return 2;
    }
  }
  for (const std::string& op : ops)
    if (op != "divrem" && op != "multieval" && op != "lambda" && op != "taylor" && op != "vander") {
      std::fprintf(stderr, "%s: unknown operation %s\n", argv[0], op.c_str());
      return 2;
    }
  if (lo < 1 || hi < lo) {
    std::fprintf(stderr, "%s: bad sizes\n", argv[0]);
    return 2;
  }
  return run(peer, lo, hi, ops);
}

}  // namespace fast_a
