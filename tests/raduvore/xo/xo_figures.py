#!/usr/bin/env python3
"""Expected figures of the oscillator calculation tests.

Evaluates the negative-resistance model (a Pierce oscillator seen from the crystal's motional
branch) with double-precision complex arithmetic on the drive settings typed in below from the
oscillator data tables, independently of the C++ code. Run it to recompute the literals of
calculation_test.cpp: python3 xo_figures.py (a readable listing) or python3 xo_figures.py --cpp
(the rows of the table)
"""

import sys

# name -> (gm settings, r1 values); a gm setting is (boost marker, gmmin, gmmax, rout rows),
# a rout row (frequency, min, max). LFXO rows carry no frequency: 1e9.
F_NONE = 1e9
OSCILLATORS = {
    "LFXO-BP-C": ([
        ("70", 11.63e-6, 24.37e-6, [(F_NONE, 3.01e6, 3.06e6)]),
        ("70", 34.01e-6, 71.66e-6, [(F_NONE, 0.74e6, 1.52e6)]),
        ("100", 23.02e-6, 48.16e-6, [(F_NONE, 1.34e6, 2.04e6)]),
        ("100", 44.64e-6, 94.91e-6, [(F_NONE, 0.51e6, 1.22e6)]),
    ], [5.6e6]),
    "LFXO-KP-C": ([
        ("70", 23.38e-6, 51.36e-6, [(F_NONE, 1.21e6, 1.86e6)]),
        ("100", 45.69e-6, 101.30e-6, [(F_NONE, 0.42e6, 1.12e6)]),
    ], [6.4e6]),
    "LFXO-KP-D": ([
        ("70", 17.95e-6, 28.9e-6, [(F_NONE, 2.05e6, 3.7e6)]),
        ("100", 51.7e-6, 81.2e-6, [(F_NONE, 1.04e6, 2.3e6)]),
    ], [17.564e6]),
    "LFXO-BP-D": ([
        ("70", 15.73e-6, 25.05e-6, [(F_NONE, 5.60e6, 4.56e6)]),
        ("70", 31.33e-6, 49.47e-6, [(F_NONE, 3.19e6, 2.57e6)]),
        ("100", 46.73e-6, 73.58e-6, [(F_NONE, 2.14e6, 1.78e6)]),
        ("100", 61.99e-6, 97.4e-6, [(F_NONE, 1.56e6, 1.36e6)]),
    ], [23.82e6]),
    "HFXO-KP-C": ([
        ("50", 3.56e-3, 7.65e-3, [(32e6, 4.39e3, 7.63e3), (16e6, 8.03e3, 11.27e3),
                                  (8e6, 14.70e3, 13.52e3), (4e6, 23.66e3, 14.38e3)]),
        ("70", 9.72e-3, 20.49e-3, [(32e6, 2.05e3, 4.24e3), (16e6, 3.72e3, 5.23e3),
                                   (8e6, 6.70e3, 5.64e3), (4e6, 10.10e3, 5.77e3)]),
        ("80", 13.38e-3, 27.78e-3, [(32e6, 1.62e3, 3.32e3), (16e6, 2.93e3, 3.97e3),
                                    (8e6, 5.23e3, 4.19e3), (4e6, 7.67e3, 4.28e3)]),
        ("100", 21.07e-3, 41.73e-3, [(32e6, 1.17e3, 2.32e3), (16e6, 2.14e3, 2.66e3),
                                     (8e6, 3.72e3, 2.76e3), (4e6, 5.26e3, 2.82e3)]),
    ], [498e3]),
    "HFXO-BP-C": ([
        ("50", 9.94e-3, 16.48e-3, [(48e6, 2.36e3, 2.64e3), (32e6, 3.48e3, 3.67e3),
                                   (16e6, 6.44e3, 5.70e3), (8e6, 10.59e3, 7.16e3),
                                   (4e6, 13.81e3, 7.73e3)]),
        ("70", 26.84e-3, 43.79e-3, [(48e6, 1.73e3, 2.02e3), (32e6, 2.45e3, 2.45e3),
                                    (16e6, 4.07e3, 2.92e3), (8e6, 5.40e3, 3.10e3),
                                    (4e6, 5.99e3, 3.15e3)]),
        ("80", 36.74e-3, 59.68e-3, [(48e6, 1.50e3, 1.71e3), (32e6, 2.11e3, 1.98e3),
                                    (16e6, 3.30e3, 2.24e3), (8e6, 4.12e3, 2.32e3),
                                    (4e6, 4.46e3, 2.36e3)]),
        ("100", 56.77e-3, 90.69e-3, [(48e6, 1.24e3, 1.30e3), (32e6, 1.67e3, 1.42e3),
                                     (16e6, 2.42e3, 1.52e3), (8e6, 2.81e3, 1.55e3),
                                     (4e6, 2.98e3, 1.58e3)]),
    ], [498e3]),
}


def rout_row(rows, f):
    """The first row in file order whose frequency is at or above f, while f is below 1e9."""
    bound = 1e9
    chosen = None
    for row in rows:
        if row[0] >= f and bound > f:
            chosen = row
            bound = f
    return chosen


def loss(f, c1, c2, c0, gm, rout, r1):
    w = 6.283185307179586 * f
    z1 = complex(0.0, -1.0 / (w * c1))
    d3 = (r1 * w * c0) ** 2 + 1
    z3 = complex(r1 / d3, -(c0 * r1 * r1 * w) / d3)
    d2 = (rout * w * c2) ** 2 + 1
    z2 = complex(rout / d2, -(c2 * rout * rout * w) / d2)
    p = z2 * (gm * z1)
    q = z3 * p
    s = z2 * z3
    zc = ((z1 * z3 + s) + q) / (((z1 + z2) + z3) + p)
    return -zc.real


def allowed(name, boost, cl):
    return not name.startswith("LFXO") or cl >= 1e-11 or boost == "70"


def simulate(name, f, c1_pf, c2_pf, c0_pf):
    c1, c2, c0 = c1_pf * 1e-12, c2_pf * 1e-12, c0_pf * 1e-12
    cl = c1 * c2 / (c1 + c2)
    settings, r1s = OSCILLATORS[name]
    best, chosen, pairs = 0.0, None, []
    for r1 in r1s:
        for index, (boost, gmmin, gmmax, rows) in enumerate(settings, start=1):
            row = rout_row(rows, f)
            rmin, rmax = (row[1], row[2]) if row else (0.0, 0.0)
            l1 = loss(f, c1, c2, c0, gmmin, rmax, r1)
            l2 = loss(f, c1, c2, c0, gmmax, rmin, r1)
            pair = l1 if l2 > l1 else l2
            pairs.append((index, l1, l2))
            if pair > best and allowed(name, boost, cl):
                best, chosen = pair, index
    return best, chosen, pairs, cl


CASES = [
    ("LFXO-BP-C", 32768, 25, 25, 5), ("LFXO-KP-C", 32768, 25, 25, 5),
    ("LFXO-KP-D", 32768, 25, 25, 5), ("LFXO-BP-D", 32768, 25, 25, 5),
    ("LFXO-KP-D", 32768, 10, 30, 0.5), ("LFXO-KP-D", 32768, 20, 20, 0.5),
    ("LFXO-KP-D", 32768, 25, 25, 0), ("LFXO-KP-D", 32768, 25, 0, 5),
    ("LFXO-KP-D", 32768, 8, 8, 1), ("LFXO-KP-D", 32768, 10, 25, 5), ("LFXO-BP-D", 32768, 8, 8, 1),
    ("LFXO-BP-C", 32768, 12, 12, 1),
    ("HFXO-KP-C", 32e6, 20, 20, 1), ("HFXO-BP-C", 32e6, 20, 20, 1),
    ("HFXO-KP-C", 24e6, 20, 20, 1), ("HFXO-KP-C", 16e6, 20, 20, 1),
    ("HFXO-KP-C", 4e6, 20, 20, 1), ("HFXO-KP-C", 2e6, 20, 20, 1),
    ("HFXO-KP-C", 40e6, 20, 20, 1), ("HFXO-KP-C", 32e6, 5, 5, 1),
    ("HFXO-BP-C", 24e6, 20, 20, 1), ("HFXO-BP-C", 16e6, 20, 20, 1),
    ("HFXO-BP-C", 4e6, 20, 20, 1), ("HFXO-BP-C", 2e6, 20, 20, 1),
    ("HFXO-BP-C", 50e6, 20, 20, 1), ("HFXO-KP-C", 32768, 25, 25, 5),
]

def cpp_rows():
    """The cases as rows of the C++ table: name, f, C1, C2, C0, RLossMax, chosen setting, corners."""
    for name, f, c1, c2, c0 in CASES:
        best, chosen, pairs, _ = simulate(name, f, c1, c2, c0)
        corners = ", ".join("{%.12g, %.12g}" % (l1, l2) for _, l1, l2 in pairs)
        print('    {"%s", %.12g, %g, %g, %g, %.12g, %d, {%s}},'
              % (name, f, c1, c2, c0, best, chosen or 0, corners))


if __name__ == "__main__" and "--cpp" in sys.argv:
    cpp_rows()
elif __name__ == "__main__":
    print("first corner of LFXO-BP-C, 32768 Hz, 25/25/5 pF: %.12g"
          % loss(32768, 25e-12, 25e-12, 5e-12, 11.63e-6, 3.06e6, 5.6e6))
    for name, f, c1, c2, c0 in CASES:
        best, chosen, pairs, cl = simulate(name, f, c1, c2, c0)
        print("%s f=%.12g C1=%g C2=%g C0=%g (CL=%r): RLossMax %.12g, setting %s"
              % (name, f, c1, c2, c0, cl, best, chosen))
        for index, l1, l2 in pairs:
            print("    setting %d: l1 %.12g, l2 %.12g" % (index, l1, l2))
