// Every routine on records of several lengths, twice: once in heap vectors of
// exactly the record's length (under AddressSanitizer a read or write one
// element past the end faults), once with a poisoned element after the end
// and guards after every output and work vector (without a sanitizer a read
// of the poison changes the result, and a write past the end changes a
// guard).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../../src/ZARVO.h"

namespace {

// Citation-like records: whole parts of Pareto II values (shape 1.2, scale 4),
// from a fixed linear congruential generator, sorted non-increasing.
std::vector<double> record(size_t n, uint64_t seed) {
  std::vector<double> x;
  x.reserve(n);
  uint64_t s = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  for (size_t i = 0; i < n; ++i) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    const double u = static_cast<double>(s >> 11) / 9007199254740992.0;
    x.push_back(std::floor(4 * (std::pow(1 - u, -1 / 1.2) - 1)));
  }
  std::sort(x.begin(), x.end(), [](double a, double b) { return a > b; });
  return std::vector<double>(x.begin(), x.end()); // capacity == size
}

const size_t kLengths[] = {1, 2, 3, 5, 17, 100, 257, 1000};

double ref_h(const std::vector<double> &x) {
  double h = 0;
  for (size_t j = 1; j <= x.size(); ++j)
    if (x[j - 1] >= static_cast<double>(j)) h = static_cast<double>(j);
  return h;
}

double ref_g(const std::vector<double> &x) {
  double g = 0, sum = 0;
  for (size_t k = 1; k <= x.size(); ++k) {
    sum += x[k - 1];
    if (sum >= static_cast<double>(k) * k) g = static_cast<double>(k);
  }
  return g;
}

double ref_linf_area(const std::vector<double> &x) {
  double best = 0;
  for (size_t k = 1; k <= x.size(); ++k) best = std::max(best, k * x[k - 1]);
  return best;
}

// The outputs of every routine for one record, from vectors handed in by
// `call` (which owns their layout).
struct Results {
  double h, h_log, g, s, rp, rinf, lp[2], linf[2];
};

// Exact-size heap vectors: nothing lies beyond the last element.
Results run_exact(const std::vector<double> &x, double p) {
  Results r{};
  int n = static_cast<int>(x.size());
  std::vector<double> v(x);
  std::vector<double> o1(1), o2(2);
  index_h(v.data(), &n, o1.data()); r.h = o1[0];
  index_h_log(v.data(), &n, o1.data()); r.h_log = o1[0];
  index_g(v.data(), &n, o1.data()); r.g = o1[0];
  std::vector<double> unit(x.size());
  for (size_t i = 0; i < x.size(); ++i) unit[i] = x[i] / (x[0] + 1);
  Sstat2(unit.data(), &n, o1.data()); r.s = o1[0];
  index_rp_finite(v.data(), &n, &p, o1.data()); r.rp = o1[0];
  index_rp_infinite(v.data(), &n, o1.data()); r.rinf = o1[0];
  std::vector<int> work(x.size() + 1);
  index_lp_finite(v.data(), &n, &p, work.data(), o2.data());
  r.lp[0] = o2[0]; r.lp[1] = o2[1];
  index_lp_infinite(v.data(), &n, o2.data());
  r.linf[0] = o2[0]; r.linf[1] = o2[1];
  EXPECT_EQ(v, x) << "a routine changed x";
  return r;
}

// The same calls with a poison after the record (a count far above any
// other) and guards after the outputs and the work vector.
Results run_guarded(const std::vector<double> &x, double p) {
  const double poison = 1e300, guard = -12345.5;
  const int iguard = -987654321;
  Results r{};
  int n = static_cast<int>(x.size());
  std::vector<double> v(x);
  v.push_back(poison);
  std::vector<double> unit(x.size() + 1, poison);
  for (size_t i = 0; i < x.size(); ++i) unit[i] = x[i] / (x[0] + 1);
  std::vector<double> o(3, guard);
  std::vector<int> work(x.size() + 2, iguard);
  auto one = [&](void (*f)(double *, int *, double *), double *in) {
    o.assign(3, guard);
    f(in, &n, o.data());
    EXPECT_EQ(o[1], guard) << "a one-value routine wrote past its output";
    return o[0];
  };
  r.h = one(index_h, v.data());
  r.h_log = one(index_h_log, v.data());
  r.g = one(index_g, v.data());
  r.s = one(Sstat2, unit.data());
  o.assign(3, guard);
  index_rp_finite(v.data(), &n, &p, o.data());
  EXPECT_EQ(o[1], guard);
  r.rp = o[0];
  r.rinf = one(index_rp_infinite, v.data());
  o.assign(3, guard);
  index_lp_finite(v.data(), &n, &p, work.data(), o.data());
  EXPECT_EQ(o[2], guard) << "index_lp_finite wrote past its output";
  EXPECT_EQ(work[x.size() + 1], iguard) << "index_lp_finite wrote past work";
  r.lp[0] = o[0]; r.lp[1] = o[1];
  o.assign(3, guard);
  index_lp_infinite(v.data(), &n, o.data());
  EXPECT_EQ(o[2], guard) << "index_lp_infinite wrote past its output";
  r.linf[0] = o[0]; r.linf[1] = o[1];
  EXPECT_EQ(v.back(), poison);
  EXPECT_EQ(n, static_cast<int>(x.size()));
  return r;
}

void expect_sound(const std::vector<double> &x, double p, const Results &r, const char *how) {
  SCOPED_TRACE(::testing::Message() << how << ", n = " << x.size() << ", p = " << p);
  const double h = ref_h(x);
  EXPECT_EQ(r.h, h);
  EXPECT_EQ(r.h_log, h);
  EXPECT_EQ(r.g, ref_g(x));
  EXPECT_GE(r.s, 0);
  EXPECT_LE(r.s, 1);
  // r_inf is h or the count after the core; r_p lies between it and n
  EXPECT_GE(r.rinf, h);
  EXPECT_LE(r.rinf, h + 1);
  EXPECT_GE(r.rp, r.rinf * (1 - 1e-12));
  EXPECT_LE(r.rp, static_cast<double>(x.size()) * (1 + 1e-12));
  // the l_inf rectangle is the largest k x_k; the l_p ellipse holds the
  // rectangle's quarter-ellipse and lies in a box that, shrunk by 2^(1/p),
  // fits under the curve
  const double area = ref_linf_area(x);
  EXPECT_EQ(r.linf[0] * r.linf[1], area);
  const double ab = r.lp[0] * r.lp[1];
  EXPECT_GE(ab, area * (1 - 1e-12));
  EXPECT_LE(ab, area * std::pow(4.0, 1 / p) * (1 + 1e-12));
  EXPECT_LE(r.lp[0], static_cast<double>(x.size()) * (1 + 1e-12));
  EXPECT_LE(r.lp[1], x[0] * (1 + 1e-12));
}

} // namespace

TEST(RealRecords, EveryGeometricAndStepRoutineOnRecordsOfManyLengths) {
  for (size_t n : kLengths)
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      const std::vector<double> x = record(n, seed);
      if (x[0] <= 0) continue;
      for (double p : {0.5, 1.0, 2.0, 7.5}) {
        const Results a = run_exact(x, p);
        const Results b = run_guarded(x, p);
        expect_sound(x, p, a, "exact-size vectors");
        expect_sound(x, p, b, "poisoned and guarded vectors");
        EXPECT_EQ(a.h, b.h);
        EXPECT_EQ(a.lp[0], b.lp[0]);
        EXPECT_EQ(a.lp[1], b.lp[1]);
        EXPECT_EQ(a.linf[0], b.linf[0]);
        EXPECT_EQ(a.rp, b.rp);
      }
    }
}

TEST(RealRecords, DistributionOverEveryPointOfManyLengths) {
  const double k = 1.5, s = 4;
  for (size_t n : kLengths) {
    const double nn = static_cast<double>(n);
    std::vector<double> pts(n + 1);
    for (size_t i = 0; i <= n; ++i) pts[i] = static_cast<double>(i);
    const std::vector<double> at(pts);
    std::vector<double> d(at), c(at);
    int len = static_cast<int>(n + 1);
    double n_ = nn, k_ = k, s_ = s;
    pareto2_dhirsch(d.data(), &len, &n_, &k_, &s_);
    pareto2_phirsch(c.data(), &len, &n_, &k_, &s_);
    double total = 0;
    for (size_t i = 0; i <= n; ++i) {
      total += d[i];
      EXPECT_NEAR(c[i], std::min(total, 1.0), 1e-10) << "n = " << n << ", h = " << i;
    }
    EXPECT_NEAR(total, 1, 1e-10) << "n = " << n;
    // guarded: the points after the last are left alone
    std::vector<double> g(at);
    g.push_back(-7.25);
    pareto2_phirsch(g.data(), &len, &n_, &k_, &s_);
    EXPECT_EQ(g.back(), -7.25);
  }
}
