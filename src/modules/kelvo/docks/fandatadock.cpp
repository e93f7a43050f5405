/*
 * Fills the form with one fan phantom and writes each edit back to it. A slot looks the fan up
 * afresh, writes inside a CSimulationChange, then brings the form and the views up to date. Form
 * updates made by the slots run under a CRefreshScope, so the signals they set off are not taken
 * for edits. The point spin box is the one record of which point is current, and the entry and the
 * marker must follow it. Typed and picked points both end in SetPointAt.
 */
#include "modules/kelvo/docks/fandatadock.h"
#include "ui_fangeometry.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "drawables/pointdrawable.h"
#include "frame/drawablemanager.h"
#include "modules/kelvo/model/fanpointsfile.h"

#include <algorithm>

namespace
{
CPhantomDataDock::SFormStyle FanFormStyle()
{
    CPhantomDataDock::SFormStyle style;
    style.frameSize = QSize(383, 969);
    style.minimumSize = QSize(265, 294);
    style.descriptionSpacer = 708;
    style.parametersSpacer = 536;
    style.dragRows = false;
    style.fractionClearButtonsOnly = true;
    return style;
}

// Usual bound of the span box on either side of zero; RefreshGeometry widens it for a larger
// stored span.
constexpr double kFanSpanLimit = 1000.0;
} // namespace

CFanDataDock::CFanDataDock(QWidget *parent)
    : CPhantomDataDock(CPhantom::kFanShape, QStringLiteral("CFanDataDock"), FanFormStyle(), parent),
      m_geometry(std::make_unique<Ui::CFanGeometry>()), m_marker(new CPointDrawable(-1, -1, -1))
{
    // setupUi creates the widgets, so it has to run before their pointers are gathered for
    // Initialize.
    m_geometry->setupUi(GeometryPage());
    m_marker->SetVisible(false);
    const Ui::CFanGeometry &g = *m_geometry;
    Initialize({g.m_pPointSB, g.m_pPointAddB, g.m_pPointRemoveB, g.m_pImportB, g.m_pXYZE, g.m_pXYZB, g.m_pSpanE});
}

CFanDataDock::~CFanDataDock()
{
    // Out of every view's lists at once; deleted once a view's pool is done.
    m_marker->Dispose();
}

qint64 CFanDataDock::CurrentIndex() const
{
    // The box counts from 1 and the fan from 0: a box showing 3 means index 2.
    return m_geometry->m_pPointSB->value() - 1;
}

void CFanDataDock::RegisterMarker(qint64 viewerId, qint64 simulationId)
{
    CDrawableManager *drawables = CDrawableManager::Instance();
    drawables->RemoveDrawable(m_marker);
    m_marker->SetViewerId(viewerId);
    // Under the simulation the views draw: the marker's own simulation id
    // stays -1, which no view shows.
    drawables->AddDrawable(viewerId, simulationId, m_marker);
}

void CFanDataDock::PrepareOpen(const ISelectable &selectable)
{
    RegisterMarker(selectable.GetViewerId(), selectable.GetSimulationId());
}

void CFanDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    // Registered before the base call, so whatever that call shows or redraws finds the marker in
    // the new view.
    RegisterMarker(viewerId, simulationId);
    CPhantomDataDock::SetActiveSimulation(viewerId, simulationId);
}

void CFanDataDock::CloseDock()
{
    CPhantomDataDock::CloseDock();
    m_marker->SetVisible(false);
}

void CFanDataDock::RefreshAll()
{
    CPhantomDataDock::RefreshAll();
    if (FindPhantom<CFanPhantom>())
        RedrawViews();
}

void CFanDataDock::RefreshGeometry(CPhantom &phantom)
{
    auto *fan = dynamic_cast<CFanPhantom *>(&phantom);
    if (!fan)
        return;
    // Each refresh goes back to the first point, whichever was current before.
    ShowPointChoice(fan->GetPointCount(), 0);
    m_marker->SetVisible(true);
    DisplayPoint(*fan, 0);
    // A stored span beyond the form's limits keeps its value: the range
    // grows to hold it before the value is set.
    const double span = fan->GetSpan();
    QDoubleSpinBox *box = m_geometry->m_pSpanE;
    // A span of 2500 gives the range -1000 to 2500; under the plain limits setValue would clamp it
    // to 1000. The range is worked out afresh each time, so one fan's wide range does not carry
    // over to the next.
    box->setRange(std::min(-kFanSpanLimit, span), std::max(kFanSpanLimit, span));
    box->setValue(span);
    // One arrow step is a tenth of the span's size, so 50 steps by 5. Zero keeps the former step,
    // since a step of zero would make the arrows do nothing.
    if (span != 0.0)
        box->setSingleStep(qAbs(span) * 0.1);
}

void CFanDataDock::ClearGeometry()
{
    m_geometry->m_pXYZE->clear();
    m_geometry->m_pPointSB->setRange(1, 1);
    m_geometry->m_pSpanE->setValue(0.0);
    m_marker->SetVisible(false);
}

QList<QWidget *> CFanDataDock::GeometryWidgets() const
{
    // The import button stays enabled: without a fan it does nothing.
    const Ui::CFanGeometry &g = *m_geometry;
    return {g.m_pPointT, g.m_pPointSB, g.m_pPointAddB, g.m_pPointRemoveB, g.m_pXYZT,
            g.m_pXYZE,   g.m_pXYZB,    g.m_pSpanT,      g.m_pSpanE};
}

QLineEdit *CFanDataDock::PointFieldEdit(qint64) const
{
    return m_geometry->m_pXYZE;
}

void CFanDataDock::ApplyPointOfField(qint64, const DVector3D &point)
{
    // The index is read when the point arrives, so the point current at that moment is the one
    // changed.
    SetPointAt(CurrentIndex(), point);
}

void CFanDataDock::DisplayPoint(const CFanPhantom &fan, qint64 index)
{
    const DVector3D point = fan.GetPoint(index);
    m_geometry->m_pXYZE->setText(PointText(point));
    m_marker->SetPoint(point);
}

void CFanDataDock::ShowPointChoice(qint64 count, qint64 current)
{
    QSpinBox *box = m_geometry->m_pPointSB;
    // Both calls can emit valueChanged, so callers hold the refresh flag. A count of 0 still gives
    // the range 1 to 1.
    box->setRange(1, int(std::max<qint64>(count, 1)));
    box->setValue(int(current + 1));
}

void CFanDataDock::SetPointAt(qint64 index, const DVector3D &point)
{
    if (IsRefreshing())
        return;
    EndPickOf(0);
    ISimulation *simulation = FindSimulation();
    auto *fan = FindPhantom<CFanPhantom>();
    if (!fan || fan->GetPoint(index) == point)
        return;
    {
        // The change object lives only for the write and is gone before the form and the views are
        // updated.
        const CSimulationChange change(simulation);
        fan->SetPoint(index, point);
    }
    {
        // The stored point may differ: the fan keeps itself planar.
        const CRefreshScope refreshing(*this);
        DisplayPoint(*fan, index);
    }
    RedrawViews();
}

void CFanDataDock::on_m_pPointSB_valueChanged(int value)
{
    const auto *fan = FindPhantom<CFanPhantom>();
    if (IsRefreshing() || !fan)
        return;
    {
        // Choosing a point only shows it and moves the marker; the fan is not written.
        const CRefreshScope refreshing(*this);
        DisplayPoint(*fan, value - 1);
    }
    RedrawViews();
}

void CFanDataDock::on_m_pPointAddB_clicked()
{
    ISimulation *simulation = FindSimulation();
    auto *fan = FindPhantom<CFanPhantom>();
    if (!fan)
        return;
    const qint64 count = fan->GetPointCount();
    {
        const CSimulationChange change(simulation);
        // With 4 points this copies index 3 and the box then shows 5; if the fan refuses the copy,
        // the box stays at 4.
        fan->AddPoint(fan->GetPoint(count - 1));
    }
    {
        // The fan's own count: it may refuse a point.
        const CRefreshScope refreshing(*this);
        const qint64 added = fan->GetPointCount();
        ShowPointChoice(added, added - 1);
        DisplayPoint(*fan, added - 1);
    }
    RedrawViews();
}

void CFanDataDock::on_m_pPointRemoveB_clicked()
{
    ISimulation *simulation = FindSimulation();
    auto *fan = FindPhantom<CFanPhantom>();
    // The dock never takes a fan below three points.
    if (!fan || fan->GetPointCount() <= 3)
        return;
    // Read before the box is updated, as the box is what holds the index. Removing index 3 makes 2
    // current; removing index 0 keeps 0, now the former second point.
    const qint64 removed = CurrentIndex();
    const qint64 current = removed > 0 ? removed - 1 : 0;
    {
        const CSimulationChange change(simulation);
        fan->RemovePoint(removed);
    }
    {
        const CRefreshScope refreshing(*this);
        ShowPointChoice(fan->GetPointCount(), current);
        DisplayPoint(*fan, current);
    }
    RedrawViews();
}

void CFanDataDock::on_m_pXYZE_editingFinished()
{
    if (IsRefreshing())
        return;
    DVector3D point;
    if (ReadVectorField(m_geometry->m_pXYZE->text(), m_geometry->m_pXYZT->text(), point, false))
        SetPointAt(CurrentIndex(), point);
}

void CFanDataDock::on_m_pXYZB_clicked()
{
    // Field 0 is the number SetPointAt hands to EndPickOf, so typing a point ends this pick.
    StartPick(0);
}

void CFanDataDock::on_m_pSpanE_editingFinished()
{
    // Two signals lead here, and the editing flag stops one raised during an edit from starting
    // another.
    if (IsRefreshing() || IsEditing())
        return;
    const CEditScope editing(*this);
    ISimulation *simulation = FindSimulation();
    auto *fan = FindPhantom<CFanPhantom>();
    const double span = m_geometry->m_pSpanE->value();
    // Typing usually writes through valueChanged first; the editingFinished that follows finds the
    // span equal and makes no second change.
    if (!fan || fan->GetSpan() == span)
        return;
    {
        const CSimulationChange change(simulation);
        fan->SetSpan(span);
    }
    if (span != 0.0)
        m_geometry->m_pSpanE->setSingleStep(qAbs(span) * 0.1);
    RedrawViews();
}

void CFanDataDock::on_m_pSpanE_valueChanged(double)
{
    // The arrows change the value without emitting editingFinished until focus leaves or Enter is
    // pressed, so this slot applies them at once.
    on_m_pSpanE_editingFinished();
}

void CFanDataDock::on_m_pImportB_clicked()
{
    // Kept from before the dialog opens for the comparison afterwards; without it the points could
    // land in a different fan.
    const qint64 simulationId = GetSimulationId();
    const qint64 phantomId = GetPhantomId();
    if (!FindPhantom<CFanPhantom>())
        return;
    const QVector<DVector3D> points = ReadPointsFile();
    if (points.isEmpty())
        return;
    // The file dialog's loop may have taken the fan or moved the dock on.
    ISimulation *simulation = FindSimulation();
    auto *fan = FindPhantom<CFanPhantom>();
    if (!fan || GetSimulationId() != simulationId || GetPhantomId() != phantomId)
        return;
    {
        const CSimulationChange change(simulation);
        fan->SetPoints(points);
    }
    // The whole point list was replaced, so the box's range, the entry and the marker are all set
    // again, starting at the first point.
    RefreshAll();
}

QVector<DVector3D> CFanDataDock::ReadPointsFile()
{
    SPromptFiles request;
    request.mode = PromptFile_Open;
    request.title = tr("Choose fan points file name");
    request.filter = tr("Data Files (*.dat);; All Files (*)");
    const QString path = FileQuestion::AskOne(FindSimulation(), request);
    if (path.isEmpty())
        return {};
    // The dialog's loop may have closed the simulation.
    const ISimulation *simulation = FindSimulation();
    QVector<DVector3D> points;
    // Both failures leave the switch for the empty return, so anything a failed read left in
    // points never reaches the fan.
    switch (ReadFanPointsFile(path, points)) {
    case FanPointsRead_Ok:
        return points;
    case FanPointsRead_OpenFailed:
        Prompt::Critical(simulation, tr("Read Error"), tr("Failed to open file %1").arg(path));
        break;
    case FanPointsRead_UnknownType:
        Prompt::Critical(simulation, tr("Read Error"), tr("Unknown points file type"));
        break;
    }
    return {};
}
