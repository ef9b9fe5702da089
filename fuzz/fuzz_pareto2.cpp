// Differential fuzzing of the h-index distribution routines.
#include "fuzz_common.h"

#include <Rmath.h>

#include <algorithm>

namespace {

// P(H <= h): fewer than h + 1 of the n counts reach h + 1, each with
// probability q = (s / (s + h + 1))^k, summed from binomial masses.  q and
// 1 - q are both formed from log q = k log(1 - (h + 1) / (s + h + 1)),
// which keeps their digits for any shape and scale (a plain pow() rounds
// q to 1 once s is large).  Linear in h: the caller keeps h small.
double ref_cdf(double h, double n, double k, double s) {
  if (h < 0) return 0;
  if (h >= n) return 1;
  const double lq = k * std::log1p(-(h + 1) / (s + h + 1));
  const double q = std::exp(lq), q1 = -std::expm1(lq);
  double total = 0;
  for (double j = 0; j <= h; ++j) total += dbinom_raw(j, n, q, q1, 0);
  return std::min(total, 1.0);
}

double param(uint8_t b, const double *table, int len) { return table[b % len]; }

// The points that are compared with the definition: the first 16 whose
// whole part is at most 64 (the reference sums that many masses).
const size_t kChecked = 16;
const double kLargestChecked = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Bytes in(data, size);
  static const double ns[] = {0, 1, 2, 3, 7, 20, 64, 150, 1000, 1e4, 2.5, -1, NAN, 1e9};
  static const double ks[] = {0.1, 0.5, 1, 1.7, 3, 10, 1e4, 1e8, 1e100, 1e300, 0, -2, NAN,
                              INFINITY};
  static const double ss[] = {0.2, 1, 4, 25, 300, 1e4, 1e8, 1e100, 1e300, 0, -1, NAN, INFINITY};
  double n = param(in.byte(), ns, 14), k = param(in.byte(), ks, 14),
         s = param(in.byte(), ss, 13);
  const bool raw = in.byte() & 1;
  std::vector<double> v;
  while (in.left() && v.size() < 512)
    v.push_back(raw ? in.raw_double() : (in.byte() - 8) / 2.0);
  const size_t len = v.size();
  const double canary = canary_double();

  for (int which = 0; which < 2; ++which) {
    auto routine = which ? pareto2_dhirsch : pareto2_phirsch;
    // exact-size heap buffers: a read or write past any end faults
    Exact<double> xe(v.data(), len), ne(&n, 1), ke(&k, 1), se(&s, 1);
    int l = static_cast<int>(len);
    routine(len ? xe.data() : nullptr, &l, ne.data(), ke.data(), se.data());
    // canaried buffers: the write side
    Guarded<double> x(len, canary);
    std::copy(v.begin(), v.end(), x.data());
    Guarded<double> nb(1, canary), kb(1, canary), sb(1, canary);
    nb[0] = n;
    kb[0] = k;
    sb[0] = s;
    routine(len ? x.data() : nullptr, &l, nb.data(), kb.data(), sb.data());
    FUZZ_CHECK(x.canaries_intact() && nb.canaries_intact() && kb.canaries_intact() &&
                   sb.canaries_intact(),
               "wrote outside the vectors");
    FUZZ_CHECK(std::memcmp(&nb[0], &n, 8) == 0 && std::memcmp(&kb[0], &k, 8) == 0 &&
                   std::memcmp(&sb[0], &s, 8) == 0 && l == static_cast<int>(len),
               "a parameter was modified");
    FUZZ_CHECK(bytes_equal(x.data(), xe.data(), len), "the exact-size and the canaried runs differ");
    const bool valid = n >= 0 && n <= 1e4 && n == std::floor(n) && k > 0 && std::isfinite(k) &&
                       s > 0 && std::isfinite(s);
    size_t checked = 0;
    for (size_t i = 0; i < len; ++i) {
      if (std::isnan(v[i])) {
        FUZZ_CHECK(std::isnan(x[i]), "a NaN point gave %g", x[i]);
        continue;
      }
      if (!valid || !std::isfinite(v[i])) continue;
      const double got = x[i];
      FUZZ_CHECK(got >= -1e-12 && got <= 1 + 1e-12, "probability %g out of [0, 1]", got);
      if (checked == kChecked || std::floor(v[i]) > kLargestChecked) continue;
      ++checked;
      double want;
      if (which == 0) {
        want = v[i] > n - 1e-9 ? 1 : ref_cdf(std::floor(v[i]), n, k, s);
      } else if (v[i] > n + 1e-9 || v[i] < 0) {
        want = 0;
      } else {
        const double m = (v[i] > n - 1e-9) ? n : std::floor(v[i] + 1e-9);
        want = ref_cdf(m, n, k, s) - ref_cdf(m - 1, n, k, s);
      }
      FUZZ_CHECK(std::fabs(got - want) <= 1e-10, "%s(%g; n = %g, k = %g, s = %g) = %.17g, "
                 "definition %.17g", which ? "d" : "p", v[i], n, k, s, got, want);
    }
  }
  return 0;
}
