"""The gcd of two SymPy polynomials by gcd6, beside sympy.gcd, and its cofactors.

    PYTHONPATH=<prefix>/lib/python3/dist-packages python3 sympy_gcd.py    (an install)
    PYTHONPATH=python python3 examples/mpoly/sympy_gcd.py                 (the source tree)
"""
import sympy

import gcd6

x, y, z = sympy.symbols("x y z")
G = x**3 * y - 5 * y * z**2 + 7
A = sympy.expand(G * (x * y + z - 2) * (x - 1))
B = sympy.expand(G * (y**2 - 3 * x * z + 1))
g, abar, bbar = gcd6.gcd_cofactors(A, B)
print("gcd6:  ", g)
print("sympy: ", sympy.gcd(A, B))
print("A/G:   ", abar)
print("B/G:   ", bbar)
assert sympy.expand(g - sympy.gcd(A, B)) == 0
assert sympy.expand(g * abar - A) == 0 and sympy.expand(g * bbar - B) == 0
# The same as sympy.Poly objects and as text: the result is of the kind given.
print(gcd6.gcd(sympy.Poly(A, x, y, z), sympy.Poly(B, x, y, z)))
print(gcd6.gcd("x^2 - 1", "x^2 + 2*x + 1"))
