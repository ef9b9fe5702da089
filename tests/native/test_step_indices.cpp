#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "../../src/ZARVO.h"
#include "lazy_vector.h"

namespace {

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
  struct Case {
    std::vector<double> x;
    double h, g;
  };
  const std::vector<Case> cases = {
      {{5, 4, 3, 2, 1}, 3, 3}, {{0.5}, 0, 0},     {{1}, 1, 1},
      {{3, 3, 3}, 3, 3},       {{10, 1}, 1, 2},   {{2, 2}, 2, 2},
      {{3, 2, 2}, 2, 2},       {{2.5, 1.9}, 1, 2}, {{10, 5, 1}, 2, 3},
      {{3, 0, 0}, 1, 1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(call3(index_h, c.x), c.h);
    EXPECT_EQ(call3(index_h_log, c.x), c.h);
    EXPECT_EQ(__index_h_log(const_cast<double *>(c.x.data()),
                            static_cast<int>(c.x.size())),
              c.h);
    EXPECT_EQ(call3(index_g, c.x), c.g);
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
    EXPECT_LT(v.pages_touched(), 80u);
  }
  {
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
  EXPECT_DOUBLE_EQ(call3(Sstat2, {0.9, 0.6, 0.2}), 0.6);
  EXPECT_DOUBLE_EQ(call3(Sstat2, {0.9, 0.3, 0.25}), 1.0 / 3);
  EXPECT_DOUBLE_EQ(call3(Sstat2, {0.2, 0.1}), 0.2);
  EXPECT_DOUBLE_EQ(call3(Sstat2, {1, 1}), 1.0);
}
