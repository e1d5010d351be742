// The USART logic: settings by series, the editors of each mode and the setup bodies.

#include "modules_fixture.h"

#include "raduvore/logic/framework/parameterwidget.h"
#include "raduvore/model/project/moduleconfig.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace chip_config;
using namespace modules_fixture;

namespace {

// ModuleTest brings the helpers and the m_project, m_config and m_adaptor state used below, and
// testing::Test makes the class usable with TEST_F, which builds a new object for each case.
class Usart : public ModuleTest, public testing::Test
{};

// Returns a flat list in which each option takes two entries, the stored key and then the shown
// text: "usartDatabits4", "4" up to "usartDatabits16", "16", so 13 options give 26 pointers.
std::vector<const char *> databitOptions()
{
    // The returned pointers point into these strings, so the list has to outlive the call. It is
    // static, built once and not changed afterwards, which keeps every c_str() valid.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> list;
        for (int n = 4; n <= 16; ++n)
            list.insert(list.end(), {"usartDatabits" + std::to_string(n), std::to_string(n)});
        return list;
    }();
    std::vector<const char *> options;
    for (const std::string &text : texts)
        options.push_back(text.c_str());
    return options;
}

// The settings expected on every part. The fields of a row are key, label, type, default, longer
// text or nullptr, a flag, the option pairs and, for the baudrate, the lower and upper limit. The
// flag is true for mode alone, which is also the setting missing from the order of the Settings
// editors in SettingsBySeries.
std::vector<SettingRow> commonRows()
{
    return {
        {"mode",
         "Mode",
         "enum",
         "uart",
         nullptr,
         true,
         {"uart", "Asynchronous Mode (UART)", "spi", "Synchronous Mode (SPI)"}},
        {"baudrate", "Baudrate", "int", "115200", "Baudrate (0-7000000)", false, {}, "0", "7000000"},
        {"oversampling",
         "Oversampling",
         "enum",
         "usartOVS16",
         "Oversampling makes the UART sample the signal at a higher frequency. Higher values makes the "
         "communication more robust",
         false,
         {"usartOVS4", "4x", "usartOVS6", "6x", "usartOVS8", "8x", "usartOVS16", "16x"}},
        {"databits", "Databits in frame", "enum", "usartDatabits8",
         "Number of databits per frame, not including start/stop bits", false, databitOptions()},
        {"parity",
         "Parity bits",
         "enum",
         "usartNoParity",
         nullptr,
         false,
         {"usartNoParity", "No parity", "usartEvenParity", "Even parity", "usartOddParity", "Odd parity"}},
        {"stopbits",
         "Stop bits",
         "enum",
         "usartStopbits1",
         "Type of stop bits to use",
         false,
         {"usartStopbits0p5", "0.5 stopbits", "usartStopbits1", "1 stopbit", "usartStopbits1p5", "1.5 stopbits",
          "usartStopbits2", "2 stopbits"}},
        {"master", "SPI Master mode", "bool", "1", nullptr, false, {}},
        {"msbf", "Most Significant Bit first", "bool", "0", nullptr, false, {}},
        {"clockMode",
         "Clock polarity/phase mode",
         "enum",
         "usartClockMode0",
         nullptr,
         false,
         {"usartClockMode0", "Clock idle low, sample on rising edge", "usartClockMode1",
          "Clock idle low, sample on falling edge", "usartClockMode2", "Clock idle high, sample on falling edge",
          "usartClockMode3", "Clock idle high, sample on rising edge"}},
    };
}

struct SeriesCase
{
    const char *part;
    // Only the value 12 is tested for: it adds mvdis, prsRxChannel and autoTx to the common rows.
    // With 9 the common rows stand alone.
    int settings;
    // Number of PRS channels offered beside "Disabled"; not read when settings is 9.
    int prsChannels;
};

TEST_F(Usart, SettingsBySeries)
{
    const SeriesCase cases[] = {
        {"UVK32KP100F32", 9, 0}, {"UVK32CP100F32", 12, 8}, {"UVK32BP100F32", 12, 12}, {"XYZ100F32", 12, 12}};
    for (const SeriesCase &c : cases) {
        SCOPED_TRACE(c.part);
        open(c.part, "USART1");
        std::vector<SettingRow> rows = commonRows();
        // Owns the channel texts that the rows point to. It is declared outside the if block so
        // that the pointers are still valid when expectSettings reads them.
        std::vector<std::string> keep;
        if (c.settings == 12) {
            rows.push_back({"mvdis", "Disable majority vote", "bool", "0", nullptr, false, {}});
            // The disabled choice comes first and the channels follow from 0. With 8 channels the
            // list has 2 + 2 * 8 = 18 entries and ends with "usartPrsRxCh7", "Channel 7".
            std::vector<const char *> prs{"usartPrsRxNone", "Disabled"};
            keep.reserve(2 * c.prsChannels);
            for (int ch = 0; ch < c.prsChannels; ++ch) {
                keep.push_back("usartPrsRxCh" + std::to_string(ch));
                keep.push_back("Channel " + std::to_string(ch));
            }
            // The pointers are taken only once keep is full, because a vector that grows moves its
            // strings, and a short string holds its characters inside itself, so an earlier
            // c_str() could dangle.
            for (const std::string &text : keep)
                prs.push_back(text.c_str());
            rows.push_back({"prsRxChannel", "PRS for USART Rx", "enum", "usartPrsRxNone", nullptr, false, prs});
            rows.push_back({"autoTx",
                            "Enable AUTOTX mode",
                            "bool",
                            "0",
                            "Transmits as long as RX is not full. If TX is empty, underflows are generated",
                            false,
                            {}});
        }
        expectSettings(logic(), rows);
        // The panel's order is not that of the rows: oversampling comes after stopbits, and mode
        // is not in the Settings group.
        QStringList order{"baudrate", "databits", "parity", "stopbits", "oversampling", "master", "msbf", "clockMode"};
        if (c.settings == 12)
            order << "mvdis"
                  << "prsRxChannel"
                  << "autoTx";
        EXPECT_EQ(editorOrder(panel(), QStringLiteral("Settings")), order);
    }
}

// The editors shown in each mode, on a KP part (six toggle) and elsewhere (eight toggle).
TEST_F(Usart, ModeShowsItsEditors)
{
    for (const char *partName : {"UVK32KP100F32", "UVK32BP100F32"}) {
        SCOPED_TRACE(partName);
        open(partName, "USART0");
        // The conversion to std::string matters: comparing two const char pointers with != would
        // compare addresses, not text.
        const bool series = std::string(partName) != "UVK32KP100F32";
        panel();
        // Returns those of the given names whose editor is not hidden, in the order given, so the
        // lists compared with it must keep the order of all. isHidden() is used because
        // isVisible() would also be false for an editor whose window has not been shown.
        auto shown = [this](const QStringList &names) {
            QStringList visible;
            for (const QString &name : names) {
                if (!parameter(name.toLatin1().constData())->widget()->isHidden())
                    visible << name;
            }
            return visible;
        };
        QStringList all{"mode",     "baudrate", "oversampling", "databits", "parity",
                        "stopbits", "master",   "msbf",         "clockMode"};
        if (series)
            all << "mvdis"
                << "prsRxChannel"
                << "autoTx";
        // On the KP part 6 of the 9 editors remain in either mode. Elsewhere 8 of 12 do: UART
        // hides master, msbf, clockMode and autoTx, while SPI hides oversampling, parity, stopbits
        // and mvdis. The prsRxChannel editor stays in both.
        QStringList async{"mode", "baudrate", "oversampling", "databits", "parity", "stopbits"};
        QStringList sync{"mode", "baudrate", "databits", "master", "msbf", "clockMode"};
        if (series) {
            async << "mvdis"
                  << "prsRxChannel";
            sync << "prsRxChannel"
                 << "autoTx";
        }
        EXPECT_EQ(shown(all), async);
        edit("mode", "spi");
        EXPECT_EQ(shown(all), sync);
        // Going back to UART must restore the first set, so hiding an editor has to be reversible.
        edit("mode", "uart");
        EXPECT_EQ(shown(all), async);
    }
}

TEST_F(Usart, AsyncDefaultsOnBp)
{
    open("UVK32BP100F32", "USART1");
    const QString expected = "  USART_InitAsync_TypeDef init = USART_INITASYNC_DEFAULT;\n"
                             "\n"
                             "  init.baudrate     = 115200;\n"
                             "  init.oversampling = usartOVS16;\n"
                             "  init.databits     = usartDatabits8;\n"
                             "  init.parity       = usartNoParity;\n"
                             "  init.stopbits     = usartStopbits1;\n"
                             "  init.mvdis        = 0;\n"
                             "  init.prsRxEnable  = 0;\n"
                             "\n"
                             "  USART_InitAsync(USART1, &init);\n";
    EXPECT_EQ(body(), expected);
    // The body is compared before and after the panel is requested: the defaults have to give the
    // same code with and without editors, and making the editors must not alter a value.
    panel();
    EXPECT_EQ(body(), expected);
}

TEST_F(Usart, SyncWithPrsAndAutoTx)
{
    open("UVK32BP100F32", "USART0");
    panel();
    edit("mode", "spi");
    edit("prsRxChannel", "usartPrsRxCh3");
    edit("autoTx", "1");
    // The choice of channel 3 turns into two lines, prsRxEnable = 1 and prsRxCh, whereas the
    // disabled choice in AsyncDefaultsOnBp gives prsRxEnable = 0 and no channel line. The UART
    // settings oversampling, parity, stopbits and mvdis are absent, and msbf stands before master
    // although the settings list them the other way round.
    const QString expected = "  USART_InitSync_TypeDef init = USART_INITSYNC_DEFAULT;\n"
                             "\n"
                             "  init.baudrate     = 115200;\n"
                             "  init.databits     = usartDatabits8;\n"
                             "  init.msbf         = 0;\n"
                             "  init.master       = 1;\n"
                             "  init.clockMode    = usartClockMode0;\n"
                             "  init.prsRxEnable  = 1;\n"
                             "  init.prsRxCh      = usartPrsRxCh3;\n"
                             "  init.autoTx       = 1;\n"
                             "\n"
                             "  USART_InitSync(USART0, &init);\n";
    EXPECT_EQ(body(), expected);
    EXPECT_EQ(reloadedBody(m_project.get(), "USART0"), expected);
}

TEST_F(Usart, KpBodiesHaveNoSeriesLines)
{
    // The steps are written out instead of calling open() so that the custom values are already in
    // the configuration when the logic is created from it.
    m_project.reset(newProject("UVK32KP100F32"));
    m_config = m_project->getModuleConfig("USART0");
    // Entries of another series' project are neither shown nor written.
    m_config->setCustomValue("mvdis", "1");
    m_config->setCustomValue("autoTx", "1");
    m_adaptor = static_cast<LogicAdaptor *>(customLogicFor(nullptr, m_config));
    const QString async = body();
    EXPECT_EQ(async, "  USART_InitAsync_TypeDef init = USART_INITASYNC_DEFAULT;\n"
                     "\n"
                     "  init.baudrate     = 115200;\n"
                     "  init.oversampling = usartOVS16;\n"
                     "  init.databits     = usartDatabits8;\n"
                     "  init.parity       = usartNoParity;\n"
                     "  init.stopbits     = usartStopbits1;\n"
                     "\n"
                     "  USART_InitAsync(USART0, &init);\n");
    // No panel has been requested in this case, so the mode is changed on the parameter itself and
    // the body must follow without any editor.
    parameter("mode")->setValue("spi");
    EXPECT_EQ(body(), "  USART_InitSync_TypeDef init = USART_INITSYNC_DEFAULT;\n"
                      "\n"
                      "  init.baudrate     = 115200;\n"
                      "  init.databits     = usartDatabits8;\n"
                      "  init.msbf         = 0;\n"
                      "  init.master       = 1;\n"
                      "  init.clockMode    = usartClockMode0;\n"
                      "\n"
                      "  USART_InitSync(USART0, &init);\n");
}

TEST_F(Usart, UnknownStoredModeIsSynchronous)
{
    m_project.reset(newProject("UVK32BP100F32"));
    m_config = m_project->getModuleConfig("USART0");
    // "i2c" is neither of the two mode keys. The body and the shown editors are expected to take
    // the synchronous branch, while the combo box, which has no entry for the value, shows the
    // first one.
    m_config->setCustomValue("mode", "i2c");
    m_adaptor = static_cast<LogicAdaptor *>(customLogicFor(nullptr, m_config));
    panel();
    EXPECT_TRUE(body().startsWith("  USART_InitSync_TypeDef init"));
    EXPECT_EQ(parameter("mode")->widget()->findChild<QComboBox *>()->currentText(), "Asynchronous Mode (UART)");
    EXPECT_FALSE(parameter("msbf")->widget()->isHidden());
    EXPECT_TRUE(parameter("parity")->widget()->isHidden());
}

} // namespace
