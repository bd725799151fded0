// One exported operation timed across several builds of the library, in one
// process, the builds' calls interleaved round by round: the way a tuning
// constant is set. Each build is a build directory configured with the
// constant moved (-DGCD6_TUNE_<NAME>=value in CMAKE_CXX_FLAGS), whose
// libgcd6.so is loaded with its own symbols. For each size: the results
// compared across the builds (a difference exits 1), then the median of 15
// rounds of at least a millisecond per build, in microseconds per call.
//
//   taskset -c <core> build/bench/bench_builds OP DIR[,DIR...] N [N...]
//
// OP (p = 2^63 - 25, fixed-seed random inputs):
//   div    poldiv64s, 2n coefficients by n + 1
//   gcd    polgcd64s, degrees n and n - 1
//   xgcd   polgcdext64s, degrees n and n - 1, with S and T
//   bm     BerlekampMassey64s, 2n values of a sum of n powers
//   eval   polmultieval64s, degree n - 1 at n points
//   taylor poltranslate64s, degree n - 1
//   mul    polmul64s, two of degree n - 1
//   sqr    polsqr64s, one of degree n - 1
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using u64 = unsigned long;
constexpr long kP = 9223372036854775783L;  // 2^63 - 25

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Build {
  std::string dir;
  int (*div)(long*, const long*, int, int, long);
  int (*gcd)(long*, long*, int, int, long);
  void (*xgcd)(long*, long*, int, int, long*, long*, long*, int*, int*, int*, long*, long);
  int (*bm)(const long*, int, long*, long*, u64);
  void (*eval)(const long*, int, const long*, long*, int, long);
  void (*taylor)(const long*, int, long, long*, long);
  int (*mul)(const long*, const long*, long*, int, int, long);
  int (*sqr)(const long*, long*, int, long);
};

// The inputs of one size and the call that leaves its result in out.
struct Case {
  std::string op;
  int n;
  std::vector<long> a, b, A, B, G, S, T, W;
  std::vector<long> out;

  Case(const std::string& o, int size) : op(o), n(size) {
    std::mt19937_64 g(77 + static_cast<u64>(n));
    auto random = [&](long len) {
      std::vector<long> v(static_cast<std::size_t>(len));
      for (auto& c : v) c = static_cast<long>(g() % kP);
      v.back() = 1 + v.back() % (kP - 1);
      return v;
    };
    if (op == "div") {
      a = random(2L * n);
      b = random(n + 1L);
    } else if (op == "bm") {
      a.assign(2L * n, 0);
      for (int k = 0; k < n; ++k) {
        unsigned __int128 w = 1 + g() % (kP - 1);
        const u64 m = 1 + g() % (kP - 1);
        for (long j = 0; j < 2L * n; ++j) {
          a[j] = static_cast<long>((static_cast<u64>(a[j]) + static_cast<u64>(w)) % kP);
          w = w * m % kP;
        }
      }
    } else if (op == "eval" || op == "taylor" || op == "mul" || op == "sqr") {
      a = random(n);
      b = random(n);
    } else {
      a = random(n + 1L);
      b = random(n);
    }
    G.resize(n + 1L);
    S.resize(n + 1L);
    T.resize(n + 1L);
    W.resize(6L * n + 3);
    if (op == "mul" || op == "sqr") G.resize(2L * n);
  }

  void run(const Build& B0) {
    A = a;
    B = b;
    int d = 0, dG = -1, dS = -1, dT = -1;
    if (op == "div") {
      d = B0.div(A.data(), b.data(), 2 * n - 1, n, kP);
      out = A;
    } else if (op == "gcd") {
      d = B0.gcd(A.data(), B.data(), n, n - 1, kP);
      out.assign(A.begin(), A.begin() + d + 1);
    } else if (op == "xgcd") {
      B0.xgcd(A.data(), B.data(), n, n - 1, G.data(), S.data(), T.data(), &dG, &dS, &dT, W.data(),
              kP);
      out.assign(G.begin(), G.begin() + dG + 1);
      out.insert(out.end(), S.begin(), S.begin() + dS + 1);
      out.insert(out.end(), T.begin(), T.begin() + dT + 1);
    } else if (op == "eval") {
      B0.eval(a.data(), n - 1, b.data(), G.data(), n, kP);
      out.assign(G.begin(), G.begin() + n);
    } else if (op == "mul") {
      B0.mul(a.data(), b.data(), G.data(), n - 1, n - 1, kP);
      out.assign(G.begin(), G.begin() + 2 * n - 1);
    } else if (op == "sqr") {
      B0.sqr(a.data(), G.data(), n - 1, kP);
      out.assign(G.begin(), G.begin() + 2 * n - 1);
    } else if (op == "taylor") {
      B0.taylor(a.data(), n - 1, b[0], G.data(), kP);
      out.assign(G.begin(), G.begin() + n);
    } else {
      d = B0.bm(a.data(), 2 * n, G.data(), W.data(), static_cast<u64>(kP));
      out.assign(G.begin(), G.begin() + d + 1);
    }
  }
};

int usage(const char* argv0, int code) {
  std::fprintf(code ? stderr : stdout,
               "usage: %s div|gcd|xgcd|bm|eval|taylor|mul|sqr DIR[,DIR...] N [N...]\n"
               "Times the operation at each size N >= 2 with the libgcd6.so of each build\n"
               "directory, interleaved; pin it with taskset.\n",
               argv0);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) return usage(argv[0], 0);
  if (argc < 4) return usage(argv[0], 2);
  const std::string op = argv[1];
  if (op != "div" && op != "gcd" && op != "xgcd" && op != "bm" && op != "eval" && op != "taylor" &&
      op != "mul" && op != "sqr") {
    std::fprintf(stderr, "%s: unknown operation %s\n", argv[0], op.c_str());
    return 2;
  }
  std::vector<Build> builds;
  const std::string dirs = argv[2];
  for (std::size_t s = 0, e; s <= dirs.size(); s = e + 1) {
    e = dirs.find(',', s);
    if (e == std::string::npos) e = dirs.size();
    const std::string dir = dirs.substr(s, e - s), lib = dir + "/libgcd6.so";
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (h == nullptr) {
      std::fprintf(stderr, "%s: %s\n", argv[0], dlerror());
      return 2;
    }
    Build b{dir, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    b.div = reinterpret_cast<decltype(b.div)>(dlsym(h, "poldiv64s"));
    b.gcd = reinterpret_cast<decltype(b.gcd)>(dlsym(h, "polgcd64s"));
    b.xgcd = reinterpret_cast<decltype(b.xgcd)>(dlsym(h, "polgcdext64s"));
    b.bm = reinterpret_cast<decltype(b.bm)>(dlsym(h, "BerlekampMassey64s"));
    b.eval = reinterpret_cast<decltype(b.eval)>(dlsym(h, "polmultieval64s"));
    b.taylor = reinterpret_cast<decltype(b.taylor)>(dlsym(h, "poltranslate64s"));
    b.mul = reinterpret_cast<decltype(b.mul)>(dlsym(h, "polmul64s"));
    b.sqr = reinterpret_cast<decltype(b.sqr)>(dlsym(h, "polsqr64s"));
    if (!b.div || !b.gcd || !b.xgcd || !b.bm || !b.eval || !b.taylor || !b.mul) {
      std::fprintf(stderr, "%s: %s lacks an exported operation\n", argv[0], lib.c_str());
      return 2;
    }
    builds.push_back(b);
  }
  bool all_equal = true;
  for (int i = 3; i < argc; ++i) {
    const int n = std::atoi(argv[i]);
    if (n < 2 || n > (1 << 24)) {
      std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
      return 2;
    }
    Case c(op, n);
    std::vector<long> first;
    bool equal = true;
    for (const Build& b : builds) {
      c.run(b);
      if (&b == &builds[0]) first = c.out;
      equal = equal && c.out == first;
    }
    const double t0 = now();
    c.run(builds[0]);
    const double once = now() - t0;
    const int inner = once > 1e-3 ? 1 : static_cast<int>(1e-3 / (once + 1e-9)) + 1;
    std::vector<std::vector<double>> t(builds.size());
    for (int r = 0; r < 15; ++r)
      for (std::size_t k = 0; k < builds.size(); ++k) {
        const double s = now();
        for (int j = 0; j < inner; ++j) c.run(builds[k]);
        t[k].push_back((now() - s) / inner);
      }
    std::printf("%-5s %7d", op.c_str(), n);
    for (std::size_t k = 0; k < builds.size(); ++k) {
      std::sort(t[k].begin(), t[k].end());
      std::printf("  %s %10.2f", builds[k].dir.c_str(), t[k][7] * 1e6);
    }
    std::printf("%s\n", equal ? "" : "  RESULTS DIFFER");
    std::fflush(stdout);
    all_equal = all_equal && equal;
  }
  return all_equal ? 0 : 1;
}
