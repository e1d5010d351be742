/*
 * Declares the HTML report on module settings; callers use it through the base class, with
 * generate doing the writing.
 */
#pragma once

#include "raduvore/reports/chipconfigreportgenerator.h"

namespace chip_config {

class ModuleConfigurationReportGenerator : public ChipConfigReportGenerator
{
public:
    std::string title() const override;
    bool isHtml() const override;
    std::string fileName() const override;
    void generate(QTextCursor &cursor, ChipConfig *chipConfig, ReportWriter &writer) override;
};

} // namespace chip_config
