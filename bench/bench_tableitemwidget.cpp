// LIBS: vorna_ui vorna_analysis
// The custom table with one source of 10^4, 10^5 and 10^6 samples × 6
// columns: filling the block, selecting every row (the filter hears of it),
// sorting by a column and removing the block. Each has an anchor: the same
// work in this program by a QTableView over a plain table model holding the
// same numbers. The resident memory after a fill is reported as "rss_kb".

#include "../tests/analysis/analyzeitemdoubles.h"
#include "../tests/analysis/datafilterdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/tableitem.h"
#include "benchmemory.h"
#include "ui/analysis/tableitemwidget.h"
#include "ui/widgets/tablewidget.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>

namespace
{
constexpr int kColumns = 6;

double CellValue(int sample, int column)
{
    // Whole numbers in one column, fractions in the others, out of order.
    const int scrambled = int((qint64(sample) * 7919) % 1000003);
    return column == 0 ? double(scrambled) : scrambled / double(column + 2);
}

struct STable
{
    explicit STable(int samples)
    {
        filters = std::make_unique<CDataFilterManager>();
        items = std::make_unique<CAnalyzeItemManager>(filters.get());
        RegisterTableItemWidgetMakers();
        auto *filter = new CTableDataFilter(1, DataFilter_Tabular, true);
        QVector<qint64> ids;
        for (int c = 0; c < kColumns; ++c) {
            QVector<double> values(samples);
            for (int s = 0; s < samples; ++s)
                values[s] = CellValue(s, c);
            filter->AddColumn(10 + c, QStringLiteral("c%1").arg(c), values);
            ids.append(10 + c);
        }
        filter->SetTable(samples);
        item = new CTableItem(true);
        widget = qobject_cast<CTableItemWidget *>(item->GetWidget(0));
        item->InitializeWidget(0);
        // Shown, as a table in a pane is: a hidden one measures every row
        // when fitting its columns.
        widget->resize(800, 600);
        widget->show();
        CDataSource source(-1, filter->GetId());
        source.SetIdList(ids, 0);
        item->AddDataSource(source);
    }
    ~STable()
    {
        items.reset();
        FlushDeferredDeletes();
        filters.reset();
        SetAnalyzeItemWidgetMaker(AnalyzeItem_CustomTable, AnalyzeItemWidgetMaker());
    }

    CCountingKeySource keys;
    std::unique_ptr<CDataFilterManager> filters;
    std::unique_ptr<CAnalyzeItemManager> items;
    CTableItem *item = nullptr;
    CTableItemWidget *widget = nullptr;
};

// The anchor's data: six plain columns of numbers and the order in which
// the rows show them. A sort reorders the order only; a remove drops a run
// of it and lets the columns go once no row is left.
class CPlainTableModel : public QAbstractTableModel
{
public:
    void Fill(int samples)
    {
        beginResetModel();
        for (int c = 0; c < kColumns; ++c) {
            m_columns[c].resize(samples);
            for (int s = 0; s < samples; ++s)
                m_columns[c][s] = CellValue(s, c);
        }
        m_order.resize(samples);
        std::iota(m_order.begin(), m_order.end(), 0);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_order.size();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : kColumns + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_order.size())
            return QVariant();
        if (index.column() == 0)
            return role == Qt::DisplayRole ? QVariant(QString(QChar(0x25CF))) : QVariant();
        const double value = m_columns[index.column() - 1].at(m_order.at(index.row()));
        if (role == Qt::DisplayRole)
            return QString::number(value, 'G', 5);
        return role == Qt::UserRole ? QVariant(value) : QVariant();
    }

    void sort(int column, Qt::SortOrder order) override
    {
        if (column < 1 || column > kColumns)
            return;
        const QVector<double> &values = m_columns[column - 1];
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QVector<int> before = m_order;
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? values.at(a) < values.at(b) : values.at(b) < values.at(a);
        });
        // Persistent indexes (the view's current cell, its selection) follow
        // their samples.
        const QModelIndexList from = persistentIndexList();
        if (!from.isEmpty()) {
            QVector<int> rowOfSample(m_order.size());
            for (int r = 0; r < m_order.size(); ++r)
                rowOfSample[m_order.at(r)] = r;
            QModelIndexList to;
            to.reserve(from.size());
            for (const QModelIndex &index : from)
                to.append(this->index(rowOfSample.at(before.at(index.row())), index.column()));
            changePersistentIndexList(from, to);
        }
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || count < 1 || row + count > m_order.size())
            return false;
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        m_order.remove(row, count);
        if (m_order.isEmpty()) {
            for (QVector<double> &column : m_columns)
                column = QVector<double>();
        }
        endRemoveRows();
        return true;
    }

private:
    QVector<double> m_columns[kColumns];
    QVector<int> m_order;
};

struct SAnchor
{
    SAnchor()
    {
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.resize(800, 600);
        view.show();
    }

    CPlainTableModel model;
    QTableView view;
};

void Report(benchmark::State &state)
{
    state.counters["rss_kb"] = double(StatusKb("VmRSS:"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TableFill(benchmark::State &state)
{
    STable table(int(state.range(0)));
    for (auto _ : state)
        table.widget->FillRows(0);
    Report(state);
}

void BM_AnchorFill(benchmark::State &state)
{
    SAnchor anchor;
    for (auto _ : state)
        anchor.model.Fill(int(state.range(0)));
    Report(state);
}

void BM_TableSelectAll(benchmark::State &state)
{
    STable table(int(state.range(0)));
    CTableWidget *view = table.widget->GetTable();
    bool all = false;
    for (auto _ : state) {
        all = !all;
        if (all)
            view->selectAll();
        else
            view->clearSelection();
    }
    Report(state);
}

void BM_AnchorSelectAll(benchmark::State &state)
{
    SAnchor anchor;
    anchor.model.Fill(int(state.range(0)));
    bool all = false;
    for (auto _ : state) {
        all = !all;
        if (all)
            anchor.view.selectAll();
        else
            anchor.view.clearSelection();
    }
    Report(state);
}

void BM_TableSort(benchmark::State &state)
{
    STable table(int(state.range(0)));
    CTableWidget *view = table.widget->GetTable();
    int i = 0;
    for (auto _ : state)
        view->sortItems(1 + (i++ % 2), Qt::AscendingOrder);
    Report(state);
}

void BM_AnchorSort(benchmark::State &state)
{
    SAnchor anchor;
    anchor.model.Fill(int(state.range(0)));
    int i = 0;
    for (auto _ : state)
        anchor.model.sort(1 + (i++ % 2), Qt::AscendingOrder);
    Report(state);
}

void BM_TableRemove(benchmark::State &state)
{
    STable table(int(state.range(0)));
    CTableWidget *view = table.widget->GetTable();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.widget->FillRows(0);
        view->sortItems(1 + (i++ % 2), Qt::AscendingOrder);
        state.ResumeTiming();
        table.widget->RemoveRows(0);
    }
    Report(state);
}

void BM_AnchorRemove(benchmark::State &state)
{
    SAnchor anchor;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        anchor.model.Fill(int(state.range(0)));
        anchor.model.sort(1 + (i++ % 2), Qt::AscendingOrder);
        state.ResumeTiming();
        anchor.model.removeRows(0, anchor.model.rowCount());
    }
    Report(state);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Ours and the anchor take turns at each size, so that both see the
    // same load; each figure is the median of three runs.
    struct SPair
    {
        const char *name;
        void (*ours)(benchmark::State &);
        void (*anchor)(benchmark::State &);
    };
    const SPair pairs[] = {{"Fill", BM_TableFill, BM_AnchorFill},
                           {"SelectAll", BM_TableSelectAll, BM_AnchorSelectAll},
                           {"Sort", BM_TableSort, BM_AnchorSort},
                           {"Remove", BM_TableRemove, BM_AnchorRemove}};
    for (const int samples : {10000, 100000, 1000000}) {
        for (const SPair &pair : pairs) {
            for (const bool ours : {true, false}) {
                auto *run = benchmark::RegisterBenchmark(
                    (std::string(ours ? "BM_Table" : "BM_Anchor") + pair.name).c_str(), ours ? pair.ours : pair.anchor);
                run->Arg(samples)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
                // A select-all is quick and is timed over many turns.
                if (pair.ours != BM_TableSelectAll)
                    run->Iterations(1);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
