#!/usr/bin/env python3
"""Expected points and cell steps of the short runs in stepping_test.cpp.

Follows the run's stepping rules written out by hand (time step from the charge per step and
the diffusion bound, whole steps and a remainder step per period, a point inside a period when
the voltage has moved by 0.01 V or more, at a period's end only when it has moved by more) on
the scripted cell of the test: before any step it shows `start`, after its n-th step longer
than 0 s the n-th voltage of its script. Prints one block per case; the test's literals were
written from these and from the derivations in its comments.
"""
import math

CHARGE_PER_STEP = 1e-6
RESOLUTION = 0.01
MERGE_SHARE = 0.01


def run(capacity, fraction, self_discharge, diffusion, start, script, states, cutoff):
    max_step = math.inf if diffusion == 0.0 else 0.001 / diffusion
    taken = 0
    log = []

    def step(current, dt):
        nonlocal taken
        log.append((current, dt))
        if dt > 0.0:
            taken += 1
        return start if taken == 0 else script[min(taken, len(script)) - 1]

    def charge_bound(current):
        bound = CHARGE_PER_STEP * capacity / (self_discharge + current)
        return min(bound, max_step)

    voltage = step(0.0, 0.0)
    points = [(0.0, voltage)]
    dt = charge_bound(states[0][0])

    threshold = MERGE_SHARE * capacity * fraction
    table, charge, time = [], 0.0, 0.0
    for current, duration in states:
        if current * duration > threshold:
            if time > 0.0:
                table.append((charge / time, time))
                charge, time = 0.0, 0.0
            table.append((current, duration))
        else:
            charge += current * duration
            time += duration
    if time > 0.0:
        table.append((charge / time, time))
    if len(table) == 1 and threshold / table[0][0] > table[0][1]:
        table[0] = (table[0][0], threshold / table[0][0])

    period_start, i, count = 0.0, 0, 0
    current, duration = table[0]
    while voltage > cutoff:
        x = duration / dt
        whole = math.floor(x)
        remainder = x - whole
        count = 0
        ended = False
        while count < whole:
            if not voltage > cutoff:
                ended = True
                break
            while abs(voltage - points[-1][1]) < RESOLUTION and count < whole:
                voltage = step(current, dt)
                count += 1
            if count < whole:
                points.append((count * dt + period_start, voltage))
        if ended:
            break
        # No voltage check between the last whole step and the remainder.
        voltage = step(current, remainder * dt)
        period_start += duration
        count = 0
        if abs(voltage - points[-1][1]) > RESOLUTION:
            points.append((period_start, voltage))
        i = (i + 1) % len(table)
        current, duration = table[i]
        dt = max_step if current == 0.0 else charge_bound(current)
    # The end: the present point once more, then the closing point at 0 V.
    points.append((count * dt + period_start, voltage))
    points.append((points[-1][0], 0.0))
    return points, log


def show(title, points, log):
    print(title)
    print("  points:", ", ".join("(%r, %r)" % p for p in points))
    print("  steps: ", ", ".join("(%r, %r)" % s for s in log))


def main():
    cases = {
        "record tests, step grid, remainder and a short period": dict(
            capacity=1e6, fraction=1e-4, self_discharge=0.0, diffusion=0.0, start=0.01,
            script=[0.005, 0.0, -0.005, -0.01, -0.01, -0.015, -0.2],
            states=[(1.0, 4.5), (0.5, 1.0)], cutoff=-0.1),
        "self-discharge, diffusion bound and a period without current": dict(
            capacity=1e6, fraction=1e-4, self_discharge=1.0, diffusion=0.0005, start=0.01,
            script=[0.008, 0.006, 0.004, -0.05, -0.05, -0.2],
            states=[(1.0, 1.25), (0.0, 5.0)], cutoff=-0.1),
        "a merged first entry under the first state's step": dict(
            capacity=1e6, fraction=1e-4, self_discharge=0.0, diffusion=0.0, start=0.01,
            script=[-0.2],
            states=[(2.0, 0.25), (0.0, 0.25), (1.0, 4.5)], cutoff=-0.1),
    }
    for title, case in cases.items():
        points, log = run(**case)
        show(title, points, log)


if __name__ == "__main__":
    main()
