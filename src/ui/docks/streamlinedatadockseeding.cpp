// The streamline dock's seeding on figures: the choice of method, the
// seed-count guard and the common way generated seeds are added, and the
// segment and the tube with their previews.
#include "ui/docks/streamlinedatadock.h"
#include "ui_streamlinedatadock.h"

#include "core/simulation.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/surfaceselectable.h"
#include "drawables/linedrawables.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/docks/streamlineseedfigures.h"

#include <QSignalBlocker>

namespace
{
// A number field as a double; text that is no number counts as 0.
double SeedingFieldValue(const QLineEdit *edit)
{
    return edit->text().toDouble();
}

// A count field as a base-10 integer; text that is no number counts as 0.
qint64 SeedingFieldCount(const QLineEdit *edit)
{
    return edit->text().toLongLong(nullptr, 10);
}

} // namespace

// Lets seeding be refreshed or seeds be added by method value, without knowing the figure. The
// refresh hooks reuse edit handlers, since these redraw the whole preview from the fields. The
// lambdas capture this, so the hooks must not be called once the dock is gone.
void CStreamlineDataDock::InstallFigureHooks()
{
    m_seedingHooks.refreshMethod[Seeding_Segment] = [this] { on_m_pXStartE_editingFinished(); };
    m_seedingHooks.refreshMethod[Seeding_Tube] = [this] { on_m_pTubePlaneNormalE_editingFinished(); };
    m_seedingHooks.refreshMethod[Seeding_Rectangle] = [this] { UpdateRectanglePreview(); };
    m_seedingHooks.addSeeds[Seeding_Segment] = [this] { on_m_pSegmentAddSeeds_clicked(); };
    m_seedingHooks.addSeeds[Seeding_Tube] = [this] { on_m_pTubeAddSeedsB_clicked(); };
    m_seedingHooks.addSeeds[Seeding_Rectangle] = [this] { on_m_pRectangeAddSeedsB_clicked(); };
    m_seedingHooks.setUpRectangle = [this] { SetUpRectangle(); };
    m_seedingHooks.updateSeedingSurfaceVisibility = [this] { UpdateSeedingSurfaceVisibility(); };
}

// ---------------------------------------------------------------- method,
// guard, adding

void CStreamlineDataDock::on_m_pSeedMethodCB_currentIndexChanged(int index)
{
    // The combo index serves both as page number and as Seeding_ value, so the combo entries, the
    // pages and the enumerators have to keep one order.
    m_form->stackedWidget->setCurrentIndex(index);
    QCheckBox *showSurface = m_form->m_pShowSeedingSurfaceCB;
    if (index == Seeding_ComputationalPlane || index == Seeding_CoordinateSurface) {
        showSurface->setEnabled(true);
        {
            // Blocked so that checking the box doesn't run its toggled handler before the surface
            // of the new method is set up. Visibility is brought up to date once, after the
            // switch.
            const QSignalBlocker blocker(showSurface);
            showSurface->setChecked(true);
        }
        const QSignalBlocker blocker(m_form->m_pChoosePointsB);
        m_form->m_pChoosePointsB->setChecked(true);
    } else {
        showSurface->setEnabled(false);
    }

    switch (index) {
    case Seeding_Segment:
        on_m_pXStartE_editingFinished();
        break;
    case Seeding_Tube:
        on_m_pTubePlaneNormalE_editingFinished();
        break;
    case Seeding_Rectangle:
        // The sliders are connected and filled before the preview is drawn, because the preview
        // reads their handles.
        ConnectRectangleSliders();
        SetUpRectangle();
        UpdateRectanglePreview();
        break;
    case Seeding_ComputationalPlane:
        FillPlaneZoneList();
        // The combo goes back to the first zone with its signals blocked, and the handler is then
        // called directly. That way this step runs it once, whether or not the index had to
        // change.
        if (m_form->m_pCPZoneCB->count() > 0 && m_form->m_pCPZoneCB->currentIndex() != 0) {
            const QSignalBlocker blocker(m_form->m_pCPZoneCB);
            m_form->m_pCPZoneCB->setCurrentIndex(0);
        }
        on_m_pCPZoneCB_currentIndexChanged(0);
        UpdatePlanePreview();
        break;
    case Seeding_CoordinateSurface:
        SetUpSeedingPlane();
        UpdateSeedingSurface();
        break;
    default:
        break;
    }
    UpdateSeedingSurfaceVisibility();
    Refresh();
    // The pick button may have been checked above with its signals blocked, so picking has to be
    // started here explicitly.
    if (m_form->m_pChoosePointsB->isChecked())
        AskForPicks();
}

// A count above kSeedCountLimit is refused outright, one up to and including kSilentSeedCount
// passes without a question, and between the two the user decides, with No as the default. Zero
// and negative counts pass silently too, so the point generators must cope with them.
bool CStreamlineDataDock::ConfirmSeedCount(qint64 count) const
{
    const ISimulation *simulation = CurrentSimulation();
    if (count > kSeedCountLimit) {
        SPromptMessage refusal;
        refusal.icon = PromptIcon_Warning;
        refusal.title = tr("Too many seeds");
        refusal.text = tr("Refusing to create %1 seeds \u2014 exceeds the "
                          "per-operation limit of %2. Reduce the count "
                          "and try again.")
                           .arg(count)
                           .arg(kSeedCountLimit);
        Prompt::Message(simulation, refusal);
        return false;
    }
    if (count <= kSilentSeedCount)
        return true;
    SPromptMessage question;
    question.icon = PromptIcon_Question;
    question.title = tr("Many seeds");
    question.text = tr("You are about to create %1 seeds. This may take a while "
                       "and could slow the application. Continue?")
                        .arg(count);
    question.buttons = PromptButton_Yes | PromptButton_No;
    question.defaultButton = PromptButton_No;
    return Prompt::Message(simulation, question) == PromptButton_Yes;
}

// Points are made after the count is confirmed, so a refused count costs no memory. The count
// serves the guard alone, while makePoints decides what is added, so callers must derive both from
// the same input. True means the points were handed over, even if there were none.
bool CStreamlineDataDock::AddGeneratedSeeds(qint64 count, const std::function<QVector<DVector3D>()> &makePoints)
{
    if (!GetCurrentStreamline() || !ConfirmSeedCount(count))
        return false;
    const QVector<DVector3D> points = makePoints();
    // Resolved again: nothing may be left of it after a question.
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return false;
    // Appended after the existing seeds; seeds are no undo steps.
    streamline->AddSeeds(points);
    RefreshSeedTable();
    return true;
}

// At most one of the two surfaces shows, since each needs its own method as well as the check box;
// the segment, tube and rectangle methods hide both. The pointers are tested because either
// surface may be absent.
void CStreamlineDataDock::UpdateSeedingSurfaceVisibility()
{
    const int method = m_form->m_pSeedMethodCB->currentIndex();
    const bool show = m_form->m_pShowSeedingSurfaceCB->isChecked();
    if (m_seedingSurface)
        m_seedingSurface->SetVisible(method == Seeding_CoordinateSurface && show, false);
    if (m_planePreview)
        m_planePreview->SetVisible(method == Seeding_ComputationalPlane && show, false);
    if (ISimulation *simulation = CurrentSimulation())
        simulation->RefreshItems();
}

void CStreamlineDataDock::on_m_pShowSeedingSurfaceCB_toggled(bool on)
{
    Q_UNUSED(on)
    if (!IsRefreshing())
        UpdateSeedingSurfaceVisibility();
}

// ---------------------------------------------------------------- segment

void CStreamlineDataDock::ReadSegment(DVector3D &start, DVector3D &end) const
{
    // A field that holds no number counts as 0, so a partly filled form still yields a segment.
    start = DVector3D(SeedingFieldValue(m_form->m_pXStartE), SeedingFieldValue(m_form->m_pYStartE),
                      SeedingFieldValue(m_form->m_pZStartE));
    end = DVector3D(SeedingFieldValue(m_form->m_pXEndE), SeedingFieldValue(m_form->m_pYEndE),
                    SeedingFieldValue(m_form->m_pZEndE));
}

void CStreamlineDataDock::on_m_pXStartE_editingFinished()
{
    // The common refresh of all six coordinate fields: the other five handlers forward here, since
    // the curve needs both ends whichever of them changed.
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return;
    DVector3D start;
    DVector3D end;
    ReadSegment(start, end);
    m_previewCurve->SetPoints({start, end});
    if (ISimulation *simulation = CurrentSimulation())
        simulation->RefreshItems();
}

void CStreamlineDataDock::on_m_pYStartE_editingFinished()
{
    on_m_pXStartE_editingFinished();
}

void CStreamlineDataDock::on_m_pZStartE_editingFinished()
{
    on_m_pXStartE_editingFinished();
}

void CStreamlineDataDock::on_m_pXEndE_editingFinished()
{
    on_m_pXStartE_editingFinished();
}

void CStreamlineDataDock::on_m_pYEndE_editingFinished()
{
    on_m_pXStartE_editingFinished();
}

void CStreamlineDataDock::on_m_pZEndE_editingFinished()
{
    on_m_pXStartE_editingFinished();
}

void CStreamlineDataDock::on_m_pSegmentAddSeeds_clicked()
{
    if (IsRefreshing() || !GetCurrentStreamline())
        return;
    DVector3D start;
    DVector3D end;
    ReadSegment(start, end);
    // Read as a double first, so 1e3 is understood as well as 1000. The same count then goes to
    // the guard and to the generator.
    const qint64 count = StreamlineSeedFigures::TruncatedCount(SeedingFieldValue(m_form->m_pSegment_SeedingCountE));
    AddGeneratedSeeds(count, [&] { return StreamlineSeedFigures::SegmentPoints(start, end, count); });
}

// ---------------------------------------------------------------- tube

bool CStreamlineDataDock::ReadTubeAxisAndCentre(DVector3D &axis, DVector3D &centre)
{
    // Stops at the first field that can't be read, so the outputs may be partly filled on failure;
    // callers use them after true alone. The axis is normalised here, so both the preview and the
    // seeds start from the same direction.
    const Ui::CStreamlineDataDock &f = *m_form;
    if (!ReadVectorField(f.m_pTubePlaneNormalE->text(), f.m_pTubePlaneNormalT->text(), axis, false) ||
        !ReadVectorField(f.m_pTubeCenterPointE->text(), f.m_pTubeCenterPointT->text(), centre, false))
        return false;
    axis = axis.Normalized();
    return true;
}

// Redraws the outline from axis, centre and radius. The handlers of the other tube fields forward
// here, though the sub-tube and seed counts don't enter the outline.
void CStreamlineDataDock::on_m_pTubePlaneNormalE_editingFinished()
{
    if (!GetCurrentStreamline())
        return;
    DVector3D axis;
    DVector3D centre;
    QVector3D u;
    QVector3D w;
    // A zero axis has no ring: the preview stays as it was.
    if (!ReadTubeAxisAndCentre(axis, centre) || !StreamlineSeedFigures::RingFrame(axis, u, w))
        return;
    m_previewCurve->SetPoints(
        StreamlineSeedFigures::TubeOutline(centre, SeedingFieldValue(m_form->m_pTubeRadiusE), u, w));
    if (ISimulation *simulation = CurrentSimulation())
        simulation->RefreshItems();
}

void CStreamlineDataDock::on_m_pTubeCenterPointE_editingFinished()
{
    on_m_pTubePlaneNormalE_editingFinished();
}

void CStreamlineDataDock::on_m_pTubeRadiusE_editingFinished()
{
    on_m_pTubePlaneNormalE_editingFinished();
}

void CStreamlineDataDock::on_m_pTubeSubTubesE_editingFinished()
{
    on_m_pTubePlaneNormalE_editingFinished();
}

void CStreamlineDataDock::on_m_pSeedsPerTubeE_editingFinished()
{
    on_m_pTubePlaneNormalE_editingFinished();
}

void CStreamlineDataDock::on_m_pTubeAddSeedsB_clicked()
{
    if (IsRefreshing() || !GetCurrentStreamline())
        return;
    DVector3D axis;
    DVector3D centre;
    QVector3D u;
    QVector3D w;
    // The points are laid out from u and w, which RingFrame derives from the axis. If that or the
    // reading fails, the click ends before the seed count is considered.
    if (!ReadTubeAxisAndCentre(axis, centre) || !StreamlineSeedFigures::RingFrame(axis, u, w))
        return;
    const double radius = SeedingFieldValue(m_form->m_pTubeRadiusE);
    const qint64 subTubes = SeedingFieldCount(m_form->m_pTubeSubTubesE);
    const qint64 seedsPerTube = SeedingFieldCount(m_form->m_pSeedsPerTubeE);
    AddGeneratedSeeds(StreamlineSeedFigures::SeedCountOf(subTubes, seedsPerTube, 1),
                      [&] { return StreamlineSeedFigures::TubePoints(centre, radius, subTubes, seedsPerTube, u, w); });
}
