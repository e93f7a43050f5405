#pragma once
// CForceDistributionChartItem: the force / moment distribution chart. Each
// surface dropped on it gets a force distribution filter of its own and a
// data source plotting two of that filter's columns; everything else is the
// custom 2D chart's.

#include "analysis/scatter2ditem.h"

class CForceDistributionChartItem : public CScatter2DItem
{
    Q_OBJECT

public:
    CForceDistributionChartItem();
    ~CForceDistributionChartItem() override;

    // One source and filter per surface that can integrate force. The
    // columns are asked once per view and simulation the chart does not
    // show yet; a cancelled question skips the surface.
    void AddData(const QVector<qint64> &selectableIds, int filterType) override;
    bool CanAcceptDrop(const QMimeData *mimeData) const override;
    QVector<qint64> DecodeDropData(const QMimeData *mimeData) const override;
};
