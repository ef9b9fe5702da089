/*
 * Distribution of the h-index H of n independent Pareto type II counts with
 * shape k and scale s, F(x) = 1 - (s / (s + x))^k.
 *
 * H <= h exactly when fewer than h + 1 of the n values reach h + 1, that is
 * when the number of values below h + 1, a Binomial(n, F(h + 1)) count, is
 * at least n - h.  Hence
 *
 *   C(h) = P(H <= h) = I_{F(h + 1)}(n - h, h + 1),
 *
 * the regularized incomplete beta function, which R evaluates as pbeta.
 */
#include "ZARVO.h"

#include <cmath>

#include <Rmath.h>

/* Inside R the beta distribution function is linked as Rf_pbeta; the
 * standalone Rmath library exports the same function as pbeta. */
#ifdef MATHLIB_STANDALONE
#define ZARVO_PBETA pbeta
#else
#define ZARVO_PBETA Rf_pbeta
#endif

namespace {

/* Margin around whole numbers and around 0 and n. */
constexpr double kPointEps = 1e-9;

/* F(t) = 1 - (s / (s + t))^k.  Where the power is above 1/2 the difference
 * cancels, and where s is far larger than t the ratio s / (s + t) rounds
 * away the digits that matter (for s = 1e300 it is 1); there
 * F(t) = -expm1(k log1p(-t / (s + t))) keeps them.  Elsewhere the direct
 * form is already accurate and is kept. */
inline double law_cdf(double t, double k, double s) {
  const double y = t / (s + t);
  const double q = std::pow(s / (s + t), k);
  if (q <= 0.5 && y >= 1e-3) return 1 - q;
  return -std::expm1(k * std::log1p(-y));
}

/* P(H <= h) for a whole h in 0..n - 1. */
inline double cdf_at(double h, double n, double k, double s) {
  return ZARVO_PBETA(law_cdf(h + 1, k, s), n - h, h + 1, 1, 0);
}

} // namespace

extern "C" {

void pareto2_phirsch(double *x, int *len, double *n, double *k, double *s) {
  const int count = *len;
  const double nn = *n, shape = *k, scale = *s;
  const double top = nn - kPointEps;
  for (int i = 0; i < count; ++i) {
    const double v = x[i];
    if (v > top)
      x[i] = 1;
    else if (v < 0)
      x[i] = 0;
    else
      x[i] = cdf_at(std::floor(v), nn, shape, scale); /* NaN stays NaN */
  }
}

void pareto2_dhirsch(double *x, int *len, double *n, double *k, double *s) {
  const int count = *len;
  const double nn = *n, shape = *k, scale = *s;
  for (int i = 0; i < count; ++i) {
    const double v = x[i];
    if (kPointEps < v && v < nn - kPointEps) {
      /* Interior: C(m) - C(m - 1).  For m = 0 the second term is evaluated
       * at q = 0 with shape2 = 0, where it is 0. */
      const double m = std::floor(v + kPointEps);
      const double upper = ZARVO_PBETA(law_cdf(m + 1, shape, scale), nn - m, m + 1, 1, 0);
      const double lower = ZARVO_PBETA(law_cdf(m, shape, scale), (nn - m) + 1, m, 1, 0);
      x[i] = upper - lower;
    } else if (v > nn + kPointEps || v < 0) {
      x[i] = 0;
    } else if (nn - kPointEps < v && v <= nn + kPointEps) {
      /* Top: the mass of H = n. */
      x[i] = 1 - cdf_at(std::floor(v - kPointEps), nn, shape, scale);
    } else {
      /* Bottom (0 <= v <= eps, or NaN): the mass of H = 0. */
      x[i] = cdf_at(std::floor(v + kPointEps), nn, shape, scale);
    }
  }
}

} // extern "C"
