// Prints the time the simulated kit takes to open the worst scenarios within its reader's bounds, and to
// refuse those past them:
// - basic.ini with 16,380 more kit files (as many as the kit holds) of 509 characters whose case-folded
//   names share one Qt string hash under every seed, against the same with names of distinct hashes: the
//   [files] checks and the kit's file tree hash the names under the process's key, so both take the same
//   time (Qt's own hash would put every name into one bucket: its time on the same names is printed too);
// - 1,001 and 800,001 [probe] sections of count = 1000, refused at the second section.

#include "benchtiming.h"
#include "collidingnames.h"
#include "commander/clock/clock.h"
#include "commander/simkit/boardcontroller.h"
#include "commander/simkit/simkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Names = 16380;
constexpr int NameLength = 509;
constexpr int Rounds = 3;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString written(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

// basic.ini with a root file for each name.
QByteArray withKitFiles(const QByteArray &basic, const QStringList &names)
{
    QByteArray text = basic + "\n[files]\n";
    for (const QString &name : names)
        text += '\\' + name.toLatin1() + " = text:x\n";
    return text;
}

// Names of the same length and characters, of distinct hashes: a number in the letters a to j at the end.
QStringList distinctNames()
{
    QStringList names;
    for (int i = 0; i < Names; ++i) {
        QString name(NameLength, QLatin1Char('`'));
        for (int n = i, at = NameLength - 1; n > 0; n /= 10, --at)
            name[at] = QLatin1Char(char('a' + n % 10));
        names.append(name);
    }
    return names;
}

// Reads the scenario and builds the kit from it, then looks every kit file up; milliseconds, median of
// the rounds.
double openMs(const QString &path, const QStringList &names)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = bench::Clock::now();
        simkit::Scenario scenario;
        QString error;
        if (!simkit::Scenario::fromFile(path, &scenario, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
        simkit::SimKit kit(scenario, std::make_shared<commander::SimulatedClock>(), QString());
        simkit::KitFileSystem &files = kit.boardController().files();
        for (const QString &name : names) {
            if (!files.exists(QLatin1Char('\\') + name.toUpper())) {
                std::fprintf(stderr, "the kit lacks a file\n");
                std::exit(1);
            }
        }
        times.push_back(bench::millisecondsSince(start));
    }
    return bench::median(times);
}

// Qt's own string hash on the names: a table of them.
double qtHashMs(const QStringList &names)
{
    const auto start = bench::Clock::now();
    QHash<QString, int> table;
    for (const QString &name : names)
        table.insert(name, 0);
    return bench::millisecondsSince(start);
}

// Reads a scenario that is refused; milliseconds and the message.
double refuseMs(const QString &path, QString *message)
{
    const auto start = bench::Clock::now();
    simkit::Scenario scenario;
    if (simkit::Scenario::fromFile(path, &scenario, message)) {
        std::fprintf(stderr, "%s was read\n", qPrintable(path));
        std::exit(1);
    }
    return bench::millisecondsSince(start);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    const QByteArray basic = fileBytes(QStringLiteral(ZK_SCENARIO_DIR "/basic.ini"));
    if (!dir.isValid() || basic.isEmpty()) {
        std::fprintf(stderr, "no temporary folder, or no basic.ini\n");
        return 1;
    }

    const QStringList colliding = colliding::names(Names, NameLength, QLatin1Char('`'), 4);
    const QStringList distinct = distinctNames();
    const QString distinctPath = written(dir, "distinct.ini", withKitFiles(basic, distinct));
    std::printf("basic.ini and %d kit files of %d characters:\n", Names, NameLength);
    std::printf("  distinct hashes:        open %8.1f ms   (Qt's string hash on the names: %7.1f ms)\n",
                openMs(distinctPath, distinct), qtHashMs(distinct));
    if (colliding.isEmpty()) {
        std::printf("  one Qt string hash:     none here (Qt's string hash is no CRC32C on this processor)\n");
    } else {
        const QString collidingPath = written(dir, "colliding.ini", withKitFiles(basic, colliding));
        std::printf("  one Qt string hash:     open %8.1f ms   (Qt's string hash on the names: %7.1f ms)\n",
                    openMs(collidingPath, colliding), qtHashMs(colliding));
    }

    for (const int sections : {1001, 800001}) {
        const QString path = written(dir, "probes.ini", QByteArray("[probe]\ncount=1000\n").repeated(sections));
        QString message;
        const double ms = refuseMs(path, &message);
        std::printf("%d [probe] sections of count = 1000 (%lld bytes): refused in %.1f ms: %s\n", sections,
                    static_cast<long long>(QFileInfo(path).size()), ms,
                    qPrintable(message.mid(message.lastIndexOf(QLatin1String("line ")))));
    }
    return 0;
}
