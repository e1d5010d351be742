// The main window's refresh after an edit, for the built-in part with the most pins, every module on,
// with the drawing, the boxes, the pin matrix, the pin list and three pin dialogs open: the time from
// configChanged until the posted refresh has returned, unchanged and after a module moved to another
// location, and each view's share of one refresh.
//   refresh_bench [rounds]

#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/project/allconnections.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/allpinconfigview.h"
#include "raduvore/ui/mainwindow.h"
#include "raduvore/ui/matrixview.h"
#include "raduvore/ui/moduleoverview.h"
#include "raduvore/ui/packageview.h"
#include "raduvore/ui/pinconfigview.h"

#include "bench/benchtiming.h"

#include <QApplication>
#include <QTimer>

#include <gc/gc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace chip_config;

namespace {

using bench::Clock;
using bench::median;
using bench::millisecondsSince;

// Measures how long a window takes to bring its views up to date when its configuration changes.
// The main function loads the storage, picks a part, opens the views and then times three things
// in turn: the whole refresh, the building of an AllConnections snapshot, and the restyling of
// single views from that snapshot. Each figure goes through medianOf, which runs a step repeatedly
// and keeps the median. The window and its configuration are shared by all the measurements, so
// their order matters: the unchanged refresh is timed before a module is moved, and the snapshot
// is built before the views that read it.
Part *partWithMostPins(Storage *storage)
{
    Part *most = nullptr;
    for (Part *part : storage->getParts()) {
        // The strict comparison keeps the earlier part on a tie, and the null check lets the first
        // part in; with no parts the result stays null.
        if (!most || part->getPartPins().size() > most->getPartPins().size())
            most = part;
    }
    return most;
}

// The first module with more than one location, so that moving it changes the routing.
ModuleConfig *movableModule(ChipConfig *chipConfig)
{
    for (ModuleConfig *moduleConfig : chipConfig->getModuleConfigs()) {
        if (moduleConfig->getModule()->getPinConfigurations().size() > 1)
            return moduleConfig;
    }
    return nullptr;
}

// Times each call separately, so one slow round, such as the first, shifts the median little. The
// rounds must be at least 1 for there to be a time to take the median of; main clamps its argument
// for this.
double medianOf(int rounds, const std::function<void()> &step)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const Clock::time_point start = Clock::now();
        step();
        times.push_back(millisecondsSince(start));
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    GC_INIT();
    qInstallMessageHandler(bench::dropDebugMessages);
    // Qt reads the platform when QApplication is constructed, so the variable must be set before
    // that. A value already in the environment wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without an argument 20 rounds run; "0" or a text that is no number gives 0 from atoi and is
    // raised to 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QApplication application(argc, argv);
    Storage *storage = loadStorage();
    Storage::setGlobal(storage);

    MainWindow window;
    window.resize(1000, 800);
    window.show();
    Part *part = partWithMostPins(storage);
    window.newConfigForPart(part);
    window.enableAll(false);
    QMetaObject::invokeMethod(&window, "showMatrixView");
    QMetaObject::invokeMethod(&window, "showAllPinConfigView");
    std::vector<PinConfigView *> pinDialogs;
    for (PartPin *pin : part->getPartPins()) {
        // Takes the first three GPIO pins in the part's order, or fewer if the part has fewer.
        if (pin->isGpio() && pinDialogs.size() < 3) {
            window.showPinConfig(pin);
            pinDialogs.push_back(window.pinConfigDialog(pin));
        }
    }
    // Handles the events left over from opening the views, so that they don't count towards the
    // first timed round.
    QCoreApplication::processEvents();

    auto refresh = [&window] {
        // The posted lambda holds a reference to this local, which stays valid because the loop
        // below leaves only after the lambda has run.
        bool done = false;
        window.configChanged();
        // Posted after the refresh, so it runs once the refresh has returned.
        QTimer::singleShot(0, [&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    const double whole = medianOf(rounds, refresh);
    ModuleConfig *moved = movableModule(window.chipConfig());
    const auto &locations = moved->getModule()->getPinConfigurations();
    int round = 0;
    const double afterMove = medianOf(rounds, [&] {
        // The index alternates 1, 0, 1, 0 over the rounds, so from the second round on each one
        // asks for a different location than the round before. The call is part of the timed step.
        moved->setPinConfiguration(locations[size_t(++round % 2)]);
        refresh();
    });

    AllConnections *snapshot = nullptr;
    const double snapshotTime = medianOf(rounds, [&window, &snapshot] {
        // Frees the previous round's snapshot, a null pointer in the first round, so only the last
        // one survives for the views below. From the second round on the figure includes this
        // deletion.
        delete snapshot;
        snapshot = new AllConnections(window.chipConfig());
    });
    // The lambdas capture by reference and run only in the printing loop, where the snapshot still
    // exists.
    const struct
    {
        const char *name;
        std::function<void()> refresh;
    } views[] = {
        {"module boxes", [&] { Q_EMIT window.moduleOverviewWidget()->styleColor(snapshot); }},
        {"package drawing", [&] { window.packageDrawing()->styleColor(snapshot); }},
        {"pin matrix", [&] { window.matrixDialog()->styleColor(snapshot); }},
        {"pin list", [&] { window.pinListDialog()->styleColor(snapshot); }},
        {"three pin dialogs",
         [&] {
             // The slot is looked up by name at run time, so a renamed slot or a changed argument
             // type would not be caught by the compiler.
             for (PinConfigView *dialog : pinDialogs)
                 QMetaObject::invokeMethod(dialog, "styleColor", Q_ARG(AllConnections *, snapshot));
         }},
    };

    std::printf("Refresh of %s (%d pins), every module on, %d rounds (median)\n", part->getName().c_str(),
                int(part->getPartPins().size()), rounds);
    std::printf("  configChanged to refreshed: %8.2f ms (goal: under 100 ms)\n", whole);
    std::printf("  %-27s %8.2f ms\n", ("after moving " + moved->getModule()->getName() + ":").c_str(), afterMove);
    std::printf("  routing snapshot:           %8.2f ms\n", snapshotTime);
    for (const auto &view : views)
        std::printf("  %-27s %8.2f ms\n", (std::string(view.name) + ":").c_str(), medianOf(rounds, view.refresh));
    // Must stay after the loop above, whose steps are still handing the snapshot to the views.
    delete snapshot;
    window.setClean();
    return 0;
}
