#pragma once
// The main window's simulation tab list: a tab bar that knows the simulation
// of each tab and renames it on a left double-click.

#include <QTabBar>
#include <QTabWidget>
#include <QVector>

class CTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit CTabBar(QWidget *parent = nullptr) : QTabBar(parent) {}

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

private:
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
