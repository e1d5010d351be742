#pragma once

// The two-well battery model solved in closed form, an oracle for the simulation that shares no
// code with it: the cell figures are typed in from the definitions by hand.
//
// With a constant draw I (load and self-discharge) the total charge falls linearly,
// Q(t) = Q0 - I t, and the height difference of the wells, d = B / (1 - c) - A / c, relaxes as
// d(t) = d_inf + (d0 - d_inf) exp(-k t / (c (1 - c))) with d_inf = I (1 - c) / k. The available
// well is then A = c (Q - (1 - c) d). Without diffusion (c = 1) A falls linearly.

#include <utility>
#include <vector>

namespace closedform {

// One piece of an open-circuit voltage curve: numerator / denominator polynomials in the
// discharged share x, valid on [lower, upper].
struct Curve
{
    double lower, upper;
    std::vector<double> numerator, denominator;
};

// The voltage of a curve at the discharged share x; 0 beyond a full discharge.
double evaluate(const std::vector<Curve> &curve, double x);

// One cell type as written in the definitions.
struct CellModel
{
    double capacity;      // A s
    double selfDischarge; // A
    double fraction;
    double diffusion; // 1/s
    std::vector<Curve> curve;
};

extern const CellModel cr2016;
extern const CellModel cr2032;
extern const CellModel alkalineAA;

// A cyclic load, per cell: (current in A, duration in s) for each period.
using Load = std::vector<std::pair<double, double>>;

// Time at which a pack of `series` cells of this model, drawn at the given periodic load, first
// reaches the cutoff voltage: each period is solved exactly, period after period, and the first
// crossing is bracketed by sampling and then bisected. -1 when it is not reached.
double closedFormOperatingTime(const CellModel &cell, int series, const Load &periods, double cutoff);

// The glucose meter demo's states by hand, from the definitions' figures (EM0 runs the 32 MHz
// crystal).
Load glucoseLoad();

// The mean current of a load, weighted by the durations.
double meanLoad(const Load &periods);

} // namespace closedform
