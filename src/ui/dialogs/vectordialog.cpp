/*
 * Shows the vector settings of the selected selectables and writes each edit straight back to
 * them. SetSimulation gathers the ids and fills the four boxes under the m_updating flag. After
 * that a change in a box runs its slot, which resolves the ids through Listed, sets the one value
 * on each selectable found and then asks for a redraw. The slots are tied to the boxes by object
 * name, so a renamed box or slot loses its connection without a build error.
 */
#include "ui/dialogs/vectordialog.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
constexpr qint64 kVectorNotSet = 999999;

// Both -1 and kVectorNotSet count as unset when a value is read from a selectable; neither may
// reach a box as a real setting.
bool VectorIntegerUnset(qint64 value)
{
    return value == -1 || value == kVectorNotSet;
}

// Exact comparison works here because both markers are whole numbers that a double holds without
// rounding.
bool VectorRealUnset(double value)
{
    return value == -1.0 || value == double(kVectorNotSet);
}

QDoubleSpinBox *VectorScaleBox(const char *name, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(3);
    box->setSingleStep(0.1);
    // The box clamps what it is given: a stored scale of 42 shows as 30, and the selectable keeps
    // 42 until the user edits the box.
    box->setRange(0.0, 30.0);
    box->setValue(1.0);
    return box;
}

QLabel *VectorLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

CVectorDialog::CVectorDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Vector Dialog"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/vector.png")));
    setModal(true);
    resize(376, 331);

    m_pBodyScaleE = VectorScaleBox("m_pBodyScaleE", this);
    m_pHeadScaleE = VectorScaleBox("m_pHeadScaleE", this);
    m_pSkipE = new QSpinBox(this);
    m_pSkipE->setObjectName(QStringLiteral("m_pSkipE"));
    m_pSkipE->setRange(0, 10000);
    // The special text replaces the minimum, so a skip of 0 reads "None".
    m_pSkipE->setSpecialValueText(tr("None"));
    m_pProjectPlaneCB = new QComboBox(this);
    m_pProjectPlaneCB->setObjectName(QStringLiteral("m_pProjectPlaneCB"));
    // The position in this list is the plane number stored in the selectables: 0 "None", 1 "XY", 2
    // "XZ", 3 "YZ", 4 "Surface". Reordering the entries would change the meaning of stored values.
    m_pProjectPlaneCB->addItems({tr("None"), QStringLiteral("XY"), QStringLiteral("XZ"), QStringLiteral("YZ"),
                                 tr("Surface")});
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("m_pCancelB"));
    auto *okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("m_pOKB"));
    okButton->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(VectorLabel(tr("Body Scale"), "m_pBodyScaleT", this), 0, 0);
    grid->addWidget(m_pBodyScaleE, 0, 1);
    grid->addWidget(VectorLabel(tr("Head Scale"), "m_pHeadScaleT", this), 1, 0);
    grid->addWidget(m_pHeadScaleE, 1, 1);
    grid->addWidget(VectorLabel(tr("Skip"), "m_pSkipT", this), 2, 0);
    grid->addWidget(m_pSkipE, 2, 1);
    grid->addWidget(VectorLabel(tr("Project Plane"), "m_pProjectPlaneT", this), 3, 0);
    grid->addWidget(m_pProjectPlaneCB, 3, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // Connecting by name finds only children that already exist and have their object names.
    // Coming last, it also keeps the start values set above from reaching the slots.
    QMetaObject::connectSlotsByName(this);
}

CVectorDialog::~CVectorDialog() = default;

void CVectorDialog::SetViewerAndSimulation(qint64 viewerId, qint64 simulationId)
{
    SetSimulation(viewerId, simulationId);
}

void CVectorDialog::SetSimulation(qint64 viewerId, qint64 simulationId)
{
    m_viewerId = viewerId;
    m_simulationId = simulationId;
    // Cleared before the simulation is looked up, so with an unknown simulation no selectable of
    // an earlier call can still be edited. The boxes then keep what they showed.
    m_selectableIds.clear();
    if (!CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    const SelectableList selected =
        CSelectableManager::Instance()->GetSelectedSelectables(viewerId, simulationId, -1);
    m_selectableIds = CSelectableManager::GetSelectableIds(selected);

    // Each value comes from the first selectable that has it set.
    double body = -1.0;
    double head = -1.0;
    qint64 plane = -1;
    qint64 skip = -1;
    // Each setting is searched on its own, so the four may come from different selectables. Body
    // scales of 999999, 2.5 and 4 give 2.5: the first is unset, and once 2.5 is found the 4 is not
    // read.
    for (const ISelectable *selectable : selected) {
        if (VectorRealUnset(body))
            body = selectable->GetVectorBodyScale();
        if (VectorRealUnset(head))
            head = selectable->GetVectorHeadScale();
        if (VectorIntegerUnset(plane))
            plane = selectable->GetVectorPlane();
        if (VectorIntegerUnset(skip))
            skip = selectable->GetVectorSkip();
    }

    // The boxes emit their change signals during setValue and setCurrentIndex. Without the flag,
    // filling them would write the first selectable's values to all the others.
    m_updating = true;
    // A setting that no selectable has falls back to a default: 1.0 for the scales, index 0 for
    // the plane and 0 for the skip.
    m_pBodyScaleE->setValue(VectorRealUnset(body) ? 1.0 : body);
    m_pHeadScaleE->setValue(VectorRealUnset(head) ? 1.0 : head);
    m_pProjectPlaneCB->setCurrentIndex(VectorIntegerUnset(plane) ? 0 : int(plane));
    m_pSkipE->setValue(VectorIntegerUnset(skip) ? 0 : int(skip));
    m_updating = false;
}

QList<ISelectable *> CVectorDialog::Listed() const
{
    QList<ISelectable *> listed;
    const CSelectableManager *selectables = CSelectableManager::Instance();
    for (const qint64 id : m_selectableIds) {
        if (ISelectable *selectable = selectables->GetSelectable(m_viewerId, m_simulationId, id))
            listed.append(selectable);
    }
    return listed;
}

void CVectorDialog::RedrawViews()
{
    CWidgetManager::Instance()->UpdateViewer(-1, true, false);
}

// Runs while the user is still typing: entering 2.5 over the old value writes 2 first and then
// 2.5, with a redraw for each.
void CVectorDialog::on_m_pBodyScaleE_valueChanged(double value)
{
    if (m_updating)
        return;
    for (ISelectable *selectable : Listed())
        selectable->SetVectorBodyScale(value, false);
    RedrawViews();
}

void CVectorDialog::on_m_pHeadScaleE_valueChanged(double value)
{
    if (m_updating)
        return;
    for (ISelectable *selectable : Listed())
        selectable->SetVectorHeadScale(value, false);
    RedrawViews();
}

void CVectorDialog::on_m_pSkipE_valueChanged(int value)
{
    if (m_updating)
        return;
    for (ISelectable *selectable : Listed())
        selectable->SetVectorSkip(value, false);
    // One redraw after the loop serves all the selectables, instead of one for each.
    RedrawViews();
}

void CVectorDialog::on_m_pProjectPlaneCB_currentIndexChanged(int index)
{
    if (m_updating)
        return;
    for (ISelectable *selectable : Listed())
        selectable->SetVectorPlane(index, false);
    RedrawViews();
}

void CVectorDialog::on_m_pCancelB_clicked()
{
    // Only the result code differs from "OK"; values already written to the selectables stay.
    reject();
}

void CVectorDialog::on_m_pOKB_clicked()
{
    accept();
}
