"""gcd6.gcd beside sympy.gcd (and python-flint's fmpz_mpoly gcd when it is installed), on random
G * Abar, G * Bbar in 2 to 6 variables, each timed as its user meets it: SymPy expressions in,
a SymPy expression out (and strings in, a string out). Medians of interleaved rounds, seconds;
results checked equal. SymPy runs once on a row where it takes more than 10 s.

    taskset -c 2 python3 python/bench/bench_gcd6.py [--rounds R] [--quick]
"""
import argparse
import os
import random
import statistics
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import sympy  # noqa: E402

import gcd6  # noqa: E402

try:
    import flint  # noqa: E402
except ImportError:
    flint = None


def random_poly(rng, gens, terms, degree, bits):
    f = sympy.Integer(0)
    for _ in range(terms):
        m = sympy.Integer(rng.randint(1, 2**bits) * rng.choice((-1, 1)))
        for g in gens:
            m *= g ** rng.randint(0, degree)
        f += m
    return sympy.expand(f)


# (name, variables, degree, terms of G, terms of each cofactor, coefficient bits)
ROWS = [
    ("v2 d4 g4 c3", 2, 4, 4, 3, 10),
    ("v3 d5 g10 c5", 3, 5, 10, 5, 20),
    ("v4 d5 g20 c6", 4, 5, 20, 6, 30),
    ("v3 d10 g30 c10", 3, 10, 30, 10, 30),
    ("v4 d6 g20 c6 b100", 4, 6, 20, 6, 100),
    ("v5 d6 g30 c8", 5, 6, 30, 8, 30),
]


def flint_gcd(gens, A, B):
    """python-flint's fmpz_mpoly gcd from the terms of A and B (its context built once), or
    None when python-flint is absent or its interface is not one this script knows."""
    if flint is None:
        return None
    try:
        names = tuple(str(g) for g in gens)
        try:
            ctx = flint.fmpz_mpoly_ctx.get(names, "lex")
        except AttributeError:
            ctx = flint.fmpz_mpoly_ctx(len(names), flint.Ordering.lex, names)
        da = {e: int(c) for e, c in sympy.Poly(A, *gens).terms()}
        db = {e: int(c) for e, c in sympy.Poly(B, *gens).terms()}

        def run():
            return ctx.from_dict(da).gcd(ctx.from_dict(db))
        run()
        return run
    except Exception:  # an interface of another version
        return None


def timed(fn, *args):
    t0 = time.perf_counter()
    r = fn(*args)
    return time.perf_counter() - t0, r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--quick", action="store_true", help="the first three rows only")
    args = ap.parse_args()
    rows = ROWS[:3] if args.quick else ROWS
    print("gcd6 %s (%s), SymPy %s, python-flint %s; %d rounds, medians in seconds" %
          (gcd6.__name__, gcd6.library_path, sympy.__version__,
           flint.__version__ if flint else "absent", args.rounds))
    print("%-20s %7s %7s | %9s %9s %9s | %10s %10s" % ("input", "|A|", "|G|", "gcd6 expr",
                                                       "gcd6 str", "sympy", "sympy/expr",
                                                       "sympy/str") +
          (" %9s" % "flint" if flint else ""))
    for name, n, d, tg, tc, bits in rows:
        rng = random.Random(zlib.crc32(name.encode()))
        gens = sympy.symbols("x y z w u v")[:n]
        G = random_poly(rng, gens, tg, d, bits)
        A = sympy.expand(G * random_poly(rng, gens, tc, d, bits))
        B = sympy.expand(G * random_poly(rng, gens, tc, d, bits))
        sa, sb = str(A).replace("**", "^"), str(B).replace("**", "^")
        t_expr, t_str, t_sympy, t_flint = [], [], [], []
        fl = flint_gcd(gens, A, B)
        for r in range(args.rounds):
            t, g1 = timed(gcd6.gcd, A, B)
            t_expr.append(t)
            t, g2 = timed(gcd6.gcd, sa, sb)
            t_str.append(t)
            if fl:
                t_flint.append(timed(fl)[0])
            if r == 0 or t_sympy[0] < 10:  # SymPy once when it takes more than 10 s
                t, g3 = timed(sympy.gcd, A, B)
                t_sympy.append(t)
            assert sympy.expand(g1 - g3) == 0, name
            assert sympy.expand(sympy.sympify(g2.replace("^", "**")) - g3) == 0, name
        m = [statistics.median(v) for v in (t_expr, t_str, t_sympy)]
        flint_col = " %9.4f" % statistics.median(t_flint) if t_flint else ""
        print("%-20s %7d %7d | %9.4f %9.4f %9.4f | %10.1f %10.1f" %
              (name, len(A.as_ordered_terms()), len(G.as_ordered_terms()), m[0], m[1], m[2],
               m[2] / m[0], m[2] / m[1]) + flint_col)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
