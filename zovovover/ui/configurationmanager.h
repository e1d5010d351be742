#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "zovovover/propertybrowser/qtgroupboxpropertybrowser.h"

class QtProperty;
class QtVariantEditorFactory;
class QtVariantPropertyManager;

// A panel of named, typed settings in titled groups, with a table of their values by name.
// Every change an editor makes is stored in the table as the editor's display text and
// announced through configurationUpdate().
class ConfigurationManager : public QtGroupBoxPropertyBrowser
{
    Q_OBJECT

public:
    // Writes into the caller's table, which must outlive the manager.
    explicit ConfigurationManager(QHash<QString, QVariant> *values, QWidget *parent = nullptr);
    // Keeps a table of its own.
    explicit ConfigurationManager(QWidget *parent = nullptr);
    ~ConfigurationManager() override;

    void addGroup(const QString &name);
    void addSubGroup(const QString &name);
    void endGroup();
    void finalise();

    void addEnum(const QString &name, const QString &defaultText, const QStringList &options);
    void addValue(const QString &name, int propertyType, const QVariant &value,
                  const QHash<QString, QVariant> &attributes);

    QVariant value(const QString &name);

signals:
    void configurationUpdate(ConfigurationManager *manager);

private slots:
    void updateProperty(QtProperty *property, const QVariant &value);

private:
    void setUp();
    void placeProperty(QtProperty *property);

    std::vector<QtProperty *> m_groupStack;
    QtProperty *m_currentGroup = nullptr;
    QHash<QString, QVariant> *m_values;
    QtVariantPropertyManager *m_propertyManager = nullptr;
    QtVariantEditorFactory *m_editorFactory = nullptr;
    bool m_ownsValues;
};
