/* Links against the installed library and checks one product. */
#include <gcd6.h>
#include <stdio.h>

int main(void) {
  const long p = 101;
  long x = (long)mul64s(57, 89, (UINT64)p);
  printf("57 * 89 mod 101 = %ld\n", x);
  return x == (57 * 89) % 101 ? 0 : 1;
}
