#pragma once
// A page of the commander window against the simulated kit in simulated time: the studio and the program's
// settings in temporary folders, the connection opened, and helpers to follow the event loop.

#include "application.h"
#include "commander/jlink/connectionmanager.h"
#include "modaldriver.h"
#include "studiofolder.h"
#include "tests/commander/kitproto/simkitfixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

using zktest::processUntil;

inline QAbstractButton *buttonNamed(QWidget *parent, const QString &text)
{
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Clicks the dialog's Cancel once its worker reports `percent` progress. The worker then waits until the click is
// under way, so it lands mid-run however the threads are scheduled; a box the cancel opens is answered into
// `warning`.
template<typename Worker>
void cancelAtProgress(QDialog *dialog, Worker *worker, int percent, zktest::SeenBox *warning)
{
    struct State
    {
        std::atomic<bool> requested{false};
        std::atomic<bool> pressed{false};
    };
    auto state = std::make_shared<State>();
    QAbstractButton *cancel = buttonNamed(dialog, QStringLiteral("Cancel"));
    QObject::connect(cancel, &QAbstractButton::pressed, [state] { state->pressed = true; });
    QObject::connect(
        worker, &Worker::updateProgress, dialog,
        [state, dialog, cancel, percent, warning](int value) {
            if (value < percent || state->requested.exchange(true))
                return;
            QMetaObject::invokeMethod(
                dialog,
                [warning, cancel] {
                    zktest::answerBoxWhenShown(warning);
                    cancel->click();
                },
                Qt::QueuedConnection);
            while (!state->pressed)
                QThread::msleep(1);
        },
        Qt::DirectConnection);
}

class PageTest : public SimKitTest
{
protected:
    // Opens the kit and connects; the page made by `makePage` sees the connection's state change.
    void openKit(const ScenarioParts &parts, std::shared_ptr<commander::SimulatedClock> ownClock = nullptr)
    {
        start(parts, ownClock);
        m_connection = std::make_unique<ConnectionManager>();
        QObject::connect(m_connection.get(), &ConnectionManager::jlinkStateChange, [this](bool connected, bool) {
            if (!connected)
                ++m_disconnects;
        });
    }

    void TearDown() override
    {
        zktest::dropPendingAnswers();
        destroyPage();
        m_connection.reset();
        SimKitTest::TearDown();
    }

    // Each page test destroys its page here, before the kit goes.
    virtual void destroyPage() = 0;

    zktest::StudioFolder m_studio;
    QTemporaryDir m_work;
    std::unique_ptr<ConnectionManager> m_connection;
    int m_disconnects = 0; // a reconnect disconnects once
};
