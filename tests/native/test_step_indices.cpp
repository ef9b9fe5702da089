/*
 * Runs the step-index routines on null inputs, a shared table of hand-worked vectors, vectors of
 * INT_MAX values and small S-statistic cases. Ordinary cases pass through a helper that supplies
 * length and output by pointer; the longest use a lazily filled mapping.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "../../src/ZARVO.h"
#include "fixtures.h"
#include "lazy_vector.h"

namespace {

// Starting at -1 exposes a routine that never writes its output.
double call3(void (*f)(double *, int *, double *), std::vector<double> x) {
  int n = static_cast<int>(x.size());
  double out = -1;
  f(x.data(), &n, &out);
  return out;
}

} // namespace

TEST(StepIndices, NonPositiveLengthReadsNothing) {
  for (int n : {0, -1, INT_MIN}) {
    double out = -1;
    index_h(nullptr, &n, &out);
    EXPECT_EQ(out, 0);
    out = -1;
    index_h_log(nullptr, &n, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(__index_h_log(nullptr, n), 0);
    out = -1;
    index_g(nullptr, &n, &out);
    EXPECT_EQ(out, 0);
    out = -1;
    Sstat2(nullptr, &n, &out);
    EXPECT_EQ(out, 0);
  }
}

TEST(StepIndices, HandDerivedCases) {
  // the table the R suite reads too: x, h, g
  const auto rows = fixtures::read("step_indices.csv");
  ASSERT_GE(rows.size(), 10u);
  for (const auto &row : rows) {
    const std::vector<double> x = fixtures::numbers(row[0]);
    const double h = fixtures::number(row[1]), g = fixtures::number(row[2]);
    EXPECT_EQ(call3(index_h, x), h) << row[0];
    EXPECT_EQ(call3(index_h_log, x), h) << row[0];
    EXPECT_EQ(__index_h_log(const_cast<double *>(x.data()), static_cast<int>(x.size())), h)
        << row[0];
    EXPECT_EQ(call3(index_g, x), g) << row[0];
  }
}

TEST(StepIndices, SearchesReachTheTopOfIntMax) {
  // Every value passes, so both searches climb to position INT_MAX - 1 and
  // the midpoint must be formed without overflowing lo + hi + 1.
  {
    LazyVector v(static_cast<std::size_t>(INT_MAX), 3e9);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(__index_h_log(v.data(), INT_MAX), INT_MAX);
    int n = INT_MAX;
    double out = 0;
    index_h_log(v.data(), &n, &out);
    EXPECT_EQ(out, static_cast<double>(INT_MAX));
    // Each search halves the range about 31 times, and the second revisits the first one's pages;
    // a linear scan would touch millions.
    EXPECT_LT(v.pages_touched(), 80u);
  }
  {
    // The fault handler serves one active vector held in static state, so the previous block must
    // end first.
    LazyVector v(static_cast<std::size_t>(INT_MAX), 1.0);
    ASSERT_TRUE(v.ok());
    int n = INT_MAX;
    double out = 0;
    Sstat2(v.data(), &n, &out);
    EXPECT_EQ(out, 1.0);
    EXPECT_LT(v.pages_touched(), 80u);
  }
}

TEST(StepIndices, SstatCases) {
  // 3 * 0.6 = 1.8 misses rank 2, so k = 1; 1 does not exceed 1.8, giving x[1].
  EXPECT_DOUBLE_EQ(call3(Sstat2, {0.9, 0.6, 0.2}), 0.6);
  // Again k = 1, but 1 exceeds 3 * 0.3 = 0.9, giving 1 / 3.
  EXPECT_DOUBLE_EQ(call3(Sstat2, {0.9, 0.3, 0.25}), 1.0 / 3);
  EXPECT_DOUBLE_EQ(call3(Sstat2, {0.2, 0.1}), 0.2);
  EXPECT_DOUBLE_EQ(call3(Sstat2, {1, 1}), 1.0);
}
