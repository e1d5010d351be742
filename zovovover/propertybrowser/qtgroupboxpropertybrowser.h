#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

class QGridLayout;
class QGroupBox;
class QLabel;
class QtProperty;
class QtVariantEditorFactory;
class QtVariantPropertyManager;

// Shows properties as rows of a label and an editor; a group property (or any property with
// sub-properties) becomes a titled group box holding the rows of its sub-properties.
class QtGroupBoxPropertyBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit QtGroupBoxPropertyBrowser(QWidget *parent = nullptr);
    ~QtGroupBoxPropertyBrowser() override;

    // Editors of the manager's properties come from the factory.
    void setFactoryForManager(QtVariantPropertyManager *manager, QtVariantEditorFactory *factory);

    // Adds a property at the top level; a property shown already is not added twice.
    void addProperty(QtProperty *property);
    QList<QtProperty *> properties() const { return m_topLevel; }

private:
    struct Item
    {
        QtProperty *property = nullptr;
        Item *parent = nullptr;
        QLabel *label = nullptr;
        QWidget *editor = nullptr;
        QGroupBox *groupBox = nullptr;
        QGridLayout *childLayout = nullptr;
        QList<Item *> children;
    };

    void insertItem(QtProperty *property, Item *parent);
    void propertyInserted(QtProperty *property, QtProperty *parent);
    void propertyRemoved(QtProperty *property, QtProperty *parent);
    void propertyDestroyed(QtProperty *property);
    void removeItem(Item *item);
    bool isGroup(QtProperty *property) const;

    QGridLayout *m_mainLayout;
    QList<QtProperty *> m_topLevel;
    QList<Item *> m_topItems;
    QHash<QtProperty *, QList<Item *>> m_itemsByProperty;
    QHash<QtVariantPropertyManager *, QtVariantEditorFactory *> m_factories;
};
