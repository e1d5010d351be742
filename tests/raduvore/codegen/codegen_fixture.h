#pragma once

// A hand-made part with the modules the generator's sections care about, and fake module logics
// injected through the custom-logic registry's factory.

#include <string>

namespace chip_config {
class ChipConfig;
class CCode;
class Part;
class Storage;
} // namespace chip_config

namespace codegen_fixture {

// UVK32KP890F128 in QFN32 (pin numbers as the catalogue fixture's qfn32PinNames) with ACMP0, CMU,
// DBG, EBI, ETM, HFXO, LCD, LETIMER0, LEUART0, LFXO, PCNT0, TIMER0, USART1, USART2, USART10.
chip_config::Part *part();

chip_config::Storage *storage();

// A new project of that part; the caller deletes it.
chip_config::ChipConfig *newProject();

// A new project of UVK32KP100F8, a part with only a CMU module; the caller deletes it.
chip_config::ChipConfig *newBareProject();

// Installs a factory that gives USART*, ACMP* (set-up functions as the adaptor makes them) and
// HFXO/LFXO (one marker line) a logic; every other module none.
void installFakeLogics();

// Whole-file text of a tree, and text at a level.
std::string printed(const chip_config::CCode *code, int level);

// Switches the named module on, at the location, with exactly the listed signals on.
void enable(chip_config::ChipConfig *project, const std::string &module, int location,
            std::initializer_list<const char *> signalNames);

} // namespace codegen_fixture
