/*
 * Compares the parameters of a logic with the expected rows by position, column by column, so
 * reordering settings counts as a failure just as a changed default does.
 */
#include "setting_rows.h"

#include "raduvore/logic/framework/custommodulelogic.h"
#include "raduvore/logic/framework/parameter.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace chip_config;

namespace setting_rows {

namespace {

// A null column becomes an empty QString, and == treats null and empty strings alike, so it
// matches a setting without that text.
QString text(const char *utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

} // namespace

void expectSettings(const CustomModuleLogic *logic, const std::vector<SettingRow> &rows)
{
    const QList<Parameter *> parameters = logic->parameters();
    // Stops this function on a mismatch, which keeps the index below inside both lists.
    ASSERT_EQ(parameters.size(), int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const SettingRow &row = rows[i];
        const Parameter *setting = parameters[int(i)];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(setting->name(), text(row.key));
        EXPECT_EQ(setting->label(), row.label);
        EXPECT_EQ(setting->type(), text(row.type));
        EXPECT_EQ(setting->defaultValue(), text(row.defaultValue));
        EXPECT_EQ(setting->value(), text(row.defaultValue));
        EXPECT_EQ(setting->tooltip(), text(row.tooltip));
        EXPECT_EQ(setting->notifies(), row.notify);
        EXPECT_EQ(setting->min(), text(row.min));
        EXPECT_EQ(setting->max(), text(row.max));
        EXPECT_EQ(setting->step(), QString());
        // Only an enum may leave its options out; a bool or int row without options still has to
        // match an empty list.
        if (row.options.empty() && setting->type() == QLatin1String("enum"))
            continue;
        QStringList expected, actual;
        for (const char *option : row.options)
            expected << text(option);
        for (const ParameterOption &option : setting->options())
            actual << option.value << option.text;
        EXPECT_EQ(actual, expected);
    }
}

} // namespace setting_rows
