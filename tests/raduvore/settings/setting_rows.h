#pragma once

// The check of a module logic's settings against a table of rows, one row per setting in order.

#include <QString>

#include <vector>

namespace chip_config {
class CustomModuleLogic;
} // namespace chip_config

namespace setting_rows {

struct SettingRow
{
    const char *key;
    QString label;
    const char *type;
    // Also the value of a new project.
    const char *defaultValue;
    // Null for none.
    const char *tooltip;
    bool notify;
    // value, text, value, text, ...; none for bool and int. An enum without any has its options
    // checked on its own.
    std::vector<const char *> options;
    // Null for none.
    const char *min = nullptr;
    const char *max = nullptr;
};

// Every setting of the logic against the rows, in order; none has a step.
void expectSettings(const chip_config::CustomModuleLogic *logic, const std::vector<SettingRow> &rows);

} // namespace setting_rows
