/*
 * Answers the annotation context's questions from tables that a test fills, and keeps the calls
 * made to it in lists that the test reads afterwards. Drawables and simulations are put straight
 * into the public maps, while selectables are made by AddSelectable and owned here.
 * CollectSelectables, Select and RunColormapDialog have no effect beyond the record; their
 * answers, where they have one, are preset.
 */
#pragma once
// An annotation context over hand-filled tables of drawables, selectables and
// simulations that records what a legend asks of it, for the legend tests.

#include "core/annotationcontext.h"
#include "plaindoubles.h"

#include <QHash>
#include <QMap>

#include <memory>
#include <vector>

// A selectable that keeps its selected flag.
class CSelectableDouble : public CPlainSelectable
{
public:
    using CPlainSelectable::CPlainSelectable;
    void SetSelected(bool selected) override { m_selected = selected; }
    bool IsSelected() const override { return m_selected; }

    bool m_selected = false;
};

// Installs itself for its lifetime.
class CAnnotationContextDouble : public IAnnotationContext
{
public:
    // Keeps the context that was installed before, for the destructor to put back. Nested doubles
    // must therefore die in reverse order of their making, or a dead one could be installed again.
    CAnnotationContextDouble() { m_previous = AnnotationContext::Install(this); }
    ~CAnnotationContextDouble() override { AnnotationContext::Install(m_previous); }
    CAnnotationContextDouble(const CAnnotationContextDouble &) = delete;
    CAnnotationContextDouble &operator=(const CAnnotationContextDouble &) = delete;

    // A selectable owned by the context, described by subject.
    CSelectableDouble *AddSelectable(qint64 simulationId, qint64 viewerId, qint64 itemId, qint64 mask,
                                     const SAnnotationSubject &subject = SAnnotationSubject())
    {
        // The size is read before the element is added, so ids run 1, 2, 3. Each selectable has
        // its own allocation, so the returned pointer stays valid as the vector grows, until the
        // context dies.
        m_selectables.push_back(std::make_unique<CSelectableDouble>(qint64(m_selectables.size() + 1), simulationId,
                                                                   viewerId, itemId, mask));
        CSelectableDouble *selectable = m_selectables.back().get();
        m_subjects.insert(selectable, subject);
        return selectable;
    }

    bool FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable) const override
    {
        // An unknown id gives false and leaves the caller's drawable untouched.
        const auto it = m_drawables.find(drawableId);
        if (it == m_drawables.end())
            return false;
        drawable = it.value();
        return true;
    }
    SAnnotationSubject DescribeSelectable(const ISelectable &selectable) const override
    {
        // A selectable not made by AddSelectable gets a default subject, as the table is keyed by
        // address.
        return m_subjects.value(&selectable);
    }
    // Null for an id not in the map. The simulations belong to the test and must outlive their use
    // here.
    ISimulation *GetSimulation(qint64 simulationId) const override { return m_simulations.value(simulationId); }
    // The owned selectables of the pair whose mask equals mask.
    QList<ISelectable *> GetSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const override
    {
        QList<ISelectable *> found;
        for (const auto &s : m_selectables) {
            // The masks must be equal, not merely overlap: asking for 3 does not find a selectable
            // of mask 1, and no value stands for any viewer or any mask.
            if (s->m_viewerId == viewerId && s->m_simulationId == simulationId && s->m_mask == mask)
                found.append(s.get());
        }
        return found;
    }
    QList<ISelectable *> CollectSelectables(qint64 viewerId, qint64 simulationId, qint64 mask) const override
    {
        // The arguments are only recorded; the answer is m_selectAll whatever was asked for.
        m_collected.append({viewerId, simulationId, mask});
        return m_selectAll;
    }
    void Select(qint64 viewerId, qint64 simulationId, ISelectable *selectable) override
    {
        // Does not set the selectable's own flag, so IsSelected stays as it was; look in
        // m_selected for the call.
        m_selected.append({viewerId, simulationId, selectable});
    }
    bool RunColormapDialog(qint64 viewerId, qint64 simulationId) override
    {
        m_dialogs.append({viewerId, simulationId});
        return m_dialogAnswer;
    }

    struct SCollect
    {
        qint64 viewerId;
        qint64 simulationId;
        qint64 mask;
    };
    struct SSelect
    {
        qint64 viewerId;
        qint64 simulationId;
        ISelectable *selectable;
    };

    QMap<qint64, SAnnotationDrawable> m_drawables;
    QMap<qint64, ISimulation *> m_simulations;
    // What CollectSelectables answers.
    QList<ISelectable *> m_selectAll;
    // Set to false before the call to try the path where the dialog answers no.
    bool m_dialogAnswer = true;

    // Mutable because CollectSelectables is const but still has to record its call.
    mutable QList<SCollect> m_collected;
    QList<SSelect> m_selected;
    QList<QPair<qint64, qint64>> m_dialogs;

private:
    std::vector<std::unique_ptr<CSelectableDouble>> m_selectables;
    QHash<const ISelectable *, SAnnotationSubject> m_subjects;
    IAnnotationContext *m_previous = nullptr;
};

// A drawable coloured by a known variable over (0, 1).
inline SAnnotationDrawable ColouredDrawable(const QString &variableName = QStringLiteral("Pressure"),
                                            ISelectable *selectable = nullptr)
{
    // The result is not entered in any context; a test puts it into m_drawables under the id it
    // wants found.
    SAnnotationDrawable drawable;
    drawable.scalarVariableId = 11;
    drawable.scalarVariableKnown = true;
    drawable.scalarVariableName = variableName;
    drawable.range = qMakePair(0.0, 1.0);
    drawable.selectable = selectable;
    return drawable;
}
