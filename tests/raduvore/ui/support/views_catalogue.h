#pragma once

// The catalogue the view tests run on, installed once per process as the global Storage.
//
// Packages: "PADS3060", "PADS6030" and "PADS6060" with 4 pads of that size (width x height) on each
// side, numbered 1 to 16 from the top of the left side counter-clockwise; "BGA16", a 4 x 4 ball grid
// (balls "A1" to "D4"); "EMPTY0" without pins.
//
// Pins 1 to 16 of every part with pins: PA0 PA1 PA2 PA3 (left), VDD_0 (type "VDD"),
// PAD_DEC_0 ("DECOUPLE"), RESETn ("RESETn"), PB0 (bottom), PB1 PB2 PB3 PC0 (right), PC1 PC2 PC3 PD0 (top).
//
// Modules of the full part, besides the synthetic "GPIO":
// - "CMU": no enable flag; one location: CLK0 -> PB1 (off by default).
// - "DBG": enabled at start; one location: SWCLK -> PB2, SWDIO -> PB3 (both always enabled),
//   SWO -> PC3 (off by default).
// - "DEC": no signals, no locations; never shown as a box.
// - "I2C0": one location: SDA -> PC1, SCL -> PC2.
// - "TIMER0": one location: CC0 -> PA0, CC1 -> PA3.
// - "USART0" (short name "US0"): locations 0, 1 and 2 for TX, RX, CLK (CLK off by default):
//   0: PA0 PA1 PA2; 1: PB0 PB1 and CLK without pin; 2: PC0 PC1 PC2.
//   At location 0 its TX shares PA0 with TIMER0's CC0.
// - "WDOG": no signals, no locations.

#include <string>

namespace chip_config {
class Module;
class Part;
class PartPin;
class Storage;
} // namespace chip_config

namespace views_catalogue {

// 7 modules besides "DEC" on PADS3060 pads (30 wide, 60 high).
constexpr const char *fullPart = "UVK32VW100F32";
// The same without "I2C0" (6 besides "DEC"), on PADS6030 pads.
constexpr const char *sixPart = "UVK32VW200F32";
// The full module set on PADS6060 pads.
constexpr const char *squarePart = "UVK32VW300F32";
// The full module set on the BGA16 balls.
constexpr const char *bgaPart = "UVK32VW400F32";
// No pins, no modules besides "GPIO"; package EMPTY0.
constexpr const char *emptyPart = "UVK32VW500F32";

// Two parts on PADS3060 with the full module set whose labels differ only in 128 and 64, in this
// catalogue order (only in the WithNumberedParts catalogue).
constexpr const char *part128 = "UVK32VW600F128";
constexpr const char *part64 = "UVK32VW600F64";

enum class Variant {
    Views,             // the five parts above
    WithNumberedParts, // then part128 and part64; every part with pins has "HFXO" and "LFXO" too (no
                       // signals, no locations), so that code can be generated
    OnePart,           // fullPart alone, with "HFXO" and "LFXO"
};

// Builds and installs the catalogue on the first call (starting the collector); later calls return it,
// whatever variant they name.
chip_config::Storage *install(Variant variant = Variant::Views);
chip_config::Part *part(const std::string &name);
// The part pin of that name; throws std::logic_error when there is none.
chip_config::PartPin *pin(const chip_config::Part *part, const std::string &name);
chip_config::Module *module(const chip_config::Part *part, const std::string &name);

} // namespace views_catalogue
