// ApplyUniforms of every drawable kind: each states which of the common
// steps apply to it and where its thresholds are asked for.

#include "drawables/coordinatesurfacedrawable.h"
#include "drawables/drawablesources.h"
#include "drawables/drawableuniforms.h"
#include "drawables/flatgeometrydrawable.h"
#include "drawables/isosurfacedrawable.h"
#include "drawables/linedrawable.h"
#include "drawables/linedrawables.h"
#include "drawables/phantomdrawable.h"
#include "drawables/pointdrawable.h"
#include "drawables/surfacedrawable.h"
#include "drawables/unsbcdrawable.h"

#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

namespace
{
using Profile = SUniformProfile;

// Selection and opacity as the simulation shows them, highlight on the
// whole drawable.
Profile Emphasised()
{
    // Fields not set here keep the defaults of SUniformProfile. The other helpers and the methods
    // below build on that too, so a changed default reaches several kinds at once.
    Profile profile;
    profile.selection = Profile::Selection_AskSimulation;
    profile.clearOutlineOnly = true;
    return profile;
}

// The kinds coloured by value: glyphs, colormap and thresholds too.
Profile ValueColoured()
{
    Profile profile = Emphasised();
    profile.pointSize = true;
    profile.vectors = true;
    profile.colormap = true;
    profile.thresholds = true;
    return profile;
}

// The line and curve kinds.
Profile Lines()
{
    // Starts from a plain profile rather than Emphasised(), so clearOutlineOnly keeps its default
    // for the line kinds.
    Profile profile;
    profile.selection = Profile::Selection_Plain;
    profile.opaqueWhenSelected = false;
    profile.disableLight = true;
    profile.identityModel = true;
    profile.plainOutlineFlag = true;
    return profile;
}

// Holes are looked up where the values are shown: at the vertices for display on nodes, otherwise
// at the cell centres.
int HoleLocation(const CDrawable &drawable)
{
    return drawable.IsDisplayOnNodes() ? VariableLocation_Vertex : VariableLocation_CellCentre;
}

// A scope naming just the drawable's own item. The range and hole location keep their defaults
// unless the caller fills them in.
SThresholdScope ItemScope(const CDrawable &drawable)
{
    SThresholdScope scope;
    scope.itemIds = {drawable.GetItemId()};
    return scope;
}
} // namespace

void CCellPackDrawable::ApplyUniforms()
{
    // Built from a plain profile because ValueColoured() would also turn on vectors and
    // simulation-driven selection, which this kind leaves out.
    Profile profile;
    profile.selection = Profile::Selection_Plain;
    profile.disableLight = true;
    profile.wireframeConstColor = true;
    profile.pointSize = true;
    profile.colormap = true;
    profile.thresholds = true;
    const SThresholdScope scope = ItemScope(*this);
    DrawableUniforms::Apply(*this, profile, &scope, m_itemMatrix);
}

void CCoordinateSurfaceDrawable::ApplyUniforms()
{
    Profile profile = ValueColoured();
    profile.lineWidth = true;
    profile.holes = true;
    // Without a plane cut there are no subjects to name, so a null scope is passed although the
    // profile still has thresholds and holes on.
    if (!m_planeCut) {
        DrawableUniforms::Apply(*this, profile, nullptr, m_itemMatrix);
        return;
    }
    SThresholdScope scope;
    scope.holeLocation = HoleLocation(*this);
    const CSelectableManager *selectables = CSelectableManager::Instance();
    // Adds exactly one entry per subject, in the order of the cut's list. With three subjects of
    // which the second is gone, the ids are the first item, kMissingItem, the third item; skipping
    // the gone one would shift the third into its place.
    for (const qint64 selectableId : m_planeCut->GetSubjectSelectableIds()) {
        const ISelectable *subject = selectables->GetSelectable(GetViewerId(), GetSimulationId(), selectableId);
        // A subject gone from the manager has no solution to cut with.
        scope.itemIds.append(subject ? subject->GetItemId() : SThresholdScope::kMissingItem);
    }
    DrawableUniforms::Apply(*this, profile, &scope, m_itemMatrix);
}

void CLineDrawable::ApplyUniforms()
{
    DrawableUniforms::Apply(*this, Lines(), nullptr, m_itemMatrix);
}

void CCurveDrawable::ApplyUniforms()
{
    DrawableUniforms::Apply(*this, Lines(), nullptr, m_itemMatrix);
}

void CISOSurface::ApplyUniforms()
{
    Profile profile = ValueColoured();
    profile.holes = true;
    // As with the coordinate surface, no subjects means a null scope with the profile unchanged.
    if (!m_subjects) {
        DrawableUniforms::Apply(*this, profile, nullptr, m_itemMatrix);
        return;
    }
    SThresholdScope scope;
    scope.itemIds = m_subjects->GetSubjectItemIds();
    // The id -1 stands for no ISO variable and is not looked up. Both that case and a lookup that
    // returns null fall back to the vertex location below, so the pointer must be tested before
    // use.
    const IVariable *isoVariable =
        m_isoVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(m_isoVariableId);
    // The hole location follows the ISO variable's own location here, not the display on nodes or
    // cells that HoleLocation() goes by.
    scope.holeLocation = isoVariable ? isoVariable->GetLocation() : VariableLocation_Vertex;
    DrawableUniforms::Apply(*this, profile, &scope, m_itemMatrix);
}

void CMultiLineDrawable::ApplyUniforms()
{
    Profile profile = ValueColoured();
    // Switches off what ValueColoured() turned on, which is why no scope is needed in the call
    // below. Glyphs, colormap and point size stay on.
    profile.thresholds = false;
    DrawableUniforms::Apply(*this, profile, nullptr, m_itemMatrix);
}

void CPhantomDrawable::ApplyUniforms()
{
    Profile profile = Emphasised();
    profile.pointSize = true;
    DrawableUniforms::Apply(*this, profile, nullptr, m_itemMatrix);
}

void CPointCloudDrawable::ApplyUniforms()
{
    Profile profile;
    profile.selection = Profile::Selection_Plain;
    profile.pointSize = true;
    profile.identityModel = true;
    // Passes its own point size as the extra last argument; the other kinds leave that argument at
    // its default.
    DrawableUniforms::Apply(*this, profile, nullptr, m_itemMatrix, m_pointSize);
}

void CPointDrawable::ApplyUniforms()
{
    Profile profile = Lines();
    // Shares the line profile but replaces its plain selection, so the point is not shown as
    // selected.
    profile.selection = Profile::Selection_Never;
    DrawableUniforms::Apply(*this, profile, nullptr, m_itemMatrix);
}

void CPolygonPackDrawable::ApplyUniforms()
{
    Profile profile;
    profile.selection = Profile::Selection_Plain;
    profile.pointSize = true;
    DrawableUniforms::Apply(*this, profile, nullptr, m_itemMatrix);
}

void CRegionDrawable::ApplyUniforms()
{
    DrawableUniforms::Apply(*this, Emphasised(), nullptr, m_itemMatrix);
}

void CSurface::ApplyUniforms()
{
    Profile profile = ValueColoured();
    profile.lineWidth = true;
    profile.holes = true;
    // A non-const copy, since the surface narrows the scope to its own part of the item.
    SThresholdScope scope = ItemScope(*this);
    // The range runs between opposite corners of the surface, with u and v counted from 1. For 5
    // by 3 points it goes from GetIJK(1, 1) to GetIJK(5, 3).
    scope.first = GetIJK(1, 1);
    scope.last = GetIJK(GetUCount(), GetVCount());
    scope.holeLocation = HoleLocation(*this);
    DrawableUniforms::Apply(*this, profile, &scope, m_itemMatrix);
}

void CUnsBCDrawable::ApplyUniforms()
{
    // No hole location is set because this profile, unlike the surface's, leaves holes off.
    const SThresholdScope scope = ItemScope(*this);
    DrawableUniforms::Apply(*this, ValueColoured(), &scope, m_itemMatrix);
}
