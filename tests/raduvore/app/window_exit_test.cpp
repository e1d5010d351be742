// The end of a project and of the window: an editor that has the focus when its project is closed
// finishes while the project still exists, and destroying the window takes every dialog of the project
// with it and ends the registration.

#include "modaldriver.h"
#include "views_catalogue.h"
#include "window_environment.h"

#include "raduvore/logic/framework/customlogic.h"
#include "raduvore/logic/framework/customlogicregistry.h"
#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/project/chipconfig.h"
#include "raduvore/model/project/moduleconfig.h"
#include "raduvore/reports/reportview.h"
#include "raduvore/ui/allpinconfigview.h"
#include "raduvore/ui/mainwindow.h"
#include "raduvore/ui/matrixview.h"
#include "raduvore/ui/moduleconfigview.h"
#include "raduvore/ui/pinconfigview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <vector>

using namespace chip_config;
using window_test::window;

namespace {

// An editor that stores its text in the module configuration when it loses the focus, as the
// settings editors do.
class StoringLogic : public CustomLogic
{
public:
    using CustomLogic::CustomLogic;
    QWidget *createWidget() override
    {
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("storingEditor"));
        // No context object: a call after the logic went would reach freed memory.
        QObject::connect(edit, &QLineEdit::editingFinished, [this, edit] {
            ++finished;
            storeValue("text", edit->text().toStdString());
        });
        return edit;
    }
    static int finished;
};

int StoringLogic::finished = 0;

CustomLogic *storingLogics(CustomLogicDelegate *delegate, ModuleConfig *config)
{
    return config->getModule()->getName() == "USART0" ? new StoringLogic(delegate, config) : nullptr;
}

TEST(WindowExit, ClosingWhileAnEditorHasTheFocusFinishesItFirst)
{
    const CustomLogicFactory previous = setCustomLogicFactory(storingLogics);
    Part *part = views_catalogue::part(views_catalogue::fullPart);
    window().newConfigForPart(part);
    window().show();
    window().showModuleConfig(part->getModule("USART0"));
    QPointer<ModuleConfigView> dialog = window().moduleConfigDialog(part->getModule("USART0"));
    ASSERT_TRUE(dialog);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("storingEditor"));
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(dialog);
    edit->setFocus();
    edit->setText(QStringLiteral("typed"));
    ASSERT_EQ(QApplication::focusWidget(), edit);

    QMetaObject::invokeMethod(&window(), "closeConfig");
    EXPECT_EQ(window().chipConfig(), nullptr);
    EXPECT_FALSE(dialog);
    // The editor finished once, before its project went; the sanitizer build sees any later use.
    EXPECT_EQ(StoringLogic::finished, 1);
    setCustomLogicFactory(previous);
    window().hide();
}

TEST(WindowExit, DestroyingTheWindowTakesTheDialogsAndTheRegistration)
{
    Part *part = views_catalogue::part(views_catalogue::fullPart);
    window().newConfigForPart(part);
    window().showPinConfig(part->getPartPins().front());
    window().showModuleConfig(part->getModule("USART0"));
    QMetaObject::invokeMethod(&window(), "showMatrixView");
    QMetaObject::invokeMethod(&window(), "showAllPinConfigView");
    QMetaObject::invokeMethod(&window(), "showCode");
    window().moduleReportAction()->trigger();
    window().pinReportAction()->trigger();
    const std::vector<QPointer<QWidget>> dialogs = {window().pinConfigDialog(part->getPartPins().front()),
                                                    window().moduleConfigDialog(part->getModule("USART0")),
                                                    window().matrixDialog(),
                                                    window().pinListDialog(),
                                                    window().codeViewer(),
                                                    window().reportViewer("Module Configuration Report"),
                                                    window().reportViewer("Pin Configuration Report")};
    for (const QPointer<QWidget> &dialog : dialogs)
        ASSERT_TRUE(dialog);
    ASSERT_EQ(IMainWindow::instance(), static_cast<IMainWindow *>(&window()));

    window_test::destroyWindow();
    for (size_t i = 0; i < dialogs.size(); ++i)
        EXPECT_FALSE(dialogs[i]) << i;
    EXPECT_EQ(IMainWindow::instance(), nullptr);

    // A new window may register again.
    {
        MainWindow second;
        EXPECT_EQ(IMainWindow::instance(), static_cast<IMainWindow *>(&second));
    }
    EXPECT_EQ(IMainWindow::instance(), nullptr);
}

} // namespace
