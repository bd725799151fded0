// The library's own version, as the header it was built with states it.
#include "gcd6.h"

extern "C" const char* gcd6_version(void) { return GCD6_VERSION_STRING; }
