// Writes a package container for tests and trials:
//   qcfwrite OUTPUT [--stored | --compressed] NAME PATH SOURCE [[--stored | --compressed] NAME PATH SOURCE]...
// SOURCE is "text:<text>" (\n and \\ escapes) or the name of a file whose bytes become the image. Entries are
// compressed unless --stored precedes them; the choice holds for the entries after it.

#include "packagewriter.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

QByteArray unescape(const QByteArray &text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\\' && i + 1 < text.size()) {
            const char next = text.at(++i);
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

bool source(const QByteArray &spec, QByteArray *data)
{
    if (spec.startsWith("text:")) {
        *data = unescape(spec.mid(5));
        return true;
    }
    QFile file(QFile::decodeName(spec));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *data = file.readAll();
    return true;
}

int usage()
{
    std::fputs("usage: qcfwrite OUTPUT [--stored | --compressed] NAME PATH SOURCE ...\n"
               "       SOURCE: text:<text> or a file\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    QVector<packagewriter::Entry> entries;
    bool compressed = true;
    for (int i = 2; i < argc;) {
        const QByteArray arg = argv[i];
        if (arg == "--stored" || arg == "--compressed") {
            compressed = arg == "--compressed";
            ++i;
            continue;
        }
        if (i + 3 > argc)
            return usage();
        QByteArray data;
        if (!source(argv[i + 2], &data)) {
            std::fprintf(stderr, "qcfwrite: cannot read %s\n", argv[i + 2]);
            return 1;
        }
        packagewriter::Entry entry = packagewriter::stored(argv[i], argv[i + 1], data);
        entry.compressed = compressed;
        entries.append(entry);
        i += 3;
    }
    if (!packagewriter::writeFile(QFile::decodeName(argv[1]), packagewriter::package(entries))) {
        std::fprintf(stderr, "qcfwrite: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
