/*
 * Looks a drawable up by id, copies its colouring into a plain struct, and sorts a selectable into
 * a subject kind by its run-time type. Both lookups read the managers and objects afresh on each
 * call and keep nothing between calls. The only state held is the context that was current before
 * construction, which the destructor puts back. Nested contexts therefore have to be destroyed in
 * the reverse order of their construction.
 */
#include "selectables/selectableannotationcontext.h"

#include "frame/drawable.h"
#include "frame/drawablemanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/packselectables.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/surfaceselectable.h"
#include "solution/variables/variablemanager.h"

// Install makes this object current and hands back the context it replaces, so one call both
// switches and remembers.
CSelectableAnnotationContext::CSelectableAnnotationContext() : m_previous(AnnotationContext::Install(this)) {}

CSelectableAnnotationContext::~CSelectableAnnotationContext()
{
    // A context installed after this one stays.
    if (AnnotationContext::Get() == this)
        AnnotationContext::Install(m_previous);
}

// On false the output struct has not been touched, so a caller must check the result before
// reading it.
bool CSelectableAnnotationContext::FindDrawable(qint64 drawableId, SAnnotationDrawable &drawable) const
{
    const IDrawable *found = CDrawableManager::Instance()->FindDrawable(drawableId);
    if (!found)
        return false;
    drawable.scalarVariableId = found->GetScalarVariable();
    const qint64 variableId = drawable.scalarVariableId;
    // An id of -1 means no variable and skips the lookup. An id the manager does not know stays in
    // the struct, but with scalarVariableKnown false and an empty name.
    const IVariable *variable = variableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(variableId);
    drawable.scalarVariableKnown = variable != nullptr;
    drawable.scalarVariableName = variable ? variable->GetName() : QString();
    drawable.geometricColor = found->IsGeometricColor();
    drawable.colormap = found->GetColormap();
    drawable.range = found->GetEffectiveColormapRange();
    drawable.selectable = found->GetSelectable();
    return true;
}

// The first matching cast wins, so a derived kind has to be tested before its base. A selectable
// that matches no branch keeps the kind that SAnnotationSubject starts with.
SAnnotationSubject CSelectableAnnotationContext::DescribeSelectable(const ISelectable &selectable) const
{
    SAnnotationSubject subject;
    for (int column = 0; column < 3; ++column)
        subject.columnTexts[column] = selectable.GetColumnText(column);
    // A block face is a surface selectable too, yet no computational surface.
    if (dynamic_cast<const CFaceSelectable *>(&selectable)) {
        subject.kind = AnnotationSubject_Other;
    } else if (dynamic_cast<const CSurfaceSelectable *>(&selectable)) {
        subject.kind = AnnotationSubject_Surface;
    } else if (const auto *section = dynamic_cast<const CCoordinateSurfaceSelectable *>(&selectable)) {
        subject.kind = AnnotationSubject_CoordinateSurface;
        // Without an intersector the kind is still set, but the plane fields keep their initial
        // values.
        if (const CPlaneIntersector *plane = section->GetIntersector()) {
            subject.planeNormal = plane->GetNormal();
            subject.planeValue = plane->GetOffset();
        }
    } else if (dynamic_cast<const CISOSurfaceSelectable *>(&selectable)) {
        subject.kind = AnnotationSubject_IsoSurface;
    } else if (dynamic_cast<const CStreamlineSelectable *>(&selectable)) {
        subject.kind = AnnotationSubject_Streamline;
    } else if (dynamic_cast<const CExtremePointSelectable *>(&selectable)) {
        subject.kind = AnnotationSubject_ExtremePoint;
    } else if (dynamic_cast<const CCellPackSelectable *>(&selectable)) {
        subject.kind = AnnotationSubject_CellPack;
    } else if (dynamic_cast<const CPolygonPackSelectable *>(&selectable)) {
        subject.kind = AnnotationSubject_PolygonPack;
    }
    return subject;
}

bool CSelectableAnnotationContext::RunColormapDialog(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    Q_UNUSED(simulationId)
    return false;
}
