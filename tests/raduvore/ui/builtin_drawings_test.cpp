// Drawings of parts of the built-in catalogue: pictures for a person to look at, labels that keep clear
// of each other on every ball grid, and a fit that shows the whole turned drawing.

#include "raduvore/model/module.h"
#include "raduvore/model/modulesignal.h"
#include "raduvore/model/package.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/packageview.h"
#include "raduvore/ui/pinview.h"
#include "raduvore/widgets/packagegraphicsview.h"

#include "pictures.h"
#include "recordingmainwindow.h"

#include <QAbstractGraphicsShapeItem>
#include <QCoreApplication>
#include <QGraphicsTextItem>
#include <QScrollBar>

#include <map>
#include <set>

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

Part *partNamed(const char *name)
{
    Part *part = builtIn()->findPart(name);
    EXPECT_NE(part, nullptr) << name;
    return part;
}

// Every module on, at its first or last location, with all its signals.
void enableEverything(ChipConfig *config, bool lastLocation)
{
    for (ModuleConfig *moduleConfig : config->getModuleConfigs()) {
        moduleConfig->setEnabled(true);
        const Module *module = moduleConfig->getModule();
        if (!module->getPinConfigurations().empty())
            moduleConfig->setPinConfiguration(lastLocation ? module->getPinConfigurations().back()
                                                           : module->getPinConfigurations().front());
        for (const Signal *signal : module->getSignals())
            moduleConfig->setSignalEnabled(signal, true);
    }
}

void refresh(views_test::RecordingMainWindow &window, PackageView &view)
{
    AllConnections connections(window.chipConfig());
    view.styleColor(&connections);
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
    refresh(window, view);
    view.resize(900, 900);
    view.show();
    for (const char *side : {"top", "bottom"}) {
        // As the main window does it: fitted once the window has its size.
        QCoreApplication::processEvents();
        view.zoomFit();
        QCoreApplication::processEvents();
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
    // The finest ball pitch: the debug pins' labels sit between J10 and J11.
    drawBothSides(partNamed("UVK32FP995F256"), QStringLiteral("package-bga120"));
}

// The name of a ball's label or of the ball itself, for failure messages.
std::string itemName(PinView *pin, const QGraphicsItem *item)
{
    const std::string ball = pin->getPartPin()->getPin()->getName();
    if (item == pin->nameLabelItem())
        return ball + " name";
    if (item == pin->signalLabelItem())
        return ball + " signal \"" + pin->signalLabelItem()->toPlainText().toStdString() + "\"";
    return ball + " ball";
}

// Every label that lies over a label or a ball of another pin, as "<label> over <item>".
std::set<std::string> overlaps(PackageView &view, Part *part)
{
    std::map<const QGraphicsItem *, PinView *> owner;
    std::vector<const QGraphicsTextItem *> labels;
    for (PartPin *partPin : part->getPartPins()) {
        PinView *pin = view.pinView(partPin);
        owner[pin->shapeItem()] = pin;
        owner[pin->nameLabelItem()] = pin;
        labels.push_back(pin->nameLabelItem());
        if (!pin->signalLabelItem()->toPlainText().isEmpty()) {
            owner[pin->signalLabelItem()] = pin;
            labels.push_back(pin->signalLabelItem());
        }
    }
    std::set<std::string> found;
    for (const QGraphicsTextItem *label : labels) {
        PinView *pin = owner[label];
        for (const QGraphicsItem *other : label->collidingItems(Qt::IntersectsItemShape)) {
            const auto otherPin = owner.find(other);
            if (otherPin != owner.end() && otherPin->second != pin)
                found.insert(itemName(pin, label) + " over " + itemName(otherPin->second, other));
        }
    }
    return found;
}

// One part of each ball-grid package of the catalogue, with every module on at either end of its
// locations, in both views: no label lies over another pin's label or ball.
TEST(BuiltInDrawings, BallLabelsKeepClearOfTheirNeighbours)
{
    std::set<std::string> packages;
    for (Part *part : builtIn()->getParts()) {
        if (!part->getPackage()->isBga() || !packages.insert(part->getPackage()->getName()).second)
            continue;
        for (bool lastLocation : {false, true}) {
            views_test::RecordingMainWindow window(part);
            enableEverything(window.chipConfig(), lastLocation);
            PackageView view(&window);
            refresh(window, view);
            for (int side = 0; side < 2; ++side) {
                EXPECT_EQ(overlaps(view, part), std::set<std::string>())
                    << part->getName() << (lastLocation ? ", last" : ", first") << " locations, "
                    << (topView ? "top" : "bottom") << " view";
                view.doTurn();
            }
        }
    }
    EXPECT_GE(packages.size(), 3u);
}

// Turned, the labels of one side move to the other: the fit still shows the whole drawing, with
// nothing to scroll to, in a view narrower than tall as in the main window.
TEST(BuiltInDrawings, ZoomFitAfterTurnShowsTheWholeDrawing)
{
    Part *part = partNamed("UVK32MP280F128");
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->getPackage()->getName(), "LQFP100");
    views_test::RecordingMainWindow window(part);
    // Its signals lie on one side of the package.
    window.chipConfig()->getModuleConfig("USART1")->setEnabled(true);
    PackageView view(&window);
    refresh(window, view);
    view.resize(700, 800);
    view.show();
    QCoreApplication::processEvents();
    for (const char *side : {"top", "bottom", "top again"}) {
        view.zoomFit();
        QCoreApplication::processEvents();
        QGraphicsView *graphics = view.findChild<PackageGraphicsView *>();
        ASSERT_NE(graphics, nullptr);
        EXPECT_FALSE(graphics->horizontalScrollBar()->isVisible()) << side;
        EXPECT_FALSE(graphics->verticalScrollBar()->isVisible()) << side;
        const QRect shown = graphics->mapFromScene(graphics->scene()->itemsBoundingRect()).boundingRect();
        EXPECT_TRUE(graphics->viewport()->rect().contains(shown)) << side;
        if (std::string(side) == "bottom") {
            EXPECT_FALSE(zktest::savePicture(&view, QStringLiteral("views/lqfp100-turned-fit")).isEmpty());
        }
        view.doTurn();
    }
    view.doTurn();
    EXPECT_TRUE(topView);
    view.hide();
}

} // namespace
