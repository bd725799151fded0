// The conventions every benchmark binary follows, in one place:
//  - rows are named op/impl/n (impl: ours, flint, ntl, or a variant such as
//    flint_preinv), n the length, degree or count the row is about;
//  - ours and FLINT run at kP = 2^63 - 25; NTL's zz_p stops below 2^60, so its
//    rows run at ntl_prime(), the largest prime it accepts (the table says so);
//  - each call takes the next of kSets fixed-seed input sets (Rotation), so
//    that branch predictors cannot learn one input;
//  - results are compared once per row before timing (agree), and a mismatch
//    makes the binary exit 1;
//  - main() (bench_main) repeats every row, interleaves the rows at random and
//    reports medians, then prints one table of ours and each peer with the
//    ratio ours/peer (FLINT, or GMP for the wide integers), per op and n.
//
//   taskset -c <core> build/bench/bench_<name> [--benchmark_filter=...]
#pragma once

#include <NTL/lzz_p.h>
#include <benchmark/benchmark.h>
#include <flint/ulong_extras.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "field/mod.hpp"
#include "gcd6.h"

namespace gcd6::bench {

using u64 = std::uint64_t;

constexpr u64 kP = 9223372036854775783ULL;  // 2^63 - 25, the largest prime below 2^63 - 1
constexpr int kSets = 16;

// The largest prime NTL's single-precision zz_p takes.
inline u64 ntl_prime() {
  static const u64 q = [] {
    u64 c = (u64{1} << NTL_SP_NBITS) - 1;
    while (!n_is_prime(c)) c -= 2;
    return c;
  }();
  return q;
}

// The handle of p for benchmarks of the internal inline kernels, its record
// from the exported recip1 (field::mod_prepare stops through a hidden symbol).
inline field::Mod field_mod(u64 p) {
  return field::Mod{p, recip1(p), field::detail::inverse_word(p)};
}

// The input set of the next call: 0, 1, ..., kSets - 1, 0, ...
class Rotation {
 public:
  int next() {
    const int k = k_;
    k_ = (k_ + 1) % kSets;
    return k;
  }

 private:
  int k_ = 0;
};

// Mismatches found by agree() so far.
inline int& mismatches() {
  static int n = 0;
  return n;
}

// Records and prints a mismatch of row `what` at n; true when they agree.
template <class T>
bool agree(const std::string& what, long n, const T& ours, const T& peer) {
  if (ours == peer) return true;
  std::printf("MISMATCH: %s at n = %ld\n", what.c_str(), n);
  ++mismatches();
  return false;
}
inline bool agree(const std::string& what, long n, const std::vector<long>& ours,
                  const std::vector<long>& peer) {
  return agree<std::vector<long>>(what, n, ours, peer);
}

// The console reporter, which also keeps the median CPU time of every row for
// the closing table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      // In nanoseconds whatever the row's display unit.
      times_[r.run_name.str()] =
          r.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // One line per op and n: the time of each impl, and ours/flint.
  void table() const {
    struct Key {
      std::string op;
      long n;
      bool operator<(const Key& o) const { return op != o.op ? op < o.op : n < o.n; }
    };
    std::map<Key, std::map<std::string, double>> rows;
    std::set<std::string> impls;
    for (const auto& [name, t] : times_) {
      const std::size_t b = name.rfind('/');
      if (b == std::string::npos || b == 0) continue;
      const std::size_t a = name.rfind('/', b - 1);
      if (a == std::string::npos) continue;
      char* end = nullptr;
      const long n = std::strtol(name.c_str() + b + 1, &end, 10);
      if (end == name.c_str() + b + 1 || *end != '\0') continue;
      const std::string impl = name.substr(a + 1, b - a - 1);
      rows[Key{name.substr(0, a), n}][impl] = t;
      impls.insert(impl);
    }
    if (rows.empty()) return;
    std::printf(
        "\nCPU ns per call, medians (ours and FLINT at p = 2^63-25; NTL at p = %llu, "
        "%d bits, so not like-for-like)\n",
        static_cast<unsigned long long>(ntl_prime()), NTL_SP_NBITS);
    std::vector<std::string> cols = {"ours"};
    for (const std::string& i : impls)
      if (i != "ours") cols.push_back(i);
    std::printf("%-24s %7s", "op", "n");
    for (const std::string& c : cols) std::printf(" %13s", c.c_str());
    std::printf(" %11s\n", "ours/peer");
    for (const auto& [k, m] : rows) {
      std::printf("%-24s %7ld", k.op.c_str(), k.n);
      for (const std::string& c : cols) {
        auto it = m.find(c);
        if (it == m.end())
          std::printf(" %13s", "-");
        else
          std::printf(" %13.0f", it->second);
      }
      // The peer is FLINT where it has the operation, else GMP.
      auto o = m.find("ours"), f = m.find("flint");
      if (f == m.end()) f = m.find("gmp");
      if (o != m.end() && f != m.end() && f->second > 0)
        std::printf(" %11.2f\n", o->second / f->second);
      else
        std::printf(" %11s\n", "-");
    }
  }

 private:
  std::map<std::string, double> times_;
};

// The main of every benchmark binary: defaults for a shared machine (five
// repetitions, rows interleaved at random, medians only; flags given on the
// command line come later and win), then check() (the agreement of the
// results), then register_rows(), the runs and the table. Returns 1 when a
// result disagreed.
inline int bench_main(int argc, char** argv, const std::function<void()>& check,
                      const std::function<void()>& register_rows) {
  std::vector<char*> args(argv, argv + argc);
  static char reps[] = "--benchmark_repetitions=5";
  static char inter[] = "--benchmark_enable_random_interleaving=true";
  static char mintime[] = "--benchmark_min_time=0.05";
  static char aggr[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {reps, inter, mintime, aggr});
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  benchmark::AddCustomContext("compiler", __VERSION__);
  benchmark::AddCustomContext(
      "NTL prime", std::to_string(ntl_prime()) + " (" + std::to_string(NTL_SP_NBITS) + " bits)");
  if (check) check();
  if (mismatches())
    std::printf("%d mismatches with the peers: timings below are suspect\n", mismatches());
  register_rows();
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  rep.table();
  benchmark::Shutdown();
  return mismatches() ? 1 : 0;
}

}  // namespace gcd6::bench
