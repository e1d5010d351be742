#pragma once

#include <QObject>

class QDomElement;

// One output-resistance row of a transconductance setting: the frequency up to which it holds
// (1e9 Hz when the file gives none) and the output resistance's two corners, used as they stand.
class RoutConfig : public QObject
{
    Q_OBJECT

public:
    explicit RoutConfig(const QDomElement &element);
    ~RoutConfig() override;

    double frequency() const { return m_frequency; }
    double min() const { return m_min; }
    double max() const { return m_max; }

    void dump() const;

private:
    double m_frequency = 1e9;
    double m_min = 0;
    double m_max = 0;
};
