/*
 * Translates between list items and the state stored in the pin's configuration. The state items
 * carry their key as user data; the first item carries none and stands for a null state. Showing a
 * stored state runs with signals blocked, while a changed index goes through
 * pinConfigStateChanged(), which writes the configuration first and then calls configChanged().
 */
#include "raduvore/ui/pinconfigstatedropdown.h"

#include "raduvore/logic/framework/imainwindow.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/project/pinconfig.h"

#include <QIcon>
#include <QSignalBlocker>

namespace chip_config {

PinConfigStateDropdown::PinConfigStateDropdown(IMainWindow *mainWindow, PinConfig *pinConfig) :
    QComboBox(nullptr), m_mainWindow(mainWindow), m_pinConfig(pinConfig)
{
    addItem(QIcon(), QStringLiteral("Use default value"));
    for (const PinConfigState *state : PinConfigState::getAll())
        addItem(QIcon(), QString::fromLatin1(state->getDescription().c_str()),
                QString::fromLatin1(state->getKey().c_str()));
    showStoredState();
    // Connected last, because filling the empty box already moves its index from -1 to 0.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PinConfigStateDropdown::pinConfigStateChanged);
}

void PinConfigStateDropdown::selectDefault() { setCurrentIndex(0); }

void PinConfigStateDropdown::showStoredState()
{
    const PinConfigState *chosen = m_pinConfig->getPinConfigState();
    const int index = chosen ? findData(QString::fromLatin1(chosen->getKey().c_str()), Qt::UserRole,
                                        Qt::MatchExactly | Qt::MatchCaseSensitive)
                             : 0;
    // Without the blocker, showing a state would store it again and report a change.
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
}

void PinConfigStateDropdown::pinConfigStateChanged()
{
    if (currentIndex() < 0)
        return;
    const QVariant stateKey = currentData();
    if (stateKey.isValid())
        m_pinConfig->setPinConfigState(PinConfigState::getByKey(stateKey.toString().toLatin1().toStdString()));
    else
        m_pinConfig->setPinConfigState(nullptr);
    m_mainWindow->configChanged();
}

} // namespace chip_config
