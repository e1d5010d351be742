#pragma once

#include <QList>
#include <QObject>

class GmConfig;
class QDomElement;

// The transconductance programmes of an oscillator, in file order.
class GmProg : public QObject
{
    Q_OBJECT

public:
    explicit GmProg(const QDomElement &element);
    ~GmProg() override;

    const QList<GmConfig *> &configs() const { return m_configs; }

    void dump() const;

private:
    QList<GmConfig *> m_configs;
};
