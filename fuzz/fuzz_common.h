// Shared pieces of the fuzz targets: turning fuzz bytes into a record and a
// parameter, guarded buffers with canaries, and the validity test for the
// differential comparison.
#ifndef ZARVO_FUZZ_COMMON_H
#define ZARVO_FUZZ_COMMON_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../src/ZARVO.h"

#define FUZZ_CHECK(cond, ...)                                               \
  do {                                                                      \
    if (!(cond)) {                                                          \
      std::fprintf(stderr, "check failed: %s\n  ", #cond);                  \
      std::fprintf(stderr, __VA_ARGS__);                                    \
      std::fprintf(stderr, "\n");                                           \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

class Bytes {
public:
  Bytes(const uint8_t *data, size_t size) : p_(data), left_(size) {}
  size_t left() const { return left_; }
  uint8_t byte() {
    if (!left_) return 0;
    --left_;
    return *p_++;
  }
  double raw_double() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

private:
  const uint8_t *p_;
  size_t left_;
};

// A record from the bytes.  The first byte picks the encoding:
//   bit 0-1: 0 raw doubles (any bit pattern: NaN, Inf, denormals, negative),
//            1 small whole counts, 2 counts with a fractional part,
//            3 values in [0, 1] (for the S-statistic);
//   bit 2:   sort the record in non-increasing order (so that most inputs
//            are valid records);
//   bit 3:   make the record long (up to `longest` values) by repeating its
//            bytes.
inline std::vector<double> make_record(Bytes &in, size_t longest = 1024) {
  const uint8_t mode = in.byte();
  std::vector<double> x;
  const size_t cap = (mode & 8) ? longest : 256;
  while (in.left() && x.size() < cap) {
    switch (mode & 3) {
    case 0: x.push_back(in.raw_double()); break;
    case 1: x.push_back(static_cast<double>(in.byte() % 64)); break;
    case 2: x.push_back(in.byte() / 4.0 + in.byte() / 1024.0); break;
    default: x.push_back(in.byte() / 255.0); break;
    }
  }
  if (mode & 8) {
    const size_t base = x.size();
    for (size_t i = 0; base && x.size() < cap; ++i) x.push_back(x[i % base] / 2);
  }
  if (mode & 4) {
    // non-increasing; NaN (which does not order) goes to the end
    std::vector<double> ok, nan;
    for (double v : x) (std::isnan(v) ? nan : ok).push_back(v);
    std::sort(ok.begin(), ok.end(), [](double a, double b) { return a > b; });
    ok.insert(ok.end(), nan.begin(), nan.end());
    x.swap(ok);
  }
  return x;
}

// An exponent from one byte: mostly moderate values, large ones up to 10^3
// on a log scale, sometimes odd ones.
inline double make_p(uint8_t b) {
  static const double odd[] = {0.0, -1.0, NAN, INFINITY, 1e-300, 1e300, 5e-324, 1e-4};
  if (b >= 248) return odd[b - 248];
  if (b >= 160) return 8 * std::pow(125.0, (b - 160) / 87.0); // [8, 1000]
  return 0.25 + (b / 160.0) * 7.75;                           // [0.25, 8)
}

// A heap buffer of exactly n elements: AddressSanitizer's red zone begins
// right after the last one, so a read or write one past the end faults.
// (The canaried buffers below land such a read on a canary instead; they
// serve the separate check of the write side.)
template <class T> class Exact {
public:
  explicit Exact(size_t n) : p_(n ? new T[n] : nullptr), n_(n) {}
  Exact(const T *src, size_t n) : Exact(n) {
    if (n) std::memcpy(p_, src, n * sizeof(T));
  }
  ~Exact() { delete[] p_; }
  Exact(const Exact &) = delete;
  Exact &operator=(const Exact &) = delete;
  T *data() { return p_; }
  T &operator[](size_t i) { return p_[i]; }
  size_t size() const { return n_; }

private:
  T *p_;
  size_t n_;
};

// A buffer of n elements with canaries on both sides; data() points at the
// first element.  check() verifies that the canaries are intact.
template <class T> class Guarded {
public:
  static constexpr size_t kPad = 16;
  explicit Guarded(size_t n, T canary) : v_(n + 2 * kPad, canary), n_(n), canary_(canary) {}
  T *data() { return v_.data() + kPad; }
  T &operator[](size_t i) { return v_[kPad + i]; }
  bool canaries_intact() const {
    for (size_t i = 0; i < kPad; ++i)
      if (!same(v_[i]) || !same(v_[kPad + n_ + i])) return false;
    return true;
  }
  size_t size() const { return n_; }

private:
  bool same(const T &a) const { return std::memcmp(&a, &canary_, sizeof(T)) == 0; }
  std::vector<T> v_;
  size_t n_;
  T canary_;
};

inline double canary_double() {
  const uint64_t bits = 0x7ff4dead5eedbeefULL; // a signalling-NaN pattern
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline bool bytes_equal(const double *a, const double *b, size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

// Finite, non-negative and non-increasing: the domain of the citation indices.
inline bool valid_record(const std::vector<double> &x) {
  for (size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i]) || x[i] < 0) return false;
    if (i && x[i] > x[i - 1]) return false;
  }
  return true;
}

inline bool close_rel(double got, double want, double tol) {
  if (got == want) return true;
  return std::fabs(got - want) <= tol * std::fmax(1.0, std::fmax(std::fabs(got), std::fabs(want)));
}

#endif
