/*
 * Edits one display extension, held as a vector of three numbers: x is the kind (0 none, 1 mirror,
 * 2 rotate), y the index of the plane or axis, z the plane offset or the rotation count.
 * SetSimulation reads the stored vector into the widgets; after that each edit updates m_mirror or
 * m_rotation and PassOn sends the one for the chosen kind to the simulation manager. m_updating
 * blocks PassOn while the widgets are filled, and also from construction until the first
 * SetSimulation, when no viewer or simulation is known.
 */
#include "ui/dialogs/displayextensiondialog.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"
#include "ui/widgets/lineedit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
QLabel *ExtensionLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

CDisplayExtensionDialog::CDisplayExtensionDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Simulation Display Extension"));
    setWindowIcon(QIcon(QStringLiteral(":/Icons/monitor.png")));
    resize(360, 230);

    m_pExtensionCB = new QComboBox(this);
    m_pExtensionCB->setObjectName(QStringLiteral("m_pExtensionCB"));
    // The order of the entries is part of the stored value: the index is the kind. The plane and
    // axis boxes below work the same way, with X, Y, Z as 0, 1, 2.
    m_pExtensionCB->addItems({tr("None"), tr("Mirror"), tr("Rotate")});

    m_pStackWidget = new QStackedWidget(this);
    m_pStackWidget->setObjectName(QStringLiteral("m_pStackWidget"));

    auto *mirrorPage = new QWidget(m_pStackWidget);
    mirrorPage->setObjectName(QStringLiteral("m_pMirrorPage"));
    m_pMirrorPlaneCB = new QComboBox(mirrorPage);
    m_pMirrorPlaneCB->setObjectName(QStringLiteral("m_pMirrorPlaneCB"));
    m_pMirrorPlaneCB->addItems({tr("X Plane"), tr("Y Plane"), tr("Z Plane")});
    m_pMirrorPlaneE = new CRealLineEdit(mirrorPage);
    m_pMirrorPlaneE->setObjectName(QStringLiteral("m_pMirrorPlaneE"));
    m_pMirrorPlaneE->setText(QStringLiteral("0"));
    m_pMirrorPlaneE->setClearButtonEnabled(true);
    m_pMirrorPlaneE->setPlaceholderText(QStringLiteral("0"));
    auto *mirrorLayout = new QFormLayout(mirrorPage);
    mirrorLayout->addRow(ExtensionLabel(tr("Mirror Plane"), "label_3", mirrorPage), m_pMirrorPlaneCB);
    mirrorLayout->addRow(ExtensionLabel(tr("Plane Offset"), "label_2", mirrorPage), m_pMirrorPlaneE);

    auto *rotatePage = new QWidget(m_pStackWidget);
    rotatePage->setObjectName(QStringLiteral("m_pRotatePage"));
    m_pAxisCB = new QComboBox(rotatePage);
    m_pAxisCB->setObjectName(QStringLiteral("m_pAxisCB"));
    m_pAxisCB->addItems({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    m_pAxisE = new QSpinBox(rotatePage);
    m_pAxisE->setObjectName(QStringLiteral("m_pAxisE"));
    // Raising the minimum lifts the spin box from its initial 0 to 2, which matches the count
    // m_rotation starts with. A smaller stored count is shown as 2.
    m_pAxisE->setRange(2, 1000);
    auto *rotateLayout = new QFormLayout(rotatePage);
    rotateLayout->addRow(ExtensionLabel(tr("Rotation Axis"), "label_4", rotatePage), m_pAxisCB);
    rotateLayout->addRow(ExtensionLabel(tr("Rotation Count"), "label_5", rotatePage), m_pAxisE);

    // ShowKind finds a page as kind - 1, so the mirror page has to be added first and the rotation
    // page second.
    m_pStackWidget->addWidget(mirrorPage);
    m_pStackWidget->addWidget(rotatePage);
    m_pStackWidget->setCurrentIndex(0);

    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("m_pCloseB"));

    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(ExtensionLabel(tr("Display Extension"), "label", this));
    kindRow->addWidget(m_pExtensionCB, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(kindRow);
    layout->addWidget(m_pStackWidget);
    layout->addStretch(1);
    layout->addLayout(buttons);

    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    // Slots are matched to widgets by object name, so this has to come after every named child
    // exists, and renaming a widget without its slot breaks the connection. Coming last, it also
    // keeps the set-up above from calling the slots.
    QMetaObject::connectSlotsByName(this);
}

CDisplayExtensionDialog::~CDisplayExtensionDialog() = default;

void CDisplayExtensionDialog::SetViewerAndSimulation(qint64 viewerId, qint64 simulationId)
{
    SetSimulation(viewerId, simulationId);
}

void CDisplayExtensionDialog::SetSimulation(qint64 viewerId, qint64 simulationId)
{
    m_viewerId = viewerId;
    m_simulationId = simulationId;
    const DVector3D stored = CSimulationManager::Instance()->GetDisplayExtension(viewerId, simulationId);
    m_updating = true;

    const int kind = int(stored.x);
    m_pExtensionCB->setCurrentIndex(kind);
    // Called directly because the combo box sends no signal when its index does not change: on
    // first opening with kind 0 the stack would otherwise stay visible.
    ShowKind(kind);
    // A stored (1, 2, 0.5) selects Mirror, Z Plane and the offset 0.5, while the rotation widgets
    // are left alone.
    if (kind == 1) {
        m_pMirrorPlaneCB->setCurrentIndex(int(stored.y));
        m_pMirrorPlaneE->setText(QString::number(stored.z, 'g', 6));
    } else if (kind == 2) {
        m_pAxisCB->setCurrentIndex(int(stored.y));
        m_pAxisE->setValue(int(stored.z));
    }

    // Rebuilt from the widgets: the page not in use keeps its form values.
    bool isNumber = false;
    // An empty or unreadable offset counts as 0, which is also what the placeholder shows.
    const double offset = m_pMirrorPlaneE->text().toDouble(&isNumber);
    m_mirror = DVector3D(1.0, m_pMirrorPlaneCB->currentIndex(), isNumber ? offset : 0.0);
    m_rotation = DVector3D(2.0, m_pAxisCB->currentIndex(), m_pAxisE->value());
    m_updating = false;
}

void CDisplayExtensionDialog::ShowKind(int kind)
{
    m_pStackWidget->setVisible(kind > 0);
    if (kind > 0)
        m_pStackWidget->setCurrentIndex(kind - 1);
}

void CDisplayExtensionDialog::PassOn()
{
    if (m_updating)
        return;
    // None sends a default vector and leaves m_mirror and m_rotation untouched, so going back to
    // Mirror or Rotate brings the earlier settings back.
    DVector3D extension;
    switch (m_pExtensionCB->currentIndex()) {
    case 1:
        extension = m_mirror;
        break;
    case 2:
        extension = m_rotation;
        break;
    default:
        break;
    }
    CSimulationManager::Instance()->SetDisplayExtension(m_viewerId, m_simulationId, extension);
}

void CDisplayExtensionDialog::on_m_pExtensionCB_currentIndexChanged(int index)
{
    ShowKind(index);
    PassOn();
}

void CDisplayExtensionDialog::on_m_pMirrorPlaneCB_currentIndexChanged(int index)
{
    m_mirror.y = index;
    PassOn();
}

void CDisplayExtensionDialog::on_m_pMirrorPlaneE_textChanged(const QString &text)
{
    // Clearing the field means an offset of 0 and is passed on at once, unlike text such as "-",
    // which changes nothing until it reads as a number.
    if (text.isEmpty()) {
        m_mirror.z = 0.0;
    } else {
        bool isNumber = false;
        const double offset = text.toDouble(&isNumber);
        // A half-typed number keeps the offset in force.
        if (!isNumber)
            return;
        m_mirror.z = offset;
    }
    PassOn();
}

void CDisplayExtensionDialog::on_m_pAxisCB_currentIndexChanged(int index)
{
    m_rotation.y = index;
    PassOn();
}

void CDisplayExtensionDialog::on_m_pAxisE_valueChanged(int count)
{
    m_rotation.z = count;
    PassOn();
}

void CDisplayExtensionDialog::on_m_pCloseB_clicked()
{
    accept();
}
