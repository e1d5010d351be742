#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace simkit {

// The kit board controller's file system: folders and files under one root, names compared without
// regard to case, entries listed in creation order. Paths use backslashes; a leading backslash is
// optional and the empty path (or "\") is the root.
class KitFileSystem
{
public:
    static constexpr quint8 AttributeFolder = 0x10;
    static constexpr quint8 AttributeFile = 0x20;

    struct Node
    {
        QString name;
        bool folder = false;
        QByteArray data;
        std::vector<std::unique_ptr<Node>> children;
    };

    KitFileSystem();

    // Splits a path into its names; false for an empty component ("a\\b") or a name "." or "..".
    static bool splitPath(const QString &path, QStringList *names);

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

    qint64 usedBytes() const;
    void setCapacity(qint64 bytes) { m_capacity = bytes; }
    qint64 capacity() const { return m_capacity; }
    Node &root() { return *m_root; }

    // Every file and folder as (path, data), folders with a null QByteArray; parents come first.
    std::vector<std::pair<QString, QByteArray>> entries() const;
    void clear();

private:
    Node *parentOf(const QString &path, QString *name);
    bool erase(const QString &path, bool folder);

    std::unique_ptr<Node> m_root;
    qint64 m_capacity = 4 * 1024 * 1024;
};

} // namespace simkit
