/*
 * Keeps the identity, links, settings and drawables of a selectable and tells the managers about
 * changes they must follow. Links between parent and child are held on both sides, so linking and
 * unlinking calls go back and forth until both sides agree. Most settings pass through the record
 * under the string keys below. Queries for lineage and drawables walk the links, while the
 * question whether a computation is offered walks the child items of the simulation.
 */
#include "selectables/selectable.h"

#include "core/item.h"
#include "core/simulation.h"
#include "frame/drawablemanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

namespace
{
// Selectables are made on the GUI thread only; ids are never reused in a run.
qint64 s_selectableCounter = 0;

// A getter and its setter must use the same key and the same default. A value equal to the default
// is not stored, so reading it back relies on the getter's default.
const QString kIsMainSelectable = QStringLiteral("IsMainSelectable");
const QString kItemOrder = QStringLiteral("ItemOrder");
const QString kStatusbarString = QStringLiteral("StatusbarString");
const QString kColumnCount = QStringLiteral("ColumnCount");
const QString kBaseMask = QStringLiteral("BaseMask");
const QString kUnifyType = QStringLiteral("UnifyType");
const QString kBaseDataDockMask = QStringLiteral("BaseDataDockMask");
const QString kAnalyzeDataFilterList = QStringLiteral("AnalyzeDataFilterList");
const QString kIsSupportAnnotationColormap = QStringLiteral("IsSupportAnnotationColormap");
const QString kCanCalculatePlaneIntersection = QStringLiteral("CanCalculatePlaneIntersection");
const QString kCanCalculateISOSurface = QStringLiteral("CanCalculateISOSurface");
const QString kCanCalculateScalarExtreme = QStringLiteral("CanCalculateScalarExtreme");
const QString kCanIntegrateScalar = QStringLiteral("CanIntegrateScalar");
const QString kCanIntegrateForce = QStringLiteral("CanIntegrateForce");

QString ColumnKey(qint64 column)
{
    // Column 2 is kept under "Column2"; the digits keep these keys apart from "ColumnCount".
    return QStringLiteral("Column") + QString::number(column);
}
} // namespace

// The counter starts at 0, so -1 stays free to mean no selectable, as the plane intersector uses
// it.
CSelectable::CSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow)
    : m_simulationId(simulationId), m_viewerId(viewerId), m_itemId(itemId), m_selectableId(s_selectableCounter++),
      m_mask(mask)
{
    // Virtual calls made on the selectable from here reach the base versions, because the derived
    // part does not exist yet.
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

CSelectable::~CSelectable()
{
    // The manager is left first, while the links and drawables are still in place to be read.
    if (m_registered)
        CSelectableManager::Instance()->DeleteSelectable(this, false);

    if (m_parent) {
        // RemoveChild calls back SetParent(nullptr), which clears m_parent. The assignment after
        // it covers a parent that did not list this selectable.
        m_parent->RemoveChild(this);
        m_parent = nullptr;
    }
    while (!m_attachedTo.isEmpty())
        m_attachedTo.takeLast()->RemoveChild(this);
    while (!m_children.isEmpty()) {
        // The child leaves the list before it is called, so its calls back to RemoveChild find
        // nothing and the loop is sure to end.
        ISelectable *child = m_children.takeLast();
        // An attachment to this selectable must not outlive it: the child's
        // own destruction would reach back here.
        child->DetachFrom(this);
        child->SetParent(nullptr, false);
    }
    // Passing true keeps the child's sub-item flag set although it loses its parent.
    while (!m_subItemChildren.isEmpty())
        m_subItemChildren.takeLast()->SetParent(nullptr, true);

    // The member list is emptied before anything is disposed of, so code reached from Dispose
    // cannot find a half-gone drawable through this selectable.
    const QList<IDrawable *> drawables = m_drawables;
    m_drawables.clear();
    for (IDrawable *drawable : drawables)
        drawable->Dispose();
}

void CSelectable::DeleteLater()
{
    deleteLater();
    // Posted after it: still drawn and disposed of by its destructor, never
    // gone before it.
    for (IDrawable *drawable : qAsConst(m_drawables)) {
        // Only drawables that are QObjects can be posted; the rest wait for Dispose in the
        // destructor. If a drawable is deleted there first, Qt discards its pending deletion.
        if (auto *object = dynamic_cast<QObject *>(drawable))
            object->deleteLater();
    }
}

// Null is ignored. A drawable may be added only once, because the destructor disposes of every
// entry in the list.
void CSelectable::AddOwnDrawable(IDrawable *drawable)
{
    if (!drawable)
        return;
    drawable->SetSelectable(this);
    m_drawables.append(drawable);
}

// Copies four settings only; ids, links, drawables and the other record values stay. The status
// text comes from the source's virtual getter, so a text computed by its kind is stored here as a
// fixed string. A changed mask is signalled.
void CSelectable::CopySettingsFrom(const ISelectable *source)
{
    if (!source)
        return;
    SetMainSelectable(source->IsMainSelectable());
    SetStatusbarString(source->GetStatusbarString());
    SetSupportAnnotationColormap(source->IsSupportAnnotationColormap());
    SetMask(source->GetMask());
}

// ---------------------------------------------------------------- the tree

// SetParent and AddChild call each other; each stops once its own side
// already holds the link.
void CSelectable::SetParent(ISelectable *parent, bool subItem)
{
    // This return ends the recursion. It also comes before SetSubItem, so a call with the current
    // parent does not change the sub-item flag.
    if (parent == this || parent == m_parent)
        return;
    SetSubItem(subItem);
    if (ISelectable *old = m_parent) {
        // Cleared before RemoveChild, whose call back to SetParent(nullptr, false) then returns at
        // once instead of resetting the flag just set.
        m_parent = nullptr;
        old->RemoveChild(this);
    }
    m_parent = parent;
    if (parent)
        parent->AddChild(this, subItem);
    // By now both sides hold the new link, so the manager sees a consistent tree.
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSelectable::AddChild(ISelectable *child, bool subItem)
{
    if (!child || child == this)
        return;
    QList<ISelectable *> &list = subItem ? m_subItemChildren : m_children;
    if (list.contains(child))
        return;
    // Appended before SetParent, which calls AddChild again and must find the child listed to stop
    // there.
    list.append(child);
    child->SetParent(this, subItem);
}

void CSelectable::RemoveChild(ISelectable *child)
{
    // The entry is gone before the child is told, so the child's own call to RemoveChild does
    // nothing. The child's list of hosts is not touched here; DetachFrom takes care of that.
    if (m_children.removeOne(child))
        child->SetParent(nullptr, false);
    if (m_subItemChildren.removeOne(child))
        child->SetParent(nullptr, false);
}

void CSelectable::AttachTo(ISelectable *host)
{
    if (!host || m_attachedTo.contains(host))
        return;
    m_attachedTo.append(host);
    // Through AddChild the host also becomes the parent, in place of any earlier one.
    host->AddChild(this, false);
}

void CSelectable::DetachFrom(ISelectable *host)
{
    if (m_attachedTo.removeOne(host))
        host->RemoveChild(this);
}

// Unlike the manager's filter, a mask of 0 fits every filter here.
QList<ISelectable *> CSelectable::GetLineage(qint64 mask, bool throughSubItem) const
{
    QList<ISelectable *> lineage;
    // The selectable fits when its mask has no bit outside the filter: 5 fits filter 7, as 5 & ~7
    // is 0, but 9 does not, as 9 & ~7 is 8.
    if (mask == -1 || (m_mask & ~mask) == 0)
        lineage.append(const_cast<CSelectable *>(this));
    // Parents are asked with true below, so only the selectable the query starts from can end the
    // climb here.
    if (!throughSubItem && m_subItem)
        return lineage;
    if (m_parent)
        lineage += m_parent->GetLineage(mask, true);
    // Hosts are added only for the unfiltered query, and without their own lineage.
    if (mask == -1)
        lineage += m_attachedTo;
    return lineage;
}

QList<IDrawable *> CSelectable::GetDrawables(bool includeSubItems) const
{
    // Own drawables come first, then those of the ordinary children, which are included whatever
    // the argument. The recursion relies on the links forming no cycle.
    QList<IDrawable *> drawables = m_drawables;
    for (const ISelectable *child : m_children)
        drawables += child->GetDrawables(includeSubItems);
    if (includeSubItems) {
        for (const ISelectable *child : m_subItemChildren)
            drawables += child->GetDrawables(true);
    }
    return drawables;
}

// ---------------------------------------------------------------- flags and ids

bool CSelectable::IsMainSelectable() const
{
    return m_record.GetBool(kIsMainSelectable, false);
}

void CSelectable::SetMainSelectable(bool main)
{
    m_record.SetBool(kIsMainSelectable, main, false);
}

void CSelectable::SetHovered(bool hovered)
{
    // An unchanged state returns early, which spares a style update on repeated hover events.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    CSelectableManager::Instance()->UpdateSelectableStyle(this);
}

void CSelectable::NotifyDoubleClicked()
{
    emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(static_cast<ISelectable *>(this));
}

void CSelectable::SetMask(qint64 mask)
{
    if (mask == m_mask)
        return;
    m_mask = mask;
    emit CSelectableManager::Instance()->SignalSelectableMaskChanged(this);
}

void CSelectable::SetItemId(qint64 itemId)
{
    if (itemId == m_itemId)
        return;
    m_itemId = itemId;
    // The manager finds a selectable by the item it is filed under.
    CSelectableManager::Instance()->ItemIdChanged(this);
}

void CSelectable::SetViewerId(qint64 viewerId)
{
    if (viewerId == m_viewerId)
        return;
    // The loop below also moves the drawables of ordinary children, but not those of sub-items;
    // the children keep their own viewer ids.
    m_viewerId = viewerId;
    // The selectable manager files the selectable again only when the caller
    // moves it there.
    for (IDrawable *drawable : GetDrawables(false))
        CDrawableManager::Instance()->MoveDrawable(drawable, viewerId);
}

void CSelectable::InvalidateDrawables()
{
    for (IDrawable *drawable : GetDrawables(false))
        drawable->InvalidateAll();
}

// ---------------------------------------------------------------- record values

qint64 CSelectable::GetItemOrder() const
{
    // An order that was never set follows the item id, also after SetItemId has changed it.
    return m_record.GetInt64(kItemOrder, m_itemId);
}

void CSelectable::SetItemOrder(qint64 order)
{
    m_record.SetInt64(kItemOrder, order, m_itemId);
}

QString CSelectable::GetStatusbarString() const
{
    return m_record.GetString(kStatusbarString, QString());
}

void CSelectable::SetStatusbarString(const QString &text)
{
    m_record.SetString(kStatusbarString, text, QString());
}

void CSelectable::SetColumnCount(qint64 count)
{
    m_record.SetInt64(kColumnCount, count, 1);
}

qint64 CSelectable::GetColumnCount() const
{
    return m_record.GetInt64(kColumnCount, 1);
}

QString CSelectable::GetColumnText(qint64 column) const
{
    // The column is not checked against the column count; one without a text gives an empty
    // string.
    return m_record.GetString(ColumnKey(column), QString());
}

void CSelectable::SetColumnText(qint64 column, const QString &text)
{
    m_record.SetString(ColumnKey(column), text, QString());
}

qint64 CSelectable::GetBaseMask() const
{
    return m_record.GetInt64(kBaseMask, 0);
}

void CSelectable::SetBaseMask(qint64 mask)
{
    m_record.SetInt64(kBaseMask, mask, 0);
}

void CSelectable::SetUnifyType(qint64 type)
{
    m_record.SetInt64(kUnifyType, type, -1);
}

qint64 CSelectable::GetUnifyType() const
{
    // -1 stands for a type that was never set, which leaves 0 usable as a real value.
    return m_record.GetInt64(kUnifyType, -1);
}

qint64 CSelectable::GetBaseDataDockMask() const
{
    return m_record.GetInt64(kBaseDataDockMask, 0);
}

void CSelectable::SetBaseDataDockMask(qint64 mask)
{
    m_record.SetInt64(kBaseDataDockMask, mask, 0);
}

QVector<qint64> CSelectable::GetAnalyzeDataFilterList() const
{
    return m_record.GetInt64List(kAnalyzeDataFilterList, QVector<qint64>());
}

void CSelectable::SetAnalyzeDataFilterList(const QVector<qint64> &filters)
{
    m_record.SetInt64List(kAnalyzeDataFilterList, filters, QVector<qint64>());
}

bool CSelectable::IsSupportAnnotationColormap() const
{
    return m_record.GetBool(kIsSupportAnnotationColormap, false);
}

void CSelectable::SetSupportAnnotationColormap(bool support)
{
    m_record.SetBool(kIsSupportAnnotationColormap, support, false);
}

bool CSelectable::CanCalculatePlaneIntersection() const
{
    // This is the selectable's own flag alone; SupportsPlaneIntersection also considers the child
    // items.
    return m_record.GetBool(kCanCalculatePlaneIntersection, false);
}

void CSelectable::SetCanCalculatePlaneIntersection(bool can)
{
    m_record.SetBool(kCanCalculatePlaneIntersection, can, false);
}

bool CSelectable::CanCalculateISOSurface() const
{
    return m_record.GetBool(kCanCalculateISOSurface, false);
}

void CSelectable::SetCanCalculateISOSurface(bool can)
{
    m_record.SetBool(kCanCalculateISOSurface, can, false);
}

bool CSelectable::CanCalculateScalarExtreme() const
{
    return m_record.GetBool(kCanCalculateScalarExtreme, false);
}

void CSelectable::SetCanCalculateScalarExtreme(bool can)
{
    m_record.SetBool(kCanCalculateScalarExtreme, can, false);
}

bool CSelectable::CanIntegrateScalar() const
{
    // Integration has no counterpart that asks the child items, so this flag speaks for the
    // selectable alone.
    return m_record.GetBool(kCanIntegrateScalar, false);
}

void CSelectable::SetCanIntegrateScalar(bool can)
{
    m_record.SetBool(kCanIntegrateScalar, can, false);
}

bool CSelectable::CanIntegrateForce() const
{
    return m_record.GetBool(kCanIntegrateForce, false);
}

void CSelectable::SetCanIntegrateForce(bool can)
{
    m_record.SetBool(kCanIntegrateForce, can, false);
}

// ---------------------------------------------------------------- computations offered

bool CSelectable::Supports(bool (ISelectable::*getter)() const) const
{
    // The call through the member pointer is still virtual, so a kind that overrides the getter is
    // respected.
    if ((this->*getter)())
        return true;
    // Only a main selectable answers for its child items; for another kind its own flag is final.
    if (!IsMainSelectable())
        return false;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(m_simulationId);
    const CItem *item = simulation ? simulation->GetItem(m_itemId, -1) : nullptr;
    if (!item)
        return false;
    for (qint64 childId : item->GetChildIds(-1, false)) {
        const CItem *child = simulation->GetItem(childId, -1);
        // A child item without a selectable in this view is passed over, even if it has one in
        // another view.
        const ISelectable *selectable = child ? child->GetSelectable(m_viewerId) : nullptr;
        // This asks for the child's own flag and not its Supports answer, so the search does not
        // recurse further. The first child that can is enough.
        if (selectable && (selectable->*getter)())
            return true;
    }
    return false;
}

bool CSelectable::SupportsPlaneIntersection() const
{
    return Supports(&ISelectable::CanCalculatePlaneIntersection);
}

bool CSelectable::SupportsISOSurface() const
{
    return Supports(&ISelectable::CanCalculateISOSurface);
}

bool CSelectable::SupportsScalarExtreme() const
{
    return Supports(&ISelectable::CanCalculateScalarExtreme);
}
