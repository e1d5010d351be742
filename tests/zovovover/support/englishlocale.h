#pragma once

#include <gtest/gtest.h>

#include <QLocale>

// SI texts are written with the default locale's digit grouping: the tests expect English.
class EnglishLocaleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};
