/*
 * Drives the property dock of an analysis item through its table cells, editors and buttons, and
 * checks what arrives at the item, its data sources and their filters. It also checks the way
 * back, from a changed property to the row and editor that show it. Two test doubles, a filter and
 * an item, record the calls they receive. Every test starts with new managers and a new dock, and
 * activates an item to fill the dock before it looks at rows. Dialogs are answered by a scripted
 * runner, so a test does not wait for a user.
 */
#include "../../analysis/analyzeitemdoubles.h"
#include "../../analysis/datafilterdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "core/dataproperty.h"
#include "core/numbertext.h"
#include "ui/analysis/analyzeitempropertydock.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/propertyeditor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

namespace
{
// Used for groups of the item and of its sources alike, so both trees can hold a group with this
// text. collapsedGroupsSurviveRebuilds depends on that.
const QString kLabels = QStringLiteral("Labels");

// A filter with the common sheet, a choice whose list only the refresh
// before showing fills, and a record of the buttons pressed on it.
class CPropertyDockFilter : public CTableDataFilter
{
public:
    CPropertyDockFilter(bool viewDisplay, DataFilterType_e type)
        : CTableDataFilter(1, type, true)
        , m_viewDisplay(viewDisplay)
    {
        // The common properties are built before StoreVisible reaches for "IsVisible" below.
        BuildInfoProperties();
        // The list starts with a single choice, so an editor offering three proves that
        // RefreshPropertyChoices ran before it was built.
        SetProperty(CDataProperty::CreateChoice(QStringLiteral("Sampling"), QStringLiteral("Mode"),
                                                QStringLiteral("Mode"), {QStringLiteral("first")},
                                                QStringLiteral("0")));
        StoreVisible(true);
    }

    // Decides whether the visibility cell of the filter's rows can be used: sourceRows expects it
    // enabled for true and without any flags for false.
    bool SupportsVisibility() const override { return m_viewDisplay; }
    void RefreshPropertyChoices() override
    {
        SetChoiceValues(QStringLiteral("Mode"), {QStringLiteral("first"), QStringLiteral("second"),
                                                 QStringLiteral("third")});
    }
    // Names are kept in the order of the presses, so a test sees both which button was heard and
    // how often.
    void OnPropertyButtonClicked(const QString &name) override { buttons.append(name); }
    bool IsShownInViews() const { return GetPropertyBool(QStringLiteral("IsVisible"), true); }

    QStringList buttons;

private:
    void StoreVisible(bool visible)
    {
        // "IsVisible" is a property here, with its state in the "Value" parameter. On the item's
        // "Later" property the same word names a parameter, which hides that property's row.
        GetProperty(QStringLiteral("IsVisible")).SetBool(QStringLiteral("Value"), visible, true);
    }

    bool m_viewDisplay;
};

// An item with display settings of every editor kind the dock writes, and a
// record of what reached it.
class CPropertyDockItem : public CTestAnalyzeItem
{
public:
    CPropertyDockItem(int type, const QVector<qint64> &supported, bool single, bool fixed)
        : CTestAnalyzeItem(type, supported, single, false)
        , m_fixed(fixed)
    {
        // The properties exist before the item is registered. The fixed flag is already set by
        // then, as member initialisers run before the constructor's body.
        BuildGraphicsProperties();
        Register();
    }

    void BuildGraphicsProperties() override
    {
        CAnalyzeItem::BuildGraphicsProperties();
        // The three texts differ in their number mode: "Title" takes free text, "Scale" a real
        // number and "Count" an integer. Their first values 1.5 and 4 are what textWrites expects
        // to find again after a refused entry.
        SetProperty(CDataProperty::CreateText(kLabels, QStringLiteral("Title"), QStringLiteral("Title"), false,
                                              QString(), QStringLiteral("Lift"), 0));
        SetProperty(CDataProperty::CreateText(kLabels, QStringLiteral("Scale"), QStringLiteral("Scale"), false,
                                              QString(), QStringLiteral("1.5"), NumberText_Real));
        SetProperty(CDataProperty::CreateText(kLabels, QStringLiteral("Count"), QStringLiteral("Count"), false,
                                              QString(), QStringLiteral("4"), NumberText_Integer));
        // The second pair, (2, 3), is the value that minMaxKeepsUnchangedSide starts from.
        SetProperty(CDataProperty::CreateRange(QStringLiteral("Axis"), QStringLiteral("Limits"),
                                               QStringLiteral("Limits"), QPointF(0, 10), QPointF(2, 3), false,
                                               true));
        SetProperty(CDataProperty::CreateButton(QStringLiteral("Axis"), QStringLiteral("Reset"),
                                                QStringLiteral("Reset"), QStringLiteral("Reset")));
        SetProperty(CDataProperty::CreateText(QStringLiteral("Axis"), QStringLiteral("Secret"),
                                              QStringLiteral("Secret"), false, QString(), QString(), 0));
        // Hidden data gets no row in the dock at all, whereas "Later" below gets a row that is
        // merely hidden and can be shown again. hiddenAndInvisibleRows tells the two apart.
        GetProperty(QStringLiteral("Secret")).SetBool(QStringLiteral("IsHiddenData"), true, false);
        SetProperty(CDataProperty::CreateText(QStringLiteral("Axis"), QStringLiteral("Later"),
                                              QStringLiteral("Later"), false, QString(), QString(), 0));
        GetProperty(QStringLiteral("Later")).SetBool(QStringLiteral("IsVisible"), false, true);
    }
    bool BuildDataProperties(CDataSource &source) override
    {
        CAnalyzeItem::BuildDataProperties(source);
        // "Legend" goes into the same group text as the item's title, and gives settingShownAgain
        // a setting that belongs to the source and not to its filter.
        source.SetProperty(CDataProperty::CreateText(kLabels, QStringLiteral("Legend"), QStringLiteral("Legend"),
                                                     false, QString(), QString(), 0));
        return true;
    }
    bool HasFixedDataSources() const override { return m_fixed; }
    // The prefixes "item" and "source" let one list show which of the two handlers was called.
    void OnPropertyButtonClicked(const QString &key) override { pressed.append(QStringLiteral("item ") + key); }
    void OnDataSourceButtonClicked(qint64 index, const QString &key) override
    {
        pressed.append(QStringLiteral("source %1 %2").arg(index).arg(key));
    }
    void OnPropertyParameterChanged(const QString &name, const QString &parameter) override
    {
        // Recorded before the base handles the change, so entries stand in order of arrival even
        // if that handling sets off another change. An entry reads "Title Value": the property,
        // then its parameter.
        changes.append(name + QLatin1Char(' ') + parameter);
        CAnalyzeItem::OnPropertyParameterChanged(name, parameter);
    }

    QStringList pressed;
    QStringList changes;

private:
    bool m_fixed;
};
} // namespace

// A slot ending in _data supplies the rows for the test it is named after. Qt Test runs init and
// cleanup around each row, so no row sees the dock or managers of another.
class TestAnalyzeItemPropertyDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void kinds_data();
    void kinds();
    void sourceRows();
    void renameReachesEveryRowOfTheFilter();
    void visibilityCell();
    void colourCell_data();
    void colourCell();
    void removalSelects_data();
    void removalSelects();
    void addingSelectsLastRow();
    void hiddenAndInvisibleRows();
    void collapsedGroupsSurviveRebuilds();
    void choicesRefreshBeforeRows();
    void settingShownAgain_data();
    void settingShownAgain();
    void filterValueReachesEditor();
    void textWrites_data();
    void textWrites();
    void textWriteComesBackOnce();
    void minMaxKeepsUnchangedSide_data();
    void minMaxKeepsUnchangedSide();
    void buttonsReachTheirPack_data();
    void buttonsReachTheirPack();
    void activationAndHiding();
    void deletedItemEmptiesTheDock();
    void rowsHoldTheirEditors();

private:
    // The defaults describe an item with an editable source table: neither limited to a single
    // source nor fixed, with filter kinds it can take.
    CPropertyDockItem *MakeItem(int type = AnalyzeItem_Custom2D, const QVector<qint64> &supported = {1, 3},
                                bool single = false, bool fixed = false);
    CPropertyDockFilter *MakeFilter(bool viewDisplay)
    {
        // The flag picks the filter's type as well as its visibility support: a plane cut can be
        // shown in the views, a flux filter cannot.
        return new CPropertyDockFilter(viewDisplay, viewDisplay ? DataFilter_PlaneIntersect : DataFilter_Flux);
    }
    void AddSource(CAnalyzeItem *item, const CDataFilter *filter)
    {
        // The source is built first and then handed to the item. If the dock shows that item
        // already, it has to notice the addition by itself, which some tests rely on.
        CDataSource source(item->GetId(), filter->GetId());
        source.SetIdList({1}, 0);
        item->AddDataSource(source);
    }
    QTableWidget *Table() const { return m_dock->GetDataSourceTable(); }
    int SelectedRow() const
    {
        // Counts cells, not rows. That works because column 2 is the only selectable one, as
        // sourceRows checks, so a selected row contributes one cell. No selection, or more than
        // one cell, gives -1.
        const QList<QTableWidgetItem *> selected = Table()->selectedItems();
        return selected.size() == 1 ? selected.first()->row() : -1;
    }

    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CAnalyzeItemPropertyDock> m_dock;
    // Declared ahead of the scope, which keeps its address, so the runner is destroyed after it.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

CPropertyDockItem *TestAnalyzeItemPropertyDock::MakeItem(int type, const QVector<qint64> &supported, bool single,
                                                         bool fixed)
{
    // The item registers itself in its constructor, so the managers from init must exist by now.
    // Tests do not delete it through the pointer; deletedItemEmptiesTheDock removes one through
    // the manager, by id.
    return new CPropertyDockItem(type, supported, single, fixed);
}

void TestAnalyzeItemPropertyDock::initTestCase()
{
    // Done once, before the first dock is built; kinds later asserts that a tab icon is not null.
    InitializeUiResources();
}

void TestAnalyzeItemPropertyDock::init()
{
    // Built in order of dependence: the item manager takes the filter manager's pointer, and items
    // or filters are created only after both exist.
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_dock = std::make_unique<CAnalyzeItemPropertyDock>(nullptr);
    // Assigning a new runner drops steps and transcript left by an earlier test, so a dialog left
    // unanswered there cannot affect this one.
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
}

void TestAnalyzeItemPropertyDock::cleanup()
{
    // Taken down in reverse of init. The flush sits between the two managers so that objects the
    // item manager only scheduled for deletion go while the filter manager is still there.
    m_runnerScope.reset();
    m_dock.reset();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
}

void TestAnalyzeItemPropertyDock::kinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<qint64>>("supported");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("tableShown");
    QTest::addColumn<bool>("addShown");
    QTest::addColumn<bool>("removeShown");
    QTest::addColumn<QString>("tabText");

    // A plain item with supported filter kinds shows the table and both buttons.
    QTest::newRow("custom table") << int(AnalyzeItem_CustomTable) << QVector<qint64>{0, 6} << false << false << true
                                  << true << true << "Table";
    // An item limited to a single source has no use for a list, so the table and both buttons are
    // hidden.
    QTest::newRow("time history") << int(AnalyzeItem_TimeHistory) << QVector<qint64>{8} << true << false << false
                                  << false << false << "Plot";
    // Fixed sources are still listed, but can be neither added nor removed.
    QTest::newRow("work table") << int(AnalyzeItem_WorkTable) << QVector<qint64>{0} << false << true << true
                                << false << false << "Table";
    // With no supported filter kind there is nothing to add, yet removing stays possible.
    QTest::newRow("no filter kinds") << int(AnalyzeItem_Custom2D) << QVector<qint64>{} << false << false << true
                                     << false << true << "Plot";
}

void TestAnalyzeItemPropertyDock::kinds()
{
    QFETCH(int, type);
    QFETCH(QVector<qint64>, supported);
    QFETCH(bool, single);
    QFETCH(bool, fixed);
    const CAnalyzeItem *item = MakeItem(type, supported, single, fixed);
    m_dock->SlotAnalyzeItemActivated(item->GetId());

    QVERIFY(m_dock->isVisible());
    QFETCH(bool, tableShown);
    QFETCH(bool, addShown);
    QFETCH(bool, removeShown);
    QFETCH(QString, tabText);
    // isHidden reads the widget's own state. isVisible would also be false for a widget whose tab
    // is not the current one, and would fail the rows that expect true.
    QCOMPARE(!Table()->isHidden(), tableShown);
    QCOMPARE(!m_dock->GetAddButton()->isHidden(), addShown);
    QCOMPARE(!m_dock->GetRemoveButton()->isHidden(), removeShown);
    // The second tab is named after the item's type: "Table" for the two table types, "Plot" for
    // the others tested.
    QCOMPARE(m_dock->GetTabWidget()->tabText(1), tabText);
    QVERIFY(!m_dock->GetTabWidget()->tabIcon(1).isNull());
}

void TestAnalyzeItemPropertyDock::sourceRows()
{
    CAnalyzeItem *item = MakeItem();
    CPropertyDockFilter *plane = MakeFilter(true);
    CPropertyDockFilter *flux = MakeFilter(false);
    // Only the plane gets a name of its own; the flux row has to fall back on the filter's display
    // name.
    plane->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Cut"));
    AddSource(item, plane);
    AddSource(item, flux);
    m_dock->SlotAnalyzeItemActivated(item->GetId());

    QCOMPARE(Table()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QColor sourceColor = item->GetDataSource(row).GetPropertyColor(QStringLiteral("Color"), Qt::black);
        // Column 0 is a colour swatch. It can be clicked but not selected, so a click there does
        // not disturb the row selection.
        QCOMPARE(Table()->item(row, 0)->background().color(), sourceColor);
        QCOMPARE(Table()->item(row, 0)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        // Column 2 holds the name, and is the only column that can be selected and edited.
        QCOMPARE(Table()->item(row, 2)->flags(),
                 Qt::ItemFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    }
    // Column 1 is the visibility cell: enabled for the plane, without flags for the flux filter,
    // which supports no visibility.
    QCOMPARE(Table()->item(0, 1)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(Table()->item(1, 1)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    QCOMPARE(Table()->item(0, 2)->text(), QStringLiteral("Cut"));
    QCOMPARE(Table()->item(1, 2)->text(), flux->GetDisplayName());
    // The first source is shown: the filter's settings, then the source's.
    QCOMPARE(m_dock->GetCurrentSourceIndex(), qint64(0));
    // These rows exist without any click in the table, so activation alone must have chosen the
    // first source.
    QVERIFY(m_dock->FindPropertyRow(CAnalyzeItemPropertyDock::Kind_Filter, QStringLiteral("RangeFiltering")));
    QVERIFY(m_dock->FindPropertyRow(CAnalyzeItemPropertyDock::Kind_Source, QStringLiteral("SelectData")));
}

void TestAnalyzeItemPropertyDock::renameReachesEveryRowOfTheFilter()
{
    CAnalyzeItem *item = MakeItem();
    CPropertyDockFilter *plane = MakeFilter(true);
    CPropertyDockFilter *flux = MakeFilter(false);
    AddSource(item, plane);
    AddSource(item, flux);
    // The plane feeds rows 0 and 2 with the flux filter between them. That shows that the rename
    // goes by filter and not to neighbouring rows.
    AddSource(item, plane);
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    const QString fluxName = Table()->item(1, 2)->text();

    // Setting the text makes the table report a changed item, as finishing an edit in the cell
    // does.
    Table()->item(2, 2)->setText(QStringLiteral("Wing cut"));

    // The edit in row 2 has to travel to the filter, and from there to row 0 and to the name
    // stored in the first source.
    QCOMPARE(plane->GetPropertyString(QStringLiteral("Name"), QString()), QStringLiteral("Wing cut"));
    QCOMPARE(Table()->item(0, 2)->text(), QStringLiteral("Wing cut"));
    QCOMPARE(Table()->item(1, 2)->text(), fluxName);
    QCOMPARE(item->GetDataSource(0).GetString(QStringLiteral("Name"), QString()), QStringLiteral("Wing cut"));
}

void TestAnalyzeItemPropertyDock::visibilityCell()
{
    CAnalyzeItem *item = MakeItem();
    CPropertyDockFilter *plane = MakeFilter(true);
    CPropertyDockFilter *flux = MakeFilter(false);
    AddSource(item, plane);
    AddSource(item, flux);
    m_dock->SlotAnalyzeItemActivated(item->GetId());

    QVERIFY(plane->IsShownInViews());
    // Emitting the table's own signal stands in for a mouse click and needs neither a shown cell
    // nor its position. Two clicks bring the filter back to where it began.
    emit Table()->itemClicked(Table()->item(0, 1));
    QVERIFY(!plane->IsShownInViews());
    emit Table()->itemClicked(Table()->item(0, 1));
    QVERIFY(plane->IsShownInViews());

    // A flux filter shows nothing in the views: the cell changes nothing.
    const bool before = flux->IsShownInViews();
    emit Table()->itemClicked(Table()->item(1, 1));
    QCOMPARE(flux->IsShownInViews(), before);
    // An empty transcript shows that the clicks in this column opened no dialog, unlike those on
    // the colour swatch.
    QCOMPARE(m_runner.Transcript(), QStringList());
}

void TestAnalyzeItemPropertyDock::colourCell_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestAnalyzeItemPropertyDock::colourCell()
{
    QFETCH(bool, accept);
    CAnalyzeItem *item = MakeItem();
    CPropertyDockFilter *plane = MakeFilter(true);
    AddSource(item, plane);
    // The same filter is added twice, so row 1 shows whether a colour picked in row 0 reaches the
    // other source of that filter.
    AddSource(item, plane);
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    const QColor before = plane->GetPropertyColor(QStringLiteral("Color"), Qt::black);
    const QColor swatchBefore = Table()->item(1, 0)->background().color();
    const QColor chosen(10, 20, 30);
    // The step is queued before the click because the dialog is answered while the click is being
    // handled. It sets the colour in both cases, so the cancelled row proves that the dock goes by
    // the dialog's result and not by its current colour.
    m_runner.QueueDialog([&](QDialog &dialog) {
        static_cast<QColorDialog &>(dialog).setCurrentColor(chosen);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });

    emit Table()->itemClicked(Table()->item(0, 0));

    // Shows that the dialog was really opened. Without this check the cancelled row would pass
    // even if the click did nothing.
    QCOMPARE(m_runner.PendingSteps(), 0);
    QCOMPARE(plane->GetPropertyColor(QStringLiteral("Color"), Qt::black), accept ? chosen : before);
    QCOMPARE(Table()->item(0, 0)->background().color(), accept ? chosen : swatchBefore);
    // The filter's change signal recolours every row it feeds.
    QCOMPARE(Table()->item(1, 0)->background().color(), accept ? chosen : swatchBefore);
}

void TestAnalyzeItemPropertyDock::removalSelects_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selected");

    // The selection moves to the row above the removed one, but not below row 0, and to -1 once
    // the table is empty. Removing row 2 of three selects 1; removing row 0 of three stays at 0.
    QTest::newRow("third of three") << 3 << 2 << 1;
    QTest::newRow("second of three") << 3 << 1 << 0;
    QTest::newRow("first of three") << 3 << 0 << 0;
    QTest::newRow("the only one") << 1 << 0 << -1;
}

void TestAnalyzeItemPropertyDock::removalSelects()
{
    QFETCH(int, count);
    QFETCH(int, removed);
    QFETCH(int, selected);
    CAnalyzeItem *item = MakeItem();
    QVector<CPropertyDockFilter *> filters;
    for (int i = 0; i < count; ++i) {
        filters.append(MakeFilter(true));
        // The names F0, F1 and so on record each source's first position, which identifies it
        // after the rows have moved up.
        filters.last()->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("F%1").arg(i));
        AddSource(item, filters.last());
    }
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    // Column 2 is the selectable one. Making its cell current also makes that source the one the
    // remove button acts on.
    Table()->setCurrentCell(removed, 2);
    QCOMPARE(m_dock->GetCurrentSourceIndex(), qint64(removed));

    m_dock->GetRemoveButton()->click();

    QCOMPARE(item->GetDataSourceCount(), qint64(count - 1));
    QCOMPARE(Table()->rowCount(), count - 1);
    QCOMPARE(SelectedRow(), selected);
    QCOMPARE(m_dock->GetCurrentSourceIndex(), qint64(selected));
    // With the last source gone, the data tree has to be empty and not keep the settings of the
    // removed one.
    if (selected < 0) {
        QCOMPARE(m_dock->GetDataTree()->topLevelItemCount(), 0);
    } else {
        // The data tree shows the selected source's filter.
        const QString name = QStringLiteral("F%1").arg(selected < removed ? selected : selected + 1);
        // Rows before the removed one keep their number and later ones move up by one. Removing
        // row 1 selects row 0, still F0; removing row 0 also selects row 0, which now holds F1.
        QCOMPARE(Table()->item(selected, 2)->text(), name);
        QVERIFY(m_dock->FindPropertyRow(CAnalyzeItemPropertyDock::Kind_Filter, QStringLiteral("Mode")));
        QCOMPARE(item->GetDataSourceFilterId(selected),
                 filters.at(selected < removed ? selected : selected + 1)->GetId());
    }
}

void TestAnalyzeItemPropertyDock::addingSelectsLastRow()
{
    CAnalyzeItem *item = MakeItem();
    CPropertyDockFilter *first = MakeFilter(true);
    AddSource(item, first);
    AddSource(item, first);
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    // Moves the selection to the first row, so that finding it on row 2 afterwards can only come
    // from the addition.
    Table()->setCurrentCell(0, 2);

    // Added while the dock shows the item, with no new activation: the table must follow the
    // item's change.
    AddSource(item, MakeFilter(false));

    QCOMPARE(Table()->rowCount(), 3);
    QCOMPARE(SelectedRow(), 2);
    QCOMPARE(m_dock->GetCurrentSourceIndex(), qint64(2));
}

void TestAnalyzeItemPropertyDock::hiddenAndInvisibleRows()
{
    CAnalyzeItem *item = MakeItem();
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    const int kind = CAnalyzeItemPropertyDock::Kind_Item;

    QVERIFY(!m_dock->FindPropertyRow(kind, QStringLiteral("Secret")));
    // The item's own "Name" is hidden data too.
    QVERIFY(!m_dock->FindPropertyRow(kind, QStringLiteral("Name")));
    // The pointer is used again after both changes below, so showing or hiding a property has to
    // work on the existing row. A rebuild of the tree would leave it dangling.
    QTreeWidgetItem *later = m_dock->FindPropertyRow(kind, QStringLiteral("Later"));
    QVERIFY(later);
    QVERIFY(later->isHidden());
    QVERIFY(!m_dock->FindPropertyRow(kind, QStringLiteral("Title"))->isHidden());

    item->SetPropertyVisible(QStringLiteral("Later"), true);
    QVERIFY(!later->isHidden());
    item->SetPropertyVisible(QStringLiteral("Later"), false);
    QVERIFY(later->isHidden());
}

void TestAnalyzeItemPropertyDock::collapsedGroupsSurviveRebuilds()
{
    CAnalyzeItem *item = MakeItem();
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    QTreeWidget *itemTree = m_dock->GetItemTree();
    // Without a recursive flag findItems looks at top-level rows only, which are the groups.
    // Lookups are repeated after each Rebuild, since the rows of before are gone.
    const auto group = [](QTreeWidget *tree, const QString &text) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    };
    QVERIFY(group(itemTree, kLabels)->isExpanded());
    group(itemTree, kLabels)->setExpanded(false);

    m_dock->Rebuild();
    // The collapsed state is remembered by the group's text. "Axis", which nobody touched, stays
    // expanded.
    QVERIFY(!group(itemTree, kLabels)->isExpanded());
    QVERIFY(group(itemTree, QStringLiteral("Axis"))->isExpanded());

    // The data tree gets its first rows: its group of that text starts
    // collapsed as well.
    AddSource(item, MakeFilter(true));
    QTreeWidgetItem *dataLabels = group(m_dock->GetDataTree(), kLabels);
    QVERIFY(dataLabels);
    QVERIFY(!dataLabels->isExpanded());
    QVERIFY(group(m_dock->GetDataTree(), QStringLiteral("Sampling"))->isExpanded());

    // Expanding must be remembered like collapsing; otherwise the next rebuild would fold the
    // group again.
    group(itemTree, kLabels)->setExpanded(true);
    m_dock->Rebuild();
    QVERIFY(group(itemTree, kLabels)->isExpanded());
}

void TestAnalyzeItemPropertyDock::choicesRefreshBeforeRows()
{
    CAnalyzeItem *item = MakeItem();
    AddSource(item, MakeFilter(true));
    m_dock->SlotAnalyzeItemActivated(item->GetId());

    CCustomDataWidget *editor = m_dock->FindPropertyEditor(CAnalyzeItemPropertyDock::Kind_Filter,
                                                           QStringLiteral("Mode"));
    QVERIFY(editor);
    const QComboBox *choices = editor->findChild<QComboBox *>();
    QVERIFY(choices);
    // The filter starts with one choice, and RefreshPropertyChoices makes it three. A count of 1
    // would mean that the editor was built before the refresh.
    QCOMPARE(choices->count(), 3);
}

void TestAnalyzeItemPropertyDock::settingShownAgain_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");

    QTest::newRow("filter") << int(CAnalyzeItemPropertyDock::Kind_Filter) << "Mode";
    QTest::newRow("source") << int(CAnalyzeItemPropertyDock::Kind_Source) << "Legend";
}

void TestAnalyzeItemPropertyDock::settingShownAgain()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    CAnalyzeItem *item = MakeItem();
    CPropertyDockFilter *filter = MakeFilter(true);
    AddSource(item, filter);
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    // The filter and the source share only the pack base class, so both sides are cast to give the
    // expression one type. GetDataSourceRef is needed because the change has to reach the item's
    // own source.
    CDataPropertyPack &pack = kind == CAnalyzeItemPropertyDock::Kind_Filter
                                  ? static_cast<CDataPropertyPack &>(*filter)
                                  : static_cast<CDataPropertyPack &>(item->GetDataSourceRef(0));
    QTreeWidgetItem *row = m_dock->FindPropertyRow(kind, key);
    QVERIFY(row);
    QVERIFY(!row->isHidden());

    pack.SetPropertyVisible(key, false);
    // The same row pointer is checked after each change, so the row must be kept and not replaced.
    QVERIFY(row->isHidden());
    pack.SetPropertyVisible(key, true);
    QVERIFY(!row->isHidden());
}

void TestAnalyzeItemPropertyDock::filterValueReachesEditor()
{
    CAnalyzeItem *item = MakeItem();
    CPropertyDockFilter *filter = MakeFilter(true);
    AddSource(item, filter);
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    const QComboBox *choices =
        m_dock->FindPropertyEditor(CAnalyzeItemPropertyDock::Kind_Filter, QStringLiteral("Mode"))
            ->findChild<QComboBox *>();
    QVERIFY(choices);

    // Set on the filter, past the dock. Index 2 can be shown only because activation refreshed the
    // list to three choices.
    filter->SetPropertyInt(QStringLiteral("Mode"), 2);

    QCOMPARE(choices->currentIndex(), 2);
    // Updating the editor must not write some other index back into the filter.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("Mode"), -1), qint64(2));
}

void TestAnalyzeItemPropertyDock::textWrites_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    // A refused text leaves the first value in place: "abc" keeps Scale at 1.5. Accepted numbers
    // are stored as typed, so "-2.5e3" does not turn into -2500. Clearing a number field is
    // accepted too.
    QTest::newRow("title with letters") << "Title" << "Lift over drag" << "Lift over drag";
    QTest::newRow("free text emptied") << "Title" << "" << "";
    QTest::newRow("number with letters") << "Scale" << "abc" << "1.5";
    QTest::newRow("number") << "Scale" << "-2.5e3" << "-2.5e3";
    QTest::newRow("number emptied") << "Scale" << "" << "";
    // The code is the number mode itself: an integer property takes no
    // fraction.
    QTest::newRow("integer") << "Count" << "12" << "12";
    QTest::newRow("fraction for an integer") << "Count" << "1.5" << "4";
}

void TestAnalyzeItemPropertyDock::textWrites()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    CAnalyzeItem *item = MakeItem();
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    CCustomDataWidget *editor = m_dock->FindPropertyEditor(CAnalyzeItemPropertyDock::Kind_Item, key);
    QVERIFY(editor);

    // Emits what the editor sends after typing. The cell tells the dock which property is meant,
    // so the editor's own value is passed on instead of a made-up one.
    emit editor->SignalTextChanged(editor->GetCell(), text);

    QCOMPARE(item->GetPropertyString(key, QString()), stored);
}

void TestAnalyzeItemPropertyDock::textWriteComesBackOnce()
{
    auto *item = MakeItem();
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    CCustomDataWidget *editor = m_dock->FindPropertyEditor(CAnalyzeItemPropertyDock::Kind_Item,
                                                           QStringLiteral("Title"));
    // Counts what the manager passes on to other listeners, while the item's own list shows what
    // the item was told.
    QSignalSpy changed(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged);

    emit editor->SignalTextChanged(editor->GetCell(), QStringLiteral("Drag"));

    // One entry means that refreshing the editor with the stored text did not start a second
    // write.
    QCOMPARE(item->changes, QStringList{QStringLiteral("Title Value")});
    QCOMPARE(changed.count(), 1);
    // The refreshed editor shows the stored text.
    QVERIFY(editor->findChild<QLineEdit *>());
    QCOMPARE(editor->findChild<QLineEdit *>()->text(), QStringLiteral("Drag"));
}

void TestAnalyzeItemPropertyDock::minMaxKeepsUnchangedSide_data()
{
    QTest::addColumn<QPointF>("reported");
    QTest::addColumn<QPointF>("stored");

    // 999999 marks the side that was not edited, and the stored value is kept there: (999999, 5)
    // over (2, 3) gives (2, 5). The next row does the same for the maximum and gives (1, 3).
    QTest::newRow("maximum only") << QPointF(999999, 5) << QPointF(2, 5);
    QTest::newRow("minimum only") << QPointF(1, 999999) << QPointF(1, 3);
    QTest::newRow("both") << QPointF(0.5, 9) << QPointF(0.5, 9);
}

void TestAnalyzeItemPropertyDock::minMaxKeepsUnchangedSide()
{
    QFETCH(QPointF, reported);
    QFETCH(QPointF, stored);
    CAnalyzeItem *item = MakeItem();
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    CCustomDataWidget *editor = m_dock->FindPropertyEditor(CAnalyzeItemPropertyDock::Kind_Item,
                                                           QStringLiteral("Limits"));
    QVERIFY(editor);

    // The editor reports both sides in one point, so the dock has to combine them with the stored
    // pair before writing.
    emit editor->SignalMinMaxChanged(editor->GetCell(), reported);

    QCOMPARE(item->GetPropertyPointF(QStringLiteral("Limits"), QPointF()), stored);
}

void TestAnalyzeItemPropertyDock::buttonsReachTheirPack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("itemHeard");
    QTest::addColumn<QString>("filterHeard");

    QTest::newRow("item") << int(CAnalyzeItemPropertyDock::Kind_Item) << "Reset" << "item Reset" << "";
    QTest::newRow("filter") << int(CAnalyzeItemPropertyDock::Kind_Filter) << "RangeFiltering" << ""
                            << "RangeFiltering";
    // The source index comes from the current row, hence "source 1" for the second source.
    QTest::newRow("source") << int(CAnalyzeItemPropertyDock::Kind_Source) << "SelectData"
                            << "source 1 SelectData" << "";
}

void TestAnalyzeItemPropertyDock::buttonsReachTheirPack()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, itemHeard);
    QFETCH(QString, filterHeard);
    auto *item = MakeItem();
    CPropertyDockFilter *first = MakeFilter(true);
    CPropertyDockFilter *second = MakeFilter(false);
    AddSource(item, first);
    AddSource(item, second);
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    // Selects the second source, so a press that went to the first one would show up, either in
    // that filter's list or as index 0.
    Table()->setCurrentCell(1, 2);
    CCustomDataWidget *editor = m_dock->FindPropertyEditor(kind, key);
    QVERIFY(editor);

    emit editor->SignalButtonPressed(editor->GetCell());

    // Joining the records compares content and count at once: a press delivered twice would read
    // "item Reset|item Reset".
    QCOMPARE(item->pressed.join(QLatin1Char('|')), itemHeard);
    QCOMPARE(second->buttons.join(QLatin1Char('|')), filterHeard);
    QVERIFY(first->buttons.isEmpty());
}

void TestAnalyzeItemPropertyDock::activationAndHiding()
{
    const CAnalyzeItem *item = MakeItem();
    QSignalSpy closeOthers(m_dock.get(), &CDockWidget::SignalCloseExcept);
    QSignalSpy release(m_dock.get(), &CDockWidget::SignalMouseClickReceiver);

    // An id that belongs to no item here; the dock has to stay closed.
    m_dock->SlotAnalyzeItemActivated(item->GetId() + 100);
    QVERIFY(!m_dock->isVisible());
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    QVERIFY(m_dock->isVisible());
    QCOMPARE(closeOthers.count(), 1);
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    // Activating the item already shown is no new opening, so the other docks are not asked to
    // close again.
    QCOMPARE(closeOthers.count(), 1);

    // The close button releases a pick as closing the dock does.
    m_dock->GetCloseButton()->click();
    QVERIFY(!m_dock->isVisible());
    // An id of -1 means that the dock shows no item.
    QCOMPARE(m_dock->GetAnalyzeItemId(), qint64(-1));
    QCOMPARE(release.count(), 1);
    // The signal carries a null receiver, which takes the pick away without giving it to another.
    QCOMPARE(release.first().first().value<IMouseClickReceiver *>(), nullptr);

    m_dock->SlotAnalyzeItemActivated(item->GetId());
    QVERIFY(m_dock->isVisible());
    m_dock->CloseDock();
    QVERIFY(!m_dock->isVisible());
    QCOMPARE(release.count(), 2);
    // Closed again while empty: another receiver's pick is left alone.
    m_dock->CloseDock();
    // The count stays at 2 because a dock without an item has no pick to release.
    QCOMPARE(release.count(), 2);
}

void TestAnalyzeItemPropertyDock::deletedItemEmptiesTheDock()
{
    CAnalyzeItem *item = MakeItem();
    AddSource(item, MakeFilter(true));
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    // Makes sure there are rows to lose; otherwise the zero counts below would prove nothing.
    QVERIFY(m_dock->GetDataTree()->topLevelItemCount() > 0);

    // The item pointer must not be used after this. The flush carries out scheduled deletions, so
    // the dock is checked once the item is really gone.
    m_items->DeleteAnalyzeItem(item->GetId());
    FlushDeferredDeletes();

    QVERIFY(!m_dock->isVisible());
    QCOMPARE(m_dock->GetAnalyzeItemId(), qint64(-1));
    QCOMPARE(m_dock->GetDataTree()->topLevelItemCount(), 0);
    QCOMPARE(m_dock->GetItemTree()->topLevelItemCount(), 0);
    // Editors of the gone item write nowhere.
    m_dock->SlotTextChanged(QPoint(CAnalyzeItemPropertyDock::Kind_Item, 0), QStringLiteral("x"));
}

void TestAnalyzeItemPropertyDock::rowsHoldTheirEditors()
{
    CPropertyDockItem *item = MakeItem();
    CPropertyDockFilter *plane = MakeFilter(true);
    AddSource(item, plane);
    // A fixed, narrow size gives the rows a known width to lay out their labels and editors in.
    m_dock->resize(334, 655);
    m_dock->SlotAnalyzeItemActivated(item->GetId());
    for (QTreeWidget *tree : {m_dock->GetItemTree(), m_dock->GetDataTree()}) {
        // Widgets on a tab that is not current count as invisible, and the field check further
        // down would skip them. Processing events lets the pending layout take effect before
        // heights are read.
        m_dock->GetTabWidget()->setCurrentWidget(tree->parentWidget());
        QCoreApplication::processEvents();
        int editors = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            auto *editor = qobject_cast<CCustomDataWidget *>(tree->itemWidget(*it, 0));
            // Group rows have no such editor, and hidden rows such as "Later" have no height worth
            // checking.
            if (!editor || (*it)->isHidden())
                continue;
            ++editors;
            // The label and its editor both fit their row, as tall as they ask.
            const QRect row = tree->visualItemRect(*it);
            QVERIFY2(row.height() >= editor->sizeHint().height(),
                     qPrintable(QStringLiteral("row %1 px, editor wants %2 px")
                                    .arg(row.height())
                                    .arg(editor->sizeHint().height())));
            QVERIFY(editor->height() >= editor->sizeHint().height());
            // Only direct children are compared, since parts inside a field are that field's own
            // concern.
            for (QWidget *field : editor->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                // A field the form caps on purpose (a small button) asks no more.
                const int wanted = qMin(field->minimumSizeHint().height(), field->maximumHeight());
                // The smaller of the two heights counts: a field that asks for 24 but is capped at
                // 20 has to reach only 20.
                if (field->isVisible())
                    QVERIFY2(field->height() >= wanted, qPrintable(QStringLiteral("%1 %2 px, asks %3 px")
                                                                       .arg(QString::fromLatin1(field->metaObject()->className()))
                                                                       .arg(field->height())
                                                                       .arg(wanted)));
            }
        }
        // Without a single editor found the loop would check nothing and still pass.
        QVERIFY(editors > 0);
    }
}

// Registers the class as "analyzeitempropertydock", the file's name without "tst_" and ".cpp",
// instead of defining a main. The include after it brings in the moc code that a Q_OBJECT class
// declared in a source file needs.
QTEST_MAIN(TestAnalyzeItemPropertyDock)
#include "tst_analyzeitempropertydock.moc"
