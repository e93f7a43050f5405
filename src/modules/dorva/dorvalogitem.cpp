#include "modules/dorva/dorvalogitem.h"

#include "core/documenthost.h"
#include "core/selectableinterface.h"
#include "modules/unstructured/results/columntable.h"

CDorvaLogItem::CDorvaLogItem()
{
    SetKind(1);
    SetSelectableType(kLogMask);
    SetSecondaryKey(0);
}

QString CDorvaLogItem::GetLogFileName() const
{
    return GetString(QStringLiteral("FileName"), QString());
}

bool CDorvaLogItem::IsLogColumnNumeric(int column) const
{
    return column >= 0 && column < m_columnShown.size() && m_columnShown.at(column);
}

bool CDorvaLogItem::ReadLogFile()
{
    const SLogFileData table = ReadColumnTableFile(GetLogFileName());
    if (!table.isValid)
        return false;
    m_columnNames = table.columnNames;
    m_columnShown = table.isNumericColumn;
    m_rowTexts = table.textRows;
    QVector<QVector<double>> rows;
    rows.reserve(table.valueRows.size());
    for (const QList<double> &row : table.valueRows)
        rows.append(QVector<double>(row.begin(), row.end()));
    m_rows = rows;
    return true;
}

void CDorvaLogItem::CreateSelectables(qint64 viewerId)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    if (viewerId == -1) {
        for (qint64 viewer : host->GetViewersOfSimulation(GetSimulationId())) {
            if (viewer != -1)
                CreateSelectables(viewer);
        }
        return;
    }
    CItem::CreateSelectables(viewerId);
    if (ISelectable *s = GetSelectable(viewerId)) {
        s->SetMainSelectable(true);
        s->SetAnalyzeDataFilterList({kTabularDataFilter});
    }
}
