// Every GLib function a program of the suite calls comes from GLib's own libraries. The emulator behind the
// commander's simulated kit carries a private copy of some GLib functions (and of zlib's crc32): were it
// visible, the libraries that the GTK platform theme brings in (GNOME and XFCE desktops) would mix the two
// copies, and the program would crash at start-up. Each program runs under that theme, without a display
// (the window programs end there), with the dynamic linker reporting every binding it makes (LD_BIND_NOW,
// LD_DEBUG=bindings): no g_* function binds outside GLib, and nothing but the emulator's uc_* interface
// binds into the emulator's library.

#include "programrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Program
{
    const char *name;
    const char *path;
    bool window; // loads Qt's platform theme, and with it GTK
};

void PrintTo(const Program &program, std::ostream *os) { *os << program.name; }

// The bindings of a run that matter here, each "<file> -> <file>: <symbol>".
struct Bindings
{
    int fromGtk = 0; // g_* functions of GTK's library bound to GLib's
    QStringList outsideGLib;
    QStringList intoEmulator; // other than its uc_* functions
};

bool isGLib(const QString &file)
{
    static const QRegularExpression glib(QStringLiteral("/lib(glib|gobject|gio|gmodule|gthread)-2\\.0\\.so[.0-9]*$"));
    return glib.match(file).hasMatch();
}

// Reads the dynamic linker's reports in `folder`, one file per process: lines such as
// "binding file /lib/libgtk-3.so.0 [0] to /lib/libglib-2.0.so.0 [0]: normal symbol `g_free'".
Bindings bindingsIn(const QString &folder)
{
    static const QRegularExpression binding(
        QStringLiteral("binding file (\\S+) \\[\\d+\\] to (\\S+) \\[\\d+\\]: \\w+ symbol `([^']+)'"));
    Bindings found;
    const QDir reports(folder);
    for (const QString &name : reports.entryList(QDir::Files)) {
        QFile report(reports.filePath(name));
        if (!report.open(QIODevice::ReadOnly))
            continue;
        while (!report.atEnd()) {
            const QByteArray line = report.readLine();
            const bool gFunction = line.contains("symbol `g_");
            if (!gFunction && !line.contains("unicorn"))
                continue;
            const QRegularExpressionMatch match = binding.match(QString::fromLocal8Bit(line));
            if (!match.hasMatch())
                continue;
            const QString to = match.captured(2);
            const QString symbol = match.captured(3);
            const QString described = QStringLiteral("%1 -> %2: %3").arg(match.captured(1), to, symbol);
            if (to.contains(QLatin1String("unicorn")) && !symbol.startsWith(QLatin1String("uc_")))
                found.intoEmulator << described;
            if (!gFunction)
                continue;
            if (!isGLib(to))
                found.outsideGLib << described;
            else if (match.captured(1).contains(QLatin1String("/libgtk-3.so")))
                ++found.fromGtk;
        }
    }
    return found;
}

class GlibSymbolsTest : public testing::TestWithParam<Program>
{};

TEST_P(GlibSymbolsTest, EveryGFunctionComesFromGLibUnderTheGtkTheme)
{
    const Program program = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString reports = home.filePath(QStringLiteral("bindings"));
    ASSERT_TRUE(QDir().mkpath(reports));
    zktest::RunOptions options;
    options.timeoutMs = 120000;
    options.environment = {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                           {QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3")},
                           {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")},
                           {QStringLiteral("HOME"), home.path()},
                           {QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config"))},
                           {QStringLiteral("LD_BIND_NOW"), QStringLiteral("1")},
                           {QStringLiteral("LD_DEBUG"), QStringLiteral("bindings")},
                           {QStringLiteral("LD_DEBUG_OUTPUT"), reports + QStringLiteral("/ld")}};
    const zktest::ProgramRun run = zktest::runProgram(QString::fromLocal8Bit(program.path), {}, options);
    ASSERT_TRUE(run.finished) << run;
    EXPECT_FALSE(run.crashed) << run;

    Bindings bindings = bindingsIn(reports);
    // Another library's calls first: the emulator's calls of its own copy say less.
    const auto ownCall = [](const QString &described) {
        const int arrow = described.indexOf(QLatin1String(" -> "));
        return described.mid(arrow + 4).startsWith(described.left(arrow) + QLatin1Char(':'));
    };
    std::stable_partition(bindings.outsideGLib.begin(), bindings.outsideGLib.end(),
                          [&ownCall](const QString &described) { return !ownCall(described); });
    EXPECT_TRUE(bindings.outsideGLib.isEmpty())
        << bindings.outsideGLib.size() << " g_* functions bound outside GLib, the first:\n"
        << bindings.outsideGLib.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(bindings.intoEmulator.isEmpty())
        << bindings.intoEmulator.size() << " bindings into the emulator's library, the first:\n"
        << bindings.intoEmulator.mid(0, 20).join(QLatin1Char('\n')).toStdString();
    if (program.window) {
        EXPECT_GT(bindings.fromGtk, 100) << "the GTK platform theme did not load";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, GlibSymbolsTest,
                         testing::Values(Program{"zKCommander", ZKCOMMANDER, true},
                                         Program{"zKRaduvore", ZKRADUVORE, true},
                                         Program{"zKDezuruvZovovover", ZKDEZURUVZOVOVOVER, true},
                                         Program{"cpquery", CPQUERY, false}),
                         [](const testing::TestParamInfo<Program> &run) { return std::string(run.param.name); });

} // namespace
