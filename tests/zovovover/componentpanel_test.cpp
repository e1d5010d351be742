/*
 * Checks the settings panel a component builds once the panel builder is installed, which the
 * third global environment takes care of. A component hands out a layout item holding a
 * ConfigurationManager; a choice made in its combo box goes back into the component's settings, is
 * signalled by the component and reaches the receiver's refresh slot. The tests also load stored
 * choices first and check that building a panel, even twice, leaves them as they were.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDomDocument>
#include <QLayoutItem>
#include <QSignalSpy>
#include <QWidget>
#include <memory>

#include "application.h"
#include "componentpanelsenvironment.h"
#include "definitionsenvironment.h"
#include "zovovover/model/component.h"
#include "zovovover/model/definitionmanager.h"
#include "zovovover/ui/componentpanels.h"
#include "zovovover/ui/configurationmanager.h"

// The receiver of a settings panel's updates.
class RefreshCounter : public QObject
{
    Q_OBJECT
public:
    int m_refreshes = 0;
public slots:
    // The panel code can't know this class, so it has to reach the slot through the meta-object.
    // That is why the class needs Q_OBJECT and the moc include at the end of the file.
    void refresh() { ++m_refreshes; }
};

namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);
::testing::Environment *const panels = ::testing::AddGlobalTestEnvironment(new ComponentPanelsEnvironment);

// The caller owns the component, which must outlive the panels built from it here, as their
// choices are written back to it.
std::unique_ptr<Component> make(const char *family, const char *name)
{
    XmlElement *definition = DefinitionManager::component(QString::fromLatin1(family), QString::fromLatin1(name));
    EXPECT_NE(definition, nullptr) << family << " " << name;
    return std::make_unique<Component>(definition);
}

TEST(Component, ChoiceSettingsFromTheDefinition)
{
    const auto hfrco = make("Pellow", "HFRCO");
    EXPECT_TRUE(hfrco->hasConfiguration());
    EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")).toString(), QStringLiteral("14MHz"));
    EXPECT_FALSE(hfrco->isEnabled());

    RefreshCounter receiver;
    // The spy has to exist before the panel is built, or the changes made during the set-up would
    // go uncounted.
    QSignalSpy changes(hfrco.get(), &Component::valueChanged);
    // Deleting a layout item does not delete the widget it holds, so the item and the panel each
    // get their own owner.
    std::unique_ptr<QLayoutItem> item(hfrco->configurationWidget(&receiver));
    ASSERT_NE(item, nullptr);
    std::unique_ptr<QWidget> panel(item->widget());
    auto *manager = qobject_cast<ConfigurationManager *>(panel.get());
    ASSERT_NE(manager, nullptr);
    auto *box = manager->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown.append(box->itemText(i));
    EXPECT_EQ(shown, (QStringList{"1MHz", "7MHz", "11MHz", "14MHz", "21MHz", "28MHz"}));
    EXPECT_EQ(box->currentText(), QStringLiteral("14MHz"));
    EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")).toString(), QStringLiteral("14MHz"));
    // Setting the panel up already reported its two changes.
    EXPECT_EQ(receiver.m_refreshes, 2);
    EXPECT_EQ(changes.count(), 2);

    // Position 1 is 7MHz. One choice by the user makes exactly one refresh and one change signal.
    box->setCurrentIndex(1);
    EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")), QVariant(QStringLiteral("7MHz")));
    EXPECT_EQ(receiver.m_refreshes, 3);
    EXPECT_EQ(changes.count(), 3);
}

// Opening a component's panel changes none of its settings: the choice starts on the stored value, one that
// a session file holds outside the options included.
TEST(Component, APanelStartsOnTheStoredChoice)
{
    // In the last case the stored 3MHz is not among the six options of the definition. It is
    // appended as a seventh entry, so the box can show it without replacing it.
    const struct
    {
        const char *stored;
        QStringList offered;
    } cases[] = {
        {"28MHz", {"1MHz", "7MHz", "11MHz", "14MHz", "21MHz", "28MHz"}},
        {"1MHz", {"1MHz", "7MHz", "11MHz", "14MHz", "21MHz", "28MHz"}},
        {"3MHz", {"1MHz", "7MHz", "11MHz", "14MHz", "21MHz", "28MHz", "3MHz"}},
    };
    // A fresh component in each round keeps one case's stored choice out of the next.
    for (const auto &c : cases) {
        const auto hfrco = make("Pellow", "HFRCO");
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Component"));
        QDomElement settings = document.createElement(QStringLiteral("Configuration"));
        settings.setAttribute(QStringLiteral("Frequency"), QString::fromLatin1(c.stored));
        element.appendChild(settings);
        hfrco->loadConfiguration(element);

        // No receiver is given: a panel can be built without anyone listening for refreshes.
        std::unique_ptr<QLayoutItem> item(hfrco->configurationWidget(nullptr));
        ASSERT_NE(item, nullptr);
        std::unique_ptr<QWidget> panel(item->widget());
        auto *box = panel->findChild<QComboBox *>();
        ASSERT_NE(box, nullptr);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown.append(box->itemText(i));
        EXPECT_EQ(shown, c.offered) << c.stored;
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.stored));
        // Filling the box selects its first option for a moment, so a panel that did not return to
        // the stored value would turn 28MHz into 1MHz here.
        EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")), QVariant(QString::fromLatin1(c.stored)));
        // A second panel, as a second opening of the editor builds, changes nothing either.
        std::unique_ptr<QLayoutItem> again(hfrco->configurationWidget(nullptr));
        std::unique_ptr<QWidget> secondPanel(again->widget());
        EXPECT_EQ(hfrco->configurationValue(QStringLiteral("Frequency")), QVariant(QString::fromLatin1(c.stored)));
    }
}

} // namespace

#include "componentpanel_test.moc"
