#include "ui/dialogs/displayfileoffer.h"

#include "core/displayfile.h"
#include "core/services/progress.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QFileInfo>

#include <algorithm>
#include <memory>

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

bool ChooseAndLoad(const QString &directory, const QString &currentPath,
                   const std::function<bool(const QString &path)> &load)
{
    if (!DialogRunner::Installed())
        return false;
    const QString title = QStringLiteral("Select Display File");
    bool cancelled = false;
    const std::unique_ptr<IProgress> progress = Progress::Create(title, QStringLiteral("Looking for display files..."), 0);
    const QStringList paths = DisplayFile::FindAll(directory, *progress, &cancelled);
    if (cancelled || paths.isEmpty())
        return false;

    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kListDialogName), nullptr);
    auto *list = dynamic_cast<IListDialog *>(dialog.get());
    if (!list)
        return false;
    dialog->setWindowTitle(title);
    list->SetCancelText(QStringLiteral("Skip"));
    const QStringList rowPaths = Fill(*list, paths, currentPath);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return false;
    const QString chosen = Chosen(*list, rowPaths);
    return !chosen.isEmpty() && load(chosen);
}
} // namespace DisplayFileOffer
