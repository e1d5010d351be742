// The LESENSE setup function as the adaptor hands it to the generator, put through the target
// compiler against the stand-in header.

#include "lesense_fixture.h"
#include "target_compiler.h"

#include "raduvore/ccode/ccode.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>

using namespace chip_config;
using lesense_fixture::LesenseTest;

namespace {

// The adaptor's include line, function definition and call, the call inside an init function.
QByteArray wrapped(CCode *code)
{
    // Printed in this order because C needs the includes and the function definition ahead of the
    // call. The call is printed at indent level 1, which yields the line "  LESENSE_setup();" that
    // the test looks for.
    std::ostringstream out;
    code->printIncludes(out);
    code->printDefinitions(out);
    out << "\nvoid zKRaduvore_Init(void)\n{\n";
    code->print(out, 1);
    out << "}\n";
    return QByteArray::fromStdString(out.str());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QFile::write returns the byte count or -1, so a short write counts as failure too. The file
    // is closed when it leaves scope, so the compiler later reads complete contents.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class LesenseCompile : public LesenseTest
{
protected:
    void SetUp() override
    {
        LesenseTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
    }

    // Writes the current setup function as a C file and returns its path.
    QString source(const QString &name)
    {
        const QByteArray text = wrapped(adaptor()->generateCode());
        const QString path = m_folder.filePath(name + QStringLiteral(".c"));
        EXPECT_TRUE(writeFile(path, text));
        // Kept in call order, because the tests pick texts by index.
        m_texts.push_back(text);
        return path;
    }

    // Every setting that the code writes, at its k-th option where it has one; switches and
    // numbers alternate between two values. Channel 0 keeps alternative excitation on, so the
    // pins are written too.
    void chooseRound(int k)
    {
        for (Parameter *p : logic()->parameters()) {
            const QString name = p->name();
            // Both flags keep their state through the rounds, so the loop changes neither which
            // channels are enabled nor which ones copy.
            if (name.endsWith(QLatin1String(".enaScanCh")) || name.endsWith(QLatin1String(".chConfOwn")))
                continue;
            if (p->type() == QLatin1String("enum")) {
                // Past its last option an enum keeps the value of an earlier round: with two
                // options it takes option 1 in round 1 and holds it through round 7.
                if (k < p->options().size())
                    p->setValue(p->options()[k].value);
            } else if (p->type() == QLatin1String("bool")) {
                // The name length shifts the phase, so switches differ within a round: in round 0
                // "invACMP0" (8 letters) gets 0 and "bufOverWr" (9 letters) gets 1.
                p->setValue(QString::number((k + int(name.size())) % 2));
            } else {
                p->setValue(k % 2 ? p->max() : p->min());
            }
        }
        // Must follow the loop, which sets this switch to 0 in even rounds, its name being 12
        // letters long.
        logic()->getChannelParams()[0][LesenseLogic::UseAltEx]->setValue(QStringLiteral("1"));
        // Round 0 enables CH0, CH3, CH6 and so on; round 1 enables CH2, CH5, CH8 and so on.
        for (int n = 0; n < 16; ++n)
            setSignal(QStringLiteral("CH%1").arg(n), (n + k) % 3 == 0);
        for (int n = 0; n < 8; ++n)
            setSignal(QStringLiteral("ALTEX%1").arg(n), (n + k) % 2 == 0);
    }

    QTemporaryDir m_folder;
    std::vector<QByteArray> m_texts;
};

TEST_F(LesenseCompile, EveryCasePassesTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    QStringList sources;
    sources << source(QStringLiteral("constructor_defaults"));
    {
        std::unique_ptr<QWidget> editor(buildEditor());
        sources << source(QStringLiteral("editor_defaults"));
    }
    // The next use of the logic makes a new one, which reads the values stored below.
    dropLogic();
    store("ch0.useAltEx", "1");
    store("ch1.enaScanCh", "1");
    store("altExMap", "lesenseAltExMapALTEX");
    store("altEx2.idleConf", "lesenseAltExPinIdleHigh");
    setSignal(QStringLiteral("ALTEX2"), true);
    sources << source(QStringLiteral("alternative_excitation"));
    dropLogic();
    store("ch0.chConfOwn", "0");
    sources << source(QStringLiteral("channel0_copies"));
    // Four texts come before the rounds, so round k is m_texts[4 + k]. Eight rounds reach the last
    // option of the longest lists, the prescalers and PRS channels.
    for (int k = 0; k < 8; ++k) {
        chooseRound(k);
        sources << source(QStringLiteral("round%1").arg(k));
    }
    for (const QByteArray &text : m_texts)
        EXPECT_TRUE(text.contains("#include \"qx_lesense.h\"\n") && text.contains("  LESENSE_setup();\n"));
    EXPECT_TRUE(m_texts[2].contains("LESENSE_AltExConfig(&confAltEx);"));
    EXPECT_TRUE(m_texts[4].contains("lesenseBufTrigHalf;") && m_texts[5].contains("lesenseBufTrigFull ;"));
    // Index 7 is round 3, which picks the fourth idle mode. Only channels 0 to 3 and 12 to 15 have
    // one.
    EXPECT_TRUE(m_texts[7].contains("lesenseChPinIdleDACCh0;") && m_texts[7].contains("lesenseChPinIdleDACCh1;"));

    // All twelve files form one run, hence a single result.
    const std::vector<target_compiler::Run> results = target_compiler::check({sources});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].exitCode, 0) << results[0].output;
}

struct Misspelling
{
    const char *what;
    const char *written;
    const char *misspelled;
};

[[maybe_unused]] void PrintTo(const Misspelling &m, std::ostream *out) { *out << m.what; }

TEST_F(LesenseCompile, AMisspelledNameFailsTheTargetCompiler)
{
    SKIP_WITHOUT_TARGET_COMPILER();
    const Misspelling cases[] = {
        {"field", "init.coreCtrl.scanStart ", "init.coreCtrl.scanstart "},
        {"function", "LESENSE_ChannelConfig(", "LESENSE_ChannelConf("},
        {"enumerator", "lesenseClkLF;", "lesenseClockLF;"},
    };
    const QString written = source(QStringLiteral("as_written"));
    // Run 0 is the unaltered file. It has to compile, or a failure of the other runs would prove
    // nothing about the misspelling.
    std::vector<QStringList> runs{{written}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case starts from the unaltered text, so a file holds exactly one misspelling.
        QByteArray copy = m_texts[0];
        const int at = copy.indexOf(cases[i].written);
        ASSERT_GE(at, 0) << cases[i].what;
        copy.replace(at, int(std::strlen(cases[i].written)), cases[i].misspelled);
        const QString path = m_folder.filePath(QStringLiteral("case%1.c").arg(i));
        ASSERT_TRUE(writeFile(path, copy));
        runs.push_back({path});
    }
    const std::vector<target_compiler::Run> results = target_compiler::check(runs);
    ASSERT_EQ(results.size(), std::size(cases) + 1);
    EXPECT_EQ(results[0].exitCode, 0) << results[0].output;
    // Case i is at i + 1, behind the unaltered run.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(results[i + 1].exitCode, 0) << cases[i].what;
}

} // namespace
