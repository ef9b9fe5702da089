// Google Benchmark of every routine on heavy-tailed sorted records of
// n = 10, 10^3, 10^5 and 10^7 counts.  Reports ns per call and ns per
// element; for the l_p chain also the pow calls per element, counted by
// linking with -Wl,--wrap=pow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "../src/ZARVO.h"

// Times the index routines and the two Pareto II routines over a range of record sizes and reports
// the cost per element. Each benchmark prepares its input before the timed loop, calls the routine
// through pointers as R would, and hands the totals to per_element. Random records come from a
// cache shared by the benchmarks, so routines are compared on identical data. The global pow
// counter is read only by the finite l_p runs, which take differences of it around each call.
static std::uint64_t pow_calls = 0;
extern "C" double __real_pow(double, double);
// The linker's wrap option redirects pow here and binds __real_pow to the library function;
// without that option __real_pow stays unresolved and the link fails.
extern "C" double __wrap_pow(double x, double y) {
  ++pow_calls;
  return __real_pow(x, y);
}

// Pareto II(shape 1.5, scale 4) counts, rounded down, sorted non-increasing.
static const std::vector<double> &record(std::int64_t n) {
  static std::map<std::int64_t, std::vector<double>> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  // The seed depends only on n, so a given size yields the same record in every run.
  std::mt19937_64 gen(20261220 + n);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> x(n);
  // Inverse transform sampling: 1 - u lies in (0, 1], so the negative power never sees zero. For u
  // = 0.9, 0.1^(-1/1.5) is about 4.64, and 4 * 3.64 = 14.57 is floored to 14.
  for (auto &v : x) v = std::floor(4 * (std::pow(1 - u(gen), -1 / 1.5) - 1));
  std::sort(x.begin(), x.end(), [](double a, double b) { return a > b; });
  // Map insertions leave existing nodes in place, so references returned earlier stay valid.
  return cache.emplace(n, std::move(x)).first->second;
}

static void per_element(benchmark::State &state, std::int64_t n) {
  state.counters["n"] = static_cast<double>(n);
  // The inverted rate is elapsed time / (iterations * n), in seconds: 2 microseconds per call at n
  // = 1000 gives 2e-9.
  state.counters["ns_per_elem"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

static void sizes(benchmark::internal::Benchmark *b) {
  for (std::int64_t n : {10LL, 1000LL, 100000LL, 1000000LL, 10000000LL}) b->Arg(n);
}

// The record is copied because the routines take a non-const pointer and the cached one is const.
// out has two slots because index_lp_infinite writes both semi-axes.
#define BENCH3(name)                                                         \
  static void BM_##name(benchmark::State &state) {                           \
    const std::int64_t n = state.range(0);                                   \
    std::vector<double> x = record(n);                                       \
    int len = static_cast<int>(n);                                           \
    double out[2];                                                           \
    for (auto _ : state) {                                                   \
      name(x.data(), &len, out);                                             \
      benchmark::DoNotOptimize(out[0]);                                      \
    }                                                                        \
    per_element(state, n);                                                   \
  }                                                                          \
  BENCHMARK(BM_##name)->Apply(sizes)

BENCH3(index_h);
BENCH3(index_h_log);
BENCH3(index_g);
BENCH3(Sstat2);
BENCH3(index_rp_infinite);
BENCH3(index_lp_infinite);

static void BM_index_rp_finite(benchmark::State &state) {
  const std::int64_t n = state.range(0);
  std::vector<double> x = record(n);
  int len = static_cast<int>(n);
  double p = 2, out;
  for (auto _ : state) {
    // With p = 2 and whole counts the minimum stays within double range, so the fallback loop over
    // radii is never reached.
    index_rp_finite(x.data(), &len, &p, &out);
    benchmark::DoNotOptimize(out);
  }
  per_element(state, n);
}
BENCHMARK(BM_index_rp_finite)->Apply(sizes);

// Runs the l_p routine on x and reports the pow calls per element.
static void run_lp(benchmark::State &state, const std::vector<double> &x) {
  const std::int64_t n = static_cast<std::int64_t>(x.size());
  std::vector<double> xs(x);
  // The chain can hold every position from 0 to n, hence n + 1 entries.
  std::vector<int> work(n + 1);
  int len = static_cast<int>(n);
  double p = 2, out[2];
  std::uint64_t calls = 0, runs = 0;
  for (auto _ : state) {
    // Taking the difference leaves out pow calls made elsewhere, such as those that generate the
    // record.
    const std::uint64_t before = pow_calls;
    index_lp_finite(xs.data(), &len, &p, work.data(), out);
    calls += pow_calls - before;
    ++runs;
    benchmark::DoNotOptimize(out[0]);
  }
  per_element(state, n);
  // Mean over all runs; each chord test costs six pow calls and each edge of the finished chain
  // four.
  state.counters["pow_per_elem"] = static_cast<double>(calls) / runs / n;
}

static void BM_index_lp_finite(benchmark::State &state) { run_lp(state, record(state.range(0))); }
BENCHMARK(BM_index_lp_finite)->Apply(sizes);

// The worst case for the chain: strictly decreasing, strictly convex values
// on the power scale, so that every position is pushed and stays.
static void BM_index_lp_finite_convex(benchmark::State &state) {
  std::vector<double> x(state.range(0));
  // Even near i = 10^7 neighbours differ by about 1e-8, above the routine's 1e-9 level tolerance,
  // so no two levels merge.
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1e6 / (1.0 + i);
  run_lp(state, x);
}
BENCHMARK(BM_index_lp_finite_convex)->Apply(sizes);

static void BM_pareto2(benchmark::State &state, bool mass) {
  const std::int64_t n = state.range(0);
  std::vector<double> points(n);
  double nn = static_cast<double>(n), k = 1.5, s = 4;
  int len = static_cast<int>(n);
  for (auto _ : state) {
    // The routine overwrites the points with its results, so they are refilled before each call,
    // outside the measured time.
    state.PauseTiming();
    for (std::int64_t i = 0; i < n; ++i) points[i] = static_cast<double>(i);
    state.ResumeTiming();
    (mass ? pareto2_dhirsch : pareto2_phirsch)(points.data(), &len, &nn, &k, &s);
    benchmark::DoNotOptimize(points[0]);
  }
  per_element(state, n);
}
BENCHMARK_CAPTURE(BM_pareto2, phirsch, false)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_pareto2, dhirsch, true)->Arg(10)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
