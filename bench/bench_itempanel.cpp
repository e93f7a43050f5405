// LIBS: vorna_ui Qt5::Test
// The item panel with tens of thousands of rows in one category: a reset
// followed by every add, selecting all (counts refreshed) and one filter
// keystroke. Each has an anchor: the same work in this program by a QTreeView
// over a QStandardItemModel behind a recursively filtering
// QSortFilterProxyModel.

#include "../tests/ui/itempaneldoubles.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace
{
// Registering with the selectable manager is not the panel's work: the
// selectables are made once per size and kept.
std::unique_ptr<CPanelFixture> &FixtureHolder()
{
    static std::unique_ptr<CPanelFixture> fixture;
    return fixture;
}

CPanelFixture &Fixture(int rows)
{
    std::unique_ptr<CPanelFixture> &fixture = FixtureHolder();
    static int made = 0;
    if (!fixture) {
        fixture = std::make_unique<CPanelFixture>();
        fixture->module.defaultMask = -1;
    }
    while (made < rows) {
        fixture->Make(kViewerId, fixture->simulationId, kMaskA, QStringLiteral("Zone %1").arg(made), made % 97);
        ++made;
    }
    return *fixture;
}

void Fill(CPanelFixture &f, int rows)
{
    f.panel->Reset();
    for (int i = 0; i < rows; ++i)
        f.panel->SlotSelectableCreated(f.selectables.at(size_t(i)).get());
}

// The anchor: one category row and its children, two columns as the panel.
struct SAnchor
{
    SAnchor()
    {
        proxy.setSourceModel(&model);
        proxy.setRecursiveFilteringEnabled(true);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy.setFilterKeyColumn(-1);
        view.setModel(&proxy);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    void Fill(int rows)
    {
        model.clear();
        model.setColumnCount(2);
        model.setHorizontalHeaderLabels({QStringLiteral("Simulation Items")});
        category = new QStandardItem(QStringLiteral("Zones"));
        model.appendRow(category);
        // Inserted at the place an item order would give, as the panel does.
        for (int i = 0; i < rows; ++i) {
            QList<QStandardItem *> row{new QStandardItem(QStringLiteral("Zone %1").arg(i)), new QStandardItem};
            row.first()->setData(i % 97, Qt::UserRole);
            int low = 0;
            int high = category->rowCount();
            while (low < high) {
                const int mid = (low + high) / 2;
                if (category->child(mid)->data(Qt::UserRole).toInt() > i % 97)
                    high = mid;
                else
                    low = mid + 1;
            }
            category->insertRow(low, row);
        }
    }

    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QTreeView view;
    QStandardItem *category = nullptr;
};

void BM_PanelResetAndAdd(benchmark::State &state)
{
    const int rows = int(state.range(0));
    CPanelFixture &f = Fixture(rows);
    for (auto _ : state)
        Fill(f, rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_AnchorResetAndAdd(benchmark::State &state)
{
    const int rows = int(state.range(0));
    SAnchor anchor;
    for (auto _ : state)
        anchor.Fill(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PanelSelectAll(benchmark::State &state)
{
    const int rows = int(state.range(0));
    CPanelFixture &f = Fixture(rows);
    Fill(f, rows);
    bool selected = false;
    for (auto _ : state) {
        selected = !selected;
        for (int i = 0; i < rows; ++i)
            f.selectables.at(size_t(i))->m_selected = selected;
        f.panel->UpdateSelection();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_AnchorSelectAll(benchmark::State &state)
{
    const int rows = int(state.range(0));
    SAnchor anchor;
    anchor.Fill(rows);
    const QModelIndex parent = anchor.proxy.index(0, 0);
    bool selected = false;
    for (auto _ : state) {
        selected = !selected;
        QItemSelection selection;
        if (selected)
            selection.select(anchor.proxy.index(0, 0, parent), anchor.proxy.index(rows - 1, 1, parent));
        anchor.view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // The count text, from the selection as the panel reads it.
        const int count = anchor.view.selectionModel()->selectedRows().size();
        anchor.category->setText(QStringLiteral("Zones (%1 / %2)").arg(count).arg(rows));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// One keystroke: typing the second character, then deleting it again.
const QString kFilters[] = {QStringLiteral("9"), QStringLiteral("98")};

void BM_PanelFilterKeystroke(benchmark::State &state)
{
    const int rows = int(state.range(0));
    CPanelFixture &f = Fixture(rows);
    Fill(f, rows);
    int i = 0;
    for (auto _ : state)
        f.Filter()->setText(kFilters[i++ % 2]);
    f.Filter()->clear();
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_AnchorFilterKeystroke(benchmark::State &state)
{
    const int rows = int(state.range(0));
    SAnchor anchor;
    anchor.Fill(rows);
    int i = 0;
    for (auto _ : state)
        anchor.proxy.setFilterFixedString(kFilters[i++ % 2]);
    state.SetItemsProcessed(state.iterations() * rows);
}
} // namespace

BENCHMARK(BM_PanelResetAndAdd)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorResetAndAdd)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelSelectAll)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorSelectAll)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFilterKeystroke)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorFilterKeystroke)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The fixture's widgets go before the application.
    FixtureHolder().reset();
    return 0;
}
