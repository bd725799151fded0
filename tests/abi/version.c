/* Built against the installed header and library: the run-time version is the
 * header's, and prints as MAJOR.MINOR.PATCH for the install check to compare
 * with the soname and the package files. */
#include <gcd6.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  char want[64];
  snprintf(want, sizeof want, "%d.%d.%d", GCD6_VERSION_MAJOR, GCD6_VERSION_MINOR,
           GCD6_VERSION_PATCH);
  const char *have = gcd6_version();
  if (have == NULL || strcmp(have, want) != 0 || strcmp(want, GCD6_VERSION_STRING) != 0) {
    printf("version mismatch: gcd6_version() = %s, header %s (%s)\n", have ? have : "(null)", want,
           GCD6_VERSION_STRING);
    return 1;
  }
  printf("%s\n", have);
  return 0;
}
