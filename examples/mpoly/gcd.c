/* The gcd of two polynomials over Z and its cofactors, from C, through libgcd6mpoly.
 *
 *   cc gcd.c $(pkg-config --cflags --libs gcd6mpoly) -o gcd
 *   ./gcd 'x^2*y - y' 'x^2*y - 2*x*y + y' x y
 *
 * The variables are given after the two polynomials. Prints G, A/G and B/G, one per line; a
 * failure prints the library's message on standard error and exits with status 2. */
#include <gcd6_mpoly.h>
#include <stdio.h>

static int fail(void) {
  fprintf(stderr, "gcd: %s\n", gcd6_mpoly_error_message());
  return 2;
}

int main(int argc, char **argv) {
  gcd6_mpoly_ctx *ctx;
  gcd6_mpoly *a, *b, *g, *abar, *bbar;
  gcd6_mpoly *out[3];
  gcd6_mpoly_options opt = GCD6_MPOLY_OPTIONS_DEFAULT;
  int i;
  if (argc < 3) {
    fprintf(stderr, "usage: %s A B [VARIABLE...]\n", argv[0]);
    return 2;
  }
  if (gcd6_mpoly_ctx_new(&ctx, (const char *const *)argv + 3, argc - 3) != GCD6_MPOLY_OK)
    return fail();
  if (gcd6_mpoly_from_text(&a, argv[1], ctx) != GCD6_MPOLY_OK) return fail();
  if (gcd6_mpoly_from_text(&b, argv[2], ctx) != GCD6_MPOLY_OK) return fail();
  opt.threads = 2;
  if (gcd6_mpoly_gcd_cofactors(&g, &abar, &bbar, a, b, &opt) != GCD6_MPOLY_OK) return fail();
  out[0] = g;
  out[1] = abar;
  out[2] = bbar;
  for (i = 0; i < 3; ++i) {
    char *text;
    if (gcd6_mpoly_to_text(&text, out[i]) != GCD6_MPOLY_OK) return fail();
    printf("%s\n", text);
    gcd6_mpoly_free_text(text);
    gcd6_mpoly_free(out[i]);
  }
  gcd6_mpoly_free(a);
  gcd6_mpoly_free(b);
  gcd6_mpoly_ctx_free(ctx);
  return 0;
}
