#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include "zovovover/model/sessionelement.h"

class QIODevice;
class State;

// A session file ("*.zkb"): the session's name and chip family, its battery setup and its states.
// Reading and writing only: the session widget builds the battery setup and the states from what
// the reader yields, and hands the writer what it shows.
struct SessionFile
{
    // Refusal codes of the reader.
    static constexpr int notXml = -1;
    static constexpr int notSaveData = -2;
    static constexpr int badVersion = -3;
    static constexpr int incomplete = -4;

    // Bounds on what a session file holds. The reader refuses a file past them before it builds
    // anything, and the writer refuses to save a session past them before it writes anything, so
    // that every file the program saves opens again. They keep the memory a file takes to open
    // within a few hundred MiB: a file of 64 MiB holds some 29000 states with every component
    // enabled (55 elements and 61 attributes each).
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;
    static constexpr int maxDepth = 64;
    // A Configuration element carries one attribute per setting of its component, a State five.
    static constexpr int maxAttributes = 256;
    static constexpr int maxElements = 2000000;
    static constexpr int maxAttributesInAll = 2000000;
    static constexpr int maxStates = 50000;

    QString sessionName;
    QString familyName;
    // The battery setup's "Cell type", "Number of parallels" and "Cells in series", unchecked:
    // the battery setup corrects them.
    QString dezuruvType;
    int parallel = 1;
    int series = 1;
    // The State elements in file order.
    QVector<SessionElement> states;

    // Reads a whole session from a device opened for reading and closes it, also on failure.
    // Throws one of the codes above (an int) when the file cannot be taken as a session; `reason`,
    // when given, then says in one sentence what is wrong.
    static SessionFile read(QIODevice *device, QString *reason = nullptr);

    // Writes a session to `fileName` through a temporary file that replaces the old one only when
    // everything was written: false, and the old file untouched, when that fails or when the
    // session is past the bounds above. `reason`, when given, then says why in one sentence.
    static bool write(const QString &fileName, const QString &session, const QString &family, const QString &cellType,
                      int parallels, int cellsInSeries, const QList<const State *> &states, QString *reason = nullptr);

    // The reader's refusal of a file larger than maxFileSize.
    static QString tooLargeReason();

    // Why a file of that text and number of states is past the bounds above; empty when it is not.
    static QString boundsProblem(const QByteArray &text, int states);

    // The whole text write() puts into the file.
    static QByteArray text(const QString &sessionName, const QString &familyName, const QString &dezuruvType,
                           int parallel, int series, const QList<const State *> &states);
};
