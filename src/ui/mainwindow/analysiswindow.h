#pragma once
// The separate top-level window that hosts analysis items: each activated item
// in a sub-window, the list of items on the left, the property dock on the
// right and a menu that creates items.

#include <QMainWindow>
#include <QVector>

class CAnalysisDataDock;
class CAnalyzeItemPropertyDock;
class CMdiSubWindow;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

class CAnalysisWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit CAnalysisWindow(QWidget *parent = nullptr);
    ~CAnalysisWindow() override;

    CAnalysisDataDock *GetDataDock() const { return m_dataDock; }
    CAnalyzeItemPropertyDock *GetPropertyDock() const { return m_propertyDock; }
    QMdiArea *GetMdiArea() const { return m_pMdiArea; }
    QMenu *GetCreateMenu() const { return m_menuCreate; }
    QMenu *GetEditMenu() const { return m_menuEdit; }
    QMenu *GetWindowMenu() const { return m_menuWindow; }
    // One per analysis item type, in type order.
    const QVector<QAction *> &GetCreateActions() const { return m_createActions; }
    QAction *GetDeleteAction() const { return m_actionDelete; }
    QAction *GetTileAction() const { return m_actionTile; }
    QAction *GetCascadeAction() const { return m_actionCascade; }
    // The sub-window showing the item; null when none does.
    CMdiSubWindow *FindSubWindow(qint64 itemId) const;

public slots:
    void SlotSubWindowActivated(QMdiSubWindow *subWindow);
    void SlotCreateAnalyzeItem();
    void SlotUpdateTimeHistoryEnabled();
    void SlotAnalyzeItemDeleted(qint64 id);
    void SlotAnalyzeItemSelected(qint64 id);
    void SlotAnalyzeItemActivated(qint64 id);
    void SlotAnalyzeItemNameChanged(qint64 id);
    void on_actionTile_triggered();
    void on_actionCascade_triggered();
    void on_actionDelete_triggered();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildForm();
    void FillCreateMenu();
    // Shows the sub-window and makes it the active one without that counting
    // as the user's choice.
    void RaiseSubWindow(CMdiSubWindow *subWindow);

    QAction *m_actionTile = nullptr;
    QAction *m_actionCascade = nullptr;
    QAction *m_actionDelete = nullptr;
    QMdiArea *m_pMdiArea = nullptr;
    QMenu *m_menuEdit = nullptr;
    QMenu *m_menuCreate = nullptr;
    QMenu *m_menuWindow = nullptr;
    QVector<QAction *> m_createActions;
    CAnalysisDataDock *m_dataDock = nullptr;
    CAnalyzeItemPropertyDock *m_propertyDock = nullptr;
    // Parallel: entry i shows the item of id entry i.
    QVector<CMdiSubWindow *> m_subWindows;
    QVector<qint64> m_itemIds;
    bool m_activating = false;
};
