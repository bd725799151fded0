/* A host that defines its own `seed`: the library's exported data objects are
 * plain global names, so the dynamic linker binds the library's references to
 * the first definition in the lookup scope, and the executable comes first.
 * Each mode shows one case of the rule the header's conventions state:
 *   linked            linked against the library: the library draws from, and
 *                     writes, the host's seed;
 *   local LIB         loaded with dlopen(RTLD_LOCAL) into a host that exports
 *                     its symbols (-rdynamic): the same, RTLD_LOCAL does not help;
 *   deepbind LIB      loaded with RTLD_DEEPBIND: the library keeps its own seed;
 *   unexported LIB    loaded into a host that exports nothing: its own seed too.
 * The host sets the library's mult to 3, its own seed to 12345 and (loaded)
 * the library's own to 7, and makes one draw, which multiplies the seed the
 * library uses by 3 * 3: 111105 for the host's, 63 for its own. */
#include <gcd6.h>
#include <stdio.h>
#include <string.h>
#if !defined(GCD6_INTERPOSE_LINKED)
#include <dlfcn.h>
#endif

UINT64 seed = 12345; /* the host's own object of the library's name */

static int failed;

static void expect(UINT64 got, UINT64 want, const char *what) {
  if (got != want) {
    printf("FAILED: %s is %llu, want %llu\n", what, (unsigned long long)got,
           (unsigned long long)want);
    failed = 1;
  }
}

int main(int argc, char **argv) {
  const long p = 1000003;
  const UINT64 advanced = 12345ULL * 3 * 3;
#if defined(GCD6_INTERPOSE_LINKED)
  (void)argc;
  (void)argv;
  mult = 3;
  (void)rand64s(p);
  expect(seed, advanced, "linked: the host's seed after a draw");
  printf("linked: the library drew from the host's seed\n");
#else
  if (argc < 3) {
    printf("usage: %s linked|local|deepbind|unexported path/to/libgcd6.so\n", argv[0]);
    return 2;
  }
  const int own = strcmp(argv[1], "local") != 0; /* does the library keep its own seed? */
  int flags = RTLD_NOW | RTLD_LOCAL;
  if (strcmp(argv[1], "deepbind") == 0) {
#if defined(__SANITIZE_ADDRESS__)
    printf("deepbind: skipped, AddressSanitizer refuses RTLD_DEEPBIND\n");
    return 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    printf("deepbind: skipped, AddressSanitizer refuses RTLD_DEEPBIND\n");
    return 0;
#endif
#endif
    flags |= RTLD_DEEPBIND;
  }
  void *h = dlopen(argv[2], flags);
  if (!h) {
    printf("dlopen: %s\n", dlerror());
    return 1;
  }
  long (*draw)(long) = (long (*)(long))dlsym(h, "rand64s");
  UINT64 *lib_seed = (UINT64 *)dlsym(h, "seed"); /* the library's own definition */
  UINT64 *lib_mult = (UINT64 *)dlsym(h, "mult");
  if (!draw || !lib_seed || !lib_mult || lib_seed == &seed) {
    printf("FAILED: the library's rand64s, seed and mult by name\n");
    return 1;
  }
  *lib_mult = 3;
  *lib_seed = 7;
  (void)draw(p);
  expect(seed, own ? 12345 : advanced, "the host's seed after a draw");
  expect(*lib_seed, own ? 63 : 7, "the library's own seed after a draw");
  printf("%s: the library drew from %s seed\n", argv[1], own ? "its own" : "the host's");
#endif
  return failed;
}
