// The generated text of every built-in part with every module switched on, put through the target
// compiler's syntax check, and its independence of collections during generation.

#include "app_environment.h"

#include "raduvore/ccode/ccode.h"
#include "raduvore/ccode/chardcode.h"
#include "raduvore/codegen/initcodegenerator.h"
#include "raduvore/model/part.h"
#include "raduvore/model/storage.h"
#include "raduvore/ui/mainwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gc/gc.h>
#include <gc/gc_cpp.h>

#include <memory>
#include <sstream>
#include <vector>

using namespace chip_config;
using app_test::window;

namespace {

QByteArray generatedWithEverythingOn(Part *part)
{
    app_test::resetWindow();
    window().newConfigForPart(part);
    window().enableAll(true);
    return window().generateCode();
}

// Declarations of the names a text uses beyond the hand-written stub: instances of peripherals
// other than CMU and GPIO, the clock names and the register field values. Field names and the
// shapes of the statements stay the compiler's to check.
QByteArray partHeader(const QByteArray &code)
{
    const QString text = QString::fromLatin1(code);
    QSet<QString> instances, clocks, values;
    auto collect = [&text](const char *pattern, QSet<QString> &into) {
        QRegularExpressionMatchIterator it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(text);
        while (it.hasNext())
            into.insert(it.next().captured(1));
    };
    collect(R"(\b([A-Z][A-Z0-9]*)->)", instances);
    collect(R"(\b(cmuClock_[A-Za-z0-9_]+)\b)", clocks);
    collect(R"((?<![A-Za-z0-9_])(_?[A-Z][A-Z0-9]*_[A-Z0-9_]*[A-Z0-9])(?![A-Za-z0-9_(]))", values);
    instances.remove(QStringLiteral("CMU"));
    instances.remove(QStringLiteral("GPIO"));

    QStringList sorted;
    QByteArray header = "#ifndef QX_PART_H\n#define QX_PART_H\n";
    sorted = instances.values();
    sorted.sort();
    unsigned address = 0x40010000u;
    for (const QString &name : sorted) {
        header += QStringLiteral("#define %1 ((Peripheral_TypeDef *) 0x%2UL)\n")
                      .arg(name)
                      .arg(address, 8, 16, QLatin1Char('0'))
                      .toLatin1();
        address += 0x400;
    }
    sorted = clocks.values();
    sorted.sort();
    header += "typedef enum\n{\n";
    for (const QString &name : sorted)
        header += "    " + name.toLatin1() + ",\n";
    header += "    cmuClock_Count\n} CMU_Clock_TypeDef;\n";
    sorted = values.values();
    sorted.sort();
    for (const QString &name : sorted)
        header += "#define " + name.toLatin1() + " 0x1UL\n";
    return header + "#endif\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(GeneratedCode, EveryBuiltInPartWithEveryModuleOnPassesTheTargetCompiler)
{
    const QString compiler = QString::fromUtf8(ARM_GCC);
    if (!QFileInfo(compiler).isExecutable())
        GTEST_SKIP() << "arm-none-eabi-gcc is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const QStringList flags{"-fsyntax-only",    "-std=c99", "-mcpu=cortex-m3",
                            "-mthumb",          "-Wall",    "-Wextra",
                            "-pedantic-errors", "-Werror",  "-I" + QString::fromUtf8(STUB_HEADERS)};
    const auto &parts = app_test::storage()->getParts();
    ASSERT_FALSE(parts.empty());
    // Parts that differ only in their name (the flash sizes of one part row) give the same text
    // apart from the header comment: one compiler run serves them all.
    QSet<QByteArray> seen;
    QStringList sources;
    for (Part *part : parts) {
        const QByteArray code = generatedWithEverythingOn(part);
        ASSERT_TRUE(code.contains("void zKRaduvore_Init(void)")) << part->getName();
        const QByteArray name = QByteArray::fromStdString(part->getName());
        if (seen.contains(QByteArray(code).replace(name, "PART")))
            continue;
        seen.insert(QByteArray(code).replace(name, "PART"));
        // Each part has a folder of its own for its own qx_part.h.
        const QString partFolder = folder.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkpath(partFolder));
        const QString source = partFolder + QStringLiteral("/startup.c");
        ASSERT_TRUE(writeFile(source, code));
        ASSERT_TRUE(writeFile(partFolder + QStringLiteral("/qx_part.h"), partHeader(code)));
        sources << source;
    }

    // A few compiler runs at a time.
    const int parallel = 4;
    for (int first = 0; first < sources.size(); first += parallel) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = first; i < std::min(int(sources.size()), first + parallel); ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setProcessChannelMode(QProcess::MergedChannels);
            runs.back()->start(compiler, QStringList(flags) << "-I" + QFileInfo(sources[i]).path() << sources[i]);
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::string source = sources[first + int(i)].toStdString();
            ASSERT_TRUE(runs[i]->waitForFinished(120000)) << source;
            EXPECT_EQ(runs[i]->exitCode(), 0) << source << "\n" << runs[i]->readAll().constData();
        }
    }
    EXPECT_GT(sources.size(), 1);
    app_test::resetWindow();
}

TEST(GeneratedCode, CollectionsBetweenBuildingAndPrintingChangeNothing)
{
    for (Part *part : app_test::storage()->getParts()) {
        const QByteArray expected = generatedWithEverythingOn(part);
        const CCode *root = InitCodeGenerator().generate(window().chipConfig());
        // Garbage of the tree's own kind, so that wrongly freed nodes would be reused at once.
        for (int round = 0; round < 3; ++round) {
            GC_gcollect();
            for (int i = 0; i < 1000; ++i)
                (void)new CHardCode("garbage that takes the place of freed nodes");
        }
        GC_gcollect();
        std::ostringstream text;
        root->print(text, -1);
        EXPECT_EQ(QByteArray::fromStdString(text.str()), expected) << part->getName();
    }
    app_test::resetWindow();
}

} // namespace
