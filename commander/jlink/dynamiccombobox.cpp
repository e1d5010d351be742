/*
 * Emits before the base class opens, so directly connected slots finish first.
 */
#include "dynamiccombobox.h"

DynamicComboBox::DynamicComboBox(QWidget *parent) : QComboBox(parent) {}

void DynamicComboBox::showPopup()
{
    emit showingPopup();
    QComboBox::showPopup();
}
