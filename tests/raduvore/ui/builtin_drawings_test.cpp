// Drawings of parts of the built-in catalogue, for a person to look at.

#include "raduvore/model/module.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/packageview.h"
#include "raduvore/ui/pinview.h"

#include "pictures.h"
#include "recordingmainwindow.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace chip_config;

namespace {

// Loaded once and kept in static data, where the collector sees it; not installed as the global one.
Storage *builtIn()
{
    static Storage *storage = loadStorage();
    return storage;
}

Part *firstPart(bool bga)
{
    for (Part *part : builtIn()->getParts()) {
        const bool isQfn = part->getPackage()->getName().compare(0, 3, "QFN") == 0;
        if (bga ? part->getPackage()->isBga() : isQfn)
            return part;
    }
    return nullptr;
}

void drawBothSides(Part *part, const QString &name)
{
    views_test::RecordingMainWindow window(part);
    // Two modules on, so that some pads are coloured and labelled.
    int switchedOn = 0;
    for (ModuleConfig *config : window.chipConfig()->getModuleConfigs()) {
        const std::string module = config->getModule()->getName();
        if (switchedOn < 2 && (module.compare(0, 5, "USART") == 0 || module.compare(0, 3, "I2C") == 0)) {
            config->setEnabled(true);
            ++switchedOn;
        }
    }
    PackageView view(&window);
    AllConnections connections(window.chipConfig());
    view.styleColor(&connections);
    view.resize(900, 900);
    view.show();
    for (const char *side : {"top", "bottom"}) {
        // As the main window does it: fitted once the window has its size.
        QCoreApplication::processEvents();
        view.zoomFit();
        EXPECT_FALSE(
            zktest::savePicture(&view, QStringLiteral("views/%1-%2").arg(name, QLatin1String(side))).isEmpty());
        view.doTurn();
    }
    EXPECT_TRUE(topView);
    view.hide();
}

TEST(BuiltInDrawings, QfnAndBgaPartsInBothViews)
{
    Part *qfn = firstPart(false);
    Part *bga = firstPart(true);
    ASSERT_NE(qfn, nullptr);
    ASSERT_NE(bga, nullptr);
    drawBothSides(qfn, QStringLiteral("package-qfn"));
    drawBothSides(bga, QStringLiteral("package-bga"));
}

} // namespace
