/*
 * Defines the texts by which definition files, their elements and their fields are found, and two
 * voltages given as text with a unit. DefinitionManager loads its trees from the file paths and
 * builds its tables from element, name and family texts. The constants are built during static
 * initialization, whose order across source files is not fixed, so another file's static
 * initializer must not rely on them.
 */
#include "zovovover/model/definitionnames.h"

// The prefix ":/" makes this a path in Qt's resource system, not on disk.
const QString cellsFile = QStringLiteral(":/data/batterycells.xml");
const QString cellElement = QStringLiteral("batterycell");
const QString cellCapacity = QStringLiteral("capacity");
const QString cellName = QStringLiteral("name");
const QString cellAvailableChargeFraction = QStringLiteral("available_charge_fraction");
const QString cellDezuruvLife = QStringLiteral("dezuruv_life");
const QString cellSelfDischargeCurrent = QStringLiteral("self_discharge_current");
const QString cellOpenCircuitVoltage = QStringLiteral("open_circuit_voltage");
const QString cellDiffusionCoefficient = QStringLiteral("diffusion_coefficient");
const QString cellRatedCapacity = QStringLiteral("rated_capacity");
const QString segmentElement = QStringLiteral("rational");
const QString segmentLower = QStringLiteral("lower");
const QString segmentUpper = QStringLiteral("upper");
const QString segmentNumerator = QStringLiteral("numerator");
const QString segmentDenominator = QStringLiteral("denominator");

const QString componentsFile = QStringLiteral(":/data/components.xml");
const QString componentElement = QStringLiteral("component");
// The same text as cellName, but a separate constant for another file's format, so either can
// change without the other.
const QString componentName = QStringLiteral("name");
const QString componentFamily = QStringLiteral("family");

const QString energyModesFile = QStringLiteral(":/data/energymodes.xml");
const QString energyModeElement = QStringLiteral("energymode");
const QString energyModeClocks = QStringLiteral("available_clocks");
const QString energyModePeripherals = QStringLiteral("available_peripherals");
const QString energyModeName = QStringLiteral("name");
const QString energyModeFamily = QStringLiteral("family");
// The same text as componentElement, here for use within an energy mode definition.
const QString energyModeComponent = QStringLiteral("component");

const QString fieldBaseCurrent = QStringLiteral("base_current");
const QString fieldFrequencyCoefficient = QStringLiteral("frequency_coefficient");
const QString fieldConfiguration = QStringLiteral("configuration");
const QString fieldName = QStringLiteral("name");
const QString fieldType = QStringLiteral("type");
const QString fieldDefault = QStringLiteral("default");
const QString fieldOption = QStringLiteral("option");
const QString fieldEnabled = QStringLiteral("enabled");
const QString fieldDescription = QStringLiteral("description");

const QString familiesFile = QStringLiteral(":/data/families.xml");
const QString familyElement = QStringLiteral("family");
const QString familyName = QStringLiteral("name");

const SIValue supplyVoltage(QStringLiteral("3.0V"));
// Lies 1.15 V below supplyVoltage: 3.0 - 1.85.
const SIValue cutoffVoltage(QStringLiteral("1.85V"));
