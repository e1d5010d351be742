// Fuzz target of the oscillator data and mapping readers: any input either loads or fails with one
// IOException, and every oscillator it holds calculates to a number that is not NaN.

#include "raduvore/xo/gmconfig.h"
#include "raduvore/xo/gmprog.h"
#include "raduvore/xo/oscillator.h"
#include "raduvore/xo/oscillatorloader.h"
#include "raduvore/xo/oscillatormapper.h"
#include "raduvore/xo/oscillatormapping.h"
#include "util/exceptions.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Aborts because the fuzzer recognises a failing input by the process dying; a plain return would
// count as a pass.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "xo files fuzz: %s\n", what);
    std::abort();
}

// One folder for the whole run; each input overwrites the same file.
QString inputPath()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    return dir.filePath(QStringLiteral("input.xml"));
}

// Runs one oscillator at one frequency with fixed values for C1, C2 and C0, and checks that the
// result and the chosen code agree.
void calculate(Oscillator *oscillator, double frequency)
{
    oscillator->setFrequency(frequency);
    oscillator->setC1(20e-12);
    oscillator->setC2(20e-12);
    oscillator->setC0(1e-12);
    const double rLossMax = oscillator->simulate();
    // NaN needs its own test: comparing it with 0 is false, so the second condition alone would
    // let it through.
    if (std::isnan(rLossMax) || rLossMax < 0)
        fail("RLossMax is NaN or negative");
    // A result of 0 stands for no pair found, and then the code must be empty.
    if (rLossMax == 0 && !oscillator->code().isEmpty())
        fail("a code chosen without a pair");
    // The program may be absent. The limits are calculated only to see that the calls return.
    if (oscillator->gmProg()) {
        for (const GmConfig *setting : oscillator->gmProg()->configs()) {
            setting->routMin(frequency);
            setting->routMax(frequency);
        }
    }
}

// Takes the file as oscillator data. An IOException is an accepted refusal; data that loads must
// find each of its names.
void readData(const QString &path)
{
    std::unique_ptr<OscillatorLoader> loader;
    try {
        loader = std::make_unique<OscillatorLoader>(path);
    } catch (const util::IOException &) {
        return;
    }
    for (const QString &name : loader->names()) {
        if (!loader->find(name))
            fail("a loaded name is not found");
    }
    for (Oscillator *oscillator : loader->oscillators()) {
        // Both runs use the same object, so the second also meets whatever the first left in it.
        calculate(oscillator, 32768);
        calculate(oscillator, 32e6);
    }
}

// Takes the same file as a mapping table, again with IOException as the accepted refusal.
void readMapping(const QString &path)
{
    std::unique_ptr<OscillatorMapper> mapper;
    try {
        mapper = std::make_unique<OscillatorMapper>(path);
    } catch (const util::IOException &) {
        return;
    }
    for (const OscillatorMapping *row : mapper->mappings()) {
        // Several rows may share a family and type, so this row only has to be among those found.
        // The cast just matches the list's element type.
        if (!mapper->find(row->family(), row->type()).contains(const_cast<OscillatorMapping *>(row)))
            fail("a row is not found under its own family and type");
    }
}

} // namespace

// Each input goes to both readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        // The readers' debug lines would drown the fuzzer's own output.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        return true;
    }();
    (void)quiet;

    const QString path = inputPath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the input file");
    // Closing flushes the buffered bytes; the readers open the file by its path and could
    // otherwise find it incomplete.
    file.close();

    readData(path);
    readMapping(path);
    return 0;
}
