// Fuzz target of the session file reader: any input is read or refused with one of its codes, and
// every state element it yields builds a state or is refused with -1.

#include <QBuffer>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "zovovover/model/definitionmanager.h"
#include "zovovover/model/sessionfile.h"
#include "zovovover/model/state.h"

namespace {

[[noreturn]] void fail(const char *what, int code)
{
    std::fprintf(stderr, "session file fuzz: %s %d\n", what, code);
    std::abort();
}

// Drops the "No state ... found for ..." diagnostics that refused states report.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// The offscreen application and the definitions, made once and kept for the whole process, as the
// program keeps them.
void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "session_file_fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    new DefinitionManager;
    qInstallMessageHandler(quiet);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without libFuzzer the corpus driver calls this alone.
    setUp();

    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    SessionFile session;
    try {
        session = SessionFile::read(&buffer);
    } catch (int code) {
        if (code < SessionFile::incomplete || code > SessionFile::notXml)
            fail("unknown refusal", code);
        if (buffer.isOpen())
            fail("device left open after refusal", code);
        return 0;
    }
    if (buffer.isOpen())
        fail("device left open", 0);
    for (const SessionElement &element : qAsConst(session.states)) {
        try {
            std::unique_ptr<State> state(new State(element, session.familyName));
            QDomDocument document;
            state->toXml(document);
        } catch (int code) {
            if (code != -1)
                fail("state refused with", code);
        }
    }
    return 0;
}
