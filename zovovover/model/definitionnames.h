#pragma once

#include <QString>

#include "zovovover/model/sivalue.h"

// Names of the definition resources and of the elements read from them. Code that reads
// definitions addresses them only through these.

// Battery cell file
extern const QString cellsFile;
extern const QString cellElement;
extern const QString cellCapacity;
extern const QString cellName;
extern const QString cellAvailableChargeFraction;
extern const QString cellDezuruvLife;
extern const QString cellSelfDischargeCurrent;
extern const QString cellOpenCircuitVoltage;
extern const QString cellDiffusionCoefficient;
extern const QString cellRatedCapacity;
// Segments of the open-circuit voltage
extern const QString segmentElement;
extern const QString segmentLower;
extern const QString segmentUpper;
extern const QString segmentNumerator;
extern const QString segmentDenominator;

// Component file
extern const QString componentsFile;
extern const QString componentElement;
extern const QString componentName;
extern const QString componentFamily;

// Energy mode file
extern const QString energyModesFile;
extern const QString energyModeElement;
extern const QString energyModeClocks;
extern const QString energyModePeripherals;
extern const QString energyModeName;
extern const QString energyModeFamily;
extern const QString energyModeComponent;

// Fields of a component or energy mode definition
extern const QString fieldBaseCurrent;
extern const QString fieldFrequencyCoefficient;
extern const QString fieldConfiguration;
extern const QString fieldName;
extern const QString fieldType;
extern const QString fieldDefault;
extern const QString fieldOption;
extern const QString fieldEnabled;
extern const QString fieldDescription;

// Families file (not read)
extern const QString familiesFile;
extern const QString familyElement;
extern const QString familyName;

// The voltage with which a state's current is previewed outside a simulation.
extern const SIValue supplyVoltage;
// The cutoff voltage of every simulation.
extern const SIValue cutoffVoltage;
