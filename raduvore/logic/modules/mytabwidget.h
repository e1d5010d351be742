#pragma once

#include <QTabWidget>

namespace chip_config {

// A tab widget whose tab bar is open to its user, which puts editors into the tabs.
class MyTabWidget : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;
    ~MyTabWidget() override = default;

    using QTabWidget::tabBar;
};

} // namespace chip_config
