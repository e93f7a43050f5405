#pragma once
// The dialog that walks the user through the grid issues loading found on a
// simulation's items: grid files that are gone and blocks whose dimensions
// changed, one file at a time.

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class CItem;
class ISimulation;
struct SBlockSize;

namespace Ui
{
class CIssuesDialog;
}

// The name the dialog is registered under with the dialog factories.
inline constexpr char kIssuesDialogName[] = "CIssuesDialog";

// Each group of items that share an issue and a grid file is shown in turn,
// not-found issues first, then mismatches, files in the simulation's item
// order. The user takes over the file's dimensions, points the items at
// another file, discards them, goes on without their grids (when the caller
// offers it) or switches to deciding item by item. The dialog accepts and
// closes itself once no issue is left or the simulation is gone; rejecting
// it (Escape, the window's close button) leaves the issues on the items.
class CIssuesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CIssuesDialog(QWidget *parent = nullptr);
    ~CIssuesDialog() override;

    // Stores the simulation and shows its first group; grid files are read
    // afresh, since they may have been regenerated under the same names.
    void SetSimulationId(qint64 simulationId);
    // Files something about to be opened needs and which are gone (the data
    // files of a restart's simulations), without a simulation: each in turn
    // is shown as not found and located with Browse. The dialog accepts once
    // every file has been located; rejecting it leaves the rest where they
    // were.
    void SetMissingFiles(const QStringList &files);
    // Each missing file the user located, with the file that stands for it.
    const QHash<QString, QString> &GetLocatedFiles() const { return m_located; }
    void ShowDiscardDisplayButton();

    // The grid files of the items with an issue of the kind (-1: any), in
    // item order, each once; empty when the simulation is not open.
    QStringList GetGridFileNames(qint64 issueKind) const;
    // The items with the issue whose grid file is the file, in item order.
    QVector<qint64> GetItemIdsOfGridFile(const QString &gridFile, qint64 issueKind) const;

private slots:
    void on_m_pDetailsCB_clicked(bool checked);
    void on_m_pUpdateDimensionsB_clicked();
    void on_m_pBrowseB_clicked();
    void on_m_pDiscardB_clicked();
    void on_m_pDecideB_clicked();
    void on_m_pDiscardDisplayB_clicked();

private:
    ISimulation *Simulation() const;
    // Picks the group to show and fills the form; accepts when none is left.
    void Rebuild();
    // The same for the missing files: the first one not located yet.
    void RebuildMissingFile();
    void LocateMissingFile();
    void FillDetails(ISimulation &simulation, qint64 issueKind);
    // Points the item at a block of a grid file whose block list is known:
    // its dimensions and description become the block's, the issue goes and
    // the grid is read again. An index outside the blocks makes it not found.
    static void TakeBlock(CItem &item, const QVector<SBlockSize> &blocks, qint64 blockIndex);

    std::unique_ptr<Ui::CIssuesDialog> m_ui;
    qint64 m_simulationId = -1;
    QString m_gridFile;
    QVector<qint64> m_itemIds;
    bool m_itemByItem = false;
    QStringList m_missingFiles;
    QHash<QString, QString> m_located;
};

// How a loading simulation lets the user resolve its items' grid issues: the
// dialog registered under kIssuesDialogName runs while an issue is left and
// the user goes on, with the wait cursor lifted meanwhile. Rejecting it, a
// run that cannot ask (the batch road) or no registered dialog ends at once
// and leaves the issues recorded on the items. True when no issue is left.
bool ResolveGridIssues(qint64 simulationId, bool offerDiscardDisplay);
// The same, except that a rejected dialog comes back while an issue is left,
// until the user accepts it. A run without a runner (the batch road) cannot
// ask at all: the dialog is skipped and false returned at once.
bool ResolveGridIssuesUntilAccepted(qint64 simulationId, bool offerDiscardDisplay);
