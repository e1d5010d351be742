/*
 * Keeps a tree of items, each holding the widgets of one shown property, in step with the property
 * tree. addProperty() builds rows downwards through insertItem(), and the signals of a registered
 * manager then add or remove rows. A property can be shown in several places, so the items are
 * also indexed by property, and each change is applied to every matching item. Register a manager
 * before adding its properties, since the factory is looked up when a row is built.
 */
#include "zovovover/propertybrowser/qtgroupboxpropertybrowser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "zovovover/propertybrowser/qtproperty.h"
#include "zovovover/propertybrowser/qtvarianteditorfactory.h"
#include "zovovover/propertybrowser/qtvariantpropertymanager.h"

QtGroupBoxPropertyBrowser::QtGroupBoxPropertyBrowser(QWidget *parent) :
    QWidget(parent), m_mainLayout(new QGridLayout(this))
{
    m_mainLayout->setAlignment(Qt::AlignTop);
}

// Each item is listed once, under its own property, so this frees each exactly once. Going through
// the children lists as well would delete items twice.
QtGroupBoxPropertyBrowser::~QtGroupBoxPropertyBrowser()
{
    // The widgets go with this widget; only the bookkeeping is ours.
    for (const QList<Item *> &items : qAsConst(m_itemsByProperty))
        qDeleteAll(items);
}

void QtGroupBoxPropertyBrowser::setFactoryForManager(QtVariantPropertyManager *manager, QtVariantEditorFactory *factory)
{
    if (!manager || !factory)
        return;
    // Connect once per manager: a second call only swaps the factory, and a repeated connection
    // would insert each new row twice. Editors already built stay as they are.
    if (!m_factories.contains(manager)) {
        connect(manager, &QtVariantPropertyManager::propertyInserted, this,
                [this](QtProperty *property, QtProperty *parent) { propertyInserted(property, parent); });
        connect(manager, &QtVariantPropertyManager::propertyRemoved, this,
                [this](QtProperty *property, QtProperty *parent) { propertyRemoved(property, parent); });
        connect(manager, &QtVariantPropertyManager::propertyDestroyed, this,
                [this](QtProperty *property) { propertyDestroyed(property); });
        // Drops the entry so that no dangling manager pointer remains as a key.
        connect(manager, &QObject::destroyed, this, [this, manager]() { m_factories.remove(manager); });
    }
    m_factories.insert(manager, factory);
    factory->addPropertyManager(manager);
}

// A property of the group type counts as a group even while it has no sub-properties, so it gets
// its box at once.
bool QtGroupBoxPropertyBrowser::isGroup(QtProperty *property) const
{
    QtVariantPropertyManager *manager = property->propertyManager();
    return !property->subProperties().isEmpty() ||
           (manager && manager->propertyType(property) == QtVariantPropertyManager::groupTypeId());
}

void QtGroupBoxPropertyBrowser::addProperty(QtProperty *property)
{
    if (!property || m_topLevel.contains(property))
        return;
    m_topLevel.append(property);
    insertItem(property, nullptr);
}

void QtGroupBoxPropertyBrowser::insertItem(QtProperty *property, Item *parent)
{
    auto *item = new Item;
    item->property = property;
    item->parent = parent;
    QWidget *host = parent ? static_cast<QWidget *>(parent->groupBox) : this;
    QGridLayout *layout = parent ? parent->childLayout : m_mainLayout;
    // The row count does not shrink when rows are removed, so a new row goes below those still
    // shown.
    const int row = layout->rowCount();
    if (isGroup(property)) {
        item->groupBox = new QGroupBox(property->propertyName(), host);
        item->childLayout = new QGridLayout(item->groupBox);
        layout->addWidget(item->groupBox, row, 0, 1, 2);
    } else {
        item->label = new QLabel(property->propertyName(), host);
        QtVariantEditorFactory *factory = m_factories.value(property->propertyManager());
        if (factory)
            item->editor = factory->createEditor(property, host);
        // Without a factory, or when the factory makes no editor, the value is shown as plain
        // text, read once here.
        if (!item->editor)
            item->editor = new QLabel(property->valueText(), host);
        item->label->setBuddy(item->editor);
        layout->addWidget(item->label, row, 0);
        layout->addWidget(item->editor, row, 1);
    }
    if (parent)
        parent->children.append(item);
    else
        m_topItems.append(item);
    // Listed under its property so that later signals find this item; a property shown under two
    // parents has two entries.
    m_itemsByProperty[property].append(item);
    if (item->groupBox) {
        const QList<QtProperty *> subProperties = property->subProperties();
        for (QtProperty *sub : subProperties)
            insertItem(sub, item);
    }
}

void QtGroupBoxPropertyBrowser::propertyInserted(QtProperty *property, QtProperty *parent)
{
    // Works on a copy of the list, because removeItem() and insertItem() change the index during
    // the loop.
    const QList<Item *> parents = m_itemsByProperty.value(parent);
    for (Item *parentItem : parents) {
        if (!parentItem->groupBox) {
            // A plain row gains its first sub-property: show it again as a group.
            Item *grandParent = parentItem->parent;
            removeItem(parentItem);
            // The new sub-property is already among the parent's children when the manager is
            // told, so rebuilding the parent shows it too. Inserting it again after this would
            // give it two rows.
            insertItem(parent, grandParent);
            continue;
        }
        insertItem(property, parentItem);
    }
}

// Removes only the rows below this parent. The property's rows under other parents, or at the top
// level, stay.
void QtGroupBoxPropertyBrowser::propertyRemoved(QtProperty *property, QtProperty *parent)
{
    const QList<Item *> items = m_itemsByProperty.value(property);
    for (Item *item : items) {
        if (item->parent && item->parent->property == parent)
            removeItem(item);
    }
}

// Here and in removeItem() the property pointer serves only as a key and is never dereferenced, so
// this does not depend on how much of the object is left.
void QtGroupBoxPropertyBrowser::propertyDestroyed(QtProperty *property)
{
    m_topLevel.removeAll(property);
    const QList<Item *> items = m_itemsByProperty.value(property);
    for (Item *item : items)
        removeItem(item);
}

void QtGroupBoxPropertyBrowser::removeItem(Item *item)
{
    // Iterates over a copy, since each child takes itself out of item->children. Children must go
    // before the group box: it is the parent of their widgets and would delete them first, leaving
    // their items with dangling pointers.
    const QList<Item *> children = item->children;
    for (Item *child : children)
        removeItem(child);
    if (item->parent)
        item->parent->children.removeAll(item);
    else
        m_topItems.removeAll(item);
    auto it = m_itemsByProperty.find(item->property);
    if (it != m_itemsByProperty.end()) {
        it->removeAll(item);
        if (it->isEmpty())
            m_itemsByProperty.erase(it);
    }
    // An item has either a label and an editor or a group box; deleting the null ones does
    // nothing. The child layout goes with its group box.
    delete item->label;
    delete item->editor;
    delete item->groupBox;
    delete item;
}
