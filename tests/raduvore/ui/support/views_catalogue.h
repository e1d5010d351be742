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
//
// The matrix part "UVK32VW600F56" on "PADS56" (14 pads of 30 x 60 a side, numbered as above): 48 GPIO
// pins, PA0..PA15, PB0..PB15 and PD0..PD15, each port opening with index 10 and 2 before 0 and 1, with
// VDD_x, VSS_x, RESETn and PAD_DEC_0 between them. Modules (location: signal -> pin):
// - "ACMP0": CH0, CH1 analog, OUT. 0: PD0 PD1 PD6; 1: PD0 PD1 PD7.
// - "ADC0": CH0, CH1 analog, TRIG. 0: PD2 PD3 PD4; 1: PD2 PD3 PB11.
// - "CMU" (no enable flag, on at start): CLK0, CLK1 (off by default). 0: PA1 PD10; 1: PB3 PB4.
// - "DBG" (on at start): SWCLK, SWDIO (always on), SWO (off by default). 0: PB14 PB15 PB13; 1: PB14 PB15 PD15.
// - "I2C0": SDA, SCL. 0: PA0 PA1; 1: PD6 PD7; 2: PB11 PB12; 3: PD14 PD15.
// - "LCD", one location: SEG0..SEG7 on PA3..PA9 and PA11, SEG8..SEG11 on PB5..PB8, COM0..COM3 on PD8 PD9
//   PD11 PD12.
// - "LETIMER0": OUT0, OUT1. 0: PD6 PD7; 1: PB11 PB12; 2: PA12 PA13.
// - "LEUART0": TX (default PUSHPULL), RX (default INPUTPULL). 0: PD4 PD5; 1: PB13 PB14; 2: PA14 PA15.
// - "PCNT0": S0IN, S1IN. 0: PD13 PD14; 1: PA12 PA13; 2: PB0 PB1.
// - "PRS", one location: CH0 -> PD11, CH1 -> PD12.
// - "TIMER0": CC0, CC1, CC2. 0: PA0 PA1 PA2; 1: PA10 PA11 PA12; 2: PD1 PD2 PD3; 3: PB6 PB7 PB8.
// - "TIMER10": CC0, CC1. 0: PB0 PB1; 1: PB7 PB8.
// - "UART0": TX, RX. 0: PA5 PA6; 1: PB9 PB10; 2: TX on RESETn, RX on PD9.
// - "USART1" (short name "US1"): TX (default PUSHPULL), RX (default INPUT), CLK, CS (both off by default).
//   0: PA10 PA2 PA3 PA4; 1: PB10 PB2 PB3 PB4; 2: TX PA10, RX PA5, CLK without pin, CS PA6.
//   So TX lands on PA10 at locations 0 and 2 and on PB10 at location 1.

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
// Three ports out of order and a module of every matrix column, more than a page of matrix; PADS56.
constexpr const char *matrixPart = "UVK32VW600F56";

// Two parts on PADS3060 with the full module set whose labels differ only in 128 and 64, in this
// catalogue order (only in the WithNumberedParts catalogue).
constexpr const char *part128 = "UVK32VW600F128";
constexpr const char *part64 = "UVK32VW600F64";

enum class Variant {
    Views,             // the five parts above
    WithNumberedParts, // then part128 and part64; the parts of the full module set have "HFXO" and
                       // "LFXO" too (no signals, no locations), so that code can be generated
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
