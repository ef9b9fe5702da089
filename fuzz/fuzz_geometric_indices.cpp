// Differential fuzzing of the r_p, l_p and l_infinity routines.
#include "fuzz_common.h"

#include <algorithm>

namespace {

// r_p = min(n, min over corners of the l_p norm of (i, x_i)); each norm
// formed as w (1 + (u / w)^p)^(1/p) with w = max, which cannot overflow.
double ref_rp(const std::vector<double> &x, double p) {
  const size_t n = x.size();
  if (n == 0 || x[0] <= 0) return 0;
  double best = static_cast<double>(n);
  for (size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i), w = std::max(u, x[i]), v = std::min(u, x[i]);
    const double r = std::isinf(p) ? w : w * std::pow(1 + std::pow(v / w, p), 1 / p);
    best = std::min(best, r);
  }
  return best;
}

// l_p: over every line through two of the points (i^p, x_i^p) and (n^p, 0)
// with negative slope and no point strictly below it, the largest product
// of the intercepts.  Returns that product (on the p-th power scale).
long double ref_lp_product(const std::vector<double> &x, double p) {
  const size_t n = x.size();
  std::vector<long double> u(n + 1), v(n + 1);
  for (size_t i = 0; i <= n; ++i) {
    u[i] = std::pow(static_cast<long double>(i), static_cast<long double>(p));
    v[i] = i < n ? std::pow(static_cast<long double>(x[i]), static_cast<long double>(p)) : 0;
  }
  long double best = -1;
  for (size_t s = 0; s <= n; ++s)
    for (size_t t = s + 1; t <= n; ++t) {
      if (!(v[t] < v[s])) continue;
      const long double slope = (v[t] - v[s]) / (u[t] - u[s]);
      const long double b = v[s] - slope * u[s], a = -b / slope;
      bool ok = true;
      for (size_t q = 0; q <= n && ok; ++q) ok = v[q] - (b + slope * u[q]) >= -1e-12L * b;
      if (ok) best = std::max(best, a * b);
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
// point: short, moderate values, and distinct levels well apart compared
// with the routine's level tolerance of 1e-9.
bool comparable(const std::vector<double> &x) {
  if (!valid_record(x) || x.size() > 64) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] > 1e6 || (x[i] > 0 && x[i] < 1e-3)) return false;
    if (i && x[i] != x[i - 1] && x[i - 1] - x[i] < 1e-6) return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Bytes in(data, size);
  double p = make_p(in.byte());
  const std::vector<double> x = make_record(in);
  const size_t n = x.size();
  const double canary = canary_double();
  int nn = static_cast<int>(n);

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
  FUZZ_CHECK(nn == static_cast<int>(n), "n was modified");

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
  if (p > 0 && std::isfinite(p) && p >= 0.25 && p <= 8) {
    const double want = ref_rp(x, p);
    FUZZ_CHECK(close_rel(rp[0], want, 1e-9), "r_p (p = %g) %.17g, definition %.17g", p, rp[0],
               want);
    if (comparable(x) && x.size() && x[0] > 0) {
      const long double want_ab = ref_lp_product(x, p);
      const long double got_ab = std::pow(static_cast<long double>(lp[0]), p) *
                                 std::pow(static_cast<long double>(lp[1]), p);
      FUZZ_CHECK(std::fabs(static_cast<double>(got_ab - want_ab)) <=
                     1e-6 * static_cast<double>(want_ab),
                 "l_p (p = %g) product %.17Lg, definition %.17Lg", p, got_ab, want_ab);
    }
  }
  return 0;
}
