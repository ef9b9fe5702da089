// A vector of n doubles, all equal to one value, that costs only the pages
// actually read: the whole range is mapped without access rights and a
// SIGSEGV handler gives each page its rights and fills it on first touch.
// Lets a test run a search over n = INT_MAX values (16 GiB) with a few
// dozen pages of memory.
#ifndef ZARVO_TESTS_LAZY_VECTOR_H
#define ZARVO_TESTS_LAZY_VECTOR_H

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

class LazyVector {
public:
  LazyVector(std::size_t n, double value) : n_(n) {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    bytes_ = n * sizeof(double);
    void *p = mmap(nullptr, bytes_, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = (p == MAP_FAILED) ? nullptr : static_cast<char *>(p);
    active_ = this;
    value_ = value;
    touched_ = 0;
    struct sigaction sa = {};
    sa.sa_sigaction = &LazyVector::on_fault;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &old_);
  }
  ~LazyVector() {
    sigaction(SIGSEGV, &old_, nullptr);
    if (base_) munmap(base_, bytes_);
    active_ = nullptr;
  }
  double *data() const { return reinterpret_cast<double *>(base_); }
  bool ok() const { return base_ != nullptr; }
  std::size_t pages_touched() const { return touched_; }

private:
  static void on_fault(int sig, siginfo_t *info, void *) {
    LazyVector *v = active_;
    char *addr = static_cast<char *>(info->si_addr);
    if (!v || addr < v->base_ || addr >= v->base_ + v->bytes_) {
      // Not ours: restore the default action and let the fault recur.
      signal(sig, SIG_DFL);
      return;
    }
    char *page = v->base_ + (static_cast<std::size_t>(addr - v->base_) /
                             v->page_) * v->page_;
    mprotect(page, v->page_, PROT_READ | PROT_WRITE);
    double *d = reinterpret_cast<double *>(page);
    for (std::size_t i = 0; i < v->page_ / sizeof(double); ++i) d[i] = v->value_;
    mprotect(page, v->page_, PROT_READ);
    ++v->touched_;
  }

  std::size_t n_, page_, bytes_;
  char *base_;
  struct sigaction old_;
  static inline LazyVector *active_ = nullptr;
  static inline double value_ = 0;
  static inline volatile std::size_t touched_ = 0;
};

#endif
