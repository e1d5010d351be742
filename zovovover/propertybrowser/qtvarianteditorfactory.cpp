/*
 * Binds editor widgets to the values of registered managers. createEditor picks a widget by
 * property type, connects its change signal to the manager's setValue and enters it in two hashes
 * that mirror each other, one keyed by property and one by editor. A change in the manager comes
 * back through updateEditors to fillEditor, which blocks the widget's signals so that the round
 * trip ends there. Whichever side is destroyed first, forgetProperty or forgetEditor clears both
 * hashes, so neither keeps a dangling pointer.
 */
#include "zovovover/propertybrowser/qtvarianteditorfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <limits>

#include "zovovover/propertybrowser/qtvariantpropertymanager.h"

QtVariantEditorFactory::QtVariantEditorFactory(QObject *parent) : QObject(parent) {}

QtVariantEditorFactory::~QtVariantEditorFactory()
{
    // Editors belong to their browser and may outlive the factory; they must no longer call it.
    for (auto it = m_propertyByEditor.constBegin(); it != m_propertyByEditor.constEnd(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
}

void QtVariantEditorFactory::addPropertyManager(QtVariantPropertyManager *manager)
{
    // Lambda connections cannot be made unique by Qt, so a manager added twice would refresh its
    // editors twice for every change.
    if (!manager || m_managers.contains(manager))
        return;
    m_managers.insert(manager);
    connect(manager, &QtVariantPropertyManager::valueChanged, this,
            [this](QtProperty *property) { updateEditors(property); });
    connect(manager, &QtVariantPropertyManager::attributeChanged, this,
            [this](QtProperty *property) { updateEditors(property); });
    connect(manager, &QtVariantPropertyManager::propertyDestroyed, this,
            [this](QtProperty *property) { forgetProperty(property); });
    // The manager is already reduced to a bare QObject when destroyed() arrives, so its pointer
    // serves here as a set key and nothing more.
    connect(manager, &QObject::destroyed, this, [this, manager]() { m_managers.remove(manager); });
}

QWidget *QtVariantEditorFactory::createEditor(QtProperty *property, QWidget *parent)
{
    QtVariantPropertyManager *manager = property ? property->propertyManager() : nullptr;
    if (!manager || !m_managers.contains(manager))
        return nullptr;
    const int type = manager->propertyType(property);
    QWidget *editor = nullptr;
    // The enum id is handed out at run time, which rules out a switch over the types.
    if (type == QtVariantPropertyManager::enumTypeId()) {
        auto *box = new QComboBox(parent);
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [manager, property](int index) { manager->setValue(property, index); });
        editor = box;
    } else if (type == QVariant::Int) {
        auto *spin = new QSpinBox(parent);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [manager, property](int value) { manager->setValue(property, value); });
        editor = spin;
    } else if (type == QVariant::Double) {
        auto *spin = new QDoubleSpinBox(parent);
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [manager, property](double value) { manager->setValue(property, value); });
        editor = spin;
    } else if (type == QVariant::Bool) {
        auto *check = new QCheckBox(parent);
        connect(check, &QCheckBox::toggled, this, [manager, property](bool on) { manager->setValue(property, on); });
        editor = check;
    } else if (type == QVariant::String) {
        auto *line = new QLineEdit(parent);
        // The whole text, however long: the usual limit would cut a stored text at the first keystroke.
        line->setMaxLength(std::numeric_limits<int>::max());
        connect(line, &QLineEdit::textEdited, this,
                [manager, property](const QString &text) { manager->setValue(property, text); });
        editor = line;
    } else {
        return nullptr;
    }
    m_editorsByProperty[property].append(editor);
    m_propertyByEditor.insert(editor, property);
    // Editors are deleted with their parent widget, without the factory being asked, so this
    // signal is what keeps the hashes current.
    connect(editor, &QObject::destroyed, this, [this](QObject *object) { forgetEditor(object); });
    fillEditor(editor, property);
    return editor;
}

void QtVariantEditorFactory::fillEditor(QWidget *editor, QtProperty *property)
{
    QtVariantPropertyManager *manager = property->propertyManager();
    const QVariant value = manager->value(property);
    // Filling must not look like a user's edit. A double of 0.126 shown with 2 decimals becomes
    // 0.13 in the spin box; unblocked, that rounded number would be written back over the stored
    // one.
    const QSignalBlocker blocker(editor);
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const QStringList names = manager->attributeValue(property, QStringLiteral("enumNames")).toStringList();
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown.append(box->itemText(i));
        // The list is rebuilt only when the names differ. addItems on an emptied box selects the
        // first entry, so the index has to be set afterwards; -1 leaves nothing selected.
        if (shown != names) {
            box->clear();
            box->addItems(names);
        }
        box->setCurrentIndex(value.toInt());
    } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        // The range goes first because setValue clamps to the current one: a new spin box spans 0
        // to 99 and would turn 500 into 99.
        spin->setRange(manager->attributeValue(property, QStringLiteral("minimum")).toInt(),
                       manager->attributeValue(property, QStringLiteral("maximum")).toInt());
        spin->setSingleStep(manager->attributeValue(property, QStringLiteral("singleStep")).toInt());
        spin->setValue(value.toInt());
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(editor)) {
        // Decimals come before range and value, since both are rounded to them.
        dspin->setDecimals(manager->attributeValue(property, QStringLiteral("decimals")).toInt());
        dspin->setRange(manager->attributeValue(property, QStringLiteral("minimum")).toDouble(),
                        manager->attributeValue(property, QStringLiteral("maximum")).toDouble());
        dspin->setSingleStep(manager->attributeValue(property, QStringLiteral("singleStep")).toDouble());
        dspin->setValue(value.toDouble());
    } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
        check->setChecked(value.toBool());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // Typing comes back here through valueChanged with the same text; setting it again would
        // throw the cursor to the end.
        if (line->text() != value.toString())
            line->setText(value.toString());
    }
}

void QtVariantEditorFactory::updateEditors(QtProperty *property)
{
    const QList<QWidget *> editors = m_editorsByProperty.value(property);
    for (QWidget *editor : editors)
        fillEditor(editor, property);
}

// Runs while the property still exists. Disconnecting also cuts the destroyed() link, so
// forgetEditor will not run for these editors and their reverse entries must go here.
void QtVariantEditorFactory::forgetProperty(QtProperty *property)
{
    const QList<QWidget *> editors = m_editorsByProperty.take(property);
    for (QWidget *editor : editors) {
        m_propertyByEditor.remove(editor);
        // The editor stays on screen with its last value but no longer edits anything.
        disconnect(editor, nullptr, this, nullptr);
        editor->setEnabled(false);
    }
}

void QtVariantEditorFactory::forgetEditor(QObject *editor)
{
    QtProperty *property = m_propertyByEditor.take(editor);
    if (!property)
        return;
    auto it = m_editorsByProperty.find(property);
    if (it != m_editorsByProperty.end()) {
        // The widget part is already destroyed at this point; the pointer is compared, not
        // followed.
        it->removeAll(static_cast<QWidget *>(editor));
        if (it->isEmpty())
            m_editorsByProperty.erase(it);
    }
}
