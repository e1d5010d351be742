/*
 * Judges setting texts at two points: what a project's store holds when it is checked, and what
 * may be written into generated C code. The text predicates feed the checkStored functions, whose
 * verdicts are passed to StoredSettingsCheck::take(). There beginModule() must come before
 * stored() and take(); an invalid text throws at once, while one not offered is only recorded. No
 * store is changed until resetNotOffered() runs, and note() still works afterwards because the old
 * values were copied.
 */
#include "raduvore/logic/framework/storedvalue.h"

#include "raduvore/logic/framework/latin1text.h"
#include "raduvore/logic/framework/parameter.h"
#include "raduvore/model/module.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

#include <QRegularExpression>

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cmath>
#include <limits>

namespace chip_config {

namespace {

// Resets named one by one in the note; the rest are counted.
const std::size_t namedResets = 5;

// ASCII only: QChar::isDigit() would also accept digits of other scripts, which a C number cannot
// contain.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isIdentifier(const QString &text)
{
    if (text.isEmpty() || isAsciiDigit(text.at(0)))
        return false;
    for (const QChar c : text) {
        if (!isAsciiDigit(c) && c != QLatin1Char('_') && !(c >= QLatin1Char('a') && c <= QLatin1Char('z')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return false;
    }
    return true;
}

QStringList optionValues(const Parameter &parameter)
{
    QStringList ids;
    for (const ParameterOption &option : parameter.options())
        ids.append(option.value);
    return ids;
}

} // namespace

bool isIntegerText(const QString &text, int *value)
{
    // At most one sign, no leading 0 (C would read an octal number), and no more digits than an int has.
    static const QRegularExpression integer(QStringLiteral("\\A-?(0|[1-9][0-9]{0,9})\\z"));
    // The longest text an int needs is "-2147483648", eleven characters.
    if (text.size() > 11 || !integer.match(text).hasMatch())
        return false;
    // Ten digits always fit 64 bits, so the range test sees the true number: 2147483647 passes,
    // 2147483648 is refused.
    const qlonglong number = text.toLongLong();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    if (value)
        *value = int(number);
    return true;
}

bool isNumberText(const QString &text)
{
    // A point needs digits on both sides, so ".5" and "1." fail, and the leading 0 makes "010"
    // fail too.
    static const QRegularExpression number(QStringLiteral("\\A-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]{1,3})?\\z"));
    if (text.size() > 64 || !number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double d = text.toDouble(&ok);
    // "1e999" has the right form but overflows a double, so it is refused here.
    return ok && std::isfinite(d);
}

bool isCodeToken(const QString &text) { return isIdentifier(text) || isNumberText(text); }

// Options are compared first because an option's text need not be a single token. With ids "0" and
// "1", the text "2" is not offered and "2;" is invalid.
StoredText checkStoredChoice(const QString &text, const QStringList &ids)
{
    if (text.isEmpty() || ids.contains(text))
        return StoredText::valid();
    if (isCodeToken(text))
        return StoredText::notOffered("is not offered");
    return StoredText::invalid("is no option of the setting");
}

StoredText checkStoredFlag(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("1") || text == QLatin1String("0"))
        return StoredText::valid();
    return StoredText::invalid("is neither 1 nor 0");
}

StoredText checkStoredNumber(const std::string &text)
{
    double number = 0;
    // The conversion must use up the whole text, so "5x" fails; it also reads "inf" and "nan",
    // which the finite test turns away.
    if (text.empty() || (boost::conversion::try_lexical_convert(text, number) && std::isfinite(number)))
        return StoredText::valid();
    return StoredText::invalid("is not a number");
}

StoredText checkStoredParameter(const Parameter &parameter, const QString &text)
{
    // The editor stores the default when its choice has no option for it.
    if (text.isEmpty() || text == parameter.defaultValue())
        return StoredText::valid();
    const QString type = parameter.type().toLower();
    if (type == QLatin1String("enum"))
        return checkStoredChoice(text, optionValues(parameter));
    if (type == QLatin1String("bool"))
        return checkStoredFlag(text);
    if (type == QLatin1String("float"))
        return isNumberText(text) ? StoredText::valid() : StoredText::invalid("is not a number");
    if (type == QLatin1String("int")) {
        int value = 0;
        if (!isIntegerText(text, &value))
            return StoredText::invalid("is not a whole number that an int holds");
        int bound = 0;
        // A missing or non-integer bound sets no limit. With bounds 0 and 63, "64" is well formed
        // but not offered, whereas "064" has already been called invalid above.
        if ((isIntegerText(parameter.min(), &bound) && value < bound) ||
            (isIntegerText(parameter.max(), &bound) && value > bound))
            return StoredText::notOffered("is outside the setting's range");
        return StoredText::valid();
    }
    return StoredText::invalid("cannot be held by the setting");
}

// Asks for the form of the value, not whether it is offered: an int of 64 passes under a maximum
// of 63, and so does an enum token outside the options.
bool isCodeValue(const Parameter &parameter)
{
    const QString value = parameter.value();
    // The default, like the options, is C text of the logic's own.
    if (value.isEmpty() || value == parameter.defaultValue())
        return true;
    const QString type = parameter.type().toLower();
    if (type == QLatin1String("int"))
        return isIntegerText(value);
    if (type == QLatin1String("bool"))
        return value == QLatin1String("1") || value == QLatin1String("0");
    if (type == QLatin1String("float"))
        return isNumberText(value);
    return isCodeToken(value) || optionValues(parameter).contains(value);
}

std::string quotedValue(const std::string &value) { return "\"" + util::displayLatin1(value) + "\""; }

void StoredSettingsCheck::beginModule(ModuleConfig *config) { m_config = config; }

std::string StoredSettingsCheck::stored(const std::string &key) const
{
    const ModuleConfig::KeyValueStore &store = m_config->getCustomKeyValueStore();
    const auto found = store.find(key);
    return found == store.end() ? std::string() : found->second;
}

void StoredSettingsCheck::take(const std::string &key, const StoredText &verdict)
{
    if (verdict.kind == StoredText::Valid)
        return;
    const std::string value = stored(key);
    if (verdict.kind == StoredText::Invalid)
        throw util::IllegalArgumentException("Module " + m_config->getModule()->getName() + ", setting " +
                                             util::displayLatin1(key) + ": the stored value " + quotedValue(value) +
                                             " " + verdict.reason);
    // Only the pointer to the reason is kept, so its text must outlive this object, as a string
    // literal does.
    m_resets.push_back(Reset{m_config, key, value, verdict.reason});
}

void StoredSettingsCheck::resetNotOffered()
{
    for (const Reset &reset : m_resets)
        reset.config->setCustomValue(reset.key, std::string());
}

std::string StoredSettingsCheck::note() const
{
    if (m_resets.empty())
        return std::string();
    std::string text = "Settings whose stored value is no longer offered take their default:";
    // With seven resets, five are spelled out and the message ends in "; and 2 more."
    for (std::size_t i = 0; i < m_resets.size() && i < namedResets; ++i) {
        const Reset &reset = m_resets[i];
        text += (i == 0 ? " " : "; ") + reset.config->getModule()->getName() + " " +
                util::displayLatin1(reset.key) + " " + quotedValue(reset.value) + " " + reset.reason;
    }
    if (m_resets.size() > namedResets)
        text += "; and " + std::to_string(m_resets.size() - namedResets) + " more";
    return text + ".";
}

} // namespace chip_config
