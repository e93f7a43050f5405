#pragma once
// What the simulation loaders ask of the grid issues dialog, which is made
// through the dialog factories under kIssuesDialogName, and the one way they
// run it.

#include <QStringList>
#include <QtGlobal>

inline constexpr char kIssuesDialogName[] = "CIssuesDialog";

class IIssuesDialog
{
public:
    virtual ~IIssuesDialog() = default;

    // Stores the id and lists that simulation's grid issues.
    virtual void SetSimulationId(qint64 simulationId) = 0;
    // Offers to go on without showing the grids with issues.
    virtual void ShowDiscardDisplayButton() = 0;
    // The grid files named by items with the issue (-1: any issue), each
    // once, in item order.
    virtual QStringList GetGridFileNames(qint64 issueKind) const = 0;
};

namespace GridIssues
{
// Shows the issues dialog for the simulation while it has grid issues, with a
// wait cursor lifted for the time the dialog runs. A rejection ends it at
// once, the issues staying recorded on the items: a dialog closed by its
// window button, or the batch road where no dialog or runner is installed,
// would otherwise reopen for ever. True when no issue was left or the user
// accepted the dialog.
bool Resolve(qint64 simulationId, bool offerDiscardDisplay);
} // namespace GridIssues
