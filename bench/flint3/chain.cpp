// The sparse-interpolation chain of bench/chain.cpp beside the same chain built
// from FLINT 3's functions: the one source, compiled against FLINT 3 (whose
// headers name the GMP limb types and nmod_init in headers of their own).
#include "../chain.cpp"

#include <flint/nmod.h>
#include <gmp.h>
