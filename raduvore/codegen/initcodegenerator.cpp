/*
 * Assembles the generated file in printing order: header comment, function line, then the three
 * sections between openBlock and closeBlock. The connections object lives on the stack and is
 * handed to the GPIO generator by address, so nodes placed in the returned tree must not keep a
 * pointer to it.
 */
#include "raduvore/codegen/initcodegenerator.h"

#include "raduvore/ccode/ccodecontainer.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/codegen/clockcodegenerator.h"
#include "raduvore/codegen/gpiocodegenerator.h"
#include "raduvore/codegen/headercodegenerator.h"
#include "raduvore/codegen/routecodegenerator.h"
#include "raduvore/model/project/allconnections.h"

namespace chip_config {

CCode *InitCodeGenerator::generate(const ChipConfig *chipConfig) const
{
    // The GPIO section works from the routing as it is when the run begins.
    const AllConnections connections(chipConfig);

    auto *root = new CCodeContainer;
    root->add(HeaderCodeGenerator().generate(chipConfig));
    root->add(new CHardCode("void zKRaduvore_Init(void)"));
    root->openBlock();
    root->add(ClockCodeGenerator().generate(chipConfig));
    root->add(GpioCodeGenerator().generate(chipConfig, &connections));
    root->add(RouteCodeGenerator().generate(chipConfig));
    root->closeBlock();
    return root;
}

} // namespace chip_config
