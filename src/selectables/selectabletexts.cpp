// The hover and item-panel texts of every selectable kind.

#include "selectables/selectabletexts.h"

#include "core/item.h"
#include "core/namelists.h"
#include "core/simulation.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/packselectables.h"
#include "selectables/planeintersector.h"
#include "selectables/pointcloudselectable.h"
#include "selectables/streamline/streamlineselectable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <limits>

namespace
{
const QString kBlank = QStringLiteral(" ");

// Six significant digits, with an exponent where that is shorter: 0.25 stays 0.25 and 1234567
// becomes 1.23457e+06.
QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

const CItem *FindItem(qint64 simulationId, qint64 itemId)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    return simulation ? simulation->GetItem(itemId, -1) : nullptr;
}

// Null when the simulation is gone or the registry has no module of its id, so callers test the
// result or hand it to ItemTypeText, which accepts null.
const IModuleInterface *FindModule(qint64 simulationId)
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId);
    return simulation ? FindModuleById(GetModuleRegistry(), simulation->GetModuleId()) : nullptr;
}

QString ItemTypeText(const IModuleInterface *module, const CItem &item)
{
    return module ? module->GetItemTypeText(int(item.GetKind())) : QString();
}

// An id without a variable gives a visible text, so the column or hover text is not left with a
// gap.
QString VariableName(qint64 variableId)
{
    const IVariable *variable = CVariableManager::Instance()->GetVariable(variableId);
    return variable ? variable->GetName() : QStringLiteral("Not Set");
}

// 0, 1 and 2 give I, J and K; anything else, such as -1 or 3, gives an empty string.
QString DirectionLetter(qint64 direction)
{
    static const QStringList letters = {QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K")};
    return direction >= 0 && direction < letters.size() ? letters.at(int(direction)) : QString();
}

// The number is an index into the shared block face names, and one outside the list gives an empty
// string.
QString FaceName(qint64 face)
{
    const QStringList &names = GetBlockFaceNames();
    return face >= 0 && face < names.size() ? names.at(int(face)) : QString();
}

// An extreme that was never found is the largest double or its negative.
QString ExtremeText(double value)
{
    // Both signs are compared exactly, so only the untouched start value turns into a dash; a
    // large value that was really found is still printed.
    const double huge = std::numeric_limits<double>::max();
    return value == huge || value == -huge ? QStringLiteral("-") : Number(value);
}
} // namespace

QString GetItemColumnText(qint64 simulationId, qint64 itemId, qint64 column, qint64 columnCount)
{
    const CItem *item = FindItem(simulationId, itemId);
    // The count is tested before the column's meaning: with columnCount 1, column 1 is blank even
    // when the item has a description.
    if (!item || column >= columnCount)
        return kBlank;
    if (column == 0)
        return item->GetFullName();
    if (column == 1)
        return item->GetDescription();
    return kBlank;
}

QString GetItemStatusText(qint64 simulationId, qint64 itemId)
{
    const CItem *item = FindItem(simulationId, itemId);
    if (!item)
        return QString();
    // Both texts go in by one arg call, so a marker such as %2 inside a name is not replaced.
    // Without a module the type is empty and the name still shows.
    return QStringLiteral("%1: %2").arg(ItemTypeText(FindModule(simulationId), *item), item->GetFullName());
}

// ---------------------------------------------------------------- items and vertices

QString CItemSelectable::GetStatusbarString() const
{
    return GetItemStatusText(GetSimulationId(), GetItemId());
}

QString CItemSelectable::GetColumnText(qint64 column) const
{
    // The kind's own column count decides whether the description in column 1 is shown.
    return GetItemColumnText(GetSimulationId(), GetItemId(), column, GetColumnCount());
}

// ---------------------------------------------------------------- point clouds

QString CPointCloudSelectable::GetStatusbarString() const
{
    return QString();
}

QString CPointCloudSelectable::GetColumnText(qint64 column) const
{
    Q_UNUSED(column)
    return QString();
}

// ---------------------------------------------------------------- packs

QString CCellPackSelectable::GetStatusbarString() const
{
    const CItem *item = FindItem(GetSimulationId(), GetItemId());
    if (!item)
        return QString();
    const IModuleInterface *module = FindModule(GetSimulationId());
    // The category name comes from the module, so without one the text falls back to the item's
    // name alone.
    if (!module)
        return item->GetFullName();
    // One pass, so that a marker inside a name or the detail stays as it is.
    return QStringLiteral("%1: %2 %3 %4[%5]")
        .arg(module->GetCategoryName(GetMask()), ItemTypeText(module, *item), item->GetFullName(),
             GetStatusbarDetail(), QString::number(GetCellCount()));
}

QString CCellPackSelectable::GetColumnText(qint64 column) const
{
    // Only the name column needs the item. The cell count in column 1 comes from the pack and is
    // shown even when the item is gone.
    if (column == 0)
        return GetItemColumnText(GetSimulationId(), GetItemId(), 0, GetColumnCount());
    if (column == 1)
        return QStringLiteral("%1 %2").arg(QString::number(GetCellCount()), GetStatusbarDetail());
    return kBlank;
}

QString CPolygonPackSelectable::GetStatusbarString() const
{
    const CItem *item = FindItem(GetSimulationId(), GetItemId());
    if (!item)
        return QString();
    // The leading word is fixed here, not taken from the module, so a missing module only empties
    // the type. The count stands in brackets right after the detail.
    return QStringLiteral("Polygons: %1 %2 %3[%4]")
        .arg(ItemTypeText(FindModule(GetSimulationId()), *item), item->GetFullName(), GetStatusbarDetail(),
             QString::number(GetPolygonCount()));
}

QString CPolygonPackSelectable::GetColumnText(qint64 column) const
{
    if (column == 0)
        return GetItemColumnText(GetSimulationId(), GetItemId(), 0, GetColumnCount());
    if (column == 1)
        return QStringLiteral("%1 Polygons %2").arg(QString::number(GetPolygonCount()), GetStatusbarDetail());
    return kBlank;
}

// ---------------------------------------------------------------- surfaces and faces

void CSurfaceSelectable::SetLabels(const QString &first, const QString &second)
{
    // A first label that is not empty switches GetColumnText from the item's texts to the labels;
    // an empty one switches it back.
    m_labels[0] = first;
    m_labels[1] = second;
}

QString CSurfaceSelectable::GetStatusbarString() const
{
    const int direction = GetDirection();
    // The markers are numbered by argument, not by place: the item's status is %1 but stands last.
    // Direction 1 at position 5 reads "Surface J = 5", followed by the status in brackets.
    return QStringLiteral("Surface %2 = %3 [%1]")
        .arg(GetItemStatusText(GetSimulationId(), GetItemId()), DirectionLetter(direction),
             QString::number(GetPosition(direction)));
}

QString CSurfaceSelectable::GetColumnText(qint64 column) const
{
    // The first label alone decides. Once it is set, column 1 shows the second label even if that
    // is empty, and further columns are blank.
    if (!m_labels[0].isEmpty()) {
        if (column == 0 || column == 1)
            return m_labels[column];
        return kBlank;
    }
    // Without labels column 1 is the direction letter and column 2 the position, so the item's
    // description does not appear.
    const int direction = GetDirection();
    if (column == 0)
        return GetItemColumnText(GetSimulationId(), GetItemId(), 0, GetColumnCount());
    if (column == 1)
        return DirectionLetter(direction);
    if (column == 2)
        return QString::number(GetPosition(direction));
    return kBlank;
}

QString CFaceSelectable::GetStatusbarString() const
{
    // As for surfaces, the item's status is the first argument and stands last, in brackets.
    return QStringLiteral("Face %2 [%1]")
        .arg(GetItemStatusText(GetSimulationId(), GetItemId()), FaceName(GetFaceNumber()));
}

QString CFaceSelectable::GetColumnText(qint64 column) const
{
    // Column 0 asks for the item's name only; column 1 is the face name in place of the item's
    // description.
    if (column == 0)
        return GetItemColumnText(GetSimulationId(), GetItemId(), 0, GetColumnCount());
    if (column == 1)
        return FaceName(GetFaceNumber());
    return kBlank;
}

// ---------------------------------------------------------------- post-processing kinds

QString CCoordinateSurfaceSelectable::GetStatusbarString() const
{
    // Built from the columns, so the hover text and the item panel cannot disagree.
    return QStringLiteral("Coordinate Surface: %1 %2").arg(GetColumnText(0), GetColumnText(1));
}

QString CCoordinateSurfaceSelectable::GetColumnText(qint64 column) const
{
    if (column == 0) {
        // Normal and offset are read from the intersector at each call, so the texts follow the
        // plane. A normal of (0, 0, 1) with offset 0.25 reads "Normal: 0, 0, 1" and "Value: 0.25".
        const DVector3D &normal = m_intersector->GetNormal();
        return QStringLiteral("Normal: %1, %2, %3").arg(Number(normal.x), Number(normal.y), Number(normal.z));
    }
    if (column == 1)
        return QStringLiteral("Value: %1").arg(Number(m_intersector->GetOffset()));
    // An unused column is an empty string here, while the item, pack, surface and face kinds give
    // a single blank.
    return QString();
}

QString CISOSurfaceSelectable::GetStatusbarString() const
{
    return QStringLiteral("ISO Surface: %1 = %2").arg(GetColumnText(0), GetColumnText(1));
}

QString CISOSurfaceSelectable::GetColumnText(qint64 column) const
{
    // Before a variable is chosen this reads "Not Set", and so does the name in the hover text.
    if (column == 0)
        return VariableName(GetIsoVariable());
    if (column == 1)
        return Number(GetIsoValue());
    return QString();
}

QString CExtremePointSelectable::GetStatusbarString() const
{
    return QStringLiteral("%1 %2").arg(GetColumnText(0), GetColumnText(1));
}

QString CExtremePointSelectable::GetColumnText(qint64 column) const
{
    if (column == 0)
        return QStringLiteral("MIN+MAX(%1)").arg(VariableName(GetExtremeVariable()));
    // Each end is tested on its own, so a found -2.5 beside an extreme not found reads "-2.5 / -".
    if (column == 1)
        return QStringLiteral("%1 / %2").arg(ExtremeText(GetExtremeValue(0)), ExtremeText(GetExtremeValue(1)));
    return QString();
}

QString CStreamlineSelectable::GetStatusbarString() const
{
    // Only column 1 is taken, as column 0 would repeat the leading word.
    return QStringLiteral("Streamlines - %1").arg(GetColumnText(1));
}

QString CStreamlineSelectable::GetColumnText(qint64 column) const
{
    if (column == 0)
        return QStringLiteral("Streamlines");
    if (column == 1)
        return QStringLiteral("Seeds count: %1").arg(QString::number(GetSeedCount()));
    return QString();
}
