#pragma once

#include "util/gclist.h"

#include <gc/gc_cpp.h>

#include <string>

namespace chip_config {

class Signal;

// One of the 20 GPIO pin states: a GPIO mode value with, for modes 0 to 3, a DOUT value.
// Exactly one object per state exists; states are compared by identity.
class PinConfigState : public gc
{
public:
    // The 20 states in table order; the same list on every call.
    static const util::GcList<PinConfigState> &getAll();
    // State 0, "Input disabled".
    static PinConfigState *getDefault();
    // The first state with that id, state 0 for the empty text; throws IllegalArgumentException.
    static PinConfigState *getById(const std::string &id);
    // The state with that key ("4-2"); throws IllegalArgumentException.
    static PinConfigState *getByKey(const std::string &key);
    // The highest-numbered default state of the signals, state 0 for none.
    static PinConfigState *getDefaultForSignals(const util::GcList<Signal> &signalList);

    // Mode, "-", DOUT.
    std::string getKey() const;

    int getNumber() const { return m_number; }
    const std::string &getId() const { return m_id; }
    const std::string &getDirection() const { return m_direction; }
    const std::string &getDescription() const { return m_description; }
    int getMode() const { return m_mode; }
    int getDout() const { return m_dout; }

private:
    PinConfigState(int number, const std::string &id, const std::string &direction, const std::string &description,
                   int mode, int dout);

    int m_number;
    std::string m_id;
    std::string m_direction;
    std::string m_description;
    int m_mode;
    int m_dout;
};

} // namespace chip_config
