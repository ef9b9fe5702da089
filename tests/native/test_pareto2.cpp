/*
 * Checks the two Pareto II routines on empty lengths, NaN points and small samples worked by hand.
 * Both overwrite their points with probabilities, so a vector is refilled before it serves the
 * other routine. The small samples come from a shared table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../../src/ZARVO.h"
#include "fixtures.h"

TEST(Pareto2, EmptyInputReadsNothing) {
  int len = 0;
  double n = 5, k = 1, s = 1;
  pareto2_phirsch(nullptr, &len, &n, &k, &s);
  pareto2_dhirsch(nullptr, &len, &n, &k, &s);
  len = -3;
  pareto2_phirsch(nullptr, &len, &n, &k, &s);
  pareto2_dhirsch(nullptr, &len, &n, &k, &s);
  SUCCEED();
}

TEST(Pareto2, NaNPointGivesNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> x = {nan, 1, nan};
  int len = 3;
  double n = 2, k = 1, s = 1;
  pareto2_phirsch(x.data(), &len, &n, &k, &s);
  EXPECT_TRUE(std::isnan(x[0]));
  // F(2) = 2/3, so C(1) = 1 - (1/3)^2 = 8/9.
  EXPECT_NEAR(x[1], 8.0 / 9, 1e-14);
  EXPECT_TRUE(std::isnan(x[2]));
  x = {nan, 1};
  len = 2;
  pareto2_dhirsch(x.data(), &len, &n, &k, &s);
  EXPECT_TRUE(std::isnan(x[0]));
  // C(0) = F(1)^2 = 1/4, and 8/9 - 1/4 = 23/36.
  EXPECT_NEAR(x[1], 23.0 / 36, 1e-14);
}

TEST(Pareto2, SmallSamplesByHand) {
  // the table the R suite reads too (k = 1, s = 1): routine, n, x, want
  const auto rows = fixtures::read("hindex_small_samples.csv");
  ASSERT_EQ(rows.size(), 4u);
  for (const auto &row : rows) {
    std::vector<double> x = fixtures::numbers(row[2]);
    const std::vector<double> want = fixtures::numbers(row[3]);
    int len = static_cast<int>(x.size());
    double n = fixtures::number(row[1]), k = 1, s = 1;
    (row[0] == "pareto2_dhirsch" ? pareto2_dhirsch : pareto2_phirsch)(x.data(), &len, &n, &k, &s);
    for (int i = 0; i < len; ++i) EXPECT_NEAR(x[i], want[i], 1e-14) << row[0] << " n = " << n << " " << i;
  }
}
