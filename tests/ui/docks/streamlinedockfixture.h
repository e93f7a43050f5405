#pragma once
// The streamline dock as a user meets it, on the bench of the docks: the
// real main window with recording panes, the PLOT3D simulation with its
// block of 10 x 20 x 30 nodes at whole coordinates from the origin (so
// cell (I, J, K) spans [I - 1, I] x [J - 1, J] x [K - 1, K]), streamlines
// made by the simulation's own command, and a prompt transcript.

#include "docksfixture.h"

#include "drawables/linedrawables.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/docks/streamlinedatadock.h"

#include <QItemSelectionModel>
#include <QTableWidget>

class CStreamlineBench : public CDocksBench
{
public:
    explicit CStreamlineBench(const IVector3D &blockNodes = IVector3D(10, 20, 30)) : CDocksBench(blockNodes)
    {
        Prompt::Install(&m_prompts);
    }
    ~CStreamlineBench()
    {
        // The window goes in the base's destructor, after this transcript.
        Prompt::Install(nullptr);
    }

    CStreamlineDataDock &StreamlineDock() const
    {
        return *static_cast<CStreamlineDataDock *>(&MainDock(CMainWindow::Dock_Streamline));
    }
    template <typename Widget>
    Widget *Find(const char *name) const
    {
        return StreamlineDock().findChild<Widget *>(QLatin1String(name));
    }
    QTableWidget &Table() const { return *Find<QTableWidget>("m_pSeedTable"); }
    CScriptedPromptService &Prompts() { return m_prompts; }
    // The titles asked so far, in order.
    QStringList AskedTitles() const
    {
        QStringList titles;
        for (const CScriptedPromptService::SAsked &asked : m_prompts.Transcript())
            titles.append(asked.title);
        return titles;
    }

    // A streamline of the simulation in the viewer, made as its command
    // makes one, with the seeds given.
    CStreamlineSelectable *MakeStreamline(qint64 viewerId, const QVector<DVector3D> &seeds = {})
    {
        const qint64 id = Simulation().CreateStreamline(viewerId, false);
        auto *streamline = dynamic_cast<CStreamlineSelectable *>(
            CSelectableManager::Instance()->GetSelectable(viewerId, SimulationId(), id));
        if (streamline && !seeds.isEmpty())
            streamline->AddSeeds(seeds);
        return streamline;
    }
    // The table's texts of a column, top to bottom.
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < Table().rowCount(); ++row) {
            const QTableWidgetItem *item = Table().item(row, column);
            texts.append(item ? item->text() : QString());
        }
        return texts;
    }
    // Makes the rows the selection, in one step.
    void SelectRows(const QList<int> &rows) const
    {
        QItemSelection selection;
        const int lastColumn = Table().columnCount() - 1;
        for (int row : rows)
            selection.select(Table().model()->index(row, 0), Table().model()->index(row, lastColumn));
        Table().selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

private:
    CScriptedPromptService m_prompts;
};
