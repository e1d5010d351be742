#pragma once

#include <QGraphicsView>

namespace chip_config {

// A graphics view that zooms about the mouse position while the wheel turns with any keyboard
// modifier held, and scrolls otherwise.
class PackageGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit PackageGraphicsView(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace chip_config
