// Differential fuzzing of the h-index, g-index and S-statistic routines.
#include "fuzz_common.h"

#include <algorithm>

namespace {

// h: the number of ranks j (1-based) with x_j >= j, by brute force.
double ref_h(const std::vector<double> &x) {
  size_t h = 0;
  for (size_t j = 1; j <= x.size(); ++j) {
    size_t at_least = 0;
    for (double v : x) at_least += v >= static_cast<double>(j);
    if (at_least >= j) h = j;
  }
  return static_cast<double>(h);
}

// g: the largest g <= n whose top g values sum to at least g^2.
double ref_g(const std::vector<double> &x) {
  size_t g = 0;
  double sum = 0; // summed in the same order and precision as a user would
  for (size_t k = 1; k <= x.size(); ++k) {
    sum += x[k - 1];
    if (sum >= static_cast<double>(k) * static_cast<double>(k)) g = k;
  }
  return static_cast<double>(g);
}

// S: max over j of min(x_j, j / n).
double ref_s(const std::vector<double> &x) {
  if (x.empty()) return 0;
  double best = -INFINITY;
  const double n = static_cast<double>(x.size());
  for (size_t j = 1; j <= x.size(); ++j) best = std::max(best, std::min(x[j - 1], j / n));
  return best;
}

using Routine = void (*)(double *, int *, double *);

// Runs f twice: on exact-size heap buffers (AddressSanitizer sees a read or
// write past either end), then on canaried buffers (the canaries show a
// write past the end); both runs must agree.
double run(Routine f, const std::vector<double> &x, const char *name) {
  const size_t len = x.size();
  int n = static_cast<int>(len);
  Exact<double> ex(x.data(), len), eout(1);
  f(len ? ex.data() : nullptr, &n, eout.data());
  FUZZ_CHECK(bytes_equal(ex.data(), x.data(), len), "%s modified x", name);
  FUZZ_CHECK(n == static_cast<int>(len), "%s modified n", name);
  Guarded<double> buf(len, canary_double());
  std::copy(x.begin(), x.end(), buf.data());
  Guarded<double> out(1, canary_double());
  f(len ? buf.data() : nullptr, &n, out.data());
  FUZZ_CHECK(buf.canaries_intact() && out.canaries_intact(), "%s wrote outside its vectors", name);
  FUZZ_CHECK(bytes_equal(&out[0], &eout[0], 1), "%s: the two runs differ", name);
  return eout[0];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Bytes in(data, size);
  const std::vector<double> x = make_record(in);
  const double h_scan = run(index_h, x, "index_h");
  const double h_log = run(index_h_log, x, "index_h_log");
  const double g = run(index_g, x, "index_g");
  const double s = run(Sstat2, x, "Sstat2");
  std::vector<double> copy(x);
  const int h_helper = __index_h_log(copy.empty() ? nullptr : copy.data(), static_cast<int>(x.size()));
  FUZZ_CHECK(h_log == h_helper, "index_h_log %g != __index_h_log %d", h_log, h_helper);
  FUZZ_CHECK(h_scan >= 0 && h_scan <= x.size() && g >= 0 && g <= x.size(),
             "results out of 0..n: h %g g %g n %zu", h_scan, g, x.size());
  // the brute-force reference of h is quadratic: it runs on records of up
  // to 64 values; longer ones are compared with the count of ranks j with
  // x_j >= j, which a sorted record allows
  if (valid_record(x)) {
    double want_h = 0;
    if (x.size() <= 64) {
      want_h = ref_h(x);
    } else {
      for (size_t j = 1; j <= x.size(); ++j) want_h += x[j - 1] >= static_cast<double>(j);
    }
    FUZZ_CHECK(h_scan == want_h && h_log == want_h, "h: scan %g, search %g, definition %g",
               h_scan, h_log, want_h);
    const double want_g = ref_g(x);
    FUZZ_CHECK(g == want_g, "g: %g, definition %g", g, want_g);
  }
  bool finite_sorted = true; // S accepts any real values
  for (size_t i = 0; i < x.size(); ++i)
    finite_sorted = finite_sorted && std::isfinite(x[i]) && (i == 0 || x[i] <= x[i - 1]);
  if (finite_sorted) {
    const double want_s = ref_s(x);
    FUZZ_CHECK(close_rel(s, want_s, 1e-12), "S: %.17g, definition %.17g", s, want_s);
  }
  return 0;
}
