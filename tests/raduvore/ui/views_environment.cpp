#include "views_environment.h"

#include "application.h"
#include "views_catalogue.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace views_test {

namespace {

std::unique_ptr<QTemporaryDir> folder;

class ViewsEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
        qputenv("HOME", QFile::encodeName(folder->path()));
        ASSERT_TRUE(QDir::setCurrent(folder->path()));
        views_catalogue::install();
    }
    void TearDown() override
    {
        QDir::setCurrent(QDir::rootPath());
        folder.reset();
    }
};

const testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
const testing::Environment *const viewsEnvironment = testing::AddGlobalTestEnvironment(new ViewsEnvironment);

} // namespace

QString workFolder() { return folder ? folder->path() : QString(); }

} // namespace views_test
