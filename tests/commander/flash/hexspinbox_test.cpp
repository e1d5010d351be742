// The hexadecimal address box.

#include "application.h"
#include "commander/flash/hexspinbox.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks that the spin box reads and shows its value in base 16, first by calling its conversions
// directly with a table of texts, then by typing into its line edit. The environment is registered
// during static initialization, before the tests run, and googletest owns the object.
testing::Environment *const application = testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);

// The protected overrides, as the spin box's editor uses them.
class OpenHexSpinBox : public HexSpinBox
{
public:
    using HexSpinBox::textFromValue;
    using HexSpinBox::validate;
    using HexSpinBox::valueFromText;
};

struct TextCase
{
    const char *text;
    bool acceptable;
    int value;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class HexText : public testing::TestWithParam<TextCase>
{};

// Refused text converts to 0, so the value alone cannot tell a refusal from a typed zero; the
// validator's answer does.
TEST_P(HexText, ParsesInBase16OrRefuses)
{
    OpenHexSpinBox box;
    QString text = QString::fromLatin1(GetParam().text);
    int pos = 0;
    EXPECT_EQ(box.validate(text, pos), GetParam().acceptable ? QValidator::Acceptable : QValidator::Invalid);
    EXPECT_EQ(box.valueFromText(text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(HexSpinBox, HexText,
                         testing::Values(TextCase{"ff", true, 255}, TextCase{"000000ff", true, 255},
                                         TextCase{"FF", true, 255}, TextCase{"1g", false, 0}, TextCase{"", false, 0},
                                         TextCase{"20000000", true, 0x20000000}, TextCase{"0x", false, 0}));

TEST(HexSpinBox, ShowsEightLowercaseDigitsAndTakesTypedHex)
{
    OpenHexSpinBox box;
    EXPECT_EQ(box.textFromValue(0), "00000000");
    EXPECT_EQ(box.textFromValue(0x1AB), "000001ab");

    box.setRange(0, 0x20000000);
    EXPECT_GE(box.minimumSizeHint().width(), 80);
    EXPECT_GE(box.minimumSizeHint().width(), box.fontMetrics().horizontalAdvance("00000000"));
    box.setValue(0xff);
    EXPECT_EQ(box.text(), "000000ff");

    QLineEdit *edit = box.findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    // With everything selected, the first key replaces the old text instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, "1g");
    EXPECT_EQ(edit->text(), "1") << "the g is refused";
    QTest::keyClicks(edit, "0a");
    // Takes over the typed text at once, without waiting for Enter or a loss of focus: 1 and 0a
    // make 10a.
    box.interpretText();
    EXPECT_EQ(box.value(), 0x10a);
    EXPECT_EQ(box.text(), "0000010a");
}

} // namespace
