/* The public header compiles as strict C with every warning an error. */
#include <gcd6.h>

int gcd6_header_compiles_as_c(void);

int gcd6_header_compiles_as_c(void) {
  recip_t r = recip1(11);
  gcd6_uint128 w = mulrec128i(1, 0, 1, 0, r);
  return (int)(sizeof(recip_t) + sizeof(UINT64) + (unsigned)w);
}
