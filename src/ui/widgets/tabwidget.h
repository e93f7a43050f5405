#pragma once
// The main window's simulation tab list: a tab bar that knows the simulation
// of each tab and renames it on a left double-click. When room is short the
// names are elided rather than tabs scrolled away, and only the current tab
// of a closable list shows its close button, so that no button stands alone
// for a tab that cannot be read.

#include <QTabBar>
#include <QTabWidget>
#include <QVector>

class CTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit CTabBar(QWidget *parent = nullptr);

    // The simulation id of each tab, by tab index.
    void SetTabIds(const QVector<qint64> &ids) { m_tabIds = ids; }
    const QVector<qint64> &GetTabIds() const { return m_tabIds; }
    // -1 for an index beyond the id list.
    qint64 GetTabSimulationId(int index) const;
    // The text of every tab of that simulation.
    void SetSimulationTabText(qint64 simulationId, const QString &text);

protected:
    // Asks for the current tab's simulation's new name; the tab's text follows
    // when the simulation announces the name.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The first tab and the current one keep their names readable when room
    // is short; the others give way first, down to their icon.
    QSize minimumTabSizeHint(int index) const override;
    void tabInserted(int index) override;

private:
    // Moves the close button to the current tab; the others have none.
    void CloseButtonOnCurrentTab();

    QVector<qint64> m_tabIds;
};

class CTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit CTabWidget(QWidget *parent = nullptr);

    CTabBar *GetTabBar() const { return m_tabBar; }
    // Replaces the tab bar's id list.
    void SetTabIds(const QVector<qint64> &ids) { m_tabBar->SetTabIds(ids); }

private:
    CTabBar *m_tabBar = nullptr; // owned as a child
};
