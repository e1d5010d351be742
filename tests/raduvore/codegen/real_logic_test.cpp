// The first routing example with the registry's own USART logic in place of a fake one.

#include "codegen_fixture.h"

#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/codegen/routecodegenerator.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"

#include <gtest/gtest.h>

#include <memory>

using namespace chip_config;
using namespace codegen_fixture;

namespace {

// installFakeLogics() is not called, so the setup code comes from the registry's own factory. The
// one project is run through both generators: the routing text holds the call to USART1_setup()
// and the init text its definition.
TEST(RealLogic, RoutingFirstExampleWithTheUsartLogic)
{
    std::unique_ptr<ChipConfig> project(newProject());
    // With no signals on, TIMER0 contributes its clock line alone; no location or signal lines are
    // expected for it.
    enable(project.get(), "TIMER0", 0, {});
    // CLK and CS stay off, so the expected text sets just the TX and RX enable bits, after the
    // location has been cleared and set.
    enable(project.get(), "USART1", 1, {"TX", "RX"});
    // DBG is enabled at startup, so switching it off is what brings out the warning and the line
    // that clears its pins.
    project->getModuleConfig("DBG")->setEnabled(false);
    // Level 1 indents by two spaces, and the separator lines between modules carry that
    // indentation too.
    EXPECT_EQ(printed(RouteCodeGenerator().generate(project.get()), 1),
              "  /* Enable clock for TIMER0 */\n"
              "  CMU_ClockEnable(cmuClock_TIMER0, true);\n"
              "  \n"
              "  /* Enable clock for USART1 */\n"
              "  CMU_ClockEnable(cmuClock_USART1, true);\n"
              "  /* Custom initialization for USART1 */\n"
              "  USART1_setup();\n"
              "  /* Module USART1 is configured to location 1 */\n"
              "  USART1->ROUTE = (USART1->ROUTE & ~_USART_ROUTE_LOCATION_MASK) | USART_ROUTE_LOCATION_LOC1;\n"
              "  /* Enable signals TX, RX */\n"
              "  USART1->ROUTE |= USART_ROUTE_TXPEN | USART_ROUTE_RXPEN;\n"
              "  \n"
              "  /* Disabling DBG interface. Warning: The chip may be hard to get in touch with.\n"
              "   * It may be necessary to use the \"unlock\" feature in quillon Zirodiriz to access the debug "
              "interface again. */\n"
              "  GPIO->ROUTE &= ~(GPIO_ROUTE_SWDIOPEN | GPIO_ROUTE_SWCLKPEN);\n");

    // The setup function holds the USART logic's body: the KP part's asynchronous defaults.
    const std::string text = printed(InitCodeGenerator().generate(project.get()), -1);
    // The text is searched for fragments and not compared as a whole, so other parts of the
    // generated file can change without breaking this test. The full text is printed if the
    // function is not found.
    EXPECT_NE(text.find("#include \"qx_usart.h\"\n"), std::string::npos);
    EXPECT_NE(text.find("void USART1_setup(void)\n"
                        "{\n"
                        "  USART_InitAsync_TypeDef init = USART_INITASYNC_DEFAULT;\n"
                        "\n"
                        "  init.baudrate     = 115200;\n"
                        "  init.oversampling = usartOVS16;\n"
                        "  init.databits     = usartDatabits8;\n"
                        "  init.parity       = usartNoParity;\n"
                        "  init.stopbits     = usartStopbits1;\n"
                        "\n"
                        "  USART_InitAsync(USART1, &init);\n"
                        "}\n"),
              std::string::npos)
        << text;
}

} // namespace
