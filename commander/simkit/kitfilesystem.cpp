#include "commander/simkit/kitfilesystem.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace simkit {

KitFileSystem::KitFileSystem() : m_root(std::make_unique<Node>()) { m_root->folder = true; }

bool KitFileSystem::splitPath(const QString &path, QStringList *names)
{
    names->clear();
    QString rest = path;
    if (rest.startsWith(QLatin1Char('\\')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return true;
    for (const QString &name : rest.split(QLatin1Char('\\'))) {
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return false;
        names->append(name);
    }
    return true;
}

namespace {

KitFileSystem::Node *child(KitFileSystem::Node *folder, const QString &name)
{
    for (auto &node : folder->children)
        if (node->name.compare(name, Qt::CaseInsensitive) == 0)
            return node.get();
    return nullptr;
}

} // namespace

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
    QString name;
    Node *parent = parentOf(path, &name);
    if (!parent || child(parent, name))
        return false;
    auto node = std::make_unique<Node>();
    node->name = name;
    node->folder = true;
    parent->children.push_back(std::move(node));
    return true;
}

bool KitFileSystem::mkdirs(const QString &path)
{
    QStringList names;
    if (!splitPath(path, &names))
        return false;
    QString prefix;
    for (const QString &name : names) {
        prefix += QLatin1Char('\\') + name;
        Node *node = find(prefix);
        if (node && !node->folder)
            return false;
        if (!node && !mkdir(prefix))
            return false;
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
        if (!create)
            return -1;
        auto fresh = std::make_unique<Node>();
        fresh->name = name;
        node = fresh.get();
        parent->children.push_back(std::move(fresh));
    } else if (create) {
        node->data.clear();
    }
    if (offset > quint32(node->data.size()))
        return -1;
    const qint64 growth = qMax<qint64>(0, qint64(offset) + data.size() - node->data.size());
    const qint64 room = qMax<qint64>(0, m_capacity - usedBytes());
    const qint64 stored = data.size() - qMax<qint64>(0, growth - room);
    const int end = static_cast<int>(offset + stored);
    if (end > node->data.size())
        node->data.resize(end);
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

qint64 KitFileSystem::usedBytes() const
{
    std::function<qint64(const Node &)> sum = [&](const Node &node) {
        qint64 total = node.data.size();
        for (const auto &c : node.children)
            total += sum(*c);
        return total;
    };
    return sum(*m_root);
}

std::vector<std::pair<QString, QByteArray>> KitFileSystem::entries() const
{
    std::vector<std::pair<QString, QByteArray>> out;
    std::function<void(const Node &, const QString &)> walk = [&](const Node &node, const QString &path) {
        for (const auto &c : node.children) {
            const QString childPath = path + QLatin1Char('\\') + c->name;
            out.emplace_back(childPath, c->folder ? QByteArray() : (c->data.isNull() ? QByteArray("") : c->data));
            if (c->folder)
                walk(*c, childPath);
        }
    };
    walk(*m_root, QString());
    return out;
}

void KitFileSystem::clear() { m_root->children.clear(); }

} // namespace simkit
