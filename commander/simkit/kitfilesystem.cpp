/*
 * Keeps a tree of folders and files in memory, reached by backslash paths, and can judge a list of
 * paths by the same limits before any is stored. Path calls split the path into names and step
 * down from the root through each folder's hash of case-folded names. Below the root, nodes are
 * made in addChild and destroyed in erase or clear, which keep the owning child list, the hash of
 * plain pointers and the entry count in step. KitFileRules::add shares the path checks and limits
 * but works on its own hash, not on the tree.
 */
#include "commander/simkit/kitfilesystem.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace simkit {

KitFileSystem::KitFileSystem() : m_root(std::make_unique<Node>()) { m_root->folder = true; }

// Only one leading backslash is taken off, so a second one, or one at the end, leaves an empty
// name and fails. The root gives true with an empty list, which callers that need a name must
// check for. On false the list may hold the names before the bad one.
bool KitFileSystem::splitPath(const QString &path, QStringList *names)
{
    names->clear();
    QString rest = path;
    if (rest.startsWith(QLatin1Char('\\')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return true;
    for (const QString &name : rest.split(QLatin1Char('\\'))) {
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
            return false;
        names->append(name);
    }
    return true;
}

bool KitFileSystem::withinBounds(const QStringList &names)
{
    if (names.size() > maxPathDepth)
        return false;
    // The separators count too: "a\bc" has one of them and three letters, so its length is 4. The
    // root's empty list starts at -1 and passes.
    int length = names.size() - 1;
    for (const QString &name : names)
        length += name.size();
    return length <= maxPathLength;
}

namespace {

KitFileSystem::Node *child(KitFileSystem::Node *folder, const QString &name)
{
    return folder->byFoldedName.value({name.toCaseFolded()}, nullptr);
}

} // namespace

// The caller has checked the limits and that the name is new: a second insert under one folded
// name would replace the first in the hash while both stay in the child list.
KitFileSystem::Node *KitFileSystem::addChild(Node *parent, const QString &name, bool folder)
{
    auto node = std::make_unique<Node>();
    node->name = name;
    node->folder = folder;
    Node *added = node.get();
    parent->byFoldedName.insert({name.toCaseFolded()}, added);
    parent->children.push_back(std::move(node));
    ++m_entryCount;
    return added;
}

KitFileSystem::Node *KitFileSystem::find(const QString &path)
{
    QStringList names;
    if (!splitPath(path, &names))
        return nullptr;
    Node *node = m_root.get();
    for (const QString &name : names) {
        if (!node->folder)
            return nullptr;
        node = child(node, name);
        if (!node)
            return nullptr;
    }
    return node;
}

// Null for the root, which has no parent, so mkdir, erase and write refuse it. The name may be set
// even when the result is null.
KitFileSystem::Node *KitFileSystem::parentOf(const QString &path, QString *name)
{
    QStringList names;
    if (!splitPath(path, &names) || names.isEmpty())
        return nullptr;
    *name = names.takeLast();
    Node *parent = find(names.join(QLatin1Char('\\')));
    return parent && parent->folder ? parent : nullptr;
}

bool KitFileSystem::mkdir(const QString &path)
{
    QStringList names;
    if (!splitPath(path, &names) || !withinBounds(names) || m_entryCount >= maxEntries)
        return false;
    QString name;
    Node *parent = parentOf(path, &name);
    if (!parent || child(parent, name))
        return false;
    addChild(parent, name, true);
    return true;
}

bool KitFileSystem::mkdirs(const QString &path)
{
    QStringList names;
    if (!splitPath(path, &names) || !withinBounds(names))
        return false;
    // One step down per name, from the folder reached so far.
    Node *node = m_root.get();
    for (const QString &name : names) {
        Node *next = child(node, name);
        if (next && !next->folder)
            return false;
        if (!next) {
            // Folders made before the limit is met stay in the tree.
            if (m_entryCount >= maxEntries)
                return false;
            next = addChild(node, name, true);
        }
        node = next;
    }
    return true;
}

bool KitFileSystem::erase(const QString &path, bool folder)
{
    QString name;
    Node *parent = parentOf(path, &name);
    Node *node = parent ? child(parent, name) : nullptr;
    if (!node || node->folder != folder || !node->children.empty())
        return false;
    // The node's size and name are read while it still exists: erasing its owning pointer from the
    // siblings destroys it, and a hash entry left behind would point to freed memory.
    m_usedBytes -= node->data.size();
    --m_entryCount;
    parent->byFoldedName.remove({node->name.toCaseFolded()});
    auto &siblings = parent->children;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                [node](const std::unique_ptr<Node> &n) { return n.get() == node; }));
    return true;
}

bool KitFileSystem::rmdir(const QString &path) { return erase(path, true); }

bool KitFileSystem::remove(const QString &path) { return erase(path, false); }

qint64 KitFileSystem::write(const QString &path, bool create, quint32 offset, const QByteArray &data)
{
    QString name;
    Node *parent = parentOf(path, &name);
    if (!parent)
        return -1;
    Node *node = child(parent, name);
    if (node && node->folder)
        return -1;
    if (!node) {
        QStringList names;
        if (!create || !splitPath(path, &names) || !withinBounds(names) || m_entryCount >= maxEntries)
            return -1;
        node = addChild(parent, name, false);
    } else if (create) {
        // The old bytes are given back before the room is worked out, so a file can be rewritten
        // in a full file system.
        m_usedBytes -= node->data.size();
        node->data.clear();
    }
    // An offset may be at most the current size, so a write leaves no gap in the file.
    if (offset > quint32(node->data.size()))
        return -1;
    // Only growth needs room; overwritten bytes are paid for already. With 10 bytes free, 20 bytes
    // at offset 15 of a 20-byte file grow it by 15, which is 5 too many, so 15 are stored and the
    // file ends at 30.
    const qint64 growth = qMax<qint64>(0, qint64(offset) + data.size() - node->data.size());
    const qint64 room = qMax<qint64>(0, m_capacity - m_usedBytes);
    const qint64 stored = data.size() - qMax<qint64>(0, growth - room);
    const int end = static_cast<int>(offset + stored);
    if (end > node->data.size()) {
        m_usedBytes += end - node->data.size();
        node->data.resize(end);
    }
    std::copy(data.constBegin(), data.constBegin() + stored, node->data.begin() + offset);
    return stored;
}

bool KitFileSystem::writeWhole(const QString &path, const QByteArray &data)
{
    QStringList names;
    if (!splitPath(path, &names) || names.isEmpty())
        return false;
    names.removeLast();
    if (!mkdirs(names.join(QLatin1Char('\\'))))
        return false;
    return write(path, true, 0, data) == data.size();
}

std::vector<std::pair<QString, QByteArray>> KitFileSystem::entries() const
{
    std::vector<std::pair<QString, QByteArray>> out;
    std::function<void(const Node &, const QString &)> walk = [&](const Node &node, const QString &path) {
        for (const auto &c : node.children) {
            const QString childPath = path + QLatin1Char('\\') + c->name;
            // An empty file may hold a null array, which would read as a folder here, so it is
            // given out as empty but not null.
            out.emplace_back(childPath, c->folder ? QByteArray() : (c->data.isNull() ? QByteArray("") : c->data));
            if (c->folder)
                walk(*c, childPath);
        }
    };
    walk(*m_root, QString());
    return out;
}

void KitFileSystem::clear()
{
    m_root->children.clear();
    m_root->byFoldedName.clear();
    m_usedBytes = 0;
    m_entryCount = 0;
}

// A fault can come after deeper entries of the same path were counted, so the counts are of use
// only up to the first fault.
KitFileRules::Fault KitFileRules::add(const QString &path, bool folder, quint64 size, QString *inTheWay)
{
    QStringList names;
    if (!KitFileSystem::splitPath(path, &names) || names.isEmpty())
        return Fault::NotAPath;
    if (names.size() > KitFileSystem::maxPathDepth)
        return Fault::TooDeep;
    if (!KitFileSystem::withinBounds(names))
        return Fault::TooLong;
    // From the deepest name up to the first path already there: each entry is counted once.
    for (int depth = names.size(); depth > 0; --depth) {
        const util::KeyedText key{names.mid(0, depth).join(QLatin1Char('\\')).toCaseFolded()};
        const bool asFolder = depth < names.size() || folder;
        const auto there = m_entries.find(key);
        if (there != m_entries.end()) {
            if (there->folder != asFolder) {
                if (inTheWay)
                    *inTheWay = QLatin1Char('\\') + names.mid(0, depth).join(QLatin1Char('\\'));
                return there->folder ? Fault::FolderInTheWay : Fault::FileInTheWay;
            }
            if (depth == names.size() && !folder) {
                m_bytes = m_bytes - there->size + size;
                there->size = size;
            }
            // An entry that is there had its own folders counted when it was added, so nothing
            // above it is new.
            break;
        }
        m_entries.insert(key, Entry{asFolder, asFolder ? 0 : size});
        if (!asFolder)
            m_bytes += size;
        if (m_entries.size() > KitFileSystem::maxEntries)
            return Fault::TooMany;
    }
    return Fault::None;
}

} // namespace simkit
