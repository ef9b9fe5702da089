/*
 * Indices read directly off a citation vector sorted in non-increasing
 * order: the h-index (scan and binary search), the g-index and the
 * S-statistic.
 *
 * Positions are 0-based: position j holds the item of rank j + 1.  Ranks are
 * formed in double (or in 64-bit integers) so that nothing overflows for any
 * n that fits in an int.
 */
#include "ZARVO.h"

#include <cmath>
#include <cstdint>

namespace {

/* Upper middle of [lo, hi] for 0 <= lo <= hi: equals (lo + hi + 1) / 2 but
 * never forms the sum, which would overflow once n exceeds 2^30. */
inline int upper_mid(int lo, int hi) { return lo + (hi - lo + 1) / 2; }

/* Exact test k > s for a whole number k >= 0 held in 64 bits and a double s.
 * A double cannot hold every square of an int exactly, so the comparison is
 * made on floor(s) instead, which is exact whenever s is below 2^63; for a
 * whole number k, k > s holds exactly when k > floor(s).  A NaN s gives
 * false. */
inline bool exceeds(std::int64_t k, double s) {
  if (!(s < 9223372036854775808.0)) return false; /* s >= 2^63 or NaN */
  if (s < 0) return true;
  return k > static_cast<std::int64_t>(std::floor(s));
}

} // namespace

extern "C" {

void index_h(double *x, int *n, double *out) {
  const int len = *n;
  if (len <= 0 || x[0] < 1) {
    out[0] = 0;
    return;
  }
  for (int i = 1; i < len; ++i) {
    /* A NaN never satisfies the stop test and is passed over. */
    if (static_cast<double>(i) + 1.0 > x[i]) {
      out[0] = i;
      return;
    }
  }
  out[0] = len;
}

/* Binary search for the number of leading positions j with x[j] >= j + 1.
 * Invariant: position lo satisfies the test. */
int __index_h_log(double *x, int n) {
  if (n <= 0) return 0;
  if (x[0] < 1) return 0;
  int lo = 0, hi = n - 1;
  for (;;) {
    const int mid = upper_mid(lo, hi);
    const double rank = static_cast<double>(mid) + 1.0;
    /* A position holding exactly its rank is the last one that passes. */
    if (x[mid] == rank || lo == hi) return mid + 1;
    if (rank > x[mid])
      hi = mid - 1;
    else
      lo = mid; /* also for a NaN */
  }
}

void index_h_log(double *x, int *n, double *out) {
  out[0] = static_cast<double>(__index_h_log(x, *n));
}

void index_g(double *x, int *n, double *out) {
  const int len = *n;
  if (len <= 0) {
    out[0] = 0;
    return;
  }
  double sum = x[0];
  if (sum < 1) {
    out[0] = 0;
    return;
  }
  for (int i = 1;; ++i) {
    if (i == len) {
      out[0] = len;
      return;
    }
    sum += x[i]; /* sum of the first i + 1 values */
    const std::int64_t rank = static_cast<std::int64_t>(i) + 1;
    if (exceeds(rank * rank, sum)) {
      out[0] = i;
      return;
    }
  }
}

/* max over j = 1..n of min(x[j - 1], j / n), through the number k of leading
 * positions with n * x[j] >= j + 1. */
void Sstat2(double *x, int *n, double *out) {
  const int len = *n;
  if (len <= 0) {
    out[0] = 0;
    return;
  }
  const double N = static_cast<double>(len);
  if (1 / N > x[0]) {
    out[0] = x[0];
    return;
  }
  int lo = 0, hi = len - 1, k;
  for (;;) {
    const int mid = upper_mid(lo, hi);
    const double f = N * x[mid];
    const double rank = static_cast<double>(mid) + 1.0;
    if (f == rank || lo == hi) {
      k = mid + 1;
      break;
    }
    if (rank > f)
      hi = mid - 1;
    else
      lo = mid;
  }
  if (k >= len) {
    out[0] = k / N;
    return;
  }
  out[0] = (k > N * x[k]) ? k / N : x[k];
}

} // extern "C"
