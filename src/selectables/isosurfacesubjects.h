#pragma once
// The subjects of an ISO surface: the items the user gave as its input, the
// grid items derived from them that the surface is computed on, and per
// subject a computed flag and the extraction's output. The ISO-surface
// selectable owns one and hands it an invalidator, through which a change
// of the subjects marks its drawable out of date.
//
// Only the GUI thread changes the lists; the view's pool reads them while it
// prepares the drawable, and the GUI thread waits during that paint, so
// they need no lock.

#include "core/geometry.h"

#include <QVector>

#include <functional>

struct SISOSurfaceSubject
{
    qint64 itemId = -1;
    // 0 pending, 1 computed.
    quint8 computed = 0;
    // Three vertices per triangle; per vertex the two nodes of its grid edge
    // and the weight of the first.
    QVector<DVector3D> positions;
    QVector<IVector3D> fromNodes;
    QVector<IVector3D> toNodes;
    QVector<double> weights;
};

class CISOSurfaceSubjects
{
public:
    explicit CISOSurfaceSubjects(qint64 simulationId) : m_simulationId(simulationId) {}

    // Called when the subjects change; none while the drawable does not exist.
    void SetInvalidator(std::function<void()> invalidator) { m_invalidator = std::move(invalidator); }

    // One subject entry; a new one is pending and empty, at the end.
    void AddSubject(qint64 itemId);
    void RemoveSubject(qint64 itemId);

    // Replaces the input items and brings the subjects in line; nothing
    // happens while the simulation is not open.
    void SetSubjectItems(const QVector<qint64> &itemIds);
    void AddSubjectItem(qint64 itemId);
    void RemoveSubjectItem(qint64 itemId);

    const QVector<qint64> &GetItems() const { return m_items; }
    QVector<qint64> GetSubjectIds() const;
    const QVector<SISOSurfaceSubject> &GetSubjects() const { return m_subjects; }
    // Takes the input items, the subjects and their results of source;
    // keeps its own invalidator (selectableclones.cpp).
    void CopyListsFrom(const CISOSurfaceSubjects &source);
    // For the extraction, which fills the outputs and sets the flags.
    QVector<SISOSurfaceSubject> &Subjects() { return m_subjects; }

private:
    int IndexOfSubject(qint64 itemId) const;
    void Invalidate() const;

    qint64 m_simulationId;
    QVector<qint64> m_items;
    QVector<SISOSurfaceSubject> m_subjects;
    std::function<void()> m_invalidator;
};
