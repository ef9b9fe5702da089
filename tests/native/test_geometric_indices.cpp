#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "../../src/ZARVO.h"

TEST(GeometricIndices, NonPositiveLengthReadsNothing) {
  for (int n : {0, -1, INT_MIN}) {
    double p = 2, out[2] = {-1, -1};
    index_rp_finite(nullptr, &n, &p, out);
    EXPECT_EQ(out[0], 0);
    out[0] = -1;
    index_rp_infinite(nullptr, &n, out);
    EXPECT_EQ(out[0], 0);
    out[0] = out[1] = -1;
    index_lp_finite(nullptr, &n, &p, nullptr, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    out[0] = out[1] = -1;
    index_lp_infinite(nullptr, &n, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
  }
}

TEST(GeometricIndices, GetABIntercepts) {
  double a, b;
  // p = 1: the line through (0, 10) and (1, 1) meets the axes at 10/9, 10.
  __index_lp_finite_getAB(1, 0, 10, 1, 1, &a, &b);
  EXPECT_DOUBLE_EQ(a, 10.0 / 9);
  EXPECT_DOUBLE_EQ(b, 10.0);
  // p = 2: (1, 2) and (2, 1) map to (1, 4) and (4, 1); the line u + v = 5.
  __index_lp_finite_getAB(2, 1, 2, 2, 1, &a, &b);
  EXPECT_DOUBLE_EQ(a, 5.0);
  EXPECT_DOUBLE_EQ(b, 5.0);
  // A vertical right end at (n, 0): the item intercept is n^p.
  __index_lp_finite_getAB(2, 1, 3, 4, 0, &a, &b);
  EXPECT_DOUBLE_EQ(a, 16.0);
  EXPECT_DOUBLE_EQ(b, 9.0 + 9.0 / 15.0);
}

TEST(GeometricIndices, TestContainsOnLineBelowAboveNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Line through (0, 2) and (2, 0) for p = 1.
  EXPECT_EQ(__index_lp_finite_testContains(1, 1, 1, 0, 2, 2, 0), 1); // on
  EXPECT_EQ(__index_lp_finite_testContains(1, 0.5, 1, 0, 2, 2, 0), 1); // below
  EXPECT_EQ(__index_lp_finite_testContains(1, 1.5, 1, 0, 2, 2, 0), 0); // above
  EXPECT_EQ(__index_lp_finite_testContains(nan, 1, 1, 0, 2, 2, 0), 0);
  EXPECT_EQ(__index_lp_finite_testContains(1, nan, 1, 0, 2, 2, 0), 0);
  EXPECT_EQ(__index_lp_finite_testContains(1, 1, 1, 0, nan, 2, 0), 0);
}

TEST(GeometricIndices, LpChainPopsCornersAboveTheChord) {
  // (10, 9, 8.5, 0), p = 1: position 3 pops 2 and then 1, and the edge from
  // 0 to 3 gives the quarter-ellipse (3, 10)
  std::vector<double> x = {10, 9, 8.5, 0};
  int n = 4;
  double p = 1, out[2];
  std::vector<int> work(n + 1);
  index_lp_finite(x.data(), &n, &p, work.data(), out);
  EXPECT_DOUBLE_EQ(out[0], 3);
  EXPECT_DOUBLE_EQ(out[1], 10);
}
