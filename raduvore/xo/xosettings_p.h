#pragma once

// The oscillator panel's settings as both the panel and the logic need them: ids, labels, units,
// ranges and the value a spin box of two decimals makes of a number.

#include <QString>

#include <algorithm>

namespace chip_config {
namespace xo_settings {

struct NumberSetting
{
    const char *id;
    const char *label;
    const char *suffix;
    double minimum;
    double maximum;
};

const char revisionId[] = "revision";
const char revisionLabel[] = "Chip Revision:";

const NumberSetting frequency = {"freq", "Oscillation Frequency", " Hz", 1, 50000000};
const NumberSetting esr = {"esr", "Equivalent Series Resistance in crystal (ESR<sub>Max</sub>)", " Ohm", 0, 1000000};
const NumberSetting c0 = {"c0", "Shunt Capacitance (C<sub>0</sub>)", " pF", 0, 100};
const NumberSetting parasitic = {"parasitic", "Estimated parasitic capacitance (PCB and pins) C<sub>Para</sub>", " pF",
                                 0, 20};
const NumberSetting c1 = {"c1", "Load Capacitor C<sub>L1</sub>", " pF", 0, 100};
const NumberSetting c2 = {"c2", "Load Capacitor C<sub>L2</sub>", " pF", 0, 100};

// The panel starts "parasitic" at this value and the load capacitors at the calculation's C1 and
// C2 less this fixed amount.
const double initialParasitic = 5;
const double loadCapacitorOffset = 5;

// What the setting's spin box holds after being given the number: clamped, then two decimals.
inline double shownValue(const NumberSetting &setting, double number)
{
    return QString::number(std::min(std::max(number, setting.minimum), setting.maximum), 'f', 2).toDouble();
}

} // namespace xo_settings
} // namespace chip_config
