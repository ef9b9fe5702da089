// Differential fuzzing of the r_p, l_p and l_infinity routines.
#include "fuzz_common.h"

#include <algorithm>

namespace {

// r_p = min(n, min over corners of (i^p + x_i^p)^(1/p)), the powers taken
// directly in long double (whose range, to e^11356, holds them for every
// record and p the fuzzer makes); NaN where even that range does not.
double ref_rp(const std::vector<double> &x, double p) {
  const size_t n = x.size();
  if (n == 0 || x[0] <= 0) return 0;
  const long double lp = p;
  if (std::isinf(p)) {
    double best = static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) best = std::min(best, std::max(static_cast<double>(i), x[i]));
    return best;
  }
  if (lp * std::log(std::max<long double>(std::max<long double>(n, x[0]), 2)) > 11000)
    return NAN;
  long double best = n;
  for (size_t i = 0; i < n; ++i) {
    const long double r = std::pow(std::pow(static_cast<long double>(i), lp) +
                                       std::pow(static_cast<long double>(x[i]), lp),
                                   1 / lp);
    best = std::min(best, r);
  }
  return static_cast<double>(best);
}

// l_p on the log scale, sharing nothing with the routine's power scale:
// for every pair of corners s < t (a corner is a position whose value
// drops below the one before, with the point (n, 0) at the end), the line
// through their power points has intercepts a^p, b^p with
//   log a = log t + (log(1 - ru rv) - log(1 - rv)) / p,
//   log b = log y_s + (log(1 - ru rv) - log(1 - ru)) / p,
// ru = (s / t)^p, rv = (y_t / y_s)^p; it is admissible when every corner q
// has (q / a)^p + (y_q / b)^p >= 1, and the index has the largest log(a b)
// among admissible lines.  Cubic in n: it runs on records of up to 8 values.
long double ref_lp_log(const std::vector<double> &x, double p) {
  const size_t n = x.size();
  std::vector<size_t> pos;
  for (size_t i = 0; i <= n; ++i)
    if (i == 0 || i == n || x[i] < x[i - 1]) pos.push_back(i);
  auto y = [&](size_t i) -> long double { return i < n ? x[i] : 0.0L; };
  auto l1m = [](long double z) -> long double { // log(1 - e^-z), z > 0
    return z <= std::log(2.0L) ? std::log(-std::expm1(-z)) : std::log1p(-std::exp(-z));
  };
  const long double P = p;
  long double best = -INFINITY;
  for (size_t si = 0; si < pos.size(); ++si)
    for (size_t ti = si + 1; ti < pos.size(); ++ti) {
      const size_t s = pos[si], t = pos[ti];
      if (!(y(t) < y(s))) continue;
      const long double zu = s == 0 ? INFINITY : -P * std::log(static_cast<long double>(s) / t);
      const long double zv = y(t) == 0 ? INFINITY : -P * std::log(y(t) / y(s));
      const long double both = std::isinf(zu + zv) ? 0 : l1m(zu + zv);
      const long double lu = both - (std::isinf(zv) ? 0 : l1m(zv));
      const long double lv = both - (std::isinf(zu) ? 0 : l1m(zu));
      bool ok = true;
      for (size_t q : pos) {
        const long double tu = q == 0 ? 0 : std::exp(P * std::log(static_cast<long double>(q) / t) - lu);
        const long double tv = y(q) == 0 ? 0 : std::exp(P * std::log(y(q) / y(s)) - lv);
        if (tu + tv < 1 - 1e-12L) { ok = false; break; }
      }
      if (ok) best = std::max(best, std::log(static_cast<long double>(t)) + lu / P +
                                        std::log(y(s)) + lv / P);
    }
  return best;
}

// l_infinity: the largest k x_k, the smallest k among ties.
void ref_linf(const std::vector<double> &x, double *a, double *b) {
  *a = *b = 0;
  if (x.empty() || x[0] <= 0) return;
  double best = -1;
  for (size_t k = 1; k <= x.size(); ++k) {
    const double area = static_cast<double>(k) * x[k - 1];
    if (area > best) {
      best = area;
      *a = static_cast<double>(k);
      *b = x[k - 1];
    }
  }
}

// Records for which the geometric reference is meaningful in floating
// point: moderate values, and distinct levels well apart compared
// with the routine's level tolerance of 1e-9.
bool comparable(const std::vector<double> &x) {
  if (!valid_record(x)) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] > 1e6 || (x[i] > 0 && x[i] < 1e-3)) return false;
    if (i && x[i] != x[i - 1] && x[i - 1] - x[i] < 1e-6) return false;
  }
  return true;
}

// Where the routine's arithmetic holds: every power and every product of
// two powers a normal double.
bool in_power_range(const std::vector<double> &x, double p) {
  if (!(p >= 1e-4) || !std::isfinite(p) || x.empty()) return false;
  double low = INFINITY;
  for (double v : x) if (v > 0) low = std::min(low, v);
  return p * std::log(x.size() * std::max(x[0], 1.0)) < 700 &&
         p * std::log(std::min(low, 1.0)) > -700;
}

struct Out {
  double rp, rinf, lp[2], linf[2];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Bytes in(data, size);
  double p = make_p(in.byte());
  // records of up to 512 values: each routine runs twice, with pow() per value
  const std::vector<double> x = make_record(in, 512);
  const size_t n = x.size();
  int nn = static_cast<int>(n);

  // exact-size heap buffers: a read or write past any end faults
  Out e{};
  {
    Exact<double> xe(x.data(), n), rp(1), rinf(1), lp(2), linf(2);
    Exact<int> work(n + 1);
    double *xp = n ? xe.data() : nullptr;
    index_rp_finite(xp, &nn, &p, rp.data());
    index_rp_infinite(xp, &nn, rinf.data());
    index_lp_infinite(xp, &nn, linf.data());
    index_lp_finite(xp, &nn, &p, n ? work.data() : nullptr, lp.data());
    FUZZ_CHECK(bytes_equal(xe.data(), x.data(), n), "x was modified");
    FUZZ_CHECK(nn == static_cast<int>(n), "n was modified");
    e = {rp[0], rinf[0], {lp[0], lp[1]}, {linf[0], linf[1]}};
  }

  // canaried buffers: the write side, and the work vector's contents
  const double canary = canary_double();
  Guarded<double> xb(n, canary);
  std::copy(x.begin(), x.end(), xb.data());
  double *xp = n ? xb.data() : nullptr;
  Guarded<double> rp(1, canary), rinf(1, canary), lp(2, canary), linf(2, canary);
  index_rp_finite(xp, &nn, &p, rp.data());
  index_rp_infinite(xp, &nn, rinf.data());
  index_lp_infinite(xp, &nn, linf.data());
  const int kUntouched = -123456789;
  Guarded<int> work(n + 1, -987654321);
  for (size_t i = 0; i <= n; ++i) work[i] = kUntouched;
  index_lp_finite(xp, &nn, &p, n ? work.data() : nullptr, lp.data());

  FUZZ_CHECK(xb.canaries_intact() && rp.canaries_intact() && rinf.canaries_intact() &&
                 lp.canaries_intact() && linf.canaries_intact() && work.canaries_intact(),
             "a routine wrote outside its vectors (n = %zu)", n);
  FUZZ_CHECK(bytes_equal(xb.data(), x.data(), n), "x was modified");
  FUZZ_CHECK(bytes_equal(&rp[0], &e.rp, 1) && bytes_equal(&rinf[0], &e.rinf, 1) &&
                 bytes_equal(&lp[0], e.lp, 2) && bytes_equal(&linf[0], e.linf, 2),
             "the exact-size and the canaried runs differ (n = %zu)", n);

  // work: untouched when there is nothing to build; otherwise a stack of
  // positions that starts at 0, with every entry a position in 0..n or
  // left as it was
  if (n == 0 || x[0] <= 0) { // a NaN x[0] is not <= 0: the chain is built
    for (size_t i = 0; i <= n; ++i) FUZZ_CHECK(work[i] == kUntouched, "work touched at %zu", i);
    FUZZ_CHECK(lp[0] == 0 && lp[1] == 0, "l_p of an uncited record");
  } else {
    FUZZ_CHECK(work[0] == 0 && work[1] >= 1, "chain does not start at 0 then a later position");
    for (size_t i = 0; i <= n; ++i)
      FUZZ_CHECK(work[i] == kUntouched || (work[i] >= 0 && static_cast<size_t>(work[i]) <= n),
                 "work[%zu] = %d is no position", i, work[i]);
  }

  if (!valid_record(x)) return 0;
  double want_a, want_b;
  ref_linf(x, &want_a, &want_b);
  FUZZ_CHECK(linf[0] == want_a && linf[1] == want_b, "l_inf (%g, %g), definition (%g, %g)",
             linf[0], linf[1], want_a, want_b);
  const double want_inf = ref_rp(x, INFINITY);
  FUZZ_CHECK(rinf[0] == want_inf, "r_inf %.17g, definition %.17g", rinf[0], want_inf);
  if (p >= 0.25 && p <= 1000) {
    // the long double powers cost most of an execution: the definition
    // runs on records of up to 128 values, longer ones are held between
    // r_inf and the radius at the corner nearest the diagonal
    if (n <= 128) {
      const double want = ref_rp(x, p);
      if (!std::isnan(want))
        FUZZ_CHECK(close_rel(rp[0], want, 1e-9), "r_p (p = %g) %.17g, definition %.17g", p,
                   rp[0], want);
    } else {
      const size_t h = static_cast<size_t>(want_inf) < n ? static_cast<size_t>(want_inf) : n - 1;
      // the radius of the corner (h, x[h]), scaled by its larger coordinate
      // so that the powers neither underflow nor overflow (tiny counts with
      // h = 0 would otherwise lose every digit to subnormal powers)
      const long double big = std::max(static_cast<long double>(h), static_cast<long double>(x[h]));
      const double at = big > 0 ? static_cast<double>(
          big * std::pow(std::pow(static_cast<long double>(h) / big, p) +
                             std::pow(static_cast<long double>(x[h]) / big, p),
                         1.0L / p)) : 0.0;
      FUZZ_CHECK(rp[0] >= want_inf * (1 - 1e-12) &&
                     (!std::isfinite(at) || !(at > 0) || rp[0] <= std::min<double>(at, n) * (1 + 1e-9)),
                 "r_p (p = %g) %.17g outside [r_inf %.17g, %.17g]", p, rp[0], want_inf, at);
    }
    if (comparable(x) && !x.empty() && x[0] > 0 && in_power_range(x, p)) {
      const long double got = std::log(static_cast<long double>(lp[0])) +
                              std::log(static_cast<long double>(lp[1]));
      if (n <= 8) {
        // the definition, cubic in n
        const long double want_ab = ref_lp_log(x, p);
        FUZZ_CHECK(std::fabs(static_cast<double>(got - want_ab)) <= 1e-9,
                   "l_p (p = %g) log(a b) %.17Lg, definition %.17Lg", p, got, want_ab);
      } else {
        // longer records: the l_inf rectangle holds a quarter-ellipse and
        // the ellipse's box shrunk by 2^(1/p) fits under the curve
        const long double area = std::log(static_cast<long double>(want_a)) +
                                 std::log(static_cast<long double>(want_b));
        FUZZ_CHECK(got >= area - 1e-9 && got <= area + std::log(4.0L) / p + 1e-9,
                   "l_p (p = %g) log(a b) %.17Lg outside the bounds of l_inf %.17Lg", p, got,
                   area);
      }
    }
  }
  return 0;
}
