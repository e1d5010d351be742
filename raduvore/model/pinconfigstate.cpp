/*
 * Holds the fixed table of GPIO pin states and the lookups over it. The table is built once, on
 * the first call that reaches getAll, and every lookup walks that one list, so a state found by
 * id, by key or through signals is the same object each time and comparing pointers is enough. A
 * state's position in the table is its number, which getDefaultForSignals uses as a ranking.
 */
#include "raduvore/model/pinconfigstate.h"

#include "raduvore/model/modulesignal.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

namespace chip_config {

PinConfigState::PinConfigState(int number, const std::string &id, const std::string &direction,
                               const std::string &description, int mode, int dout) :
    m_number(number),
    m_id(id), m_direction(direction), m_description(description), m_mode(mode), m_dout(dout)
{}

const util::GcList<PinConfigState> &PinConfigState::getAll()
{
    // Static data is scanned by the collector, so the states stay alive through this list.
    static const util::GcList<PinConfigState> all = [] {
        struct Row
        {
            const char *id;
            const char *direction;
            const char *description;
            int mode;
            int dout;
        };
        // Row order carries meaning: the position becomes the state's number, row 0 is the
        // default, and of two rows sharing an id the upper one is what getById returns.
        static const Row rows[] = {
            {"DISABLED", "", "Input disabled", 0, 0},
            {"DISABLED", "", "Input disabled with pull-up", 0, 1},
            {"INPUT", "I", "Input enabled", 1, 0},
            {"INPUT", "I", "Input enabled with filter", 1, 1},
            {"INPUTPULL", "I", "Input enabled with pull-down", 2, 0},
            {"INPUTPULL", "I", "Input enabled with pull-up", 2, 1},
            {"INPUTPULLFILTER", "I", "Input enabled with pull-down and filter", 3, 0},
            {"INPUTPULLFILTER", "I", "Input enabled with pull-up and filter", 3, 1},
            {"PUSHPULL", "O", "Push-pull", 4, 2},
            {"PUSHPULLDRIVE", "O", "Push-pull with alt. drive strength", 5, 2},
            {"WIREDOR", "OS", "Open-source", 6, 2},
            {"WIREDORPULLDOWN", "OS", "Open-source with pull-down", 7, 2},
            {"WIREDAND", "OD", "Open-drain", 8, 2},
            {"WIREDANDFILTER", "OD", "Open-drain with filter", 9, 2},
            {"WIREDANDPULLUP", "OD", "Open-drain with pull-up", 10, 2},
            {"WIREDANDPULLUPFILTER", "OD", "Open-drain with pull-up and filter", 11, 2},
            {"WIREDANDDRIVE", "OD", "Open-drain with alt. drive strength", 12, 2},
            {"WIREDANDDRIVEFILTER", "OD", "Open-drain with alt. drive strength and filter", 13, 2},
            {"WIREDANDDRIVEPULLUP", "OD", "Open-drain with alt. drive strength and pull-up", 14, 2},
            {"WIREDANDDRIVEPULLUPFILTER", "OD", "Open-drain with alt. drive strength, pull-up and filter", 15, 2},
        };
        util::GcList<PinConfigState> list;
        int number = 0;
        for (const Row &row : rows) {
            list.push_back(new PinConfigState(number, row.id, row.direction, row.description, row.mode, row.dout));
            ++number;
        }
        return list;
    }();
    return all;
}

PinConfigState *PinConfigState::getDefault() { return getAll().front(); }

PinConfigState *PinConfigState::getById(const std::string &id)
{
    if (id.empty())
        return getDefault();
    // Ids repeat for modes 0 to 3, so the first match decides: "INPUT" gives the state with key
    // "1-0", and its filter variant "1-1" can be reached by key but not by id.
    for (PinConfigState *state : getAll()) {
        if (state->m_id == id)
            return state;
    }
    throw util::IllegalArgumentException("No PinConfigState with id " + util::displayLatin1Text(id));
}

PinConfigState *PinConfigState::getByKey(const std::string &key)
{
    // Each pair of mode and DOUT occurs once in the table, so at most one state matches. Unlike an
    // empty id, an empty key has no default and throws.
    for (PinConfigState *state : getAll()) {
        if (state->getKey() == key)
            return state;
    }
    throw util::IllegalArgumentException("No PinConfigState with key " + util::displayLatin1Text(key));
}

PinConfigState *PinConfigState::getDefaultForSignals(const util::GcList<Signal> &signalList)
{
    PinConfigState *best = getDefault();
    for (const Signal *signal : signalList) {
        PinConfigState *state = signal->getDefaultPinConfigState();
        // The highest number wins whatever the order of the signals: defaults INPUT (2) and
        // PUSHPULL (8) give PUSHPULL. Each signal must supply a non-null state.
        if (state->m_number > best->m_number)
            best = state;
    }
    return best;
}

// The dash keeps the two numbers apart, as in "1-0" and "10-2".
std::string PinConfigState::getKey() const { return std::to_string(m_mode) + "-" + std::to_string(m_dout); }

} // namespace chip_config
