#pragma once
// SExtremeInfo: the smallest and largest value of a variable over a
// selectable, with where each lies (position, grid node or node number, and
// the selectable that holds it).

#include "core/geometry.h"

#include <QtGlobal>

#include <limits>

struct SExtremeInfo
{
    // Both selectable fields take selectableId; the record holds no result yet.
    explicit SExtremeInfo(qint64 selectableId = -1)
        : minimumSelectable(selectableId), maximumSelectable(selectableId)
    {
    }

    double minimum = std::numeric_limits<double>::max();
    double maximum = -std::numeric_limits<double>::max();
    DVector3D minimumPosition;
    DVector3D maximumPosition;
    IVector3D minimumNode;
    IVector3D maximumNode;
    qint64 minimumNodeNumber = -1;
    qint64 maximumNodeNumber = -1;
    qint64 minimumSelectable;
    qint64 maximumSelectable;

    bool HasResult() const { return maximum >= minimum; }

    // A value at a grid node. Comparisons are strict, so the first value met
    // keeps a tie; the node numbers are left as they are.
    void OfferAtNode(double value, const DVector3D &position, const IVector3D &node, qint64 selectableId)
    {
        Offer(value, position, selectableId, [&node](IVector3D &at, qint64 &) { at = node; });
    }

    // A value at a node of an unstructured grid; the node fields are left.
    void OfferAtNodeNumber(double value, const DVector3D &position, qint64 nodeNumber, qint64 selectableId)
    {
        Offer(value, position, selectableId, [nodeNumber](IVector3D &, qint64 &number) { number = nodeNumber; });
    }

    // Takes other's minimum and maximum where they lie strictly beyond this
    // record's, naming selectableId as where they lie. A record without a
    // result adds nothing.
    void Merge(const SExtremeInfo &other, qint64 selectableId)
    {
        if (!other.HasResult())
            return;
        if (other.minimum < minimum) {
            minimum = other.minimum;
            minimumPosition = other.minimumPosition;
            minimumNode = other.minimumNode;
            minimumNodeNumber = other.minimumNodeNumber;
            minimumSelectable = selectableId;
        }
        if (other.maximum > maximum) {
            maximum = other.maximum;
            maximumPosition = other.maximumPosition;
            maximumNode = other.maximumNode;
            maximumNodeNumber = other.maximumNodeNumber;
            maximumSelectable = selectableId;
        }
    }

private:
    // where(node, node number) stores the place of a new extreme.
    template <typename Where>
    void Offer(double value, const DVector3D &position, qint64 selectableId, Where where)
    {
        if (value < minimum) {
            minimum = value;
            minimumPosition = position;
            where(minimumNode, minimumNodeNumber);
            minimumSelectable = selectableId;
        }
        if (value > maximum) {
            maximum = value;
            maximumPosition = position;
            where(maximumNode, maximumNodeNumber);
            maximumSelectable = selectableId;
        }
    }
};
