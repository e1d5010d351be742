#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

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
        QHash<QString, Node *> byFoldedName;         // the children by case-folded name
    };

    KitFileSystem();

    // Splits a path into its names; false for an empty component ("a\\b") or a name "." or "..".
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

} // namespace simkit
