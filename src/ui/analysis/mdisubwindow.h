#pragma once
// A sub-window of the analysis window showing one analysis item's window
// widget. It cannot be closed without deleting its item, and it never
// destroys the item's widget, which the item owns.

#include <QMdiSubWindow>

class CAnalyzeItem;

class CMdiSubWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    // The last state that was not minimised.
    enum ShownState_e
    {
        Shown_Maximized = 2,
        Shown_FullScreen = 4,
        Shown_Normal = 8
    };

    explicit CMdiSubWindow(QWidget *parent = nullptr);
    ~CMdiSubWindow() override;

    void SetItemId(qint64 id) { m_itemId = id; }
    qint64 GetItemId() const { return m_itemId; }
    int GetLastShownState() const { return m_lastShownState; }

    // The question asked before an item goes; true when it was answered Yes.
    static bool AskDeleteItem(const CAnalyzeItem &item);
    // Deletes the item, or for a work table the chart it accompanies.
    static void DeleteItemOrChart(const CAnalyzeItem &item);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    CAnalyzeItem *Item() const;

    qint64 m_itemId = -1;
    int m_lastShownState = Shown_Normal;
};
