// The studio's installation folder and the folders derived from it.

#include "commander/app/studiosettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the functions that store the studio's install folder and derive other folders from it.
// The fixture redirects the per-user INI files of QSettings to a temporary folder before each test
// body, so written values land there and leave the user's own settings alone. The AppDataDir test
// needs no fixture because it depends on APPDATA.
class StudioSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The path is process-wide and applies to QSettings objects created afterwards, so it must
        // be set before the first read or write.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

    QTemporaryDir m_dir;
};

TEST_F(StudioSettings, NoStudioGivesEmptyFolders)
{
    EXPECT_TRUE(readInstallDir().isEmpty());
    EXPECT_TRUE(firmwareDir().isEmpty());
}

TEST_F(StudioSettings, FirmwareFolderIsBelowTheInstallFolder)
{
    writeInstallDir(QStringLiteral("C:/Vorsande/Studio/"));
    EXPECT_EQ(readInstallDir(), QStringLiteral("C:/Vorsande/Studio/"));
    EXPECT_EQ(firmwareDir(), QStringLiteral("C:/Vorsande/Studio/kits/firmware/"));
}

TEST_F(StudioSettings, FolderWithoutTrailingSeparatorIsUsedAsStored)
{
    writeInstallDir(QStringLiteral("/opt/studio"));
    // The subfolder is appended as plain text: "/opt/studio" + "kits/firmware/" gives no
    // separator.
    EXPECT_EQ(firmwareDir(), QStringLiteral("/opt/studiokits/firmware/"));
}

TEST_F(StudioSettings, ValueLivesInTheStudiosOwnIniFile)
{
    QSettings studio(m_dir.path() + QStringLiteral("/Vorsande/Corrasel Studio.ini"), QSettings::IniFormat);
    studio.setValue(QStringLiteral("General/install_dir"), QStringLiteral("D:/Studio/"));
    studio.sync();
    EXPECT_EQ(readInstallDir(), QStringLiteral("D:/Studio/"));
}

TEST(AppDataDir, BackslashesBecomeSlashes)
{
    qputenv("APPDATA", "C:\\Users\\me\\AppData\\Roaming");
    EXPECT_EQ(appDataDir(), QStringLiteral("C:/Users/me/AppData/Roaming/vorsande/"));
    qunsetenv("APPDATA");
    // Without APPDATA the base is "../", and "/vorsande/" is still appended, hence the double
    // slash.
    EXPECT_EQ(appDataDir(), QStringLiteral("..//vorsande/"));
}

} // namespace
