#include "ui/dialogs/displayfileoffer.h"

#include "core/displayfile.h"
#include "core/services/progress.h"
#include "core/simulation.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace
{
struct SOfferedFile
{
    QString path;
    QDateTime written;
};

// Newest first, those without a time last; files of one time by name, the
// last first, as the writer's counters of one second count up.
bool NewerFirst(const SOfferedFile &a, const SOfferedFile &b)
{
    if (a.written.isValid() != b.written.isValid())
        return a.written.isValid();
    if (a.written != b.written)
        return a.written > b.written;
    return a.path > b.path;
}

bool LiesIn(const QString &path, const QString &directory)
{
    return !directory.isEmpty()
           && QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
}

// The progress of the search for display files, kept by the caller until
// its dialog is done.
std::unique_ptr<IProgress> SearchProgress(const QString &title)
{
    return Progress::Create(title, QStringLiteral("Looking for display files..."), 0);
}
} // namespace

namespace DisplayFileOffer
{
QStringList Fill(IListDialog &list, const QString &directory, const QStringList &paths, const QString &currentPath)
{
    QVector<SOfferedFile> files;
    files.reserve(paths.size() + 1);
    for (const QString &path : paths)
        files.append({path, DisplayFile::WrittenAt(path)});
    if (!currentPath.isEmpty() && !paths.contains(currentPath))
        files.append({currentPath, DisplayFile::WrittenAt(currentPath)});
    std::stable_sort(files.begin(), files.end(), NewerFirst);

    QStringList rowPaths;
    QStringList names;
    QStringList times;
    int marked = -1;
    int ownNewest = -1;
    for (const SOfferedFile &file : qAsConst(files)) {
        if (file.path == currentPath)
            marked = rowPaths.size();
        if (ownNewest < 0 && LiesIn(file.path, directory))
            ownNewest = rowPaths.size();
        rowPaths.append(file.path);
        // Those of other cases by their folder below the directory too.
        const QString relative = directory.isEmpty() ? QString() : QDir(directory).relativeFilePath(file.path);
        names.append(relative.isEmpty() || relative.startsWith(QLatin1String("..")) ? QFileInfo(file.path).fileName()
                                                                                     : relative);
        times.append(file.written.isValid() ? file.written.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                            : QString());
    }
    list.SetHeaderLabel(QStringLiteral("Available Display Files"));
    list.SetSelectionMode(1);
    list.SetFileRows(rowPaths, names, times, marked);
    const int preselected = ownNewest >= 0 ? ownNewest : qMax(marked, 0);
    list.SelectRows({preselected});
    return rowPaths;
}

QString Chosen(const IListDialog &list, const QStringList &rowPaths)
{
    const QVector<int> rows = list.GetSelectedRows();
    if (rows.isEmpty() || rows.first() < 0 || rows.first() >= rowPaths.size())
        return QString();
    return rowPaths.at(rows.first());
}

// What the user chose in an offer: no path when nothing was found, the
// search or the dialog was cancelled, or no row was chosen.
struct SOfferChoice
{
    QString path;
    bool boxChecked = false;
};

// The display files below directory offered in the list dialog titled title,
// shaped by prepare before its rows are filled.
SOfferChoice OfferAndChoose(const QString &title, const QString &directory, const QString &currentPath,
                            const std::function<void(IListDialog &list)> &prepare)
{
    if (!DialogRunner::Installed())
        return {};
    bool cancelled = false;
    const std::unique_ptr<IProgress> progress = SearchProgress(title);
    const QStringList paths = DisplayFile::FindAll(directory, *progress, &cancelled);
    if (cancelled || paths.isEmpty())
        return {};

    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kListDialogName), nullptr);
    auto *list = dynamic_cast<IListDialog *>(dialog.get());
    if (!list)
        return {};
    dialog->setWindowTitle(title);
    prepare(*list);
    const QStringList rowPaths = Fill(*list, directory, paths, currentPath);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return {};
    return {Chosen(*list, rowPaths), list->IsCheckBoxChecked()};
}

bool ChooseAndLoad(const QString &directory, const QString &currentPath,
                   const std::function<bool(const QString &path)> &load)
{
    const SOfferChoice choice =
        OfferAndChoose(QStringLiteral("Select Display File"), directory, currentPath,
                       [](IListDialog &list) { list.SetCancelText(QStringLiteral("Skip")); });
    return !choice.path.isEmpty() && load(choice.path);
}

bool ImportAnalyzeDisplay(ISimulation &simulation, qint64 viewerId)
{
    const SOfferChoice choice = OfferAndChoose(
        QStringLiteral("Import Analyze Display"), simulation.GetString(QStringLiteral("Directory"), QString()),
        simulation.GetDisplayFilePath(),
        [](IListDialog &list) { list.SetCheckBox(QStringLiteral("Read Data (Refresh)"), false); });
    if (choice.path.isEmpty())
        return false;
    simulation.BeginChange();
    simulation.LoadDisplayFile(choice.path, viewerId);
    simulation.EndChange(false);
    return choice.boxChecked;
}
} // namespace DisplayFileOffer
