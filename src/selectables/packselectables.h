#pragma once
// The pack selectables that the solver's run files produce: a set of grid
// cells of one block (CCellPackSelectable) and a set of polygons with a
// value per polygon point (CPolygonPackSelectable). Both register as the
// last step of their construction and carry a free status-bar detail.

#include "selectables/selectable.h"

#include <QStringList>
#include <QVector>

class CCellPackDrawable;
class CPolygonPackDrawable;

class CCellPackSelectable : public CSelectable
{
public:
    // cellCount -1 shows every cell, any other count the first that many
    // (the whole list when it is shorter).
    CCellPackSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                        const QVector<IVector3D> &cells, qint64 cellCount, const QString &statusbarDetail);

    virtual qint64 GetCellCount() const;

    // Free text the pack's texts end with; the empty text removes the key.
    QString GetStatusbarDetail() const;
    void SetStatusbarDetail(const QString &detail);

    CCellPackDrawable *GetCellPackDrawable() const { return m_drawable; }

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

private:
    CCellPackDrawable *m_drawable = nullptr;
};

class CPolygonPackSelectable : public CSelectable
{
public:
    // pointValues holds one value per point of each polygon.
    CPolygonPackSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                           const QVector<QVector<DVector3D>> &polygonPoints,
                           const QVector<QVector<double>> &pointValues, const QStringList &texts);

    virtual qint64 GetPolygonCount() const;

    const QVector<QVector<DVector3D>> &GetPolygonPoints() const { return m_polygonPoints; }
    const QVector<QVector<double>> &GetPointValues() const { return m_pointValues; }
    const QStringList &GetTexts() const { return m_texts; }

    QString GetStatusbarDetail() const;
    void SetStatusbarDetail(const QString &detail);

    CPolygonPackDrawable *GetPolygonPackDrawable() const { return m_drawable; }

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

private:
    CPolygonPackDrawable *m_drawable = nullptr;
    // Kept here until the polygon-pack drawable takes its source lists.
    QVector<QVector<DVector3D>> m_polygonPoints;
    QVector<QVector<double>> m_pointValues;
    QStringList m_texts;
};
