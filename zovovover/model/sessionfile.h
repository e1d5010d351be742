#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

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

    // Bounds on what the reader takes in, checked before the DOM parser sees the text.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;
    static constexpr int maxDepth = 64;
    // A Configuration element carries one attribute per setting of its component, a State five.
    static constexpr int maxAttributes = 256;
    // A state with every component of its energy mode enabled is some 60 elements.
    static constexpr int maxElements = 1000000;

    QString sessionName;
    QString familyName;
    // The battery setup's "Cell type", "Number of parallels" and "Cells in series", unchecked:
    // the battery setup corrects them.
    QString dezuruvType;
    int parallel = 1;
    int series = 1;
    // The State elements in file order; they belong to `document`.
    QList<QDomElement> states;
    QDomDocument document;

    // Reads a whole session from a device opened for reading and closes it, also on failure.
    // Throws one of the codes above (an int) when the file cannot be taken as a session; `reason`,
    // when given, then says in one sentence what is wrong.
    static SessionFile read(QIODevice *device, QString *reason = nullptr);

    // Writes a session to `fileName` through a temporary file that replaces the old one only when
    // everything was written: false, and the old file untouched, when that fails.
    static bool write(const QString &fileName, const QString &sessionName, const QString &familyName,
                      const QString &dezuruvType, int parallel, int series, const QList<const State *> &states);

    // The whole text write() puts into the file.
    static QByteArray text(const QString &sessionName, const QString &familyName, const QString &dezuruvType,
                           int parallel, int series, const QList<const State *> &states);
};
