#pragma once

// What the settings tests share: a QApplication for widgets, a catalogue installed as the global
// Storage, a recording delegate and a small newer-style module logic.

#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/custommodulelogic.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

namespace chip_config {
class CCode;
class ChipConfig;
class Part;
} // namespace chip_config

namespace settings_support {

// UVK32KP200F16 with USART1, I2C0, ACMP0, CMU, DBG, DMA, LETIMER0, TIMER0 and further RTC,
// OPAMP2 (signals OUT2_0, OUT2_1), UART0, LEUART0, LCD, HFXO, LFXO and LESENSE (CH0 to CH15 and
// ALTEX0 to ALTEX7 on pins 1 to 24 at location 0, all off by default).
chip_config::Part *part();
// A new project of that part; the caller deletes it.
chip_config::ChipConfig *newProject();

// UVK32KP300F64 in a 64-pin package whose pins are all port pins, with CMU, DBG, HFXO, LFXO and:
// - ACMP0 and ACMP1 (OUT, CH0 to CH7); ACMP0's locations: 0 every channel on a pin; 1 CH4 to CH7
//   listed without a pin; 2 CH0 without a pin; 3 CH0 to CH7 without a pin; 4 every channel on a
//   pin but CH3 not listed. ACMP1 has location 0 only.
// - LCD (BCAP_N, BCAP_P, BEXT, COM0 always enabled, COM1 to COM3, SEG0 to SEG39); its locations:
//   0 every signal on a pin; 1 SEG0 without a pin; 2 SEG24 to SEG39 without a pin; 3 SEG12
//   without a pin.
// UVK32KP310F64 is the same part with SEG0 to SEG47, all on pins, at its one LCD location.
chip_config::Part *logicPart(const char *name = "UVK32KP300F64");
// A new project of that part with the module's location selected; the caller deletes it.
chip_config::ChipConfig *newLogicProject(const char *moduleName = nullptr, int location = 0,
                                         const char *partName = "UVK32KP300F64");

// Whole-file text of a code tree (level -1) or its text at a level.
std::string printed(const chip_config::CCode *code, int level);

class RecordingDelegate : public chip_config::CustomLogicDelegate
{
public:
    void customValueChanged() override
    {
        ++m_valueChanges;
        m_notifications.append(QStringLiteral("customValueChanged"));
    }
    void signalsChanged() override
    {
        ++m_signalChanges;
        m_notifications.append(QStringLiteral("signalsChanged"));
    }

    int m_valueChanges = 0;
    int m_signalChanges = 0;
    // Every notification in the order received.
    QStringList m_notifications;
};

// Settings: "enable" (bool, true, notifies), "mode" (enum, default "rtcModeB": options
// rtcModeA "Mode A", rtcModeB "Mode B", rtcModeC "Mode \xB5C"), "count" (int 5, 1 to 1000,
// notifies), "hidden" (bool, false, no editor). Its editor shows enable, mode and count; its rule
// enables the count editor while enable is "1". Body: "  SETUP(mode, count);\n" or empty.
class SampleLogic : public chip_config::CustomModuleLogic
{
public:
    explicit SampleLogic(chip_config::ModuleConfig *config, bool emptyBody = false);
    ~SampleLogic() override;

    void createWidget(QWidget *parent) override;
    QString generateCode() override;
    void parameterChanged(chip_config::Parameter *p) override;

    chip_config::Parameter *m_enable;
    chip_config::Parameter *m_mode;
    chip_config::Parameter *m_count;
    chip_config::Parameter *m_hidden;
    // Each call of parameterChanged, with the value the Parameter had then.
    QList<QString> m_changes;
    // The store's value under the Parameter's name at each call.
    QList<QString> m_storedAtChange;
    bool m_emptyBody;

    static int constructed;
    static int destroyed;
};

} // namespace settings_support
