#pragma once
// CISOSurfaceSelectable: the surface on which one variable takes one value
// over the grid items of one simulation in one view, extracted lazily per
// subject once its variable, value or time has changed.

#include "drawables/drawablesources.h"
#include "selectables/isosurfacesubjects.h"
#include "selectables/iso/isosurfaceextractor.h"
#include "selectables/selectable.h"

class CISOSurface;

class CISOSurfaceSelectable : public CSelectable, public IDrawableSubjects
{
    Q_OBJECT

public:
    // The kind mask of ISO surfaces.
    static constexpr qint64 KIND_MASK = 4;

    // registerNow files the finished selectable with the selectable manager.
    CISOSurfaceSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow);
    ~CISOSurfaceSelectable() override;

    // Another variable or value makes every subject pending; the same one
    // again changes nothing (a NaN value never equals itself).
    virtual void SetIsoVariable(qint64 variableId);
    virtual qint64 GetIsoVariable() const { return m_isoVariableId; }
    virtual void SetIsoValue(double value);
    virtual double GetIsoValue() const { return m_isoValue; }
    // Whether the value was ever given: by SetIsoValue changing it, or by a
    // display state read back. A new surface's 0.0 is no one's choice yet.
    bool IsIsoValueSet() const { return m_isoValueSet; }

    // The subjects: the input items and the grid items derived from them.
    void AddSubject(qint64 itemId) { m_subjects.AddSubject(itemId); }
    void RemoveSubject(qint64 itemId) { m_subjects.RemoveSubject(itemId); }
    void SetSubjectItems(const QVector<qint64> &itemIds) { m_subjects.SetSubjectItems(itemIds); }
    void AddSubjectItem(qint64 itemId) { m_subjects.AddSubjectItem(itemId); }
    void RemoveSubjectItem(qint64 itemId) { m_subjects.RemoveSubjectItem(itemId); }
    const QVector<qint64> &GetSubjectItems() const { return m_subjects.GetItems(); }
    QVector<qint64> GetSubjectIds() const { return m_subjects.GetSubjectIds(); }
    // The flags and the extracted triangles, one entry per subject.
    const QVector<SISOSurfaceSubject> &GetSubjects() const { return m_subjects.GetSubjects(); }

    // Subjects whose surface is out of date; the drawable prepares again
    // while there are any.
    qint64 CountPendingSubjects() const override;
    // Computes every pending subject, in order. Runs in the drawable's
    // preparation on a view worker while the GUI thread waits.
    void ComputePendingSubjects() override;
    // Takes the variable and value the drawable's state was read back with.
    void IsoStateRestored(qint64 variableId, double value) override;
    // What the drawable reads of the subjects.
    QVector<qint64> GetSubjectItemIds() const override { return GetSubjectIds(); }
    SDrawableSubjectLists GetSubjectLists(int s) const override;
    // The drawable that shows the surface; it lives until the base disposes of it.
    CISOSurface *GetSurfaceDrawable() const { return m_drawable; }
    // Extracts one subject's surface. Its flag is set first, so a subject
    // that cannot be cut counts as computed with an empty surface, and a
    // change made meanwhile makes it pending again.
    void ComputeSubject(int index);

    // Extremes over the extracted points of every subject as they stand; both
    // selectable fields name this selectable.
    SExtremeInfo FindExtremes(qint64 variableId) const override;

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;

public slots:
    // A new time shown for a simulation in a viewer; only this one's pair
    // makes the subjects pending.
    void SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId);

private:
    // Cuts the subject of the item into out (left empty when it cannot be
    // cut); the grid and solution are handed back however it ends.
    void Extract(qint64 itemId, SIsoSurfaceOutput &out);
    void MarkAllPending();
    // Tells the drawables that their geometry is out of date and the
    // selectable manager that this one changed.
    void NotifyIsoChanged();

    CISOSurfaceSubjects m_subjects;
    CISOSurface *m_drawable = nullptr;
    // What the surface is cut on; the drawable keeps a copy for its
    // display state.
    qint64 m_isoVariableId = -1;
    double m_isoValue = 0.0;
    bool m_isoValueSet = false;
    // Keeps its scratch memory between the extractions of all subjects.
    CIsoSurfaceExtractor m_extractor;
};
