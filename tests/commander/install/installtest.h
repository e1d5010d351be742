/*
 * Runs the firmware install worker against a simulated kit and collects what it reports. startKit
 * brings up a scenario and a connected ConnectionManager. install then writes the package bytes to
 * a temporary file, runs the worker on it and returns the emitted signals as an InstallRecord, and
 * tree gives the kit's files for comparison. startKit has to come first, because install hands the
 * connection made there to the worker.
 */
#pragma once
// An install against the simulated kit: the package file, the connection, and what the worker reported.

#include "commander/install/installthread.h"
#include "commander/jlink/connectionmanager.h"
#include "packagewriter.h"
#include "tests/commander/kitproto/simkitfixture.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

// What the worker reported through its signals.
struct InstallRecord
{
    QStringList labels;
    QStringList errors;
    QList<int> progress;
    int completions = 0;
};

// Direct connections run the lambdas at the moment of the emit, so no event loop is needed and the
// entries keep the order of the emits. The record is held by pointer and has to stay alive while
// the worker can still emit.
inline void recordInstall(InstallThread *thread, InstallRecord *record)
{
    QObject::connect(
        thread, &InstallThread::updateLabel, thread, [record](const QString &t) { record->labels << t; },
        Qt::DirectConnection);
    QObject::connect(
        thread, &InstallThread::errorEncountered, thread, [record](const QString &t) { record->errors << t; },
        Qt::DirectConnection);
    QObject::connect(
        thread, &InstallThread::updateProgress, thread, [record](int p) { record->progress << p; },
        Qt::DirectConnection);
    QObject::connect(
        thread, &InstallThread::installComplete, thread, [record] { ++record->completions; }, Qt::DirectConnection);
}

// Kit scenario parts of a development kit 5121B with a few files of its own.
inline ScenarioParts kit5121B(const QString &extraKit = QString(), const QString &faults = QString())
{
    ScenarioParts parts;
    // extraKit gets its own line break, so a caller can pass a bare line. Cases that pass board_id
    // or restart_ms count on the earlier line winning over the default after it.
    parts.kit = extraKit + QStringLiteral("\nboard_id = 0x5121\nvariant = 1\nrestart_ms = 100\n");
    parts.files = QStringLiteral("\\appl\\old.bin = text:old\n\\FLASH\\keep.bin = text:keep\n");
    parts.faults = faults;
    return parts;
}

class InstallFixture : public SimKitTest
{
protected:
    void startKit(const ScenarioParts &parts, std::shared_ptr<commander::SimulatedClock> ownClock = nullptr,
                  const QString &stateFolder = QString())
    {
        start(parts, ownClock, stateFolder);
        m_connection = std::make_unique<ConnectionManager>();
        m_connection->jlinkConnect();
        ASSERT_TRUE(m_connection->isKitConnected());
    }

    QString writePackage(const QByteArray &bytes, const QString &name = QStringLiteral("package.qxz"))
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(packagewriter::writeFile(path, bytes));
        return path;
    }

    InstallRecord install(const QByteArray &bytes)
    {
        QFile file(writePackage(bytes));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        InstallThread thread(&file, m_connection.get());
        InstallRecord record;
        recordInstall(&thread, &record);
        // Calling run directly, not start, keeps the worker in this thread, so the record is
        // complete when run returns.
        thread.run();
        // The caller's file stays open.
        EXPECT_TRUE(file.isOpen());
        return record;
    }

    QMap<QString, QByteArray> tree()
    {
        QMap<QString, QByteArray> map;
        for (const auto &entry : files().entries())
            map.insert(entry.first, entry.second);
        return map;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ConnectionManager> m_connection;
};
