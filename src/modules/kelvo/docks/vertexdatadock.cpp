/*
 * Shows one vertex's name, position and coordinates in a dock and writes edits back to its
 * simulation. The dock keeps ids, not pointers: simulation and vertex are looked up again when
 * needed, and -1 means none. Two parallel lists note the last vertex opened per simulation, so
 * that switching simulations brings its vertex back. Refresh fills the form while m_refreshing is
 * set, which makes the edit slots ignore the fill. Typed edits and mouse picks end in
 * ApplyNamePart or StoreXYZ, where a CSimulationChange covers the write.
 */
#include "modules/kelvo/docks/vertexdatadock.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/kelvosimulation.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/lineedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpacerItem>

namespace
{
constexpr qint64 kVertexKelvoModuleId = 0;

// Returns a reference, so ApplyCoordinates can assign a component by index. An axis other than 0
// or 1 means z; the callers loop over 0 to 2.
double &VertexComponent(DVector3D &xyz, int axis)
{
    return axis == 0 ? xyz.x : (axis == 1 ? xyz.y : xyz.z);
}

double VertexComponent(const DVector3D &xyz, int axis)
{
    return axis == 0 ? xyz.x : (axis == 1 ? xyz.y : xyz.z);
}

QLabel *MakeVertexLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

// The placeholder 0 matches ApplyCoordinates, which stores an emptied field as 0.
CLineEdit *MakeVertexCoordinate(const QString &name)
{
    auto *edit = new CRealLineEdit;
    edit->setObjectName(name);
    edit->setClearButtonEnabled(true);
    edit->setPlaceholderText(QStringLiteral("0"));
    return edit;
}
} // namespace

CVertexDataDock::CVertexDataDock(QWidget *parent) : CDockWidget(parent)
{
    // The form must exist before connectSlotsByName, which finds children by object name and ties
    // them to slots such as on_m_pNameE_editingFinished. Renaming an object here without its slot
    // silently breaks the connection.
    BuildForm();
    QMetaObject::connectSlotsByName(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    Clear();
}

CVertexDataDock::~CVertexDataDock() = default;

void CVertexDataDock::BuildForm()
{
    setObjectName(QStringLiteral("CVertexDataDock"));
    resize(341, 580);
    setWindowTitle(tr("Vertex: No Selected"));
    m_contents = new QWidget(this);
    m_contents->setObjectName(QStringLiteral("dockWidgetContents"));
    // The layout is installed on m_contents at once, so widgets created without a parent are
    // adopted, and later deleted, by it as they are added.
    auto *grid = new QGridLayout(m_contents);
    grid->setObjectName(QStringLiteral("gridLayout_2"));

    m_pNameT = MakeVertexLabel(QStringLiteral("m_pNameT"), tr("Name"));
    m_pNameE = new QLineEdit;
    m_pNameE->setObjectName(QStringLiteral("m_pNameE"));
    grid->addWidget(m_pNameT, 0, 0);
    grid->addWidget(m_pNameE, 0, 1, 1, 2);

    m_pPositionT = MakeVertexLabel(QStringLiteral("m_pPositionT"), tr("Position"));
    m_pPositionE = new QLineEdit;
    m_pPositionE->setObjectName(QStringLiteral("m_pPositionE"));
    m_pPositionE->setClearButtonEnabled(true);
    m_pPositionE->setPlaceholderText(tr("None"));
    grid->addWidget(m_pPositionT, 1, 0);
    grid->addWidget(m_pPositionE, 1, 1, 1, 2);

    m_groupBox = new QGroupBox(tr("Coordinate"));
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    QFont bold = m_groupBox->font();
    bold.setWeight(75);
    m_groupBox->setFont(bold);
    auto *coordinates = new QGridLayout(m_groupBox);
    coordinates->setObjectName(QStringLiteral("gridLayout"));
    m_pXT = MakeVertexLabel(QStringLiteral("m_pXT"), tr("X"));
    m_pYT = MakeVertexLabel(QStringLiteral("m_pYT"), tr("Y"));
    m_pZT = MakeVertexLabel(QStringLiteral("m_pZT"), tr("Z"));
    int column = 0;
    // The group box is bold and its children inherit that, so the weight is set explicitly on each
    // label to keep the axis names normal.
    for (QLabel *label : {m_pXT, m_pYT, m_pZT}) {
        QFont normal = label->font();
        normal.setWeight(50);
        label->setFont(normal);
        label->setAlignment(Qt::AlignCenter);
        coordinates->addWidget(label, 0, column++);
    }
    m_pXE = MakeVertexCoordinate(QStringLiteral("m_pXE"));
    m_pYE = MakeVertexCoordinate(QStringLiteral("m_pYE"));
    m_pZE = MakeVertexCoordinate(QStringLiteral("m_pZE"));
    column = 0;
    for (CLineEdit *edit : {m_pXE, m_pYE, m_pZE})
        coordinates->addWidget(edit, 1, column++);
    m_pPickB = new QPushButton;
    m_pPickB->setObjectName(QStringLiteral("m_pPickB"));
    m_pPickB->setMaximumSize(22, 22);
    m_pPickB->setFlat(true);
    m_pPickB->setIcon(QIcon(QStringLiteral(":/Icons/pick.png")));
    coordinates->addWidget(m_pPickB, 1, 3);
    grid->addWidget(m_groupBox, 2, 0, 1, 3);

    grid->addItem(new QSpacerItem(20, 342, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_3"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_pCloseB = new QPushButton(tr("Close"));
    m_pCloseB->setObjectName(QStringLiteral("m_pCloseB"));
    m_pCloseB->setDefault(true);
    buttons->addWidget(m_pCloseB, 0, 1);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    // Adding the button layout to the grid is what gives the Close button its parent; without it
    // the button would not be part of the dock.
    grid->addLayout(buttons, 4, 0, 1, 3);
    setWidget(m_contents);
}

// ---------------------------------------------------------------- showing

void CVertexDataDock::Clear()
{
    {
        // The guard covers only the filling; its rollback restores the earlier value, so nested
        // guards do not lift an outer one.
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        for (QLineEdit *edit : {m_pNameE, m_pPositionE, static_cast<QLineEdit *>(m_pXE),
                                static_cast<QLineEdit *>(m_pYE), static_cast<QLineEdit *>(m_pZE)})
            edit->clear();
        // The remembered numbers go with the texts, so the next edit is not compared with what an
        // earlier vertex showed.
        for (CShownNumber &shown : m_shownXYZ)
            shown.Forget();
        setWindowTitle(tr("Vertex: Not Selected"));
    }
    update();
}

void CVertexDataDock::Refresh()
{
    const ISimulation *simulation = FindSimulation();
    const CVertex *vertex = FindVertex();
    // Either lookup can fail on its own: the simulation may be gone, or its noted vertex may no
    // longer exist. Both end in an empty, disabled form.
    if (!simulation || !vertex) {
        Clear();
        SetFormEnabled(false);
        return;
    }
    {
        const QScopedValueRollback<bool> refreshing(m_refreshing, true);
        // Run-directory simulations are shown, never edited.
        const auto *kelvo = dynamic_cast<const CKelvoSimulation *>(simulation);
        // A simulation of another class makes the cast null, which disables the form just like a
        // mode other than set-up.
        SetFormEnabled(kelvo && kelvo->GetMode() == CKelvoSimulation::kSetUpMode);
        m_pNameE->setText(vertex->GetNamePart(0));
        m_pPositionE->setText(vertex->GetPosition());
        ShowXYZ(vertex->GetXYZ());
        ShowTitle(*vertex);
    }
    update();
}

void CVertexDataDock::SetFormEnabled(bool enabled)
{
    // Close stays usable on a dock that shows nothing to edit.
    for (QWidget *widget : {static_cast<QWidget *>(m_pNameT), static_cast<QWidget *>(m_pNameE),
                            static_cast<QWidget *>(m_pPositionT), static_cast<QWidget *>(m_pPositionE),
                            static_cast<QWidget *>(m_groupBox)})
        widget->setEnabled(enabled);
}

void CVertexDataDock::ShowTitle(const CVertex &vertex)
{
    setWindowTitle(tr("Vertex: %1").arg(vertex.GetFullName()));
}

void CVertexDataDock::ShowXYZ(const DVector3D &xyz)
{
    // Guards itself because PointPicked calls it outside Refresh.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // The order must match the axis numbering of VertexComponent and m_shownXYZ, since one index
    // drives all three.
    const std::array<CLineEdit *, 3> fields{{m_pXE, m_pYE, m_pZE}};
    for (int axis = 0; axis < 3; ++axis)
        fields[size_t(axis)]->setText(m_shownXYZ[size_t(axis)].Show(VertexComponent(xyz, axis)));
}

void CVertexDataDock::SlotRefreshAll()
{
    // A hidden dock is not filled. CloseDock drops the ids, so the next double-click after it
    // binds anew and refreshes.
    if (isVisible())
        Refresh();
}

void CVertexDataDock::SlotRefreshRelativeLists()
{
}

// ---------------------------------------------------------------- binding

void CVertexDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    if (!selectable || !IsSimulationAvailable() || selectable->GetMask() != CKelvoItem::kVertexType)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kVertexKelvoModuleId)
        return;
    const qint64 vertexId = selectable->GetItemId();
    // Asks for the other docks to be closed before this one binds and shows itself.
    emit SignalCloseExcept(this);
    // A simulation has at most one noted vertex: a second double-click in it replaces the id
    // instead of adding a pair.
    const int index = IndexOfNoted(simulationId);
    if (index >= 0) {
        m_notedVertexIds[index] = vertexId;
    } else {
        m_notedSimulationIds.append(simulationId);
        m_notedVertexIds.append(vertexId);
    }
    // Double-clicking the vertex already bound skips the refill and only brings the dock up with
    // the name focused.
    if (simulationId != m_simulationId || vertexId != m_vertexId) {
        m_simulationId = simulationId;
        m_vertexId = vertexId;
        Refresh();
    }
    show();
    m_pNameE->setFocus(Qt::OtherFocusReason);
}

void CVertexDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    // Ids only: the selectable is on its way out.
    if (!selectable || selectable->GetMask() != CKelvoItem::kVertexType)
        return;
    const qint64 simulationId = selectable->GetSimulationId();
    if (CSimulationManager::Instance()->GetSimulationModuleId(simulationId) != kVertexKelvoModuleId)
        return;
    // Only the deletion of the noted vertex matters. If vertex 5 is noted and vertex 7 is deleted,
    // the dock and its note stay as they are.
    const int index = IndexOfNoted(simulationId);
    if (index < 0 || m_notedVertexIds.at(index) != selectable->GetItemId())
        return;
    ForgetNoted(simulationId);
    // A vertex of an inactive simulation only loses its note; the form changes just when the
    // deleted vertex is the bound one.
    if (simulationId == m_simulationId) {
        m_simulationId = -1;
        m_vertexId = -1;
        Refresh();
    }
}

void CVertexDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    Q_UNUSED(viewerId)
    const int index = IndexOfNoted(simulationId);
    // A simulation without a noted vertex leaves both ids at -1, so Refresh empties the form
    // instead of keeping the previous simulation's vertex.
    m_simulationId = index >= 0 ? simulationId : -1;
    m_vertexId = index >= 0 ? m_notedVertexIds.at(index) : -1;
    Refresh();
    SetSimulationAvailable(CSimulationManager::Instance()->GetSimulation(simulationId) &&
                           CSimulationManager::Instance()->GetSimulationModuleId(simulationId) ==
                               kVertexKelvoModuleId);
    // Closing comes after the ids are set, so CloseDock also drops the note kept for a simulation
    // that is gone or belongs to another module.
    if (!IsSimulationAvailable())
        CloseDock();
}

void CVertexDataDock::CloseDock()
{
    // The state is cleared before the receiver is given up, so a pick arriving afterwards is
    // refused by PointPicked.
    if (m_pickState != -1) {
        m_pickState = -1;
        ReleasePicks();
    }
    // Must come before the id is reset: with -1 there would be nothing to look up and the note
    // would survive, reopening the vertex on the next switch.
    ForgetNoted(m_simulationId);
    m_simulationId = -1;
    m_vertexId = -1;
    hide();
}

void CVertexDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

int CVertexDataDock::IndexOfNoted(qint64 simulationId) const
{
    // The check for -1 keeps "no simulation" from ever matching an entry.
    return simulationId == -1 ? -1 : m_notedSimulationIds.indexOf(simulationId);
}

void CVertexDataDock::ForgetNoted(qint64 simulationId)
{
    const int index = IndexOfNoted(simulationId);
    if (index < 0)
        return;
    // Both lists lose the same index; removing from one alone would pair later simulations with
    // the wrong vertices.
    m_notedSimulationIds.removeAt(index);
    m_notedVertexIds.removeAt(index);
}

ISimulation *CVertexDataDock::FindSimulation() const
{
    return m_simulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_simulationId);
}

CVertex *CVertexDataDock::FindVertex() const
{
    ISimulation *simulation = FindSimulation();
    // A noted id may name another kind of item once its simulation's id is
    // taken again.
    return simulation && m_vertexId != -1 ? dynamic_cast<CVertex *>(simulation->GetItem(m_vertexId, -1)) : nullptr;
}

// ------------------------------------------------------------------ edits

void CVertexDataDock::on_m_pNameE_editingFinished()
{
    const QString text = m_pNameE->text();
    // An empty name is not written and the stored one stays.
    if (!m_refreshing && !text.isEmpty())
        ApplyNamePart(0, text);
}

void CVertexDataDock::on_m_pPositionE_editingFinished()
{
    // An empty position is written too: it takes the position off the name.
    if (!m_refreshing)
        ApplyNamePart(1, m_pPositionE->text());
}

void CVertexDataDock::ApplyNamePart(qint64 part, const QString &text)
{
    ISimulation *simulation = FindSimulation();
    CVertex *vertex = FindVertex();
    // QLineEdit reports editingFinished on Enter and again on losing focus; the comparison makes
    // the second report do nothing.
    if (!vertex || text == vertex->GetNamePart(part))
        return;
    {
        // The block ends the change before the selectables and docks are refreshed below.
        const CSimulationChange change(simulation);
        vertex->SetNamePart(text, part);
    }
    vertex->UpdateSelectables(-1);
    CWidgetManager::Instance()->RefreshDockWidgets();
    // The refresh may have found the vertex gone meanwhile.
    if (CVertex *renamed = FindVertex())
        ShowTitle(*renamed);
}

void CVertexDataDock::on_m_pXE_editingFinished()
{
    ApplyCoordinates();
}

void CVertexDataDock::on_m_pYE_editingFinished()
{
    ApplyCoordinates();
}

void CVertexDataDock::on_m_pZE_editingFinished()
{
    ApplyCoordinates();
}

void CVertexDataDock::ApplyCoordinates()
{
    // The three coordinate slots share this function, so leaving one field applies whatever was
    // changed in all of them.
    if (m_refreshing || !FindVertex())
        return;
    DVector3D xyz = FindVertex()->GetXYZ();
    const std::array<CLineEdit *, 3> fields{{m_pXE, m_pYE, m_pZE}};
    for (int axis = 0; axis < 3; ++axis) {
        CShownNumber &shown = m_shownXYZ[size_t(axis)];
        const QString text = fields[size_t(axis)]->text();
        // Untouched since the dock wrote it: the stored component stays,
        // not its six-digit text.
        if (shown.IsShown(text))
            continue;
        // Empty text skips the parser and keeps this 0. Unreadable text skips its axis only: with
        // "abc" in X and 2 in Y, X keeps its stored value and Y becomes 2.
        double value = 0.0;
        if (!text.isEmpty() && !CShownNumber::Parse(text, value))
            continue;
        VertexComponent(xyz, axis) = value;
        shown.Hold(text, value);
    }
    StoreXYZ(xyz);
}

void CVertexDataDock::StoreXYZ(const DVector3D &xyz)
{
    ISimulation *simulation = FindSimulation();
    CVertex *vertex = FindVertex();
    if (!vertex)
        return;
    // All three are written; an unchanged point leaves no undo step.
    const CSimulationChange change(simulation);
    vertex->SetXYZ(xyz);
    vertex->RefreshSelectables();
}

// ------------------------------------------------------------------ picks

void CVertexDataDock::on_m_pPickB_clicked()
{
    // State 0 means picking. A pick does not end it, so further picks go on moving the vertex
    // until CloseDock sets it to -1.
    m_pickState = 0;
    emit SignalMouseClickReceiver(this);
}

void CVertexDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    if (m_pickState != 0) {
        // A pick that arrives while none is wanted changes nothing and gives the receiver role
        // back.
        ReleasePicks();
        return;
    }
    // Goes first so that the fields and their remembered numbers already match the point when it
    // is stored.
    ShowXYZ(point);
    // As picked: the fields' six digits are for reading only.
    StoreXYZ(point);
}

void CVertexDataDock::ReleasePicks()
{
    const auto *window =
        qobject_cast<const CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    // Another receiver may have taken over since, and it must not be cleared. If the main window
    // cannot be found, the release is sent anyway.
    if (!window || window->GetMouseClickReceiver() == static_cast<const IMouseClickReceiver *>(this))
        emit SignalMouseClickReceiver(nullptr);
}
