#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QWidget>

// Saves a grab of the widget into the picture folder of the build tree, for a person to look at.
inline void savePicture(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(ZK_PICTURES);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + name));
}
