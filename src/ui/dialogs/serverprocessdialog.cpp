/*
 * Spreads a parallel run over the configured servers by letting the user give each one a process
 * count. Table row n stands for the n-th id in the preferences' list, which is read again whenever
 * rows and ids must be matched. The constructor builds the rows at 0, SetData then overlays
 * earlier counts, and OK turns the non-zero rows into two parallel result lists.
 */
#include "ui/dialogs/serverprocessdialog.h"

#include "ui_serverprocessdialog.h"

#include "core/services/preferences.h"
#include "frame/fontincrease.h"

#include <QSpinBox>
#include <QTableWidgetItem>

namespace
{
const QString kServerGroup = QStringLiteral("Remote");

QVector<qint64> ConfiguredServerIds()
{
    return CPreferences::Instance()->GetSubPackIds(kServerGroup);
}

// Null when the row holds no spin box, which both callers check.
QSpinBox *ProcessCountBox(QTableWidget *table, int row)
{
    return qobject_cast<QSpinBox *>(table->cellWidget(row, 1));
}
} // namespace

CServerProcessDialog::CServerProcessDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CServerProcessDialog>())
{
    m_ui->setupUi(this);
    // Dialogs keep their own point sizes whatever the font increase.
    ApplyFontIncrease(*CPreferences::Instance(), this, false);
    FillTable();
}

CServerProcessDialog::~CServerProcessDialog() = default;

void CServerProcessDialog::FillTable()
{
    const CPreferences &preferences = *CPreferences::Instance();
    const QVector<qint64> ids = ConfiguredServerIds();
    QTableWidget *table = m_ui->m_pServerTable;
    table->setRowCount(ids.size());
    for (int row = 0; row < ids.size(); ++row) {
        const QString name = preferences.GetString(QStringLiteral("Remote.%1.Name").arg(ids.at(row)), QString());
        table->setItem(row, 0, new QTableWidgetItem(name));
        auto *count = new QSpinBox;
        count->setRange(0, 100000);
        count->setValue(0);
        // A spin box shows this text in place of its minimum, so 0 reads "Not Used".
        count->setSpecialValueText(tr("Not Used"));
        table->setCellWidget(row, 1, count);
    }
}

void CServerProcessDialog::SetData(QVector<qint64> serverIds, QVector<qint64> processCounts)
{
    const QVector<qint64> ids = ConfiguredServerIds();
    for (int k = 0; k < serverIds.size(); ++k) {
        // Servers removed since the lists were kept are skipped.
        const int row = ids.indexOf(serverIds.at(k));
        if (row < 0)
            continue;
        // Bounded as a 64-bit value before the cast to int: 200000 becomes 100000 and -5 becomes
        // 0.
        if (QSpinBox *count = ProcessCountBox(m_ui->m_pServerTable, row))
            count->setValue(int(qBound<qint64>(count->minimum(), processCounts.value(k, 0), count->maximum())));
    }
}

void CServerProcessDialog::on_m_pOKB_clicked()
{
    const QVector<qint64> ids = ConfiguredServerIds();
    m_serverIds.clear();
    m_processCounts.clear();
    QTableWidget *table = m_ui->m_pServerTable;
    for (int row = 0; row < table->rowCount() && row < ids.size(); ++row) {
        const QSpinBox *count = ProcessCountBox(table, row);
        const qint64 value = count ? count->value() : 0;
        // Unused servers leave no entry: ids 7, 8, 9 with counts 4, 0, 2 give ids 7, 9 and counts
        // 4, 2.
        if (value == 0)
            continue;
        m_serverIds.append(ids.at(row));
        m_processCounts.append(value);
    }
    accept();
}

void CServerProcessDialog::on_m_pCancelB_clicked()
{
    // The result lists are filled by OK alone, so a cancel leaves them as they were.
    reject();
}
