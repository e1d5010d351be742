#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class QWidget;
class QtProperty;
class QtVariantPropertyManager;

// Makes the editor widget of a variant property (a combo box for an enum, a spin box for a
// number, a check box for a bool, a line edit for a text) and keeps editor and value in step
// both ways.
class QtVariantEditorFactory : public QObject
{
    Q_OBJECT

public:
    explicit QtVariantEditorFactory(QObject *parent = nullptr);
    ~QtVariantEditorFactory() override;

    void addPropertyManager(QtVariantPropertyManager *manager);
    // A new editor for the property, or null for a property without one (a group).
    QWidget *createEditor(QtProperty *property, QWidget *parent);

private:
    void updateEditors(QtProperty *property);
    void forgetProperty(QtProperty *property);
    void forgetEditor(QObject *editor);
    void fillEditor(QWidget *editor, QtProperty *property);

    QSet<QtVariantPropertyManager *> m_managers;
    QHash<QtProperty *, QList<QWidget *>> m_editorsByProperty;
    QHash<QObject *, QtProperty *> m_propertyByEditor;
};
