#pragma once
// The dialog in which the user picks, in order, some of the columns of a data
// filter or of a list the caller supplies: which columns a chart plots as X
// and Y, which variables stand for pressure and velocity, which columns a
// table shows. Each chosen row is labelled with the role of its position.

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class CDataSource;
class QTreeWidgetItem;

namespace Ui
{
class CDataSourceDialog;
}

// Callers fill the columns (SetDataFilter or SetDataList), set the roles
// (SetAnalyzeItem, SetDataSource or SetDataList), set the title, run the
// dialog through the dialog runner and, when it was accepted, read step 0's
// selection: the chosen column ids in the order of choosing.
class CDataSourceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CDataSourceDialog(QWidget *parent = nullptr);
    ~CDataSourceDialog() override;

    // The filter's columns (only its numeric ones when numericOnly) become
    // the rows; an unknown filter leaves them as they are. Selections and
    // labels stay.
    void SetDataFilter(qint64 dataFilterId, bool numericOnly);
    // The item's steps, role labels and pick range, with the preselection as
    // step 0's selection. False, with nothing changed, when the item is
    // unknown: the caller must not run the dialog then.
    bool SetAnalyzeItem(qint64 itemId, const QVector<qint64> &preselection);
    // SetAnalyzeItem with the source's item and its first id list.
    bool SetDataSource(CDataSource source);
    // Columns of the caller's own: ids with parallel names and icons, the
    // role labels, the range (fewest, most; most -1 for no limit) and the
    // preselection. One step, no Undo button.
    void SetDataList(const QVector<qint64> &ids, const QStringList &names, const QVector<QIcon> &icons,
                     const QStringList &labels, const QPoint &range, const QVector<qint64> &preselection);
    // Off: chosen rows show their plain names and the window title is left
    // to the caller.
    void SetLabelled(bool labelled);
    // The title the window title is built from; callers usually set the same
    // text as window title.
    void SetTitle(const QString &title) { m_title = title; }
    const QString &GetTitle() const { return m_title; }

    // One list of chosen column ids per step, in the order of choosing.
    const QVector<QVector<qint64>> &GetSelections() const { return m_selections; }
    QVector<qint64> GetSelection(int step = 0) const { return m_selections.value(step); }

private slots:
    void on_m_pDataTree_itemChanged(QTreeWidgetItem *row, int column);
    void on_m_pFilterE_textChanged(const QString &text);
    void on_m_pOKB_clicked();
    void on_m_pUndoB_clicked();
    void on_m_pCancelB_clicked();

private:
    void SetStepCount(int count);
    void ApplyPreselection(int step, QVector<qint64> preselection);
    void MoveToStep(int step);
    void RebuildTree();
    void RefreshTickMarks();
    // Ticks or unticks the row and keeps the current step's selection with it.
    void ApplyState(QTreeWidgetItem *row, qint64 id, bool ticked);
    // The label of a position: its role, or its number when roles run out.
    QString PositionLabel(int position) const;
    QVector<qint64> &CurrentSelection() { return m_selections[m_step]; }

    std::unique_ptr<Ui::CDataSourceDialog> m_ui;
    bool m_refreshing = false;
    QString m_title;
    int m_step = 0;
    QVector<qint64> m_columnIds;
    QStringList m_columnNames;
    QVector<QIcon> m_columnIcons;
    QVector<QVector<qint64>> m_selections;
    bool m_labelled = true;
    QStringList m_labels;
    int m_minimum = 1;
    int m_maximum = -1;
    QList<QTreeWidgetItem *> m_rows;
    QVector<qint64> m_rowIds;
};
