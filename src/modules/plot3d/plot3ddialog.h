#pragma once
// "Simulation Files": where the files of a PLOT3D simulation are put
// together. File sets pair a grid file (with the blocks to read) and an
// optional Q file of the same blocks; function files with their variable
// names apply to every set; a numbered series may be read as transient data;
// a display file or a FieldView restart can fill the sets or be applied on
// top of the data already read ("No Data Read"). OK checks the sets before
// anything is loaded.
//
// The PLOT3D import shows it through the dialog runner; a reload uses it
// unshown as the one place that turns stored paths into checked records.
// It keeps no settings of its own: its choosers start in, and store, the
// preference "IO.RecentDirectory".

#include "modules/plot3d/plot3ddialoginterface.h"
#include "modules/plot3d/plot3dfilerecords.h"

#include <QDialog>
#include <QPoint>

#include <memory>

class CCustomDataWidget;
class QCheckBox;
class QLineEdit;
class QTreeWidgetItem;

namespace Ui
{
class CPlot3DDialog;
}

class CPlot3DDialog : public QDialog, public IPlot3DDialog
{
    Q_OBJECT

public:
    // The kinds of the row codes (kind, index) the rows' buttons report.
    enum RowKind_e
    {
        RowKind_GridFile = 0,     // (0, -1): the sets' heading; (0, set id): a set's grid file
        RowKind_QFile = 1,        // (1, set id)
        RowKind_FunctionFile = 2, // (2, -1): a set's function heading; (2, position): a function file
        RowKind_FieldView = 3,    // (3, -1) and its file row (3, 0)
        RowKind_DisplayFile = 4   // (4, -1) and its file row (4, 0)
    };

    explicit CPlot3DDialog(QWidget *parent = nullptr);
    ~CPlot3DDialog() override;

    // One grid file (none when its path is empty) with its blocks, one Q
    // file (none when empty), the function files and read transient.
    void SetSingleFiles(const QString &gridFile, const QVector<qint64> &gridBlockIndices, const QString &qFile,
                        const QStringList &functionFiles, const QList<QStringList> &functionVariableNames,
                        bool readTransient) override;
    // Replaces every file set and function file: a set per grid path, the
    // block indices going to the first grid only, Q paths by position.
    // Function files that are not valid, or whose names come back empty,
    // are dropped.
    void PrepareDataFiles(const QStringList &gridFiles, const QVector<qint64> &gridFileIndices,
                          const QStringList &qFiles, const QStringList &functionFiles,
                          const QList<QStringList> &functionVariableNames, bool readTransient) override;
    // Shows the names of what an import already applied; sets no path.
    void SetPreviousFiles(const QString &displayFile, const QString &fieldViewRestartFile) override;

    // The first set's records; with two or more sets they also carry
    // "FileNameList", the file of every set in order.
    CDataPack GetGridRecord() const override;
    CDataPack GetQRecord() const override;
    QList<CDataPack> GetFunctionRecords() const override { return m_functionRecords; }
    bool IsReadTransient() const override { return m_readTransient; }
    QList<CDataPack> GetGridRecords() const override { return m_gridRecords; }
    QList<CDataPack> GetQRecords() const override { return m_qRecords; }
    bool IsFieldViewChosen() const override { return m_fieldViewApplied; }
    SFieldViewRestart GetFieldViewRestart() const override { return m_fieldViewData; }
    QString GetFieldViewRestartPath() const override { return m_fieldViewPath; }
    QString GetDisplayFilePath() const override { return m_displayFilePath; }
    bool IsNoDataRead() const override;

public slots:
    // Every row button: what it does follows from the row code and the
    // button's position in its row.
    void SlotPushButtonClicked(QPoint rowCode, qlonglong button);

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    // Rows.
    CCustomDataWidget *MakeRow(QTreeWidgetItem *item, const QPoint &code);
    QLineEdit *AddFileEdit(CCustomDataWidget *row, const QString &text);
    void AddButton(CCustomDataWidget *row, const QString &iconPath);
    QLineEdit *FileEdit(QTreeWidgetItem *item) const;
    void BuildFixedRows();
    void AddSetRows(const CDataPack &grid, const CDataPack &q);
    void RebuildSetRows();
    void UpdateTransientBox();
    void ShowAppliedFile(QTreeWidgetItem *fileItem, const QString &path);
    // The position of the set with that id; -1 when there is none.
    int SetPosition(qint64 setId) const;

    // File sets and function files (plot3ddialogbuttons.cpp).
    // A chosen file's path; empty when cancelled. Keeps its folder as the
    // recent directory.
    QString ChooseFile(const QString &caption, const QString &filter);
    // A chosen file valid in its role; an empty record when cancelled or,
    // after saying so, not valid.
    CDataPack ChooseRoleFile(const QString &caption, const QString &filter, Plot3DFileRole_e role);
    // A valid grid file with the blocks picked; false when anything was
    // cancelled or refused.
    bool ChooseGridFile(CDataPack &grid);
    QStringList AskVariableNames(const QString &path, const QStringList &names) const;
    void AddFileSet();
    void DeleteFileSet(int position);
    void ReplaceGridFile(int position);
    void ChooseQFile(int position);
    void RemoveQFile(int position);
    void AddFunctionFile();
    void ReplaceFunctionFile(int position);
    void DeleteFunctionFile(int position);

    // Earlier work (plot3ddialogprevious.cpp).
    void ApplyDisplayFile();
    void ApplyFieldViewRestart();

    // The OK checks of the file sets, in order; false after the first
    // refusal was shown.
    bool CheckFileSets() const;

    std::unique_ptr<Ui::CPlot3DDialog> m_ui;
    QTreeWidgetItem *m_pSetsItem = nullptr;
    QTreeWidgetItem *m_pFieldViewFileItem = nullptr;
    QTreeWidgetItem *m_pDisplayFileItem = nullptr;
    QCheckBox *m_pNoDataReadCB = nullptr;

    QList<CDataPack> m_gridRecords;
    QList<CDataPack> m_qRecords; // an empty record: the set has no Q file
    QList<qint64> m_setIds;
    QList<QTreeWidgetItem *> m_setItems; // parallel to the set ids
    QList<CDataPack> m_functionRecords;
    bool m_readTransient = false;

    bool m_fieldViewApplied = false;
    SFieldViewRestart m_fieldViewData;
    QString m_fieldViewPath;
    QString m_displayFilePath;
};
