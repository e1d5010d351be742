/*
 * Offers a choice among ids in a combo box, each item showing a label and carrying its id as data.
 * The choices are appended first and createComboBox then builds the box; from there m_currentIndex
 * follows the box and stands in for it once it is destroyed. Text that fits no choice leaves
 * nothing selected and is kept in m_unmatchedValue, so that code() can name it when it throws.
 */
#include "raduvore/logic/framework/customsettingenum.h"

#include "raduvore/ccode/chardcode.h"
#include "raduvore/logic/framework/latin1text.h"
#include "util/displaytext.h"
#include "util/exceptions.h"

#include <QComboBox>

#include <gc/gc.h>

#include <new>

namespace chip_config {

EnumValue::EnumValue(const std::string &valueId, const std::string &valueLabel) : m_id(valueId), m_label(valueLabel) {}

void *EnumValue::operator new(size_t size)
{
    // The collector scans this block but never frees it by itself, so a choice reachable only from
    // memory the collector does not scan keeps the code in m_code alive. In return it has to be
    // freed explicitly, which operator delete does.
    void *memory = GC_MALLOC_UNCOLLECTABLE(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void EnumValue::operator delete(void *pointer) { GC_FREE(pointer); }

CCode *EnumValue::getCode() const { return m_code ? m_code.get() : CHardCode::EMPTY; }

CustomSettingEnum::CustomSettingEnum(const std::string &key, const std::string &label) : CustomSetting(key, label) {}

CustomSettingEnum::~CustomSettingEnum()
{
    for (EnumValue *value : m_values)
        delete value;
    // An editor never placed in a dialog has nobody else to delete it.
    if (m_comboBox && !m_comboBox->parent())
        delete m_comboBox;
}

void CustomSettingEnum::createComboBox() { buildComboBox(m_values.empty() ? -1 : 0); }

void CustomSettingEnum::buildComboBox(int index)
{
    m_comboBox = new QComboBox;
    for (const EnumValue *value : m_values)
        m_comboBox->addItem(fromLatin1Text(value->m_label), fromLatin1Text(value->m_id));
    // A combo box selects its first item as soon as one is added, so a rebuilt box with no current
    // choice needs the explicit -1 to show none.
    m_comboBox->setCurrentIndex(index);
    m_currentIndex = m_comboBox->currentIndex();
    QComboBox *box = m_comboBox;
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        m_currentIndex = i;
        // Index -1 can come from the setValue call that has just recorded the unmatched text, so
        // only a real choice clears it.
        if (i >= 0)
            m_unmatchedValue.clear();
    });
    connectChanged(this, SLOT(valueChanged()));
}

int CustomSettingEnum::indexOf(const std::string &id) const
{
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i]->m_id == id)
            return int(i);
    }
    return -1;
}

std::string CustomSettingEnum::value() const
{
    if (m_comboBox) {
        if (m_comboBox->currentIndex() < 0)
            return std::string();
        return toLatin1Text(m_comboBox->itemData(m_comboBox->currentIndex(), Qt::UserRole).toString());
    }
    return m_currentIndex < 0 || m_currentIndex >= int(m_values.size()) ? std::string()
                                                                        : m_values[size_t(m_currentIndex)]->m_id;
}

void CustomSettingEnum::setValue(const std::string &value)
{
    // Recorded before the selection changes, because receivers run inside setCurrentIndex and may
    // already ask for code(), whose error names this text.
    if (indexOf(value) < 0)
        m_unmatchedValue = value;
    if (m_comboBox) {
        // Exact, case-sensitive matching agrees with indexOf: with ids "a" and "b", the text "B"
        // finds -1, which deselects.
        m_comboBox->setCurrentIndex(
            m_comboBox->findData(fromLatin1Text(value), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
        return;
    }
    const int index = indexOf(value);
    // Without a box its change handler cannot clear the text, so it is done here.
    if (index >= 0)
        m_unmatchedValue.clear();
    if (index != m_currentIndex) {
        m_currentIndex = index;
        valueChanged();
    }
}

QWidget *CustomSettingEnum::widget()
{
    if (!m_comboBox)
        buildComboBox(m_currentIndex);
    return m_comboBox;
}

CCode *CustomSettingEnum::code() { return valueById()->getCode(); }

void CustomSettingEnum::connectChanged(QObject *receiver, const char *slot)
{
    connect(m_comboBox, SIGNAL(currentIndexChanged(QString)), receiver, slot);
}

StoredText CustomSettingEnum::checkStored(const std::string &text) const
{
    QStringList ids;
    for (const EnumValue *choice : m_values)
        ids.append(fromLatin1Text(choice->m_id));
    return checkStoredChoice(fromLatin1Text(text), ids);
}

// Goes through the id rather than the index, so among equal ids the first wins: with "a", "b", "b"
// and the third current, the second is returned.
EnumValue *CustomSettingEnum::currentChoice() const
{
    const int index = indexOf(value());
    return index < 0 ? nullptr : m_values[size_t(index)];
}

EnumValue *CustomSettingEnum::valueById() const
{
    EnumValue *choice = currentChoice();
    if (!choice)
        throw util::IllegalStateException("Did not find an enum value with id " +
                                          util::displayLatin1(m_unmatchedValue) + " in enum " + m_key);
    return choice;
}

} // namespace chip_config
