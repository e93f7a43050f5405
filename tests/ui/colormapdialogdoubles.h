/*
 * Feeds the colormap dialog a small world in which the drawables hold the display state. A setting
 * given to a selectable is passed to each drawable it owns, and the selectable's getters read the
 * answer back from those drawables, so a test can check either side. Drawables enter the shared
 * drawable manager when constructed and leave it when destroyed, which ties their registration to
 * the life of the owning selectable. Redraws are tallied apart from this, by viewer id. The
 * rejection rows and RejectDialog work as a pair, joined by the enum value in the "how" column.
 */
#pragma once
// Doubles for the colormap dialog tests: drawables that keep a colormap, a
// contour count, a saved copy of both and a legend; selectables that own such
// drawables and forward the display settings to them as the selectable base
// does; a main window that counts the redraws of each viewer; the ways a user
// rejects the dialog.

#include "checklistdoubles.h"

#include "../frame/doubles/plaindrawable.h"
#include "core/annotation.h"
#include "frame/drawablemanager.h"
#include "frame/widgetmanager.h"

#include <QDialog>
#include <QHash>
#include <QPushButton>
#include <QtTest>

#include <cfloat>
#include <memory>
#include <vector>

// Registered with the drawable manager while it lives.
class CColormapDrawable : public CPlainDrawable
{
public:
    CColormapDrawable(qint64 id, qint64 viewerId, qint64 simulationId, qint64 scalarId)
        : CPlainDrawable(id, viewerId, simulationId, scalarId)
    {
        CDrawableManager::Instance()->AddDrawable(viewerId, simulationId, this);
    }
    // Unregisters before the base destructors run, so the manager does not keep a pointer to a
    // half-destroyed drawable.
    ~CColormapDrawable() override { CDrawableManager::Instance()->RemoveDrawable(this); }

    // The owner, as select-all finds it.
    QList<ISelectable *> GetSelectables(qint64 mask, bool) const override
    {
        // A mask of -1 accepts the owner whatever its kind. A drawable without an owner yields an
        // empty list.
        ISelectable *owner = GetSelectable();
        if (owner && (mask == -1 || CSelectableManager::PassesMask(owner->GetMask(), mask)))
            return {owner};
        return {};
    }

    void SetColormap(const SColormap &colormap) override { m_colormap = colormap; }
    SColormap GetColormap() const override { return m_colormap; }
    int GetColormapIndex() const override { return m_colormap.index; }
    void SetColormapBindToLocal(bool bind) override { m_colormap.bindToLocal = bind; }
    bool IsColormapBindToLocal() const override { return m_colormap.bindToLocal; }
    QPair<double, double> GetEffectiveColormapRange() const override
    {
        // With bounds 0..10 and local bounds 2..5, binding to local gives (2, 5) and unbinding
        // gives (0, 10); neither stored pair changes.
        return m_colormap.bindToLocal ? qMakePair(m_colormap.localMinimum, m_colormap.localMaximum)
                                      : qMakePair(m_colormap.minimum, m_colormap.maximum);
    }
    // Until a test sets m_dataRange this is the inverted pair (DBL_MAX, -DBL_MAX), which changes
    // nothing when merged by minimum and maximum.
    QPair<double, double> GetValueRange() override { return m_dataRange; }
    void SetContourCount(qint64 count) override { m_contours = count; }
    qint64 GetContourCount() const override { return m_contours; }
    void SaveColormap() override
    {
        // There is one saved copy, so a second save replaces the first.
        m_savedColormap = m_colormap;
        m_savedContours = m_contours;
    }
    void RestoreColormap() override
    {
        // The saved copy stays, so restoring can be repeated. Without an earlier save this brings
        // back a default SColormap and 16 contours.
        m_colormap = m_savedColormap;
        m_contours = m_savedContours;
    }
    CAnnotationColormap *GetAnnotation() override { return &m_legend; }

    SColormap m_colormap;
    SColormap m_savedColormap;
    qint64 m_contours = 16;
    qint64 m_savedContours = 16;
    // The data range of the drawable's values.
    QPair<double, double> m_dataRange{DBL_MAX, -DBL_MAX};
    CAnnotationColormap m_legend;
};

// Registered on construction; owns its drawables and forwards to them.
class CColormapSelectable : public CListedSelectable
{
public:
    CColormapSelectable(qint64 viewerId, qint64 simulationId, qint64 itemId, const QString &name)
        : CListedSelectable(viewerId, simulationId, itemId, 1, name)
    {
    }

    CColormapDrawable *AddDrawable(qint64 scalarId)
    {
        // One counter serves all selectables in the process, so ids run 1000, 1001, 1002 and are
        // not reused between tests.
        static qint64 nextId = 1000;
        // The constructor registers the drawable first; it becomes visible and gets its owner only
        // in the next two calls.
        m_drawables.push_back(std::make_unique<CColormapDrawable>(nextId++, m_viewerId, m_simulationId, scalarId));
        m_drawables.back()->SetVisible(true);
        m_drawables.back()->SetSelectable(this);
        // The selectable keeps ownership. The pointer survives later additions, because a growing
        // vector moves the unique_ptrs and not the drawables.
        return m_drawables.back().get();
    }
    CColormapDrawable *Drawable(int index) const { return m_drawables.at(size_t(index)).get(); }

    QList<IDrawable *> GetDrawables(bool) const override
    {
        QList<IDrawable *> list;
        for (const auto &d : m_drawables)
            list.append(d.get());
        return list;
    }

    void SetColormap(const SColormap &colormap, bool) override
    {
        // Counts calls, not drawables: one call with three drawables adds 1, and a call with none
        // still counts.
        ++m_colormapCalls;
        for (const auto &d : m_drawables)
            d->SetColormap(colormap);
    }
    int GetColormapIndex() const override
    {
        // Only the first drawable is asked, so differing indices go unnoticed here, unlike
        // differing contour counts.
        return m_drawables.empty() ? SColormap::DefaultIndex : m_drawables.front()->GetColormapIndex();
    }
    void SetColormapBindToLocal(bool bind, bool) override
    {
        for (const auto &d : m_drawables)
            d->SetColormapBindToLocal(bind);
    }
    void SetContourCount(qint64 count, bool) override
    {
        for (const auto &d : m_drawables)
            d->SetContourCount(count);
    }
    // The count all drawables share; 0 without drawables, -1 when they differ.
    qint64 GetContourCount() const override
    {
        if (m_drawables.empty())
            return 0;
        const qint64 first = m_drawables.front()->GetContourCount();
        for (const auto &d : m_drawables) {
            // Counts of 16, 16 and 8 give -1.
            if (d->GetContourCount() != first)
                return -1;
        }
        return first;
    }
    void SaveColormap() override
    {
        for (const auto &d : m_drawables)
            d->SaveColormap();
    }
    void RestoreColormap() override
    {
        for (const auto &d : m_drawables)
            d->RestoreColormap();
    }
    // Shown drawables with a scalar variable: their data ranges or their
    // ranges in force.
    void GetValueRange(QPair<double, double> &range, bool dataRange) const override
    {
        // Starting inverted lets the first range replace both ends: (1, 4) and then (-2, 3) give
        // (-2, 4). If no drawable qualifies, the minimum stays above the maximum.
        range = qMakePair(DBL_MAX, -DBL_MAX);
        for (const auto &d : m_drawables) {
            if (!d->IsVisible() || d->GetScalarVariable() == -1)
                continue;
            const QPair<double, double> one = dataRange ? d->GetValueRange() : d->GetEffectiveColormapRange();
            range.first = std::min(range.first, one.first);
            range.second = std::max(range.second, one.second);
        }
    }
    void GetVariableIds(QVector<qint64> &ids) const override
    {
        ids.clear();
        // One id per drawable in order of creation, with duplicates and -1 kept.
        for (const auto &d : m_drawables)
            ids.append(d->GetScalarVariable());
    }
    bool IsSupportAnnotationColormap() const override { return m_supportsLegend; }
    CAnnotationColormap *GetAnnotationColormap() const override
    {
        return m_drawables.empty() ? nullptr : m_drawables.front()->GetAnnotation();
    }

    // Destroyed before the base part of the selectable, so the drawables unregister while their
    // owner's base still exists.
    std::vector<std::unique_ptr<CColormapDrawable>> m_drawables;
    int m_colormapCalls = 0;
    bool m_supportsLegend = true;
};

// Counts UpdateViewer calls per viewer id.
class CRedrawCounter : public QWidget, public IMainWindow
{
public:
    qint64 GetActiveViewerId() const override { return -1; }
    qint64 GetActiveSimulationId(qint64) const override { return -1; }
    // Both flags are ignored, so every request counts alike; a viewer's first one starts from 0.
    void UpdateViewer(qint64 viewerId, bool, bool) override { ++m_updates[viewerId]; }
    void SetViewerUpdatesSuspended(qint64, bool) override {}
    void NotifyViewerChanged(qint64) override {}
    void NotifyViewerItemsChanged(qint64, qint64, qint64) override {}
    void ShowStatusMessage(const QString &) override {}
    void SlotTerminalRun() override {}
    void EmitRefreshDockWidgets() override {}
    void SetActivePaneMouseMode(OglMouseMode_e) override {}
    void UpdateUndoRedoActions() override {}
    void Shutdown() override {}

    int Updates(qint64 viewerId) const { return m_updates.value(viewerId); }
    int TotalUpdates() const
    {
        int total = 0;
        for (const int count : m_updates)
            total += count;
        return total;
    }

    // Nothing here resets the counts, so they run from construction.
    QHash<qint64, int> m_updates;
};

enum Rejection_e
{
    Reject_CancelButton,
    Reject_Escape,
    Reject_CloseButton,
    // What a dialog runner does with a step's result.
    Reject_Finished
};
// Lets QTest carry the enum through its data table, which stores values as meta types.
Q_DECLARE_METATYPE(Rejection_e)

// The rows of a test run once per way of rejecting.
inline void AddRejectionRows()
{
    // The test must fetch the value under this same name and type, and the column has to exist
    // before rows are added.
    QTest::addColumn<Rejection_e>("how");
    QTest::newRow("Cancel") << Reject_CancelButton;
    QTest::newRow("Escape") << Reject_Escape;
    QTest::newRow("close button") << Reject_CloseButton;
    QTest::newRow("finished as rejected") << Reject_Finished;
}

// The dialog is shown.
inline void RejectDialog(QDialog &dialog, Rejection_e how)
{
    switch (how) {
    case Reject_CancelButton:
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB")), Qt::LeftButton);
        break;
    case Reject_Escape:
        // QDialog itself turns Escape into reject().
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case Reject_CloseButton:
        // QDialog calls reject() on a close event only while visible, hence the need for a shown
        // dialog.
        dialog.close();
        break;
    case Reject_Finished:
        // Goes straight to done(), so code placed in a reject() override does not run this way.
        dialog.done(QDialog::Rejected);
        break;
    }
}
