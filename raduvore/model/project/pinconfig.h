#pragma once

#include <QObject>

namespace chip_config {

class PartPin;
class PinConfigState;

// One pin's configuration in a project: the pin state the user chose, or none.
class PinConfig : public QObject
{
    Q_OBJECT

public:
    PinConfig(PartPin *partPin, QObject *parent = nullptr);
    ~PinConfig() override;

    PartPin *getPartPin() const { return m_partPin; }
    // Null when no state was chosen.
    PinConfigState *getPinConfigState() const { return m_pinConfigState; }
    void setPinConfigState(PinConfigState *state) { m_pinConfigState = state; }

private:
    PartPin *m_partPin;
    PinConfigState *m_pinConfigState = nullptr;
};

// The order of the configurations' part pins.
bool pinConfigLessThan(const PinConfig *a, const PinConfig *b);

} // namespace chip_config
