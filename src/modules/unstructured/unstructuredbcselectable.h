#pragma once
// CUnstructuredBCSelectable: one boundary condition of an unstructured block
// in one viewer, what the Dorva and Fenro boundary conditions share. It
// draws the boundary's faces through its one CUnsBCDrawable, lists itself in
// the item panel with two columns and cuts only those faces for the plane
// intersector. The faces are the grid's boundary of the same name, as its
// drawable finds them: the grid keeps its boundaries in its own order, which
// need not be the order of the block's boundary conditions. Its texts are
// read from the block at each call, so a renamed or retyped boundary
// condition shows its new name and type at once; each kind supplies the text
// of a type and its copy for another viewer.

#include "selectables/selectable.h"

#include <QMutex>
#include <QString>
#include <QVector>

#include <memory>

class CItem;

class CUnstructuredBCSelectable : public CSelectable
{
public:
    // Not registered with the selectable manager: the kinds register once
    // they are built.
    CUnstructuredBCSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 bcIndex,
                              const QString &displayName);
    ~CUnstructuredBCSelectable() override;

    // The id of the boundary condition in its block's "BC" group.
    virtual qint64 GetBCIndex() const { return m_bcIndex; }
    // The boundary's name given at construction: the faces are looked up
    // by it.
    const QString &GetDisplayName() const { return m_displayName; }

    // "Face <name> [<type>]"; empty once the simulation or the block is gone.
    QString GetStatusbarString() const override;
    // Column 0 the name, column 1 the type; any other column, or a missing
    // simulation or block, empty.
    QString GetColumnText(qint64 column) const override;

    // Cuts only the boundary's faces; the lists stay untouched when the
    // block has no grid or its grid no such boundary.
    void CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points, QVector<IVector3D> &nodesA,
                      QVector<IVector3D> &nodesB, QVector<double> &weights, QVector<IVector3D> &triangles,
                      CPolygonList &polylines, QVector<qint64> &nodePoints) const override;
    // The smallest and largest normal . x over the boundary's nodes at time;
    // (1.0, 0.0) without faces. The distinct nodes of the faces are kept
    // until the grid's geometry changes, so that a new plane costs one pass
    // over them.
    QPair<double, double> GetRangeAlongNormal(const DVector3D &normal, double time) const override;

protected:
    // The name of the boundary condition of the block when the simulation
    // and the block exist, else empty.
    static QString BCNameOf(qint64 simulationId, qint64 itemId, qint64 bcIndex);
    // The display text of a stored "BC.%1.BCType"; empty outside the kind's
    // list.
    virtual QString BCTypeText(qint64 type) const = 0;

private:
    // The block, null once it or its simulation is gone.
    const CItem *Block() const;

    // The distinct nodes of a face set, ascending, with what they were
    // built from.
    struct SNodeList
    {
        const void *faces = nullptr;
        const void *grid = nullptr;
        quint64 geometryStamp = 0;
        qint64 faceCount = 0;
        qint64 pointCount = 0;
        QVector<qint64> nodes;
    };
    std::shared_ptr<const SNodeList> NodesOf(const QVector<QVector<qint64>> &faces, const void *grid,
                                             quint64 geometryStamp, qint64 pointCount) const;

    qint64 m_bcIndex;
    QString m_displayName;
    mutable QMutex m_nodeMutex;
    mutable std::shared_ptr<const SNodeList> m_nodes;
};
