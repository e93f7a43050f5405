#pragma once
// CLogRowsModel: a read-only table over a log item's parsed rows. It keeps
// the item's column names and rows as the item hands them out (shared, not
// copied) and makes a cell's text only when a view asks for it, so a log of
// a million rows shows without a widget item per cell.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class CLogRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CLogRowsModel(QObject *parent = nullptr);

    // Replaces the whole table; a row shorter than the names shows empty
    // cells.
    void SetTable(const QStringList &columnNames, const QList<QStringList> &rows);
    void Clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_columnNames;
    QList<QStringList> m_rows;
};
