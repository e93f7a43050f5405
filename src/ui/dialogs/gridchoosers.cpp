/*
 * Turns the block sizes of a grid file into rows of the list dialog and the user's pick back into
 * 0-based block indices. Both functions set the dialog up before the runner shows it, then check
 * the reported rows against the rows offered before using them as indices. The import picker
 * offers every block and takes several, provided they agree in dimensionality. The zone picker
 * filters by size first and opens the dialog only when two or more blocks remain.
 */
#include "ui/dialogs/gridchoosers.h"

#include "core/prompt.h"
#include "grid/gridio/gridio.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QIcon>

#include <memory>

namespace
{
// How many of the block's sizes differ from 1: a plane of a 3-D grid is 2-D.
int BlockDimensionality(const SBlockSize &size)
{
    // A 65 x 33 x 17 block counts 3, a 65 x 33 x 1 block counts 2.
    return int(size.i != 1) + int(size.j != 1) + int(size.k != 1);
}

bool HasWantedSize(const SBlockSize &size, const IVector3D &wanted)
{
    // Only three zeros together mean any size; a single zero is compared like any other number.
    const bool any = wanted.x == 0 && wanted.y == 0 && wanted.z == 0;
    return any || (size.i == wanted.x && size.j == wanted.y && size.k == wanted.z);
}
} // namespace

QVector<qint64> SelectGridsToImport(const QString &gridFileName)
{
    if (gridFileName.isEmpty())
        return {};
    const QVector<SBlockSize> blocks = ReadGridDimensions(gridFileName);
    if (blocks.isEmpty()) {
        Prompt::Critical(nullptr, QStringLiteral("Grid File Error"),
                         QStringLiteral("The selected file is not valid grid file"));
        return {};
    }

    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kListDialogName), nullptr);
    auto *list = dynamic_cast<IListDialog *>(dialog.get());
    if (!list)
        return {};
    dialog->setWindowTitle(QStringLiteral("Import Grids"));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/Icons/Import.png")));
    list->SetHeaderLabel(QStringLiteral("Select grids to import"));
    QStringList rows;
    QVector<int> all;
    for (int b = 0; b < blocks.size(); ++b) {
        const SBlockSize &size = blocks.at(b);
        // The row shows the block number counted from 1, while the row's position stays the
        // 0-based index.
        rows.append(QStringLiteral("%1.\t%2 x %3 x %4").arg(b + 1).arg(size.i).arg(size.j).arg(size.k));
        all.append(b);
    }
    list->SetRows(rows, 0, false);
    list->SetSelectionMode(3);
    list->SelectRows(all);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return {};

    QVector<qint64> picked;
    // Every block was offered in file order, so a row number is the block index itself.
    for (int row : list->GetSelectedRows()) {
        // A list that answers rows it was not given picks nothing real.
        if (row >= 0 && row < blocks.size() && !picked.contains(row))
            picked.append(row);
    }
    if (picked.isEmpty())
        return {};
    // The first pick sets the measure for the others. One plane among volumes, 2 against 3,
    // refuses the whole pick instead of dropping the odd block.
    const int dimensionality = BlockDimensionality(blocks.at(int(picked.first())));
    for (qint64 b : qAsConst(picked)) {
        if (BlockDimensionality(blocks.at(int(b))) != dimensionality) {
            Prompt::Critical(nullptr, QStringLiteral("Dimensionality Mismatch"),
                             QStringLiteral("The dimensionality of the grids in the selected file is inconsistent."));
            return {};
        }
    }
    return picked;
}

qint64 SelectGridFromFile(const QString &gridFileName, const IVector3D &wantedSize)
{
    const QVector<SBlockSize> blocks = ReadGridDimensions(gridFileName);
    QVector<qint64> candidates;
    QStringList rows;
    for (int b = 0; b < blocks.size(); ++b) {
        const SBlockSize &size = blocks.at(b);
        if (!HasWantedSize(size, wantedSize))
            continue;
        // Both lists grow together, so row r stands for candidates[r]: if blocks 0 and 2 match,
        // row 1 means block 2.
        candidates.append(b);
        rows.append(QStringLiteral("%1 . %2 x %3 x %4").arg(b + 1).arg(size.i).arg(size.j).arg(size.k));
    }
    // A file without blocks ends here as well, with no candidates and -1.
    if (candidates.size() < 2)
        return candidates.isEmpty() ? -1 : candidates.first();

    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kListDialogName), nullptr);
    auto *list = dynamic_cast<IListDialog *>(dialog.get());
    if (!list)
        return -1;
    dialog->setWindowTitle(QStringLiteral("Select Zone Grid"));
    list->SetHeaderLabel(QStringLiteral("Select Grid From File"));
    list->SetRows(rows, 0, false);
    list->SetSelectionMode(1);
    if (DialogRunner::Run(*dialog) != QDialog::Accepted)
        return -1;
    const QVector<int> picked = list->GetSelectedRows();
    if (picked.size() != 1 || picked.first() < 0 || picked.first() >= candidates.size())
        return -1;
    return candidates.at(picked.first());
}
