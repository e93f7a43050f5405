#pragma once
// The dialog in which the user edits a data filter's range filtering: one
// row per filtered column with its name and icon and an editable minimum and
// maximum. Only the caller writes the result back into the filter.

#include <QDialog>
#include <QPointF>
#include <QVector>

#include <memory>

namespace Ui
{
class CRangeFilterDialog;
}

// Callers call SetDataFilter, run the dialog through the dialog runner and,
// when it was accepted, read GetColumnIds and the parallel GetRanges
// ({minimum, maximum} as x and y).
class CRangeFilterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CRangeFilterDialog(QWidget *parent = nullptr);
    ~CRangeFilterDialog() override;

    // The filter's range filters become the rows. False, with empty lists,
    // when no filter has the id: the caller must not run the dialog then.
    bool SetDataFilter(qint64 dataFilterId);
    const QVector<qint64> &GetColumnIds() const { return m_columnIds; }
    const QVector<QPointF> &GetRanges() const { return m_ranges; }

    // Rebuilds the rows from the lists; edits not taken into them are lost.
    void RefreshTable();

private slots:
    void on_m_pAddB_clicked();
    void on_m_pRemoveB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    std::unique_ptr<Ui::CRangeFilterDialog> m_ui;
    qint64 m_dataFilterId = -1;
    QVector<qint64> m_columnIds;
    QVector<QPointF> m_ranges;
};
