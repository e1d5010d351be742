// The session file under the C locale and under a locale whose character set is Latin-1: text
// outside ASCII is still written as UTF-8 and reads back unchanged.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include "application.h"
#include "definitionsenvironment.h"
#include "sessionfile_support.h"

namespace {

::testing::Environment *const application = ::testing::AddGlobalTestEnvironment(new zktest::ApplicationEnvironment);
::testing::Environment *const definitions = ::testing::AddGlobalTestEnvironment(new DefinitionsEnvironment);

void microSignRoundTrip()
{
    const QString description = QStringLiteral("Sensor at 50 \u00b5A");
    State state(QStringLiteral("EM1"), QStringLiteral("Pellow"), description, 2.5, true, 5e-5);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("micro.zkb"));
    ASSERT_TRUE(SessionFile::write(path, QStringLiteral("\u00b5 session"), QStringLiteral("Pellow"),
                                   QStringLiteral("CR2016"), 1, 1, {&state}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_TRUE(bytes.contains("description=\"Sensor at 50 \xc2\xb5"
                               "A\""))
        << bytes.constData();
    EXPECT_TRUE(bytes.contains("sessionName=\"\xc2\xb5 session\"")) << bytes.constData();

    SessionFile session;
    ASSERT_EQ(readSession(bytes, &session), 0);
    EXPECT_EQ(session.sessionName, QStringLiteral("\u00b5 session"));
    const auto states = buildStates(session);
    ASSERT_EQ(states.size(), 1u);
    ASSERT_TRUE(states[0]);
    EXPECT_EQ(states[0]->description(), description);
    EXPECT_EQ(contentsOf(*states[0]), contentsOf(state));
}

TEST(SessionFileLocale, MicroSignRoundTripInTheCLocale)
{
    ASSERT_EQ(qgetenv("LC_ALL"), QByteArray("C"));
    microSignRoundTrip();
}

// Qt takes the C locale's character set for UTF-8; a Latin-1 locale is what a text stream
// without a codec of its own would follow.
TEST(SessionFileLocale, MicroSignRoundTripInALatin1Locale)
{
    QTextCodec *const previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    microSignRoundTrip();
    QTextCodec::setCodecForLocale(previous);
}

} // namespace
