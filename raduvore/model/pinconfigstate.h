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

    int getNumber() const { return number; }
    const std::string &getId() const { return id; }
    const std::string &getDirection() const { return direction; }
    const std::string &getDescription() const { return description; }
    int getMode() const { return mode; }
    int getDout() const { return dout; }

private:
    PinConfigState(int number, const std::string &id, const std::string &direction, const std::string &description,
                   int mode, int dout);

    int number;
    std::string id;
    std::string direction;
    std::string description;
    int mode;
    int dout;
};

} // namespace chip_config
