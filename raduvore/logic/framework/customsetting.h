#pragma once

#include "raduvore/logic/framework/storedvalue.h"

#include <QObject>

#include <string>

class QWidget;

namespace chip_config {

class CCode;

// One setting of the older style: a key, a label, an editor the setting makes itself, the value
// as text and the code the value stands for. A variant whose editor was destroyed with its dialog
// keeps answering with the editor's last state and builds a new editor when one is asked for.
class CustomSetting : public QObject
{
    Q_OBJECT

public:
    CustomSetting(const std::string &key, const std::string &label);
    ~CustomSetting() override;

    // Key in the module's store.
    virtual std::string id() const { return m_key; }
    // Label of the editor row.
    virtual std::string label() const { return m_labelText; }
    virtual std::string value() const = 0;
    virtual void setValue(const std::string &value) = 0;
    virtual QWidget *widget() = 0;
    // CHardCode::EMPTY when there is nothing to emit; never null.
    virtual CCode *code() = 0;
    // Connects the editor's change signal to the receiver's slot (SLOT(...) signature).
    virtual void connectChanged(QObject *receiver, const char *slot) = 0;
    // What a text stored for this setting is to it; a setting whose code never holds its text takes any.
    virtual StoredText checkStored(const std::string &text) const;

Q_SIGNALS:
    void valueChanged(CustomSetting *setting);

public Q_SLOTS:
    // Emits valueChanged(this); what its receivers raise is reported, not passed to the editor.
    void valueChanged();

protected:
    // Set once by the constructor.
    const std::string m_key;
    const std::string m_labelText;
};

} // namespace chip_config
