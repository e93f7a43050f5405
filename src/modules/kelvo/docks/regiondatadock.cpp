/*
 * Supplies the region-specific part of the phantom dock: six entries for the two corners, and the
 * two pick buttons. Typed edits and picked points meet in ApplyCorners, which reads the entries
 * back, writes the region inside one simulation change and redraws the views. In the other
 * direction RefreshGeometry and ClearGeometry set the entries from a phantom or empty them. Corner
 * numbers 0 for Start and 1 for End are shared by the pick calls, CornerEdits and PointFieldEdit.
 */
#include "modules/kelvo/docks/regiondatadock.h"
#include "ui_regiongeometry.h"

#include "core/simulation.h"

namespace
{
CPhantomDataDock::SFormStyle RegionFormStyle()
{
    CPhantomDataDock::SFormStyle style;
    style.frameSize = QSize(362, 815);
    style.descriptionSpacer = 554;
    style.parametersSpacer = 382;
    return style;
}

// An open bound shows as an empty entry, which RegionBound turns back into kNotSet. Other values
// keep six significant digits: 12.3456789 shows as 12.3457 and 1234567 as 1.23457e+06.
QString RegionBoundText(double value)
{
    return value == CPhantom::kNotSet ? QString() : QString::number(value, 'g', 6);
}

// The bound an entry gives: open when empty, the stored one for a text that
// is no number.
double RegionBound(const QLineEdit &edit, double stored)
{
    const QString text = edit.text();
    if (text.isEmpty())
        return CPhantom::kNotSet;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : stored;
}

// Each axis is settled by itself: with the texts "1", "" and "abc" and a stored z of 5, the corner
// becomes 1, open, 5.
DVector3D RegionCorner(const QList<QLineEdit *> &edits, const DVector3D &stored)
{
    return DVector3D(RegionBound(*edits.at(0), stored.x), RegionBound(*edits.at(1), stored.y),
                     RegionBound(*edits.at(2), stored.z));
}
} // namespace

CRegionDataDock::CRegionDataDock(QWidget *parent)
    : CPhantomDataDock(CPhantom::kRegionShape, QStringLiteral("CRegionDataDock"), RegionFormStyle(), parent),
      m_geometry(std::make_unique<Ui::CRegionGeometry>())
{
    // The base constructor has finished by now, so its geometry page is there to take this form.
    m_geometry->setupUi(GeometryPage());
    Initialize({m_geometry->m_pZminE, m_geometry->m_pStartB});
}

CRegionDataDock::~CRegionDataDock() = default;

// Order matters: callers use positions 0, 1 and 2 as x, y and z. A corner other than 0 gives the
// End entries.
QList<QLineEdit *> CRegionDataDock::CornerEdits(qint64 corner) const
{
    const Ui::CRegionGeometry &g = *m_geometry;
    if (corner == 0)
        return {g.m_pXminE, g.m_pYminE, g.m_pZminE};
    return {g.m_pXmaxE, g.m_pYmaxE, g.m_pZmaxE};
}

void CRegionDataDock::ApplyCorners()
{
    // Entries being filled by the dock are not user edits and must not be written back.
    if (IsRefreshing())
        return;
    EndPickOf(-1);
    ISimulation *simulation = FindSimulation();
    auto *region = FindPhantom<CRegionPhantom>();
    // Without a region the pick has still been ended above, and the entries keep their text.
    if (!region)
        return;
    const DVector3D start = RegionCorner(CornerEdits(0), region->GetStart());
    const DVector3D end = RegionCorner(CornerEdits(1), region->GetEnd());
    // Both corners at every edit, not compared: equal bytes make no step.
    {
        const CSimulationChange change(simulation);
        region->SetStart(start);
        region->SetEnd(end);
    }
    RedrawViews();
}

void CRegionDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    const qint64 corner = GetPickIndex();
    // Only 0 and 1 name a corner; with another index there are no entries to fill, so picking is
    // stopped.
    if (corner != 0 && corner != 1) {
        EndPicks();
        return;
    }
    {
        // This scope has to close before ApplyCorners runs, since that returns at once while the
        // dock is refreshing and the picked point would not be stored.
        const CRefreshScope refreshing(*this);
        const QList<QLineEdit *> edits = CornerEdits(corner);
        edits.at(0)->setText(QString::number(point.x, 'g', 6));
        edits.at(1)->setText(QString::number(point.y, 'g', 6));
        edits.at(2)->setText(QString::number(point.z, 'g', 6));
    }
    ApplyCorners();
}

void CRegionDataDock::RefreshGeometry(CPhantom &phantom)
{
    // A phantom of another shape leaves the entries as they are.
    auto *region = dynamic_cast<CRegionPhantom *>(&phantom);
    if (!region)
        return;
    const DVector3D corners[2] = {region->GetStart(), region->GetEnd()};
    for (qint64 corner = 0; corner < 2; ++corner) {
        const QList<QLineEdit *> edits = CornerEdits(corner);
        const DVector3D &value = corners[corner];
        edits.at(0)->setText(RegionBoundText(value.x));
        edits.at(1)->setText(RegionBoundText(value.y));
        edits.at(2)->setText(RegionBoundText(value.z));
    }
}

void CRegionDataDock::ClearGeometry()
{
    for (qint64 corner = 0; corner < 2; ++corner) {
        for (QLineEdit *edit : CornerEdits(corner))
            edit->clear();
    }
}

QList<QWidget *> CRegionDataDock::GeometryWidgets() const
{
    const Ui::CRegionGeometry &g = *m_geometry;
    return {g.m_pXT,    g.m_pYT,    g.m_pZT,    g.m_pStartT, g.m_pEndT,  g.m_pXminE,
            g.m_pYminE, g.m_pZminE, g.m_pXmaxE, g.m_pYmaxE,  g.m_pZmaxE};
}

// The x entry stands for the whole corner, field 0 being Start and field 1 End.
QLineEdit *CRegionDataDock::PointFieldEdit(qint64 field) const
{
    return CornerEdits(field).first();
}

// Both arguments are ignored because ApplyCorners takes the values from the entries; the point
// must already be in them when this is called.
void CRegionDataDock::ApplyPointOfField(qint64, const DVector3D &)
{
    ApplyCorners();
}

// The number given to StartPick is the one PointPicked expects from GetPickIndex to choose the
// entries.
void CRegionDataDock::on_m_pStartB_clicked()
{
    StartPick(0);
}

void CRegionDataDock::on_m_pEndB_clicked()
{
    StartPick(1);
}

// The six slots of this kind all store both corners. Qt emits editingFinished on Enter or loss of
// focus and not on setText, so filling an entry from code does not come through here.
void CRegionDataDock::on_m_pXminE_editingFinished()
{
    ApplyCorners();
}

void CRegionDataDock::on_m_pYminE_editingFinished()
{
    ApplyCorners();
}

void CRegionDataDock::on_m_pZminE_editingFinished()
{
    ApplyCorners();
}

void CRegionDataDock::on_m_pXmaxE_editingFinished()
{
    ApplyCorners();
}

void CRegionDataDock::on_m_pYmaxE_editingFinished()
{
    ApplyCorners();
}

void CRegionDataDock::on_m_pZmaxE_editingFinished()
{
    ApplyCorners();
}
