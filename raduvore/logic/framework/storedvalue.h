#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace chip_config {

class ModuleConfig;
class Parameter;

// What a text stored for a setting is to that setting.
struct StoredText
{
    enum Kind {
        Valid,      // the setting takes it (the empty text, "not set", included)
        NotOffered, // a plain name or number the setting does not offer (a choice or range of another build)
        Invalid     // nothing the setting could hold
    };

    Kind kind = Valid;
    // Completes "the stored value ... ", for the last two kinds.
    const char *reason = "";

    static StoredText valid() { return {}; }
    static StoredText notOffered(const char *why) { return {NotOffered, why}; }
    static StoredText invalid(const char *why) { return {Invalid, why}; }
};

// A decimal integer as the settings write it ("0", "-5", "115200"; no leading 0, blank or sign "+") that an
// int holds. A C compiler reads it as the same number.
bool isIntegerText(const QString &text, int *value = nullptr);
// A finite decimal number as a C compiler reads it ("2.5", "1e6", "-3").
bool isNumberText(const QString &text);
// A C identifier, or a number as above: a text that stands alone in C code as one token.
bool isCodeToken(const QString &text);

// The choice among ids: an option, the empty text, a plain name or number not offered, or nothing a choice holds.
StoredText checkStoredChoice(const QString &text, const QStringList &ids);
// "1", "0" or the empty text.
StoredText checkStoredFlag(const QString &text);
// A finite number as a number setting reads it (a whole text that a stream reads as a double), or the empty text.
StoredText checkStoredNumber(const std::string &text);
// The stored text of a Parameter: its default, or by its type: "int" an integer (outside min and max: not
// offered), "bool" a flag, "enum" a choice of its options, "float" a number; a type without values only the empty
// text.
StoredText checkStoredParameter(const Parameter &parameter, const QString &text);

// Whether the Parameter's effective value may go into C code: empty or its default, or as its type asks: "int" an
// integer, "bool" 1 or 0, "float" a number, "enum" one of its options or a code token.
bool isCodeValue(const Parameter &parameter);

// The check of one project's stored setting values, module after module: a text that no setting could hold
// refuses the project; one no longer offered is noted and later reset, so that the setting takes its default.
class StoredSettingsCheck
{
public:
    // The module whose settings are checked next; its store is read, not changed.
    void beginModule(ModuleConfig *config);
    // The stored text under the key, or the empty text.
    std::string stored(const std::string &key) const;
    // Takes the verdict on the text stored under the key: IllegalArgumentException naming the module, the
    // setting and the value (cut) when it is invalid.
    void take(const std::string &key, const StoredText &verdict);

    // Resets every value noted as not offered to the empty text ("not set").
    void resetNotOffered();
    // One message naming the values reset (the first few, then their count); empty when none was.
    std::string note() const;

private:
    struct Reset
    {
        ModuleConfig *config;
        std::string key;
        std::string value;
        const char *reason;
    };

    ModuleConfig *m_config = nullptr;
    std::vector<Reset> m_resets;
};

// A stored value as messages quote it: escaped and cut.
std::string quotedValue(const std::string &value);

} // namespace chip_config
