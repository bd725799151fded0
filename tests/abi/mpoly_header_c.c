/* The multivariate header compiles as strict C with every warning an error, alone. */
#include <gcd6_mpoly.h>

int gcd6_mpoly_header_compiles_as_c(void);

int gcd6_mpoly_header_compiles_as_c(void) {
  gcd6_mpoly_options opt = GCD6_MPOLY_OPTIONS_DEFAULT;
  gcd6_mpoly_status s = GCD6_MPOLY_OK;
  return opt.threads + (int)s + (int)sizeof(gcd6_mpoly_ctx *);
}
