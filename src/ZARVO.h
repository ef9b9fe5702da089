/*
 * ZARVO: native routines for citation indices and the h-index distribution.
 *
 * Every registered routine follows R's .C convention: all arguments are
 * pointers to the first element of R vectors, nothing is returned, results
 * are written into caller-provided outputs and nothing is allocated.
 * The helpers (double-underscore names) take and return plain values; they
 * are exported for native callers but not registered, so R cannot reach them
 * by name.
 */
#ifndef ZARVO_H
#define ZARVO_H

#include <R_ext/Visibility.h>
#include <R_ext/Rdynload.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Registration entry, called by R when the library is loaded. */
attribute_visible void R_init_ZARVO(DllInfo *dll);

/* Step-function indices (step_indices.cpp). */
attribute_visible void index_h(double *x, int *n, double *out);
attribute_visible void index_h_log(double *x, int *n, double *out);
attribute_visible int __index_h_log(double *x, int n);
attribute_visible void index_g(double *x, int *n, double *out);
attribute_visible void Sstat2(double *x, int *n, double *out);

/* Geometric r_p and l_p indices (geometric_indices.cpp). */
attribute_visible void index_rp_finite(double *x, int *n, double *p, double *out);
attribute_visible void index_rp_infinite(double *x, int *n, double *out);
attribute_visible void index_lp_finite(double *x, int *n, double *p, int *work,
                                       double *out);
attribute_visible void index_lp_infinite(double *x, int *n, double *out);
attribute_visible void __index_lp_finite_getAB(double p, double i1, double x1,
                                               double i2, double x2,
                                               double *a, double *b);
attribute_visible int __index_lp_finite_testContains(double t0, double t1,
                                                     double p, double i1,
                                                     double x1, double i2,
                                                     double x2);

/* h-index distribution under Pareto type II (pareto2.cpp). */
attribute_visible void pareto2_phirsch(double *x, int *len, double *n,
                                       double *k, double *s);
attribute_visible void pareto2_dhirsch(double *x, int *len, double *n,
                                       double *k, double *s);

#ifdef __cplusplus
}
#endif

#endif /* ZARVO_H */
