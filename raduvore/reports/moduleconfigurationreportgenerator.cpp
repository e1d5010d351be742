/*
 * Writes an HTML report of how the modules of a project are set up. A first pass over the module
 * configurations gives each enabled module a heading and, if it has pin locations, a table of its
 * signals and their pins. A second pass lists the disabled modules by name. The AllConnections
 * object is built once from the project and shared by all tables, so that pinText can tell when a
 * pin serves several signals.
 */
#include "moduleconfigurationreportgenerator.h"

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/reports/reportwriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace chip_config {

namespace {

// The decoupling module has nothing to configure and is never reported.
bool isReported(const ModuleConfig *moduleConfig) { return moduleConfig->getModule()->getName() != "DEC"; }

// The enabled check comes first, so no pin is looked up for a disabled signal. An enabled signal
// must have a pin, as its name is read directly. The warning appears from two signals on the same
// pin upwards.
std::string pinText(const ModuleConfig *moduleConfig, const Signal *signal, const AllConnections &connections)
{
    if (!moduleConfig->isSignalEnabled(signal))
        return "disabled";
    const PartPin *partPin = moduleConfig->getPinConfiguration()->getPartPin(signal);
    std::string text = partPin->getName();
    if (connections.getSignals(partPin).size() > 1)
        text += " Warning: Several connected pins";
    return text;
}

} // namespace

std::string ModuleConfigurationReportGenerator::title() const { return "Module Configuration Report"; }

bool ModuleConfigurationReportGenerator::isHtml() const { return true; }

std::string ModuleConfigurationReportGenerator::fileName() const { return "ModuleConfig.html"; }

void ModuleConfigurationReportGenerator::generate(QTextCursor &cursor, ChipConfig *chipConfig, ReportWriter &writer)
{
    writeTitleAndPart(cursor, chipConfig, writer);
    const AllConnections connections(chipConfig);

    for (const ModuleConfig *moduleConfig : chipConfig->getModuleConfigs()) {
        if (!isReported(moduleConfig) || !moduleConfig->isEnabled())
            continue;
        const Module *module = moduleConfig->getModule();
        writer.insertHeading(cursor, 2, module->getName());
        const auto &locations = module->getPinConfigurations();
        // A module without pin locations gets its heading and nothing more.
        if (locations.empty())
            continue;
        // The location is worth a line only when there was a choice; with a single location it is
        // left out.
        if (locations.size() > 1)
            writer.insertLine(
                cursor, "Selected location: " + std::to_string(moduleConfig->getPinConfiguration()->getLocationValue()),
                nullptr);
        const auto &signalList = module->getSignals();
        // One header row plus one row per signal: 5 signals give 6 rows, and the signals fill rows
        // 1 to 5.
        QTextTable *table = cursor.insertTable(int(signalList.size()) + 1, 2);
        writer.setHeaderCell(table, 0, 0, "IO");
        writer.setHeaderCell(table, 0, 1, "Pin Name");
        int row = 1;
        for (const Signal *signal : signalList) {
            writer.setCellText(table, row, 0, signal->getName(), nullptr);
            writer.setCellText(table, row, 1, pinText(moduleConfig, signal, connections), nullptr);
            ++row;
        }
        // insertTable leaves the cursor inside the table. Without this move to the end of the
        // document, the next module would be written into a cell.
        cursor = cursor.document()->rootFrame()->lastCursorPosition();
        writer.insertLine(cursor, "\n", nullptr);
    }

    writer.insertText(cursor, "Disabled modules: ", nullptr);
    // Stays true until a name is written, so it both places the commas (\"A, B\") and tells at the
    // end whether \"None\" is due.
    bool first = true;
    for (const ModuleConfig *moduleConfig : chipConfig->getModuleConfigs()) {
        if (moduleConfig->isEnabled() || !isReported(moduleConfig))
            continue;
        if (!first)
            writer.insertText(cursor, ", ", nullptr);
        writer.insertText(cursor, moduleConfig->getModule()->getName(), nullptr);
        first = false;
    }
    if (first)
        writer.insertText(cursor, "None", nullptr);
}

} // namespace chip_config
