/*
 * Manages the voltage reference, multiplexing and segment group settings of an LCD controller,
 * keeps the module's pin signals in line with them and generates the matching register writes. The
 * constructor builds the settings, attaches a code fragment to most choices, connects the change
 * slots and loads the stored values last. From then on a changed setting reaches reflectEnumChange
 * or reflectGroupChange, which switch signals and then notify the delegate once. generateCode
 * takes the base class's code for the settings and adds the segment enable mask computed from the
 * group check boxes.
 */
#include "raduvore/logic/modules/customlogiclcd.h"

#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/customsettingcheckbox.h"
#include "raduvore/logic/framework/customsettingenum.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/moduleconfig.h"
#include "util/exceptions.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace chip_config {

namespace {

// Ten groups of four reach from SEG0 to SEG39, and the mask built in generateCode needs no more
// than ten bits.
const int maxGroups = 10;

const char helpText[] =
    "On Rev C parts, it is possible to disable individual SEG pins from a 4-pin group that has been enabled. "
    "This is done by enabling GPIO input or output for the pin. Unchecking the SEGx enable box for an individual "
    "pin in this screen does not in itself cause the GPIO to be enabled in the generated C-code, it is necessary "
    "to do this as a separate step. Please note that this functionality is not available on Rev A or Rev B parts.";

// The returned pointer is the choice's identity: reflectEnumChange compares it with the current
// choice by address, not by id.
EnumValue *addChoice(CustomSettingEnum *setting, const char *id, const char *label)
{
    auto *value = new EnumValue(id, label);
    setting->m_values.push_back(value);
    return value;
}

// Makes a new object on each call, so no two choices share a code fragment.
CHardCode *statement(const std::string &text, const std::string &comment)
{
    auto *code = new CHardCode(text);
    code->m_comment = comment;
    return code;
}

} // namespace

CustomLogicLCD::CustomLogicLCD(CustomLogicDelegate *delegate, ModuleConfig *config) : CustomLogic(delegate, config)
{
    // Held here until the settings list owns them, so a failing count leaks nothing.
    auto voltage = std::make_unique<CustomSettingEnum>("voltagereference", "Voltage reference");
    auto mux = std::make_unique<CustomSettingEnum>("multiplexing", "Multiplexing");
    m_voltageReference = voltage.get();
    m_multiplexing = mux.get();

    // Fixed here for the life of the object: it sets the number of check boxes and bounds the
    // loops in generateCode.
    m_groupCount = countSegmentGroups();
    m_groupCheckBoxes.assign(size_t(m_groupCount), nullptr);

    m_vddValue = addChoice(m_voltageReference, "vdd", "VDD");
    m_internalBoosterValue = addChoice(m_voltageReference, "internalbooster", "Internal booster");
    m_externalVoltageValue = addChoice(m_voltageReference, "externalvoltage", "External voltage");
    // Has to follow the addChoice calls above, as it writes through the pointers they return.
    createVoltageReferenceCode();
    m_voltageReference->createComboBox();
    m_settings.push_back(voltage.release());
    // Signal and slot are matched by text at run time, so a renamed slot still compiles but the
    // connection fails with only a warning.
    connect(m_voltageReference, SIGNAL(valueChanged(CustomSetting *)), this, SLOT(reflectEnumChange(CustomSetting *)));

    m_staticValue = addChoice(m_multiplexing, "static", "Static");
    m_duplexValue = addChoice(m_multiplexing, "duplex", "Duplex");
    m_triplexValue = addChoice(m_multiplexing, "triplex", "Triplex");
    m_quadruplexValue = addChoice(m_multiplexing, "quadruplex", "Quadruplex");
    m_staticValue->m_code = multiplexingCode("STATIC");
    m_duplexValue->m_code = multiplexingCode("DUPLEX");
    m_triplexValue->m_code = multiplexingCode("TRIPLEX");
    m_quadruplexValue->m_code = multiplexingCode("QUADRUPLEX");
    m_multiplexing->createComboBox();
    m_settings.push_back(mux.release());
    connect(m_multiplexing, SIGNAL(valueChanged(CustomSetting *)), this, SLOT(reflectEnumChange(CustomSetting *)));

    for (const char *name : {"BEXT", "BCAP_P", "BCAP_N", "COM1", "COM2", "COM3"})
        setSignalControlledByLogic(name, true);

    for (int n = 0; n < m_groupCount; ++n) {
        auto *group = new CustomSettingCheckBox("group" + std::to_string(n),
                                                "Enable " + segmentName(4 * n) + " - " + segmentName(4 * n + 3));
        m_settings.push_back(group);
        m_groupCheckBoxes[size_t(n)] = group;
        // Groups start checked. The value is set before the connection is made, so this default
        // does not run reflectGroupChange.
        group->setValue("1");
        connect(group, SIGNAL(valueChanged(CustomSetting *)), this, SLOT(reflectGroupChange(CustomSetting *)));
    }

    // Comes last, when all settings are in the list and connected.
    loadValues();
}

CustomLogicLCD::~CustomLogicLCD() = default;

std::string CustomLogicLCD::segmentName(int n) { return "SEG" + std::to_string(n); }

// Probes only the first segment of each group and stops at the first one without a pin. If SEG0,
// SEG4 and SEG8 have pins and SEG12 has none, the result is 3, and later groups are not looked at.
// Zero is possible and leaves the module without group check boxes.
int CustomLogicLCD::countSegmentGroups() const
{
    const PinConfiguration *location = m_moduleConfig->getPinConfiguration();
    for (int n = 0; n < maxGroups; ++n) {
        if (!location->getPartPin(signalByName(segmentName(4 * n))))
            return n;
    }
    return maxGroups;
}

// VDD gets no statement. The internal booster uses the same selection line as the external supply,
// preceded by the line that switches the booster on.
void CustomLogicLCD::createVoltageReferenceCode()
{
    const std::string boost = "LCD->DISPCTRL |= LCD_DISPCTRL_VLCDSEL_VEXTBOOST;";
    m_externalVoltageValue->m_code = statement(boost, "Power LCD from external power supply");
    m_internalBoosterValue->m_code =
        statement("CMU->LCDCTRL |= CMU_LCDCTRL_VBOOSTEN;\n" + boost, "Turning on internal LCD boost circuit");
}

// The emitted line clears the whole mux field before setting the new value, so bits of an earlier
// setting cannot mix with it.
CCode *CustomLogicLCD::multiplexingCode(const std::string &word)
{
    return statement("LCD->DISPCTRL = (LCD->DISPCTRL & ~_LCD_DISPCTRL_MUX_MASK) | LCD_DISPCTRL_MUX_" + word + ";",
                     "Set LCD multiplexing to " + word);
}

void CustomLogicLCD::reflectEnumChange(CustomSetting *setting)
{
    const char *const boost[] = {"BEXT", "BCAP_P", "BCAP_N"};
    const char *const com[] = {"COM1", "COM2", "COM3"};
    // Each row gives the full state of its three signals, so moving down a step also switches
    // signals off: from triplex to duplex, COM1 stays on and COM2 goes off. One table can serve
    // both settings because no choice belongs to both.
    const struct
    {
        const EnumValue *choice;
        const char *const *names;
        bool enabled[3];
    } rules[] = {
        {m_vddValue, boost, {false, false, false}},
        {m_internalBoosterValue, boost, {true, true, true}},
        {m_externalVoltageValue, boost, {true, false, false}},
        {m_staticValue, com, {false, false, false}},
        {m_duplexValue, com, {true, false, false}},
        {m_triplexValue, com, {true, true, false}},
        {m_quadruplexValue, com, {true, true, true}},
    };
    // A stored value that is no choice changes no signal; the setting keeps it until the user
    // chooses, and generation names it.
    const EnumValue *current = static_cast<CustomSettingEnum *>(setting)->currentChoice();
    for (const auto &rule : rules) {
        if (rule.choice != current)
            continue;
        for (int i = 0; i < 3; ++i)
            setSignalEnabled(rule.names[i], rule.enabled[i]);
        break;
    }
    signalsChangedNotify();
}

// The box's position in m_groupCheckBoxes is its group number, so group 2 covers SEG8 to SEG11. A
// setting that is not in the list is an error and throws before any signal is changed.
void CustomLogicLCD::reflectGroupChange(CustomSetting *setting)
{
    const auto found = std::find(m_groupCheckBoxes.begin(), m_groupCheckBoxes.end(), setting);
    if (found == m_groupCheckBoxes.end())
        throw util::IllegalArgumentException("The provided CustomSetting is not in groupCheckBoxes");
    const bool checked = (*found)->isChecked();
    const int n = int(found - m_groupCheckBoxes.begin());
    // A checked group's segments are released, so single pins can be switched off in the pin grid.
    for (int s = 4 * n; s <= 4 * n + 3; ++s) {
        setSignalEnabled(segmentName(s), checked);
        setSignalControlledByLogic(segmentName(s), !checked);
    }
    signalsChangedNotify();
}

// Called once after a batch of signal changes, so the delegate hears of a group's four segments
// together. The delegate may be null.
void CustomLogicLCD::signalsChangedNotify()
{
    if (m_delegate)
        m_delegate->signalsChanged();
}

// The returned widget has no parent, so the caller takes it over; setLayout makes the inner form
// and the note its children.
QWidget *CustomLogicLCD::createWidget()
{
    QWidget *inner = CustomLogic::createWidget();
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout;
    layout->addWidget(inner);
    auto *help = new QLabel(QString::fromLatin1(helpText));
    help->setMaximumWidth(250);
    help->setWordWrap(true);
    // Layouts ask a wrapped label for its height at their own width, which its maximum width
    // undercuts; without this the note would be squeezed under the form.
    help->setMinimumHeight(help->heightForWidth(help->maximumWidth()));
    layout->addWidget(help);
    widget->setLayout(layout);
    return widget;
}

// Puts the settings' code first and the segment mask, if there is one, after it.
CCode *CustomLogicLCD::generateCode()
{
    CCode *settingsCode = CustomLogic::generateCode();
    auto *result = new CCodeContainer;
    result->add(settingsCode);

    int mask = 0;
    for (int n = 0; n < m_groupCount; ++n) {
        if (m_groupCheckBoxes[size_t(n)]->isChecked())
            mask |= 1 << n;
    }
    // With no group checked, no SEGEN line is written at all, rather than one that assigns zero.
    if (mask == 0)
        return result;

    // One range per run of consecutive checked groups.
    std::string ranges;
    // Groups 0, 1 and 3 checked give mask 1 + 2 + 8 = 11. The run from 0 to 1 becomes SEG0-SEG7,
    // group 2 is skipped, and group 3 becomes SEG12-SEG15. The ranges only feed the comment of the
    // emitted line.
    for (int n = 0; n < m_groupCount;) {
        if (!(mask & (1 << n))) {
            ++n;
            continue;
        }
        int last = n;
        while (last + 1 < m_groupCount && (mask & (1 << (last + 1))))
            ++last;
        if (!ranges.empty())
            ranges += ", ";
        ranges += segmentName(4 * n) + "-" + segmentName(4 * last + 3);
        n = last + 1;
    }
    result->add(statement("LCD->SEGEN = " + std::to_string(mask) + ";", "Enabling LCD " + ranges));
    return result;
}

} // namespace chip_config
