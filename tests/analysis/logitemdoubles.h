#pragma once
// Doubles for the filter tests that need open simulations: a log item whose
// table the test lays out, and a simulation with a data reference that
// holds such items, opened in a viewer of the simulation manager and closed
// again by its holder.

#include "../core/plaindoubles.h"
#include "core/item.h"
#include "frame/simulationmanager.h"

#include <QList>
#include <QStringList>
#include <QVector>

// A log's table: column names and rows of cell texts; the values are the
// texts read as numbers (999999.0 for a text that is none).
class CTestLogItem : public CItem
{
public:
    CTestLogItem(qint64 itemId, const QString &name)
    {
        SetItemId(itemId);
        SetKind(7);
        SetNamePart(name, 0);
    }

    void SetTable(const QStringList &names, const QList<QStringList> &rows)
    {
        columnNames = names;
        textRows = rows;
        valueRows.clear();
        for (const QStringList &row : rows) {
            QVector<double> values;
            for (const QString &text : row) {
                bool ok = false;
                const double value = text.toDouble(&ok);
                values.append(ok ? value : 999999.0);
            }
            valueRows.append(values);
        }
    }

    bool IsLogItem() const override { return hasTable; }
    QString GetLogFileName() const override { return fileName; }
    QStringList GetLogColumnNames() const override { return columnNames; }
    int GetLogRowCount() const override { return textRows.size(); }
    QList<QStringList> GetLogRows() const override { return textRows; }
    QVector<QVector<double>> GetLogColumnValues() const override { return valueRows; }
    bool IsLogColumnNumeric(int column) const override
    {
        return column >= 0 && column < columnNames.size() && !textColumns.contains(column);
    }

    bool hasTable = true;
    QString fileName = QStringLiteral("run.log");
    QStringList columnNames;
    QList<QStringList> textRows;
    QVector<QVector<double>> valueRows;
    QVector<int> textColumns;
};

// Found again by its data reference; holds the items the test adds.
class CLogSimulation : public CPlainSimulation
{
public:
    explicit CLogSimulation(const QByteArray &reference) : m_reference(reference) {}

    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
    QByteArray WriteDataReference() const override { return m_reference; }
    bool MatchesDataReference(const QByteArray &bytes) const override
    {
        return !m_reference.isEmpty() && bytes == m_reference;
    }
    // Takes the item over.
    void AddItem(CItem *item)
    {
        item->SetSimulationId(GetSimulationId());
        InsertItem(item, -1);
    }

private:
    QByteArray m_reference;
};

// An open simulation, shown in one viewer until the holder goes.
class COpenLogSimulation
{
public:
    COpenLogSimulation(const QString &name, const QByteArray &reference, qint64 viewerId) : viewer(viewerId)
    {
        simulation = new CLogSimulation(reference);
        simulation->SetName(name);
        id = CSimulationManager::Instance()->AddSimulation(simulation, viewerId);
    }
    ~COpenLogSimulation() { Close(); }
    COpenLogSimulation(const COpenLogSimulation &) = delete;
    COpenLogSimulation &operator=(const COpenLogSimulation &) = delete;

    // A log item with the table of Iteration and Residual and three rows,
    // the second of which has one cell only.
    CTestLogItem *AddLog(qint64 itemId, const QString &name)
    {
        auto *item = new CTestLogItem(itemId, name);
        item->SetTable({QStringLiteral("Iteration"), QStringLiteral("Residual")},
                       {{QStringLiteral("1"), QStringLiteral("0.5")},
                        {QStringLiteral("2")},
                        {QStringLiteral("3"), QStringLiteral("0.125")}});
        simulation->AddItem(item);
        return item;
    }
    void Close()
    {
        if (id != -1)
            CSimulationManager::Instance()->CloseSimulationInViewer(id, viewer);
        id = -1;
        simulation = nullptr;
    }

    CLogSimulation *simulation = nullptr;
    qint64 id = -1;
    qint64 viewer;
};
