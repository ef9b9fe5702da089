/* Registration of the .C routines with R. */
#include "ZARVO.h"

#include <cstddef>

#include <R_ext/Rdynload.h>

// One token gives both the lookup string and the address, so the two cannot drift apart.
#define CDEF(name, nargs) {#name, (DL_FUNC) &name, nargs, NULL}

static const R_CMethodDef c_methods[] = {
    CDEF(index_h, 3),
    CDEF(index_h_log, 3),
    CDEF(index_g, 3),
    CDEF(Sstat2, 3),
    CDEF(index_rp_finite, 4),
    CDEF(index_lp_finite, 5),
    CDEF(index_rp_infinite, 3),
    CDEF(index_lp_infinite, 3),
    CDEF(pareto2_phirsch, 5),
    CDEF(pareto2_dhirsch, 5),
    {NULL, NULL, 0, NULL}};

extern "C" void R_init_ZARVO(DllInfo *dll) {
  R_registerRoutines(dll, c_methods, NULL, NULL, NULL);
  // Turns off symbol search, so a routine absent from the table cannot be called by name.
  R_useDynamicSymbols(dll, FALSE);
}
