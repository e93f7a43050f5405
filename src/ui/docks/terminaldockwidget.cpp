#include "ui/docks/terminaldockwidget.h"
#include "ui_terminaldockwidget.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"
#include "frame/simulationmanager.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

CTerminalDockWidget::CTerminalDockWidget(QWidget *parent)
    : CDockWidget(parent), m_form(std::make_unique<Ui::CTerminalDockWidget>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    QPlainTextEdit *box = m_form->m_pTextBox;
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // As many lines as the manager keeps: beyond them the oldest go here too.
    box->setMaximumBlockCount(CProcessOutputLines::kDefaultMaxLines);
    SetDockArea(Qt::BottomDockWidgetArea);
    box->clear();
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessDataChanged, this,
            &CTerminalDockWidget::SlotSimulationProcessDataChanged);
}

CTerminalDockWidget::~CTerminalDockWidget() = default;

void CTerminalDockWidget::SetActiveSimulation(qint64, qint64 simulationId)
{
    SetSimulation(simulationId);
}

void CTerminalDockWidget::SetSimulation(qint64 simulationId)
{
    if (simulationId == m_simulationId)
        return;
    m_simulationId = simulationId;
    m_form->m_pTextBox->clear();
    m_hasLines = false;
    m_clearCount = -1;
    m_nextNumber = 0;
    if (simulationId != -1)
        Append(CSimulationManager::Instance()->GetProcessOutputPart(simulationId, -1, 0));
}

QString CTerminalDockWidget::GetText() const
{
    return m_form->m_pTextBox->toPlainText();
}

void CTerminalDockWidget::SlotSimulationProcessDataChanged(qint64 simulationId)
{
    if (simulationId != m_simulationId || simulationId == -1)
        return;
    const SProcessOutputPart part =
        CSimulationManager::Instance()->GetProcessOutputPart(simulationId, m_clearCount, m_nextNumber);
    if (part.whole) {
        // The list was emptied (a new run): start over with what it holds now.
        m_form->m_pTextBox->clear();
        m_hasLines = false;
    }
    Append(part);
}

void CTerminalDockWidget::Append(const SProcessOutputPart &part)
{
    m_clearCount = part.clearCount;
    m_nextNumber = part.endNumber;
    QStringList lines = part.lines;
    if (part.skipped > 0)
        lines.prepend(CProcessOutputLines::DroppedMarker(part.skipped));
    if (lines.isEmpty())
        return;
    QPlainTextEdit *box = m_form->m_pTextBox;
    QString text = lines.join(QLatin1Char('\n'));
    // A box that shows one empty line counts as empty to the editor, which
    // would put the next line into it.
    if (m_hasLines && box->document()->isEmpty())
        text.prepend(QLatin1Char('\n'));
    // One batch, one repaint.
    box->setUpdatesEnabled(false);
    box->appendPlainText(text);
    box->setUpdatesEnabled(true);
    m_hasLines = true;
}
