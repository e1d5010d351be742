#pragma once

#include <QVector>

#include <qwt_plot.h>
#include <qwt_samples.h>

class QItemSelectionModel;
class QwtPlotHistogram;

// The "Current consumption profile": one column per state of the session's state list, as wide
// as the state lasts and as high as its current, on a logarithmic current axis.
class SequencePlotter : public QwtPlot
{
    Q_OBJECT

public:
    // The selection model of the state list; its model must be a QStandardItemModel. Not owned.
    explicit SequencePlotter(QItemSelectionModel *selectionModel, QWidget *parent = nullptr);

public slots:
    // Rebuilds the columns from the states, in list order, and redraws.
    void refresh();

private:
    QVector<QwtIntervalSample> m_samples;
    QItemSelectionModel *m_selectionModel;
    QwtPlotHistogram *m_histogram;
};
