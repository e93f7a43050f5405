/*
 * Turns lists of cells or polygons into a drawable, attaches it to the selectable and registers
 * the selectable after that, so the manager receives an object whose drawable is already in place.
 * The helpers at the top prepare the input: the cell list is cut to the requested count, and the
 * polygon corner numbers are converted from double to integer. The status-bar detail is kept in
 * the selectable's record instead of a member, and the getters and setters of both classes meet
 * through one shared key.
 */
#include "selectables/packselectables.h"

#include "drawables/flatgeometrydrawable.h"
#include "drawables/linedrawables.h"
#include "frame/selectablemanager.h"
#include "selectables/pointcloudselectable.h"

namespace
{
const QString kStatusbarDetail = QStringLiteral("StatusbarDetail");

QVector<IVector3D> FirstCells(const QVector<IVector3D> &cells, qint64 cellCount)
{
    // With 10 cells, a count of -1 or 12 returns them all, 4 returns the first four, and -5 is
    // raised to 0 and returns none.
    if (cellCount == -1 || cellCount >= cells.size())
        return cells;
    // No other negative count names any cell.
    return cells.mid(0, int(qMax<qint64>(cellCount, 0)));
}

// The second list of a pack holds each polygon's triangles as corner
// numbers; a number no corner can have becomes -1, which the drawable
// leaves out.
QVector<QVector<qint64>> TriangleLists(const QVector<QVector<double>> &lists)
{
    QVector<QVector<qint64>> triangles;
    triangles.reserve(lists.size());
    for (const QVector<double> &list : lists) {
        QVector<qint64> corners;
        corners.reserve(list.size());
        // The range is tested before the cast because converting NaN or a too large double to an
        // integer is undefined; NaN fails the comparison and becomes -1 as well. Fractions are cut
        // off, so 2.7 gives 2. A bad number is replaced, not dropped, so the later corners keep
        // their places.
        for (const double number : list)
            corners.append(number >= 0.0 && number < 2147483647.0 ? qint64(number) : -1);
        triangles.append(corners);
    }
    return triangles;
}
} // namespace

// ---------------------------------------------------------------- cell pack

CCellPackSelectable::CCellPackSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                         const QVector<IVector3D> &cells, qint64 cellCount,
                                         const QString &statusbarDetail)
    : CSelectable(mask, simulationId, viewerId, itemId, false)
{
    SetColumnCount(2);
    m_drawable = new CCellPackDrawable(FirstCells(cells, cellCount), simulationId, viewerId, itemId);
    AddOwnDrawable(m_drawable);
    SetStatusbarDetail(statusbarDetail);
    CSelectableManager::Instance()->AddSelectable(this);
}

qint64 CCellPackSelectable::GetCellCount() const
{
    // Asks the drawable, so this is the count after trimming, which can differ from the one given
    // to the constructor.
    return m_drawable->GetCells().size();
}

QString CCellPackSelectable::GetStatusbarDetail() const
{
    return Record().GetString(kStatusbarDetail, QString());
}

void CCellPackSelectable::SetStatusbarDetail(const QString &detail)
{
    // The last argument is the same default the getter passes, so a missing key reads back as
    // empty text.
    Record().SetString(kStatusbarDetail, detail, QString());
}

// ---------------------------------------------------------------- polygon pack

CPolygonPackSelectable::CPolygonPackSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                               const QVector<QVector<DVector3D>> &polygonPoints,
                                               const QVector<QVector<double>> &pointValues,
                                               const QStringList &texts)
    : CSelectable(mask, simulationId, viewerId, itemId, false), m_polygonPoints(polygonPoints),
      m_pointValues(pointValues), m_texts(texts)
{
    SetColumnCount(2);
    // The value lists are used twice: converted to corner numbers for the drawable, and unchanged
    // in m_pointValues for GetPointValues.
    m_drawable = new CPolygonPackDrawable(polygonPoints, TriangleLists(pointValues), texts, simulationId, viewerId,
                                          itemId);
    AddOwnDrawable(m_drawable);
    ApplyPlainGrayLook(m_drawable, true);
    CSelectableManager::Instance()->AddSelectable(this);
}

qint64 CPolygonPackSelectable::GetPolygonCount() const
{
    return m_polygonPoints.size();
}

QString CPolygonPackSelectable::GetStatusbarDetail() const
{
    return Record().GetString(kStatusbarDetail, QString());
}

void CPolygonPackSelectable::SetStatusbarDetail(const QString &detail)
{
    Record().SetString(kStatusbarDetail, detail, QString());
}
