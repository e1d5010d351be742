/*
 * Writes the opening that reports share: the title given by the derived class, then the part and
 * package names of the project.
 */
#include "chipconfigreportgenerator.h"

#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/reports/reportwriter.h"

namespace chip_config {

ChipConfigReportGenerator::~ChipConfigReportGenerator() = default;

void ChipConfigReportGenerator::writeTitleAndPart(QTextCursor &cursor, const ChipConfig *chipConfig,
                                                  const ReportWriter &writer) const
{
    const Part *part = chipConfig->getPart();
    // The heading leaves the cursor in a plain block, so the two lines after it are body text.
    writer.insertHeading(cursor, 1, title());
    writer.insertLine(cursor, "Part: " + part->getName(), nullptr);
    writer.insertLine(cursor, "Package: " + part->getPackage()->getName(), nullptr);
}

} // namespace chip_config
