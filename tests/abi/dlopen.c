/* Loads the library as the host does: dlopen, dlsym by name, calls through
 * plain C function pointers, records passed and returned by value. */
#include <dlfcn.h>
#include <gcd6.h>
#include <stdio.h>
#include <string.h>

static int passed, failed;

static void check(int ok, const char *what) {
  if (ok) {
    passed++;
  } else {
    failed++;
    printf("FAILED: %s\n", what);
  }
}

int main(int argc, char **argv) {
  if (argc < 2) {
    printf("usage: %s path/to/libgcd6.so\n", argv[0]);
    return 2;
  }
  void *h = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    printf("dlopen: %s\n", dlerror());
    return 1;
  }
  typedef long (*add_fn)(long, long, long);
  typedef recip_t (*recip1_fn)(UINT64);
  typedef UINT64 (*mulrec_fn)(UINT64, UINT64, recip_t);
  typedef long (*powmodp_fn)(long, long, long, recip_t);
  typedef void (*rec128_fn)(UINT64 *, recip_t);

  add_fn add = (add_fn)dlsym(h, "add64s");
  recip1_fn rc = (recip1_fn)dlsym(h, "recip1");
  mulrec_fn mr = (mulrec_fn)dlsym(h, "mulrec64");
  powmodp_fn pw = (powmodp_fn)dlsym(h, "powmodP64s");
  rec128_fn r128 = (rec128_fn)dlsym(h, "rec128");
  check(add && rc && mr && pw && r128, "entry points resolve by name");
  if (!(add && rc && mr && pw && r128)) return 1;

  const long p = 9223372036854775783L; /* 2^63 - 25 */
  check(add(p - 1, p - 1, p) == p - 2, "add64s(p-1, p-1, p)");

  recip_t r = rc(3);
  check(r.shift == 62 && r.v == 0x5555555555555555ULL && r.d0 == 0xC000000000000000ULL &&
            r.d1 == r.d0,
        "recip1(3) returned by value");
  recip_t rp = rc((UINT64)p);
  check(mr((UINT64)p - 1, (UINT64)p - 1, rp) == 1, "mulrec64(p-1, p-1) by value");
  check(pw(2, 10, p, rp) == 1024, "powmodP64s(2, 10)");
  UINT64 x[2] = {5, 0};
  r128(x, rc(2));
  check(x[0] == 2 && x[1] == 1, "rec128({5, 0}, recip1(2))");

  const char *data[] = {"seed", "mult", "CNTR"};
  for (int i = 0; i < 3; i++) {
    UINT64 *v = (UINT64 *)dlsym(h, data[i]);
    check(v && *v == 0, data[i]);
  }
  const char *ints[] = {"__int128zero", "__int128junk"};
  for (int i = 0; i < 2; i++) {
    int *v = (int *)dlsym(h, ints[i]);
    check(v && *v == 0, ints[i]);
  }
  char *a = (char *)dlsym(h, "assert_UINT64_size");
  check(a && *a == 0, "assert_UINT64_size");
  typedef const char *(*version_fn)(void);
  version_fn ver = (version_fn)dlsym(h, "gcd6_version");
  check(ver && strcmp(ver(), GCD6_VERSION_STRING) == 0, "gcd6_version() is the header's");

  dlclose(h);
  printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
