/*
 * Feeds Qt views from one table kept in memory: SetTable swaps names and rows in one go, and the
 * const getters answer each request from them.
 */
#include "modules/kelvo/docks/logrowsmodel.h"

CLogRowsModel::CLogRowsModel(QObject *parent) : QAbstractTableModel(parent) {}

void CLogRowsModel::SetTable(const QStringList &columnNames, const QList<QStringList> &rows)
{
    // The reset pair brackets both assignments, so views drop their old indexes and reread
    // everything.
    beginResetModel();
    m_columnNames = columnNames;
    m_rows = rows;
    endResetModel();
}

void CLogRowsModel::Clear()
{
    SetTable(QStringList(), QList<QStringList>());
}

int CLogRowsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, which has no children.
    return parent.isValid() ? 0 : m_rows.size();
}

int CLogRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnNames.size();
}

QVariant CLogRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    // value() gives an empty string past the end of a short row.
    return m_rows.at(index.row()).value(index.column());
}

QVariant CLogRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_columnNames.value(section);
    // Section 0 is labelled 1.
    return section + 1;
}

Qt::ItemFlags CLogRowsModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
