#pragma once
// CNumberTableWidgetItem: a table cell that sorts by the number it carries
// under Qt::UserRole, not by its text, so that 10 comes after 9. A cell of a
// text column carries no number of its own (999999): two such cells compare
// by their texts, so that a column of names sorts too.
//
// A row's first cell also says which sample of which block of rows it
// shows, so that a table can find its samples' rows again after a sort
// without searching.

#include <QTableWidgetItem>

class CNumberTableWidgetItem : public QTableWidgetItem
{
public:
    static constexpr int Type = QTableWidgetItem::UserType + 1;

    CNumberTableWidgetItem();
    ~CNumberTableWidgetItem() override;

    // Stores the number under Qt::UserRole, Qt::InitialSortOrderRole and
    // Qt::StatusTipRole; the text is set afterwards. Not under
    // Qt::DisplayRole: a text equal to the number as a variant ("2.500" and
    // 2.5) would not replace it, and the cell would lose its format.
    void SetNumber(double number);
    void SetNumber(qint64 number);
    // A text column's cell: the number 999999 and the text as the sort key.
    void SetTextCell(const QString &text);
    bool IsTextCell() const { return m_isText; }

    // The block and the sample the row shows; -1 when not set.
    void SetSampleOfRow(qint64 blockKey, qint64 sample)
    {
        m_blockKey = blockKey;
        m_sample = sample;
    }
    qint64 GetBlockKey() const { return m_blockKey; }
    qint64 GetSample() const { return m_sample; }

    bool operator<(const QTableWidgetItem &other) const override;

private:
    // The Qt::UserRole number kept at hand: a sort compares many times.
    double m_number = 0.0;
    bool m_isText = false;
    qint64 m_blockKey = -1;
    qint64 m_sample = -1;
};
