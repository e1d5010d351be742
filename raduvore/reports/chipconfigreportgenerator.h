#pragma once

#include <string>

class QTextCursor;
class ReportWriter;

namespace chip_config {

class ChipConfig;

// A report on a project, written into a rich-text document.
class ChipConfigReportGenerator
{
public:
    virtual std::string title() const = 0;
    // Saved as HTML rather than plain text.
    virtual bool isHtml() const = 0;
    // The name the save dialog proposes.
    virtual std::string fileName() const = 0;
    // Writes the whole report at the cursor of an empty document.
    virtual void generate(QTextCursor &cursor, ChipConfig *chipConfig, ReportWriter &writer) = 0;
    virtual ~ChipConfigReportGenerator();

protected:
    // The title as the level-1 heading, then the "Part: " and "Package: " lines.
    void writeTitleAndPart(QTextCursor &cursor, const ChipConfig *chipConfig, const ReportWriter &writer) const;
};

} // namespace chip_config
