// The calculator's debug trace: written to "zk.xo" only when that category's debug level is on.

#include "xo_messages.h"

#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/oscillatorconfig.h"
#include "raduvore/xo/oscillatorloader.h"
#include "raduvore/xo/oscillatormapper.h"
#include "raduvore/xo/oscillatormapping.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A path into the Qt resources, so the numbers expected below depend on the data built into the
// program and not on a file on disk.
const QString dataResource = QStringLiteral(":/configuration/xodata.xml");

std::string joined(const QStringList &messages) { return messages.join(QLatin1Char('\n')).toStdString(); }

Oscillator *lfxoKpdAtDefaults(const OscillatorLoader &loader)
{
    Oscillator *oscillator = loader.find(QStringLiteral("LFXO-KP-D"));
    // Set explicitly so that the expected trace does not rest on the object's initial values; all
    // four reappear in the second message.
    oscillator->setFrequency(32768);
    oscillator->setC1(2.5e-11);
    oscillator->setC2(2.5e-11);
    oscillator->setC0(5e-12);
    return oscillator;
}

TEST(Trace, OneRunWritesTwoMessagesFifteenPerPairAndTwo)
{
    const OscillatorLoader loader(dataResource);
    Oscillator *oscillator = lfxoKpdAtDefaults(loader);
    XoMessages log;
    oscillator->simulate();
    const QStringList &m = log.messages();
    // A pair gives 15 messages: seven for each of its two corners and one for its loss. Two pairs
    // with two opening and two closing messages make 34, and the check is fatal because the lines
    // below index up to 33.
    ASSERT_EQ(m.size(), 2 + 15 * 2 + 2) << joined(m);

    EXPECT_EQ(m[0], QStringLiteral("\"Running simulation for LFXO-KP-D\""));
    EXPECT_EQ(m[1], QStringLiteral("\"f = 32768, C1 = 2.5e-11, C2 = 2.5e-11, C0 = 5e-12\""));
    // First pair, first corner: gmMin with the maximal output resistance; 2 pi 32768 = 205887.4...
    EXPECT_EQ(m[2], QStringLiteral("\"Current params: gm = 1.795e-05, Rout = 3.7e+06, R1 = 1.7564e+07\""));
    EXPECT_EQ(m[3], QStringLiteral("\"w = 205887\""));
    // For the impedances only the start of the text is compared, so their digits are not tied
    // down. This one must also have a zero real part and a negative imaginary part.
    EXPECT_TRUE(m[4].startsWith(QLatin1String("\"Z1 = (0, -"))) << m[4].toStdString();
    EXPECT_TRUE(m[5].startsWith(QLatin1String("\"Z3 = ("))) << m[5].toStdString();
    EXPECT_TRUE(m[6].startsWith(QLatin1String("\"Z2 = ("))) << m[6].toStdString();
    EXPECT_TRUE(m[7].startsWith(QLatin1String("\"ZC = ("))) << m[7].toStdString();
    EXPECT_EQ(m[8], QStringLiteral("\"Rlossmax = 256374\""));
    // Second corner: gmMax with the minimal output resistance.
    EXPECT_EQ(m[9], QStringLiteral("\"Current params: gm = 2.89e-05, Rout = 2.05e+06, R1 = 1.7564e+07\""));
    EXPECT_EQ(m[15], QStringLiteral("\"Rlossmax = 294738\""));
    // The loss of a pair is the smaller of its two corners, here 256374 against 294738.
    EXPECT_EQ(m[16], QStringLiteral("\"For this configuration, loss = 256374\""));
    EXPECT_EQ(m[17], QStringLiteral("\"Current params: gm = 5.17e-05, Rout = 2.3e+06, R1 = 1.7564e+07\""));
    EXPECT_EQ(m[31], QStringLiteral("\"For this configuration, loss = 189222\""));
    // Across the pairs the larger loss wins, 256374 against 189222, so the first pair is chosen.
    EXPECT_EQ(m[32], QStringLiteral("\"The best configuration gives RLossMax = 256374\""));
    // Quoted, so the code's line breaks show as \n.
    EXPECT_EQ(m[33],
              QStringLiteral("\"Config is: R1: , Gm : \\nCMU->CTRL    = (CMU->CTRL & ~_CMU_CTRL_LFXOBOOST_MASK) | "
                             "CMU_CTRL_LFXOBOOST_70PCENT;\\n") +
                  QString(8, QLatin1Char(' ')) + QLatin1Char('"'));
}

TEST(Trace, DumpWritesTheRecords)
{
    const OscillatorLoader loader(dataResource);
    XoMessages log;
    // Two gm settings with three messages each, plus the name and the R1 option, make eight.
    loader.find(QStringLiteral("LFXO-KP-D"))->dump();
    // The name, per gm setting its code, its gm range and its one row, then the R1 option.
    ASSERT_EQ(log.messages().size(), 1 + 2 * 3 + 1) << joined(log.messages());
    EXPECT_EQ(log.messages().first(), QStringLiteral("\"LFXO-KP-D\""));
    // Removes the oscillator's messages, so the last comparison sees only what the mapper and its
    // first row write.
    log.clear();
    const OscillatorMapper mapper;
    mapper.mappings().first()->dump();
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("\"LFXO\" ; \"BP\" ; \"C\" ; \"LFXO-BP-C\"")});
}

TEST(Trace, NothingIsWrittenWithTheCategoryAtItsDefault)
{
    // The argument false leaves the debug level alone. simulate() and both dump() calls do write
    // messages in the tests above, so silence here comes from the level and not from the calls.
    XoMessages log(false);
    const OscillatorLoader loader(dataResource);
    lfxoKpdAtDefaults(loader)->simulate();
    loader.oscillators().first()->dump();
    const OscillatorMapper mapper;
    mapper.mappings().first()->dump();
    OscillatorConfig config(QStringLiteral("LFXO"), QStringLiteral("UVK32KP200F16"));
    config.setRevision(QStringLiteral("X"));
    config.setC1(10);
    EXPECT_TRUE(log.messages().isEmpty()) << joined(log.messages());
}

} // namespace
