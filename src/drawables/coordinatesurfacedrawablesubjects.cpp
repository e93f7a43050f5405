/*
 * Supplies the stages of a plane cut with nodal values, subject by subject. CCutSubjects resolves
 * the subject ids to item ids once, on construction; its fetch methods then ask m_solutions for a
 * variable's solution on each item and wrap it in an SNodalReader, left empty where there is
 * nothing to read. Results keep the subjects' order, so entry i belongs to subject i even when
 * places are unused. Worker loops turn such a reader into their own with For before reading.
 */
#include "drawables/coordinatesurfacedrawablesubjects.h"

#include "drawables/drawable.h"
#include "drawables/drawablesources.h"

#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"
#include "solution/solution.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

namespace CutStages
{
double SNodalReader::Value(const IVector3D &node) const
{
    // Needs a non-empty reader, since both pointers are null in an empty one. Without a structured
    // solution only node.x counts.
    return structured ? structured->GetValueAt(node) : solution->GetValue(node.x);
}

SNodalReader SNodalReader::For(CWorkerSolutions::CReader &reader) const
{
    SNodalReader own;
    own.solution = reader.Own(solution);
    // Cast again from the worker's own solution: Value prefers this pointer, so a copied one would
    // still read the shared object.
    own.structured = dynamic_cast<IStructredSolution *>(own.solution);
    return own;
}

DVector3D SNodalReader::Vector(const IVector3D &node) const
{
    return structured ? structured->GetVectorAt(node) : solution->GetVector(node.x);
}

CCutSubjects::CCutSubjects(const CDrawable &drawable, const IDrawablePlaneCut &cut)
    : m_drawable(drawable), m_subjectIds(cut.GetSubjectSelectableIds())
{
    const CSelectableManager *selectables = CSelectableManager::Instance();
    m_itemIds.reserve(m_subjectIds.size());
    for (const qint64 id : m_subjectIds) {
        const ISelectable *subject =
            id == -1 ? nullptr : selectables->GetSelectable(drawable.GetViewerId(), drawable.GetSimulationId(), id);
        // Unresolved subjects still get an entry, which keeps both id arrays in step.
        m_itemIds.append(subject ? subject->GetItemId() : -1);
    }
}

CCutSubjects::~CCutSubjects() = default;

QVector<SNodalReader> CCutSubjects::Fetch(qint64 variableId)
{
    QVector<SNodalReader> readers(m_subjectIds.size());
    for (int i = 0; i < m_subjectIds.size(); ++i)
        readers[i] = FetchOne(variableId, i);
    return readers;
}

SNodalReader CCutSubjects::FetchOne(qint64 variableId, int subject)
{
    SNodalReader reader;
    // A subject gone from the manager has no item to read.
    if (variableId == -1 || m_subjectIds.at(subject) == -1 || m_itemIds.at(subject) == -1)
        return reader;
    ISolution *solution =
        m_solutions.Fetch(SSolutionRequest{variableId, m_drawable.GetSimulationId(), m_itemIds.at(subject),
                                           m_drawable.GetTimeCode(), IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000)});
    if (!solution)
        return reader;
    reader.solution = solution;
    reader.structured = dynamic_cast<IStructredSolution *>(solution);
    return reader;
}

QVector<SNodalReader> CCutSubjects::FetchHoles(int location)
{
    const IVariable *hole =
        CVariableManager::Instance()->FindVariableByLocation(m_drawable.GetSimulationId(), location);
    if (!hole || hole->GetId() == -1)
        return QVector<SNodalReader>(m_subjectIds.size());
    return Fetch(hole->GetId());
}

QVector<SNodalReader> CCutSubjects::FetchShownHoles()
{
    if (!m_drawable.IsShowHoles())
        return QVector<SNodalReader>(m_subjectIds.size());
    return FetchHoles(m_drawable.IsDisplayOnNodes() ? VariableLocation_Vertex : VariableLocation_CellCentre);
}

// The members refer to the cut's own arrays, so the cut must outlive this object.
SCutEdges::SCutEdges(const IDrawablePlaneCut &cut)
    : nodesA(cut.GetNodesA()), nodesB(cut.GetNodesB()), weights(cut.GetWeights())
{
}

double EffectiveUpperBound(const CDrawable &drawable)
{
    const SColormap colormap = drawable.GetColormap();
    // A local minimum of DBL_MAX means no local values were found.
    if (colormap.bindToLocal && colormap.localMinimum != DBL_MAX)
        return colormap.localMaximum;
    return colormap.maximum;
}

DVector3D UnitNormal(const IDrawablePlaneCut &cut)
{
    return cut.GetPlaneNormal().Normalized();
}
} // namespace CutStages
