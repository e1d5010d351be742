/*
 * Writes an HTML report with one table row for each GPIO pin of the project: pin number, name,
 * configuration and connected signals. The part's pins are counted first to size the table, then
 * the project's pin configurations fill it in their own order. AllConnections supplies the signals
 * of a pin, which are both listed and used to choose a default state.
 */
#include "pinconfigurationreportgenerator.h"

#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/pinconfig.h"
#include "raduvore/reports/reportwriter.h"

#include <QTextCursor>
#include <QTextTable>

namespace chip_config {

std::string PinConfigurationReportGenerator::title() const { return "Pin Configuration Report"; }

bool PinConfigurationReportGenerator::isHtml() const { return true; }

std::string PinConfigurationReportGenerator::fileName() const { return "PinConfig.html"; }

void PinConfigurationReportGenerator::generate(QTextCursor &cursor, ChipConfig *chipConfig, ReportWriter &writer)
{
    const Part *part = chipConfig->getPart();
    writeTitleAndPart(cursor, chipConfig, writer);
    const AllConnections connections(chipConfig);

    // The table is created at its full size, so the rows must be counted beforehand: 20 GPIO pins
    // give 21 rows with the header. If the project lists fewer pins, the last rows stay empty.
    int gpioPins = 0;
    for (const PartPin *partPin : part->getPartPins()) {
        if (partPin->isGpio())
            ++gpioPins;
    }
    QTextTable *table = cursor.insertTable(gpioPins + 1, 4);
    writer.setHeaderCell(table, 0, 0, "Pin #");
    writer.setHeaderCell(table, 0, 1, "Pin Name");
    writer.setHeaderCell(table, 0, 2, "Configuration");
    writer.setHeaderCell(table, 0, 3, "Connections");

    int row = 1;
    for (const PinConfig *pinConfig : chipConfig->getPinConfigs()) {
        const PartPin *partPin = pinConfig->getPartPin();
        if (!partPin->isGpio())
            continue;
        // A project listing more GPIO pins than the part has: the table has no row for the rest.
        if (row > gpioPins)
            break;
        writer.setCellText(table, row, 0, partPin->getPin()->getName(), nullptr);
        writer.setCellText(table, row, 1, partPin->getName(), nullptr);
        const AllConnections::SignalList &signalList = connections.getSignals(partPin);
        const PinConfigState *state = pinConfig->getPinConfigState();
        // A pin with no state of its own is reported with the default that follows from its
        // connected signals, so state is set before its id is read.
        if (!state)
            state = PinConfigState::getDefaultForSignals(signalList);
        writer.setCellText(table, row, 2, state->getId(), nullptr);
        std::string names;
        for (const Signal *signal : signalList) {
            // The separator goes in front of every name but the first, putting each signal on its
            // own line in the cell. A pin without signals leaves the cell empty.
            if (!names.empty())
                names += '\n';
            names += signal->getFullName();
        }
        writer.setCellText(table, row, 3, names, nullptr);
        ++row;
    }
}

} // namespace chip_config
