/*
 * Holds one temporary folder for the test program, which SetUp makes the home and working folder
 * and TearDown removes; outside that span temporaryHome() gives an empty text.
 */
#include "temporaryhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace zktest {

namespace {

std::unique_ptr<QTemporaryDir> folder;

} // namespace

void TemporaryHomeEnvironment::SetUp()
{
    folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder->isValid());
    qputenv("HOME", QFile::encodeName(folder->path()));
    ASSERT_TRUE(QDir::setCurrent(folder->path()));
}

void TemporaryHomeEnvironment::TearDown()
{
    // Steps out of the folder before it is removed.
    QDir::setCurrent(QDir::rootPath());
    folder.reset();
}

QString temporaryHome() { return folder ? folder->path() : QString(); }

} // namespace zktest
