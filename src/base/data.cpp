// The library's exported data: the state of the pseudo-random generator
// (seed, mult) and the words the host links against by name.
#include "base/base.hpp"

extern "C" {
UINT64 seed = 0;
UINT64 mult = 0;
int __int128zero = 0;
int __int128junk = 0;
UINT64 CNTR = 0;
char assert_UINT64_size[1] = {0};
}
