#include "ui/dialogs/displayfileoffer.h"

#include <QFileInfo>

#include <algorithm>

namespace DisplayFileOffer
{
QStringList Fill(IListDialog &list, QStringList sortedPaths, const QString &currentPath)
{
    std::reverse(sortedPaths.begin(), sortedPaths.end());
    QStringList names;
    names.reserve(sortedPaths.size());
    for (const QString &path : qAsConst(sortedPaths))
        names.append(QFileInfo(path).fileName());
    list.SetHeaderLabel(QStringLiteral("Available Display Files"));
    list.SetSelectionMode(1);
    list.SetRowsWithCurrent(sortedPaths, names, currentPath);
    list.SelectRows({0});
    return sortedPaths;
}

QString Chosen(const IListDialog &list, const QStringList &rowPaths)
{
    const QVector<int> rows = list.GetSelectedRows();
    if (rows.isEmpty() || rows.first() < 0 || rows.first() >= rowPaths.size())
        return QString();
    return rowPaths.at(rows.first());
}
} // namespace DisplayFileOffer
