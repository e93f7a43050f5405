#include "ui/mainwindow/maindocks.h"

#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/simulationmanager.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPlainTextEdit>

namespace
{
void SetUpDock(CDockWidget *dock, const QString &objectName, const QString &title)
{
    dock->setObjectName(objectName);
    dock->setWindowTitle(title);
    dock->setWidget(new QWidget(dock));
}
} // namespace

CTransformDataDock::CTransformDataDock(const QString &objectName, const QString &title, QWidget *parent)
    : CDockWidget(parent)
{
    SetUpDock(this, objectName, title);
}

void CTransformDataDock::CloseDock()
{
    m_selectableIds.clear();
    hide();
}

void CTransformDataDock::SetSelectables(const QVector<ISelectable *> &selectables)
{
    m_selectableIds.clear();
    for (const ISelectable *selectable : selectables)
        m_selectableIds.append(selectable->GetSelectableId());
}

CTranslateDataDock::CTranslateDataDock(QWidget *parent)
    : CTransformDataDock(QStringLiteral("TranslateDataDock"), tr("Translate Items"), parent)
{
}

CRotateDataDock::CRotateDataDock(QWidget *parent)
    : CTransformDataDock(QStringLiteral("RotateDataDock"), tr("Rotate Items"), parent)
{
}

CScaleDataDock::CScaleDataDock(QWidget *parent)
    : CTransformDataDock(QStringLiteral("ScaleDataDock"), tr("Scale Items"), parent)
{
}

CMirrorDataDock::CMirrorDataDock(QWidget *parent)
    : CTransformDataDock(QStringLiteral("MirrorDataDock"), tr("Mirror Items"), parent)
{
}

CTimeDock::CTimeDock(QWidget *parent)
    : CDockWidget(parent)
{
    SetUpDock(this, QStringLiteral("TimeDock"), tr("Time"));
}

CAnalyzeItemPropertyDock::CAnalyzeItemPropertyDock(QWidget *parent)
    : CDockWidget(parent)
{
    SetUpDock(this, QStringLiteral("AnalyzeItemPropertyDock"), tr("Properties"));
}

void CAnalyzeItemPropertyDock::CloseDock()
{
    m_itemId = -1;
    hide();
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemActivated(qint64 itemId)
{
    // Item ids are never negative; -1 stands for none.
    if (itemId == m_itemId || itemId < 0)
        return;
    m_itemId = itemId;
    show();
}

CItemDataDock::CItemDataDock(const QString &objectName, const QString &title, QWidget *parent)
    : CDockWidget(parent)
{
    SetUpDock(this, objectName, title);
}

void CItemDataDock::CloseDock()
{
    m_selectableId = -1;
    hide();
}

void CItemDataDock::SetSelectable(ISelectable *selectable)
{
    m_selectableId = selectable ? selectable->GetSelectableId() : -1;
}

void CItemDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (selectable && selectable->GetSelectableId() == m_selectableId)
        CloseDock();
}

CLineItemDataDock::CLineItemDataDock(const QString &objectName, const QString &title, QWidget *parent)
    : CItemDataDock(objectName, title, parent)
{
    auto *layout = new QFormLayout(widget());
    m_thickness = new QDoubleSpinBox(widget());
    m_thickness->setObjectName(QStringLiteral("m_pLineThickness"));
    m_thickness->setRange(0.0, 100.0);
    m_thickness->setDecimals(2);
    layout->addRow(tr("Line thickness"), m_thickness);
    RefreshLineThickness();
}

void CLineItemDataDock::RefreshLineThickness()
{
    m_thickness->setValue(CPreferences::Instance()->GetDouble(QStringLiteral("Display.LineThickness"), 2.0));
}

double CLineItemDataDock::GetShownLineThickness() const
{
    return m_thickness->value();
}

CStreamlineDataDock::CStreamlineDataDock(QWidget *parent)
    : CLineItemDataDock(QStringLiteral("StreamlineDataDock"), tr("Modify Streamline"), parent)
{
}

CTerminalDockWidget::CTerminalDockWidget(QWidget *parent)
    : CDockWidget(parent)
{
    SetUpDock(this, QStringLiteral("TerminalDockWidget"), tr("Terminal Output"));
    SetDockArea(Qt::BottomDockWidgetArea);
    m_view = new QPlainTextEdit(widget());
    m_view->setReadOnly(true);
    auto *layout = new QFormLayout(widget());
    layout->addRow(m_view);
}

void CTerminalDockWidget::ShowSimulationOutput(qint64 simulationId)
{
    if (simulationId == m_simulationId)
        return;
    m_simulationId = simulationId;
    m_view->clear();
    for (const QString &line : CSimulationManager::Instance()->GetProcessOutput(simulationId))
        m_view->appendPlainText(line);
}

QString CTerminalDockWidget::GetText() const
{
    return m_view->toPlainText();
}
