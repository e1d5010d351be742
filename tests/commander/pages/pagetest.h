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
#include <QTemporaryDir>
#include <QWidget>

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

class PageTest : public SimKitTest
{
protected:
    // Opens the kit and connects; the page made by `makePage` sees the connection's state change.
    void openKit(const ScenarioParts &parts, std::shared_ptr<commander::SimulatedClock> ownClock = nullptr)
    {
        start(parts, ownClock);
        connection = std::make_unique<ConnectionManager>();
        QObject::connect(connection.get(), &ConnectionManager::jlinkStateChange, [this](bool connected, bool) {
            if (!connected)
                ++disconnects;
        });
    }

    void TearDown() override
    {
        zktest::dropPendingAnswers();
        destroyPage();
        connection.reset();
        SimKitTest::TearDown();
    }

    // Each page test destroys its page here, before the kit goes.
    virtual void destroyPage() = 0;

    zktest::StudioFolder studio;
    QTemporaryDir work;
    std::unique_ptr<ConnectionManager> connection;
    int disconnects = 0; // a reconnect disconnects once
};
