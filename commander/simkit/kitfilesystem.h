#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "util/keyedhash.h"

#include <memory>
#include <vector>

namespace simkit {

// The kit board controller's file system: folders and files under one root, names compared without
// regard to case, entries listed in creation order. Paths use backslashes; a leading backslash is
// optional and the empty path (or "\") is the root. It holds at most maxEntries files and folders, each
// at most maxPathDepth names deep with a path (its names joined by "\") of at most maxPathLength
// characters, as a kit-protocol path item holds; lookups and the free-space count take no walk over the
// tree.
class KitFileSystem
{
public:
    static constexpr quint8 AttributeFolder = 0x10;
    static constexpr quint8 AttributeFile = 0x20;
    static constexpr int maxEntries = 16384;
    static constexpr int maxPathDepth = 256;
    static constexpr int maxPathLength = 512; // the longest path item of the kit protocol

    struct Node
    {
        QString name;
        bool folder = false;
        QByteArray data;
        std::vector<std::unique_ptr<Node>> children; // in creation order
        QHash<util::KeyedText, Node *> byFoldedName; // the children by case-folded name
    };

    KitFileSystem();

    // Splits a path into its names; false for an empty component ("a\\b"), a name "." or "..", or a NUL
    // character.
    static bool splitPath(const QString &path, QStringList *names);
    // Whether a path of these names is within the depth and length bounds.
    static bool withinBounds(const QStringList &names);

    Node *find(const QString &path);
    bool exists(const QString &path) { return find(path) != nullptr; }
    bool mkdir(const QString &path);  // parent must be a folder, name must be new
    bool mkdirs(const QString &path); // creates every missing folder
    bool rmdir(const QString &path);  // empty folder, never the root
    bool remove(const QString &path); // a file
    // Writes at offset; create truncates or creates the file. Returns the bytes stored (capacity
    // permitting), -1 when the file cannot be written.
    qint64 write(const QString &path, bool create, quint32 offset, const QByteArray &data);
    bool writeWhole(const QString &path, const QByteArray &data); // creates folders as needed

    qint64 usedBytes() const { return m_usedBytes; }
    int entryCount() const { return m_entryCount; }
    void setCapacity(qint64 bytes) { m_capacity = bytes; }
    qint64 capacity() const { return m_capacity; }
    Node &root() { return *m_root; }

    // Every file and folder as (path, data), folders with a null QByteArray; parents come first.
    std::vector<std::pair<QString, QByteArray>> entries() const;
    void clear();

private:
    Node *parentOf(const QString &path, QString *name);
    Node *addChild(Node *parent, const QString &name, bool folder);
    bool erase(const QString &path, bool folder);

    std::unique_ptr<Node> m_root;
    qint64 m_capacity = 4 * 1024 * 1024;
    qint64 m_usedBytes = 0;
    int m_entryCount = 0;
};

// The rules every file and folder of a kit obeys, checked one entry at a time before anything is stored: the
// path splits into names (KitFileSystem::splitPath), within the depth and length bounds; the entries of all
// paths, with the folders on their way, are at most KitFileSystem::maxEntries; a name is either a file or a
// folder. A file named again (in any case) is one file with its last size. A scenario's [files] and a saved
// state's files pass the same checks; the entries are kept by case-folded path.
class KitFileRules
{
public:
    enum class Fault {
        None,
        NotAPath,       // an empty name, "." or "..", or no name at all
        TooDeep,        // more than KitFileSystem::maxPathDepth names
        TooLong,        // more than KitFileSystem::maxPathLength characters
        TooMany,        // more than KitFileSystem::maxEntries files and folders
        FolderInTheWay, // the path, or a folder on it, is a folder of an earlier entry, not a file
        FileInTheWay,   // a name on the path is a file of an earlier entry, not a folder
    };

    // Counts a file of `size` bytes, or a folder, with the folders on its way. On a fault in the way,
    // `inTheWay` gets the path of the earlier entry ("\\a\\b", its names as this path spells them).
    Fault add(const QString &path, bool folder, quint64 size = 0, QString *inTheWay = nullptr);
    // The bytes of the files counted so far, each file once with its last size.
    quint64 bytes() const { return m_bytes; }
    int entries() const { return m_entries.size(); }

private:
    struct Entry
    {
        bool folder = false;
        quint64 size = 0;
    };
    QHash<util::KeyedText, Entry> m_entries;
    quint64 m_bytes = 0;
};

} // namespace simkit
