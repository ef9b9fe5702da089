/*
 * Geometric indices of a citation vector x sorted in non-increasing order.
 * The step function takes the value x[i] on [i, i + 1) and 0 from n on; its
 * corners are the points (i, x[i]), and position n stands for (n, 0).
 *
 *  - r_p: radius of the largest l_p quarter-ball centred at the origin that
 *    fits under the step function, for finite p and for p = infinity.
 *  - l_p: semi-axes (a, b) of the l_p quarter-ellipse of largest a * b that
 *    fits under the step function.  On the p-th power scale the ellipse is
 *    the triangle under a line, and the best line runs along an edge of the
 *    lower convex chain of the corners (i^p, x[i]^p).
 *  - l_infinity: the largest rectangle [0, k] x [0, x[k - 1]].
 */
#include "ZARVO.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace {

/* Two values closer than this count as the same level. */
constexpr double kLevelEps = 1e-9;

/* Below this exponent the power scale holds too little precision for r_p:
 * the relative error of pow(r, 1/p) grows like DBL_EPSILON / p. */
constexpr double kSmallP = 1e-3;

} // namespace

extern "C" {

void index_rp_finite(double *x, int *n, double *p, double *out) {
  const int len = *n;
  if (len <= 0) {
    out[0] = 0;
    return;
  }
  const double e = *p;
  /* Running minimum of i^p + x[i]^p, started at the point (n, 0). */
  double r = std::pow(static_cast<double>(len), e);
  if (x[0] <= 0) {
    out[0] = 0;
    return;
  }
  for (int i = 0; i < len; ++i) {
    const double xp = std::pow(x[i], e);
    const double ip = std::pow(static_cast<double>(i), e);
    if (r - ip > xp) r = ip + xp;
  }
  if (r >= DBL_MIN && r <= DBL_MAX && e >= kSmallP) {
    out[0] = std::pow(r, 1 / e);
    return;
  }
  /* For large p every i^p + x[i]^p may overflow (r = Inf) or the smallest
   * may underflow (r = 0 or subnormal); for small p the powers all round to
   * about 1 and pow(r, 1/p) magnifies their rounding error by 1/p.  Then
   * take the minimum of the radii themselves, each formed as
   *   (u^p + w^p)^(1/p) = w (1 + (u / w)^p)^(1/p),  w = max(u, w) >= u,
   * which stays within range. */
  double best = static_cast<double>(len);
  for (int i = 0; i < len; ++i) {
    const double u = static_cast<double>(i);
    const double big = u > x[i] ? u : x[i];
    const double small = u > x[i] ? x[i] : u;
    if (!(big < best)) continue; /* the radius is at least big; NaN skipped */
    const double radius = big * std::pow(1 + std::pow(small / big, e), 1 / e);
    if (radius < best) best = radius;
  }
  out[0] = best;
}

/* r_infinity = min(n, min over i of max(i, x[i])): the h-index h, or x[h]
 * when that value lies strictly between h and h + 1. */
void index_rp_infinite(double *x, int *n, double *out) {
  const int len = *n;
  const int h = __index_h_log(x, len);
  if (h < len && x[h] > h)
    out[0] = x[h];
  else
    out[0] = h;
}

/* Intercepts of the line through (i1^p, x1^p) and (i2^p, x2^p): a on the
 * item axis, b on the citation axis. */
void __index_lp_finite_getAB(double p, double i1, double x1, double i2,
                             double x2, double *a, double *b) {
  const double u1 = std::pow(i1, p);
  const double u2 = std::pow(i2, p);
  const double v1 = std::pow(x1, p);
  const double v2 = std::pow(x2, p);
  const double e = u1 * v2 - u2 * v1;
  *a = e / (v2 - v1);
  *b = -e / (u2 - u1);
}

/* 1 when (t0^p, t1^p) lies on or below the line through (i1^p, x1^p) and
 * (i2^p, x2^p); a NaN on either side of the comparison gives 0. */
int __index_lp_finite_testContains(double t0, double t1, double p, double i1,
                                   double x1, double i2, double x2) {
  double a, b;
  __index_lp_finite_getAB(p, i1, x1, i2, x2, &a, &b);
  const double line = b * (1 - std::pow(t0, p) / a);
  const double point = std::pow(t1, p);
  return line >= point ? 1 : 0;
}

/* The chain is kept as a stack of positions in work[0 .. m - 1], increasing
 * from left to right, with work[0] = 0.  Each position is pushed at most once
 * and popped at most once, so the pass is linear.  Popping only lowers m:
 * entries above m keep the positions they last held. */
void index_lp_finite(double *x, int *n, double *p, int *work, double *out) {
  const int len = *n;
  if (len <= 0 || x[0] <= 0) {
    out[0] = 0;
    out[1] = 0;
    return;
  }
  const double e = *p;

  /* j: the end of the top level, the first position more than eps below
   * x[0] (a NaN ends it too), or n when there is none. */
  int j = 1;
  if (len > 1) {
    const double top = x[0] - kLevelEps;
    while (j < len && x[j] >= top) ++j;
  }

  work[0] = 0;
  work[1] = j;
  std::ptrdiff_t m = 2;

  /* Positions j + 1 .. n; position n has the value 0.  The loop ends on
   * i == n rather than testing i <= n, which would never fail for
   * n = INT_MAX. */
  if (j < len) {
    for (int i = j + 1;; ++i) {
      const double y = (i < len) ? x[i] : 0.0;
      int t = work[m - 1];
      /* Compared with the top of the stack, not with x[i - 1]: drifts
       * smaller than eps per step add up until a new corner appears. */
      if (!(y >= x[t] - kLevelEps)) {
        while (m >= 2) {
          const int s = work[m - 2];
          if (!__index_lp_finite_testContains(s, x[s], e, t, x[t], i, y))
            break;
          /* P_t is not below the chord from P_s to P_i: drop it. */
          --m;
          if (m < 2) break;
          t = work[m - 1];
        }
        work[m] = i;
        ++m;
      }
      if (i == len) break;
    }
  }

  /* Edges of the chain, left to right; the left end of an edge is always
   * below n, the right end may be n. */
  double best_a, best_b;
  {
    const int q0 = work[0], q1 = work[1];
    __index_lp_finite_getAB(e, q0, x[q0], q1, q1 < len ? x[q1] : 0.0,
                            &best_a, &best_b);
  }
  for (std::ptrdiff_t k = 1; k + 1 < m; ++k) {
    const int q0 = work[k], q1 = work[k + 1];
    double a, b;
    __index_lp_finite_getAB(e, q0, x[q0], q1, q1 < len ? x[q1] : 0.0, &a, &b);
    /* Strictly greater: among equal products the leftmost edge wins. */
    if (a * b > best_a * best_b) {
      best_a = a;
      best_b = b;
    }
  }
  out[0] = std::pow(best_a, 1 / e);
  out[1] = std::pow(best_b, 1 / e);
}

void index_lp_infinite(double *x, int *n, double *out) {
  const int len = *n;
  if (len <= 0 || x[0] <= 0) {
    out[0] = 0;
    out[1] = 0;
    return;
  }
  if (len <= 1) {
    out[0] = 1;
    out[1] = x[0];
    return;
  }
  double best_area = x[0];
  int best = 0;
  for (int i = 1; i < len; ++i) {
    const double area = (static_cast<double>(i) + 1.0) * x[i];
    /* Strictly greater: among equal areas the fewest items win. */
    if (area > best_area) {
      best_area = area;
      best = i;
    }
  }
  out[0] = static_cast<double>(best) + 1.0;
  out[1] = x[best];
}

} // extern "C"
