/*
 * Checks the fixed list of twenty pin states row by row against a table written out here, then the
 * lookups by id and by key that lead into the same list. The parameterised test takes one row at a
 * time, uses its number as the index into the list and compares pointers, so a lookup has to
 * return the listed object and not an equal one. The plain tests cover the default state, the
 * error texts for unknown ids and keys, and the identity of the shared list.
 */
#include "catalogue_fixture.h"

#include "raduvore/model/pinconfigstate.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

using chip_config::PinConfigState;

namespace {

// One expected state. The number is also its index in getAll(), and the key is mode and dout
// joined by a dash, so mode 5 with dout 2 gives "5-2".
struct StateRow
{
    int number;
    const char *id;
    const char *direction;
    const char *description;
    int mode;
    int dout;
    const char *key;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StateRow; a failing row is then shown by its key.
void PrintTo(const StateRow &row, std::ostream *out) { *out << row.key; }

const StateRow stateRows[] = {
    {0, "DISABLED", "", "Input disabled", 0, 0, "0-0"},
    {1, "DISABLED", "", "Input disabled with pull-up", 0, 1, "0-1"},
    {2, "INPUT", "I", "Input enabled", 1, 0, "1-0"},
    {3, "INPUT", "I", "Input enabled with filter", 1, 1, "1-1"},
    {4, "INPUTPULL", "I", "Input enabled with pull-down", 2, 0, "2-0"},
    {5, "INPUTPULL", "I", "Input enabled with pull-up", 2, 1, "2-1"},
    {6, "INPUTPULLFILTER", "I", "Input enabled with pull-down and filter", 3, 0, "3-0"},
    {7, "INPUTPULLFILTER", "I", "Input enabled with pull-up and filter", 3, 1, "3-1"},
    {8, "PUSHPULL", "O", "Push-pull", 4, 2, "4-2"},
    {9, "PUSHPULLDRIVE", "O", "Push-pull with alt. drive strength", 5, 2, "5-2"},
    {10, "WIREDOR", "OS", "Open-source", 6, 2, "6-2"},
    {11, "WIREDORPULLDOWN", "OS", "Open-source with pull-down", 7, 2, "7-2"},
    {12, "WIREDAND", "OD", "Open-drain", 8, 2, "8-2"},
    {13, "WIREDANDFILTER", "OD", "Open-drain with filter", 9, 2, "9-2"},
    {14, "WIREDANDPULLUP", "OD", "Open-drain with pull-up", 10, 2, "10-2"},
    {15, "WIREDANDPULLUPFILTER", "OD", "Open-drain with pull-up and filter", 11, 2, "11-2"},
    {16, "WIREDANDDRIVE", "OD", "Open-drain with alt. drive strength", 12, 2, "12-2"},
    {17, "WIREDANDDRIVEFILTER", "OD", "Open-drain with alt. drive strength and filter", 13, 2, "13-2"},
    {18, "WIREDANDDRIVEPULLUP", "OD", "Open-drain with alt. drive strength and pull-up", 14, 2, "14-2"},
    {19, "WIREDANDDRIVEPULLUPFILTER", "OD", "Open-drain with alt. drive strength, pull-up and filter", 15, 2, "15-2"},
};

class PinStateTable : public testing::TestWithParam<StateRow>
{};

TEST_P(PinStateTable, RowAndLookups)
{
    const StateRow &row = GetParam();
    // Fatal on purpose: the next line indexes the list without a bounds check.
    ASSERT_EQ(PinConfigState::getAll().size(), 20u);
    PinConfigState *state = PinConfigState::getAll()[size_t(row.number)];
    EXPECT_EQ(state->getNumber(), row.number);
    EXPECT_EQ(state->getId(), row.id);
    EXPECT_EQ(state->getDirection(), row.direction);
    EXPECT_EQ(state->getDescription(), row.description);
    EXPECT_EQ(state->getMode(), row.mode);
    EXPECT_EQ(state->getDout(), row.dout);
    EXPECT_EQ(state->getKey(), row.key);
    EXPECT_EQ(PinConfigState::getByKey(row.key), state);
    // The first state of an id wins: the DOUT 0 variant of the four shared ids.
    const int byId = row.number < 8 ? row.number - row.number % 2 : row.number;
    // Row 5 gives 5 - 1 = 4, so INPUTPULL leads to state 4; row 9 is past the shared ids and gives
    // 9 itself.
    EXPECT_EQ(PinConfigState::getById(row.id), PinConfigState::getAll()[size_t(byId)]);
}

INSTANTIATE_TEST_SUITE_P(States, PinStateTable, testing::ValuesIn(stateRows),
                         [](const testing::TestParamInfo<StateRow> &paramInfo) {
                             // Test names must be unique, and ids repeat in the table, so the
                             // number makes the name.
                             return "State" + std::to_string(paramInfo.param.number);
                         });

using catalogue_fixture::errorText;

TEST(PinConfigState, EmptyIdIsTheDefault)
{
    EXPECT_EQ(PinConfigState::getById(""), PinConfigState::getDefault());
    EXPECT_EQ(PinConfigState::getDefault(), PinConfigState::getAll().front());
    EXPECT_EQ(PinConfigState::getDefault()->getDescription(), "Input disabled");
}

TEST(PinConfigState, UnknownIdsAndKeysFail)
{
    // Ids are case-sensitive: DISABLED exists, disabled does not.
    EXPECT_EQ(errorText([] { PinConfigState::getById("disabled"); }),
              "IllegalArgumentException: No PinConfigState with id disabled");
    // Mode 4 is listed with dout 2 alone, so a known mode with another dout still fails.
    EXPECT_EQ(errorText([] { PinConfigState::getByKey("4-0"); }),
              "IllegalArgumentException: No PinConfigState with key 4-0");
    EXPECT_EQ(errorText([] { PinConfigState::getByKey(""); }), "IllegalArgumentException: No PinConfigState with key ");
    // Keys are compared as text, not as numbers: a leading zero makes 4-2 unknown.
    EXPECT_EQ(errorText([] { PinConfigState::getByKey("04-2"); }),
              "IllegalArgumentException: No PinConfigState with key 04-2");
}

TEST(PinConfigState, OneSharedList)
{
    const auto &first = PinConfigState::getAll();
    const auto &second = PinConfigState::getAll();
    // Equal addresses show that getAll() hands out one list by reference; two returned copies
    // would differ here even with equal contents.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, second);
}

} // namespace
