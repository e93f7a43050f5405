#pragma once
// CTimeHistoryWidget: the widget of a time-history item. The left side edits
// what the item's time-history filter samples (plot mode, scalar or scalars,
// time variable, picked points); the right side is the chart. The filter
// owns all of it: the widget looks the filter up at each use and reads it
// back after every change.

#include "analysis/analyzeitemwidget.h"

#include <QList>

class CTimeHistoryChart;
class CTimeHistoryDataFilter;
class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

class CTimeHistoryWidget : public CAnalyzeItemWidget
{
    Q_OBJECT

public:
    explicit CTimeHistoryWidget(qint64 itemId, QWidget *parent = nullptr);
    ~CTimeHistoryWidget() override;

    // Binds widget and chart to the item, then refreshes.
    void SetItemId(qint64 itemId);

    // The item's graphics properties onto the chart, then a full refresh.
    void Refresh() override;
    void OnDataSourceAdded(qint64 index) override;
    void OnDataSourceRemoved(qint64 index) override;
    void OnDataSourceChanged(qint64 index) override;
    void OnSampleCountChanged(qint64 index, qint64 count) override;
    void OnSampleDataChanged(qint64 index) override;
    void OnSampleSelected(qint64 index, const QVector<qint64> &samples, qint64 sender) override;
    void OnSampleSelectionChanged(qint64 index, qint64 sample, qint64 sender) override;
    void OnSampleVisibleChanged(qint64 index, qint64 sample) override;
    void OnSampleVisibleChanged(qint64 index, const QVector<qint64> &samples) override;

    CTimeHistoryChart *GetChart() const { return m_chart; }
    QComboBox *GetPlotModeBox() const { return m_plotModeBox; }
    QComboBox *GetScalarBox() const { return m_scalarBox; }
    QComboBox *GetTimeVariableBox() const { return m_timeVariableBox; }
    const QList<QCheckBox *> &GetScalarCheckBoxes() const { return m_scalarChecks; }
    QTableWidget *GetPointsTable() const { return m_pointsTable; }
    QPushButton *GetAddButton() const { return m_addButton; }
    QPushButton *GetRemoveButton() const { return m_removeButton; }
    QPushButton *GetClearButton() const { return m_clearButton; }

public slots:
    void SlotCustomContextMenuRequested(const QPoint &position);
    void SlotAnalyzeItemPropertyParameterChanged(qint64 itemId, const QString &key, const QString &parameter);
    void SlotDataSourcePropertyParameterChanged(qint64 itemId, qint64 index, const QString &key,
                                                const QString &parameter);
    void SlotAddPointClicked();
    void SlotClearPointsClicked();
    void SlotRemovePointClicked();
    void SlotPlotModeChanged(int index);
    void SlotScalarChanged(int index);
    void SlotScalarCheckboxToggled(bool checked);
    void SlotTimeVariableChanged(int index);
    void SlotPointTableSelectionChanged();

private:
    // The filter of the item's first source when it is a time-history one.
    CTimeHistoryDataFilter *Filter() const;
    void ApplyGraphicsProperties();
    void FullRefresh();
    void RebuildControls();
    void RebuildPointsTable();
    void RefreshChart();
    void ClearAll();
    void DeleteScalarCheckBoxes();
    QVector<qint64> SimulationVariables(const CTimeHistoryDataFilter &filter) const;
    void BuildLayout();

    CTimeHistoryChart *m_chart = nullptr;
    QComboBox *m_plotModeBox = nullptr;
    QComboBox *m_scalarBox = nullptr;
    QScrollArea *m_scalarArea = nullptr;
    QVBoxLayout *m_scalarLayout = nullptr;
    QList<QCheckBox *> m_scalarChecks;
    QComboBox *m_timeVariableBox = nullptr;
    QTableWidget *m_pointsTable = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    bool m_suspended = false;
};

// The widget makers of the time-history item.
void RegisterTimeHistoryWidgetMaker();
