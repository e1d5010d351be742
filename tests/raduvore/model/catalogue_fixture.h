#pragma once

// Small hand-made catalogues built from the generated message classes, for tests of the
// catalogue and of what is built on it.

#include "storage.pb.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace catalogue_fixture {

// A package with pins numbered from first, named by their number, 8 per side plus an
// optional centre pad numbered 0 stored last.
chip_config::PackageDto package(const std::string &name, int pinCount, int first = 1, bool centrePad = false);

// A package 4000 units square with perSide pads of padWidth x padHeight on each side, numbered from 1
// and named by their number: left from the top, then bottom, right and top.
chip_config::PackageDto sidePackage(const std::string &name, double padWidth, double padHeight, int perSide);

// A ball grid of rows x columns balls of the given diameter, numbered row by row from 1 and named
// by row letter and column ("A1", "A2", ...).
chip_config::PackageDto ballGridPackage(const std::string &name, int rows, int columns, double ball);

// A signal: type 0 digital, 1 analog, 2 special.
chip_config::SignalDto signal(const std::string &name, int type = 0, bool enabledByDefault = true,
                              bool alwaysEnabled = false, const std::string &defaultState = std::string());

// A location; a connection with pin number -1 has no pin number.
chip_config::PinConfigurationDto location(int value, std::initializer_list<std::pair<std::string, int>> connections);

// A module with the given signals and locations.
chip_config::ModuleDto module(const std::string &name, std::initializer_list<chip_config::SignalDto> signalList,
                              std::initializer_list<chip_config::PinConfigurationDto> locations = {});

// Adds a clock source and a clock-enable bit "CMU_" + register + "_" + bit in "CMU->" + register.
chip_config::ModuleDto clocked(chip_config::ModuleDto module, const std::string &clockSource,
                               const std::string &clockRegister, const std::string &bit);

// A part using the given pin names for pins numbered from firstPin on.
chip_config::PartDto part(const std::string &name, const std::string &packageName,
                          const std::vector<std::string> &pinNames, int firstPin = 1);

// Names of the QFN32 pins 1 to 32 of the sample part; pin 5 is "PC0".
std::vector<std::string> qfn32PinNames();

// The sample part UVK32KP200F16 in QFN32 with USART1, I2C0, ACMP0, CMU, DBG, DMA, LETIMER0 and TIMER0.
chip_config::PartDto samplePart(const std::string &name = "UVK32KP200F16");

// A catalogue with the sample part, a second part UVK32KP890F128 in QFN32 and the package QFN32.
chip_config::StorageDto sampleCatalogue();

// A catalogue file of partCount generated parts of the series, about as dense as the real data.
chip_config::StorageDto generatedCatalogue(const std::string &series, int partCount, int seed);

// The what() text of the util exception the action throws, or "<nothing thrown>".
std::string errorText(const std::function<void()> &action);

// Writes the message to the file; throws std::runtime_error on failure.
void writeDto(const QString &path, const chip_config::StorageDto &storage);

} // namespace catalogue_fixture
