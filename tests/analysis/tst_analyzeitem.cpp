// The analysis item base: display names, the colours of new sources, what a
// source's colour and visibility do to its filter, adding and removing
// sources (widgets, use counts, signals), the filters' deletions and sample
// signals, and following another item's sources and columns.

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analyzeitemdoubles.h"
#include "core/colormaps/colormap.h"
#include "core/prompt.h"
#include "core/services/preferences.h"
#include "datafilterdoubles.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// A filter whose samples show in the 3-D views.
class CShownTableFilter : public CTableDataFilter
{
public:
    CShownTableFilter()
        : CTableDataFilter(1, DataFilter_CoordinateLine, true)
    {
    }
    // This answer is what lets a source's colour and visibility through to the filter; the plain
    // filters of AddFilter serve as the counterpart that stays untouched.
    bool SupportsVisibility() const override { return true; }
};

// Calls back on each removal, while the item still holds the source.
class CRemovalProbe : public CAnalyzeItemWidget
{
public:
    CRemovalProbe(qint64 itemId, std::function<void(qint64)> onRemoved)
        : CAnalyzeItemWidget(itemId)
        , m_onRemoved(std::move(onRemoved))
    {
    }
    // Runs inside RemoveDataSource, so the callback can still read the item's list at the given
    // index.
    void OnDataSourceRemoved(qint64 index) override { m_onRemoved(index); }

private:
    std::function<void(qint64)> m_onRemoved;
};

// An item whose widgets come from the maker registered for its type.
class CMadeWidgetItem : public CTestAnalyzeItem
{
public:
    explicit CMadeWidgetItem(int type)
        : CTestAnalyzeItem(type)
    {
    }
    // Asks MakeWidget on every call and keeps nothing itself, so a second call for an index
    // depends on the base handing back the widget it already made.
    CAnalyzeItemWidget *GetWidget(int index) override { return MakeWidget(index); }
};

// Builds a source owned by the item, with the columns as its id list 0, the list that the checks
// read back through GetIdLists().
CDataSource SourceOf(const CAnalyzeItem &item, qint64 filterId, const QVector<qint64> &columns)
{
    CDataSource source(item.GetId(), filterId);
    source.SetIdList(columns, 0);
    return source;
}

// Lists filter ids in source order and keeps duplicates, so one comparison checks which sources
// are left, how many and in what order.
QVector<qint64> FilterIdsOf(CAnalyzeItem &item)
{
    QVector<qint64> ids;
    for (qint64 i = 0; i < item.GetDataSourceCount(); ++i)
        ids.append(item.GetDataSourceFilterId(i));
    return ids;
}
} // namespace

// Each test and each data row runs between init() and cleanup(), with managers of its own. Tests
// create items and filters with plain new and reach them afterwards through those managers, by id.
// A slot ending in _data supplies the rows that the slot of the same name fetches.
class TestAnalyzeItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void displayNames_data();
    void displayNames();
    void sourceColoursFollowTheDefaultColormap();
    void colourAndVisibilityReachFiltersThatShowThemselves_data();
    void colourAndVisibilityReachFiltersThatShowThemselves();
    void widgetsHearInOrderWhileTheSourceExists();
    void useCountsFollowTheSources();
    void destroyedItemReleasesItsFilters();
    void refusedSourceIsDropped();
    void nameSignalOnlyOnAChangedName();
    void filterFeedingTwiceLosesBothHigherFirst();
    void deletedFilterAndSingleSourceItems_data();
    void deletedFilterAndSingleSourceItems();
    void sampleSignalsCarryTheSourceIndex();
    void widgetInitialisedOnce();
    void indexOperationsOutsideTheListDoNothing();
    void syncDataSourcesWith_data();
    void syncDataSourcesWith();
    void copyColumnSelectionFrom_data();
    void copyColumnSelectionFrom();
    void referenceIsTypeAndKey();
    void widgetsComeFromTheMakerOfTheType();
    void contextMenuDeletes_data();
    void contextMenuDeletes();

private:
    CTableDataFilter *AddFilter(const QStringList &columns);

    // Declared in the order init() builds them, so that even implicit destruction would take the
    // items first and the key source last.
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
};

// The order matters: the item manager is given a pointer to the filter manager, and the key source
// has to be in place before any item asks for its key.
void TestAnalyzeItem::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    RegisterTestKinds(*m_items);
}

// Runs after failed tests too. Pending deletions are carried out first, while both managers still
// exist; then the item manager goes before the filter manager it points to.
void TestAnalyzeItem::cleanup()
{
    FlushDeferredDeletes();
    m_items.reset();
    m_filters.reset();
    m_keys.reset();
    // The preferences are one instance for the whole process, so the colormap chosen by the colour
    // test would otherwise carry over into later tests.
    CPreferences::Instance()->SetInt64(QStringLiteral("Display.DefaultColormap"), SColormap::DefaultIndex,
                                       SColormap::DefaultIndex);
}

// A filter with the named columns 0, 1, ... over three samples.
CTableDataFilter *TestAnalyzeItem::AddFilter(const QStringList &columns)
{
    // Column ids equal the positions in the list: with {"x", "p"}, id 0 is x and id 1 is p. The
    // use count starts at 0 and rises only as sources are added.
    auto *filter = new CTableDataFilter(1, DataFilter_Flux, true);
    for (int c = 0; c < columns.size(); ++c)
        filter->AddColumn(c, columns.at(c), {1.0, 2.0, 3.0});
    // The sample count has to agree with the three values given to each column above.
    filter->SetTable(3);
    return filter;
}

// The expected name is a prefix, a title and the source count in brackets. Without supported
// filter kinds the title is fixed by the type; with them it is made of the column names.
void TestAnalyzeItem::displayNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("supportsFilters");
    QTest::addColumn<QList<QVector<qint64>>>("sources"); // columns of each source of one filter
    QTest::addColumn<bool>("filterGone");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    using Sources = QList<QVector<qint64>>;
    QTest::newRow("empty custom table") << 0 << false << Sources{} << false << QString()
                                        << "Table: Custom Table [0 Items]";
    QTest::newRow("custom table counts sources") << 0 << false << Sources{{0}, {1}} << false << QString()
                                                 << "Table: Custom Table [2 Items]";
    QTest::newRow("empty chart") << 4 << true << Sources{} << false << QString() << "Plot: No Data [0 Items]";
    // The second column is named against the first: ids {0, 1} are x and p, giving "p vs x".
    QTest::newRow("x and p") << 4 << true << Sources{{0, 1}} << false << QString() << "Plot: p vs x [1 Items]";
    QTest::newRow("one column") << 6 << true << Sources{{1}} << false << QString() << "Plot: p [1 Items]";
    QTest::newRow("three columns") << 0 << true << Sources{{2, 3, 4}} << false << QString()
                                   << "Table: a, b, c [1 Items]";
    // Each column position takes its name from the first source that has one. Position 0 is x from
    // the first source; position 1 is missing there, so it comes from the second source {2, 1},
    // whose id 1 is p. Its leading 2 (column a) is not used.
    QTest::newRow("later source adds a position") << 4 << true << Sources{{0}, {2, 1}} << false << QString()
                                                  << "Plot: p vs x [2 Items]";
    // An empty source contributes no name but still counts, hence 2 items.
    QTest::newRow("empty first source") << 4 << true << Sources{{}, {0, 1}} << false << QString()
                                        << "Plot: p vs x [2 Items]";
    // Both positions are kept when the filter cannot be found, each shown as a dash.
    QTest::newRow("filter gone") << 4 << true << Sources{{0, 1}} << true << QString() << "Plot: - vs - [1 Items]";
    QTest::newRow("work table") << 7 << false << Sources{} << false << QString() << "Table: Work Table [0 Items]";
    // A name that was set replaces the whole text, prefix and count included.
    QTest::newRow("explicit name") << 4 << true << Sources{{0, 1}} << false << "Loads" << "Loads";
}

void TestAnalyzeItem::displayNames()
{
    QFETCH(int, type);
    QFETCH(bool, supportsFilters);
    QFETCH(QList<QVector<qint64>>, sources);
    QFETCH(bool, filterGone);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    CTableDataFilter *filter = AddFilter({"x", "p", "a", "b", "c"});
    auto *item = new CTestAnalyzeItem(type, supportsFilters ? QVector<qint64>{3} : QVector<qint64>{});
    // 99 is an id that no filter here has, which makes the name lookup fail without deleting
    // anything.
    const qint64 filterId = filterGone ? 99 : filter->GetId();
    for (const QVector<qint64> &columns : sources)
        item->AddDataSource(SourceOf(*item, filterId, columns));
    // Most rows pass a null name, which must leave the composed name in force.
    item->SetName(name);
    QCOMPARE(item->GetDisplayName(), expected);
}

// Adds ten sources and checks the colour each gets on arrival against the colormap named by the
// preference, which therefore has to be set before the first one is added.
void TestAnalyzeItem::sourceColoursFollowTheDefaultColormap()
{
    CPreferences::Instance()->SetInt64(QStringLiteral("Display.DefaultColormap"), 3, SColormap::DefaultIndex);
    SColormap colormap;
    colormap.index = 3;
    // Positions along the colormap for sources 0 to 9: both ends, the middle, the quarters, then
    // the eighths. After nine distinct positions the tenth source starts again at 0.0.
    const QVector<double> stops = {0.0, 1.0, 0.5, 0.25, 0.75, 0.125, 0.875, 0.375, 0.625, 0.0};

    CTableDataFilter *filter = AddFilter({"x"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    for (int n = 0; n < stops.size(); ++n) {
        item->AddDataSource(SourceOf(*item, filter->GetId(), {0}));
        QCOMPARE(item->GetDataSource(n).GetPropertyColor(QStringLiteral("Color"), Qt::black),
                 colormap.GetColor(stops.at(n)));
    }
    // Distinct colours, so the sequence is not one colour throughout.
    QVERIFY(item->GetDataSource(0).GetPropertyColor(QStringLiteral("Color"), Qt::black)
            != item->GetDataSource(1).GetPropertyColor(QStringLiteral("Color"), Qt::black));
}

void TestAnalyzeItem::colourAndVisibilityReachFiltersThatShowThemselves_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("filter with a view display") << true;
    QTest::newRow("filter without one") << false;
}

// Edits a stored source and checks whether its filter follows. Both rows make the same edits; only
// the answer of SupportsVisibility() separates them.
void TestAnalyzeItem::colourAndVisibilityReachFiltersThatShowThemselves()
{
    QFETCH(bool, shown);
    CTableDataFilter *filter = shown ? new CShownTableFilter : AddFilter({"x"});
    // Read before the source is added, because adding it already passes the source's colour on to
    // a filter that shows itself.
    const QString colorBefore = filter->GetPropertyString(QStringLiteral("Color"), QString());
    const bool visibleBefore = filter->GetPropertyBool(QStringLiteral("IsVisible"), true);
    auto *item = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {0});
    item->AddDataSource(SourceOf(*item, filter->GetId(), {0}));
    const QColor first = item->GetDataSource(0).GetPropertyColor(QStringLiteral("Color"), Qt::black);
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Color"), QString()), shown ? first.name() : colorBefore);

    // Both spies start after the source was added, so they record only the edits below.
    QSignalSpy sourceChanges(item, &CAnalyzeItem::SignalDataSourcePropertyParameterChanged);
    QSignalSpy filterChanges(filter, &CDataFilter::SignalPropertyParameterChanged);
    CDataSource &source = item->GetDataSourceRef(0);
    // Puts the property in place with the value 0, so that setting it to 1 below is a real change.
    // The count of two signals further down shows that this step itself is expected to be silent.
    source.SetProperty(CDataProperty(QStringLiteral("Data"), QStringLiteral("IsVisible"), QStringLiteral("Visible"),
                                     DataPropertyCheckBox, QStringLiteral("0")));
    source.SetPropertyColor(QStringLiteral("Color"), QColor(10, 20, 30));
    QVERIFY(!source.GetPropertyBool(QStringLiteral("IsVisible"), true));
    source.SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("1"));

    QCOMPARE(filter->GetPropertyString(QStringLiteral("Color"), QString()),
             shown ? QColor(10, 20, 30).name() : colorBefore);
    // The filter has to start invisible: only then does the next check mean "changed" for the
    // shown filter and "left alone" for the other. As the fallback is true, a missing property
    // would fail here.
    QVERIFY(!visibleBefore);
    QCOMPARE(filter->GetPropertyBool(QStringLiteral("IsVisible"), true), shown);
    bool visibilityAnnounced = false;
    // Argument 1 of the signal is the property name. The colour edit may be announced as well, so
    // the loop looks for IsVisible among all the calls.
    for (const QList<QVariant> &call : qAsConst(filterChanges))
        visibilityAnnounced |= call.at(1).toString() == QLatin1String("IsVisible");
    QCOMPARE(visibilityAnnounced, shown);
    // The item announces both edits of its stored source either way.
    QCOMPARE(sourceChanges.count(), 2);
    // The first of the two announcements is the colour, the second the visibility, in the order of
    // the edits.
    QCOMPARE(sourceChanges.at(1).at(2).toString(), QStringLiteral("IsVisible"));

    // And back: the source's value itself is what the filter takes.
    source.SetPropertyValue(QStringLiteral("IsVisible"), QStringLiteral("0"));
    QCOMPARE(filter->GetPropertyBool(QStringLiteral("IsVisible"), true), false);
}

// Creates widget 1 before widget 0 to show that notices go out by widget index and not by age. The
// first source is heard by widget 1 alone, the later changes by widget 0 and then widget 1.
void TestAnalyzeItem::widgetsHearInOrderWhileTheSourceExists()
{
    CTableDataFilter *filter = AddFilter({"x", "p"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    item->GetWidget(1);
    item->AddDataSource(SourceOf(*item, filter->GetId(), {0}));
    item->GetWidget(0);
    item->AddDataSource(SourceOf(*item, filter->GetId(), {1}));
    item->RemoveDataSource(0);
    QCOMPARE(item->widgetLog, QStringList({"w1 added 0", "w0 added 1", "w1 added 1", "w0 removed 0", "w1 removed 0"}));
    // Two additions and one removal.
    QCOMPARE(item->sourcesChanged, 3);

    QVector<qint64> seen;
    // Records the index, the number of sources and the first column of the source at that index,
    // all read during the notice.
    item->SetWidget(0, new CRemovalProbe(item->GetId(), [item, &seen](qint64 index) {
                        seen << index << item->GetDataSourceCount() << item->GetDataSource(int(index)).GetIdLists()[0][0];
                    }));
    item->RemoveDataSource(0);
    // One source is left at this point, the one with column 1. Index 0, count 1 and column 1 prove
    // that it is still in the list when the widget hears of its removal.
    QCOMPARE(seen, QVector<qint64>({0, 1, 1}));
}

// Uses are counted per source, not per item: filter a feeds sources 0 and 2 and so has two uses
// from the same item.
void TestAnalyzeItem::useCountsFollowTheSources()
{
    CTableDataFilter *a = AddFilter({"x"});
    QPointer<CTableDataFilter> b = AddFilter({"y"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    item->AddDataSource(SourceOf(*item, a->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, b->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, a->GetId(), {0}));
    QCOMPARE(a->GetUseCount(), qint64(2));
    QCOMPARE(b->GetUseCount(), qint64(1));
    // The filter's own list of its sources comes from the items.
    QCOMPARE(a->GetDataSources().size(), 2);

    item->RemoveDataSource(2);
    QCOMPARE(a->GetUseCount(), qint64(1));
    // The last use taken deletes the filter, and the item hears of it.
    item->RemoveDataSource(1);
    // The QPointer is already null without a flush, so the filter is deleted within the call that
    // removes its last source.
    QVERIFY(!b);
    QCOMPARE(FilterIdsOf(*item), QVector<qint64>{a->GetId()});
}

// Deleting an item must give back one use per source. Filter a is held once more from elsewhere
// and survives, b has no other use and goes, and the source with the unknown filter id 99 must not
// disturb the rest.
void TestAnalyzeItem::destroyedItemReleasesItsFilters()
{
    CTableDataFilter *a = AddFilter({"x"});
    QPointer<CTableDataFilter> b = AddFilter({"y"});
    a->IncrementUseCount(); // held elsewhere too
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    item->AddDataSource(SourceOf(*item, a->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, b->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, 99, {0}));
    QPointer<CAnalyzeItemWidget> widget = item->GetWidget(0);
    m_items->DeleteAnalyzeItem(item->GetId());
    // Deletion of the item is deferred: until the event flush both uses of a, the extra one and
    // the source's, still stand.
    QCOMPARE(a->GetUseCount(), qint64(2));
    FlushDeferredDeletes();
    QCOMPARE(a->GetUseCount(), qint64(1));
    QVERIFY(!b);
    // The item's end may itself post the deletion of its widget, which then needs a second round.
    FlushDeferredDeletes();
    QVERIFY(!widget);
}

// When the item turns a source down, nothing of the attempt may remain: no source, no use that
// would keep the filter alive, and no count signal.
void TestAnalyzeItem::refusedSourceIsDropped()
{
    CTableDataFilter *filter = AddFilter({"x"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    item->refuseSources = true;
    QSignalSpy count(item, &CAnalyzeItem::SignalItemDataSourceCountChanged);
    item->AddDataSource(SourceOf(*item, filter->GetId(), {0}));
    QCOMPARE(item->GetDataSourceCount(), qint64(0));
    QCOMPARE(filter->GetUseCount(), qint64(0));
    QCOMPARE(count.count(), 0);
}

// The signal follows the displayed text, not the call. Each step below either changes that text
// and adds one signal, or leaves it as it is and adds none.
void TestAnalyzeItem::nameSignalOnlyOnAChangedName()
{
    CTableDataFilter *filter = AddFilter({"x", "p"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {0});
    QSignalSpy names(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemNameChanged);

    item->AddDataSource(SourceOf(*item, filter->GetId(), {0, 1}));
    // From "Plot: No Data [0 Items]" to "Plot: p vs x [1 Items]".
    QCOMPARE(names.count(), 1);
    // "p vs x" stays: only the count in brackets would change, and does.
    item->AddDataSource(SourceOf(*item, filter->GetId(), {0, 1}));
    QCOMPARE(names.count(), 2);

    item->SetName(QStringLiteral("Loads"));
    QCOMPARE(names.count(), 3);
    QCOMPARE(item->GetPropertyString(QStringLiteral("Name"), QString()), QStringLiteral("Loads"));
    // From here on nothing may be signalled: the same name is set again, and the sources added and
    // removed alter a count that the explicit name hides.
    item->SetName(QStringLiteral("Loads"));
    item->AddDataSource(SourceOf(*item, filter->GetId(), {0, 1}));
    item->RemoveDataSource(0);
    QCOMPARE(names.count(), 3);
    QCOMPARE(names.at(0).at(0).toLongLong(), item->GetId());
}

// Filter a feeds sources 0 and 2. Taking 2 before 0 keeps both indices valid; the other way round,
// the second one would have moved to 1 before its turn.
void TestAnalyzeItem::filterFeedingTwiceLosesBothHigherFirst()
{
    CTableDataFilter *a = AddFilter({"x"});
    CTableDataFilter *b = AddFilter({"y"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    item->GetWidget(0);
    item->AddDataSource(SourceOf(*item, a->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, b->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, a->GetId(), {0}));
    item->widgetLog.clear();
    const qint64 bId = b->GetId();

    m_filters->DeleteDataFilter(a->GetId());
    QCOMPARE(item->widgetLog, QStringList({"w0 removed 2", "w0 removed 0"}));
    QCOMPARE(FilterIdsOf(*item), QVector<qint64>{bId});
    // The remaining source is still counted once, so removing its neighbours did not touch b.
    QCOMPARE(b->GetUseCount(), qint64(1));
}

// Covers what becomes of an item when a filter is deleted. A single-source item goes along with
// the filter that fed it, while an item for several sources stays, even if it ends up empty.
void TestAnalyzeItem::deletedFilterAndSingleSourceItems_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("fedByDeleted");
    QTest::addColumn<bool>("hasSource");
    QTest::addColumn<bool>("itemStays");
    QTest::addColumn<qint64>("sourcesLeft");

    QTest::newRow("single, fed by it") << true << true << true << false << qint64(0);
    QTest::newRow("single, fed by another") << true << false << true << true << qint64(1);
    // Having no source is not the same as having lost it: an empty single-source item must outlive
    // the deletion of a filter it never used.
    QTest::newRow("single, empty, unrelated filter") << true << false << false << true << qint64(0);
    QTest::newRow("several, fed by it") << false << true << true << true << qint64(0);
}

void TestAnalyzeItem::deletedFilterAndSingleSourceItems()
{
    QFETCH(bool, single);
    QFETCH(bool, fedByDeleted);
    QFETCH(bool, hasSource);
    QFETCH(bool, itemStays);
    QFETCH(qint64, sourcesLeft);

    CTableDataFilter *deleted = AddFilter({"x"});
    CTableDataFilter *kept = AddFilter({"y"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_TimeHistory, {8}, single);
    item->SetName(QStringLiteral("Probe history"));
    if (hasSource)
        item->AddDataSource(SourceOf(*item, (fedByDeleted ? deleted : kept)->GetId(), {0}));
    // Taken beforehand because the item may be gone after the deletion; the pointer is used again
    // only when the row says the item stays.
    const qint64 id = item->GetId();

    m_filters->DeleteDataFilter(deleted->GetId());
    QCOMPARE(m_items->GetAnalyzeItem(id) != nullptr, itemStays);
    if (itemStays) {
        QCOMPARE(item->GetDataSourceCount(), sourcesLeft);
        QCOMPARE(item->GetDisplayName(), QStringLiteral("Probe history"));
    }
}

// Filter signals carry the filter's id, but widgets know sources by index. The item translates one
// into the other and repeats the notice for every source the filter feeds.
void TestAnalyzeItem::sampleSignalsCarryTheSourceIndex()
{
    CTableDataFilter *a = AddFilter({"x"});
    CTableDataFilter *b = AddFilter({"y"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    item->GetWidget(0);
    item->GetWidget(1);
    item->AddDataSource(SourceOf(*item, a->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, b->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, a->GetId(), {0}));
    item->widgetLog.clear();

    // Emitted by hand in place of a real change of samples. Source 2 is served before source 0,
    // and for each of them widget 0 before widget 1.
    emit a->SignalSampleDataChanged(a->GetId());
    QCOMPARE(item->widgetLog, QStringList({"w0 data 2", "w1 data 2", "w0 data 0", "w1 data 0"}));
    item->widgetLog.clear();

    emit b->SignalSampleCountChanged(b->GetId(), 12);
    emit b->SignalSampleSelectionChanged(b->GetId(), 4, 3);
    emit b->SignalSampleSelected(b->GetId(), {1, 2}, -1);
    // The argument type picks one of two overloads, a single sample or a list, and the widgets log
    // them under different words.
    emit b->SignalSampleVisibleChanged(b->GetId(), qint64(5));
    emit b->SignalSampleVisibleChanged(b->GetId(), QVector<qint64>{0, 2});
    // Filter b feeds only source 1, so each of the five signals arrives once per widget, with 1 as
    // the index and the remaining arguments unchanged.
    QCOMPARE(item->widgetLog, QStringList({"w0 count 1 12", "w1 count 1 12", "w0 selection 1 4 3", "w1 selection 1 4 3",
                                           "w0 selected 1 1,2 -1", "w1 selected 1 1,2 -1", "w0 visible 1 5",
                                           "w1 visible 1 5", "w0 visibles 1 0,2", "w1 visibles 1 0,2"}));
}

void TestAnalyzeItem::widgetInitialisedOnce()
{
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    // With no widget yet, the call must neither create one nor use up the single refresh that the
    // widget gets after it exists.
    item->InitializeWidget(0);
    QVERIFY(item->widgetLog.isEmpty());
    item->GetWidget(0);
    item->InitializeWidget(0);
    item->InitializeWidget(0);
    // An index without a widget is ignored.
    item->InitializeWidget(5);
    QCOMPARE(item->widgetLog, QStringList{"w0 refresh"});
}

void TestAnalyzeItem::indexOperationsOutsideTheListDoNothing()
{
    CTableDataFilter *filter = AddFilter({"x"});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    item->GetWidget(0);
    item->AddDataSource(SourceOf(*item, filter->GetId(), {0}));
    item->widgetLog.clear();
    // The item has one source, so these are the indices just before and just past the valid range.
    for (qint64 index : {qint64(-1), qint64(1)}) {
        item->RemoveDataSource(index);
        item->SetDataSourceFilterId(index, 5);
        item->SetDataSource(index, CDataSource(item->GetId(), 5));
        QCOMPARE(item->GetDataSourceFilterId(index), qint64(-1));
    }
    QVERIFY(item->widgetLog.isEmpty());
    // Lookup goes by address, not by content: null and an equal copy are not found, while a
    // reference into the item's own list is.
    QCOMPARE(item->IndexOfDataSource(nullptr), qint64(-1));
    const CDataSource copy = item->GetDataSource(0);
    QCOMPARE(item->IndexOfDataSource(&copy), qint64(-1));
    QCOMPARE(item->IndexOfDataSource(&item->GetDataSourceRef(0)), qint64(0));

    // A new filter id leaves the use counts alone.
    item->SetDataSourceFilterId(0, 5);
    QCOMPARE(item->GetDataSourceFilterId(0), qint64(5));
    // Swapping the id is therefore no way to release a filter; the old one keeps its use although
    // no source names it any more.
    QCOMPARE(filter->GetUseCount(), qint64(1));
    QCOMPARE(item->widgetLog, QStringList{"w0 changed 0"});
}

// The numbers are positions in the test's list of three filters, not filter ids.
void TestAnalyzeItem::syncDataSourcesWith_data()
{
    QTest::addColumn<QVector<int>>("theirs"); // filter positions of the other item's sources
    QTest::addColumn<QVector<int>>("ours");
    QTest::addColumn<bool>("otherExists");
    QTest::addColumn<QVector<int>>("expected");

    // Filter 2 is not among theirs and goes, 1 stays where it is, and the missing 0 is appended,
    // giving {1, 0}. The order of our own list wins over theirs, as the next row confirms.
    QTest::newRow("adds the missing, removes the foreign")
        << QVector<int>{0, 1} << QVector<int>{1, 2} << true << QVector<int>{1, 0};
    QTest::newRow("already the same") << QVector<int>{0, 1} << QVector<int>{1, 0} << true << QVector<int>{1, 0};
    QTest::newRow("from nothing") << QVector<int>{2, 0} << QVector<int>{} << true << QVector<int>{2, 0};
    // An unknown other item counts as one without sources, so ours are all removed.
    QTest::newRow("other item missing") << QVector<int>{} << QVector<int>{0, 1} << false << QVector<int>{};
    QTest::newRow("other empty") << QVector<int>{} << QVector<int>{2} << true << QVector<int>{};
}

void TestAnalyzeItem::syncDataSourcesWith()
{
    QFETCH(QVector<int>, theirs);
    QFETCH(QVector<int>, ours);
    QFETCH(bool, otherExists);
    QFETCH(QVector<int>, expected);

    // The other item's sources use columns {1, 0} and ours {0}, which tells an adopted source from
    // one that was there before.
    const QVector<CTableDataFilter *> filters = {AddFilter({"x", "p"}), AddFilter({"y", "q"}), AddFilter({"z"})};
    auto *other = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {0});
    auto *item = new CTestAnalyzeItem(AnalyzeItem_WorkTable);
    for (int f : theirs)
        other->AddDataSource(SourceOf(*other, filters.at(f)->GetId(), {1, 0}));
    for (int f : ours)
        item->AddDataSource(SourceOf(*item, filters.at(f)->GetId(), {0}));
    const qint64 otherId = otherExists ? other->GetId() : 77;

    item->SyncDataSourcesWith(otherId);
    // Only expected positions are looked up after the sync: a filter that lost its last source has
    // been deleted, and its pointer in the list must not be followed.
    QVector<qint64> expectedIds;
    for (int f : expected)
        expectedIds.append(filters.at(f)->GetId());
    QCOMPARE(FilterIdsOf(*item), expectedIds);
    // A source it added takes the other's columns.
    for (int i = 0; i < expected.size(); ++i) {
        if (!ours.contains(expected.at(i)))
            QCOMPARE(item->GetDataSource(i).GetIdLists().value(0), QVector<qint64>({1, 0}));
        // An adopted source has to name our item as its owner, not the item it was copied from.
        QCOMPARE(item->GetDataSource(i).GetOwnerId(), item->GetId());
    }
}

// The index counts the other item's sources, with -1 for all of them. Sources are paired by
// filter, not by position; those without a partner on either side keep their columns.
void TestAnalyzeItem::copyColumnSelectionFrom_data()
{
    QTest::addColumn<qint64>("sourceIndex");
    QTest::addColumn<QStringList>("columns"); // ours after the copy, each "a,b"
    QTest::addColumn<QStringList>("log");

    // Other's source 0 (filter a) sets our source 1 to "0,1", then its source 1 (filter b) sets
    // our source 0 to "1". The log follows the other item's order, hence 1 before 0.
    QTest::newRow("every source") << qint64(-1) << QStringList({"1", "0,1", "2"})
                                  << QStringList({"w0 changed 1", "w0 changed 0"});
    QTest::newRow("second source only") << qint64(1) << QStringList({"1", "", "2"}) << QStringList({"w0 changed 0"});
    // Source 2 of the other item uses filter d, which feeds none of ours.
    QTest::newRow("source without counterpart") << qint64(2) << QStringList({"0", "", "2"}) << QStringList();
    QTest::newRow("index beyond the sources") << qint64(3) << QStringList({"0", "", "2"}) << QStringList();
}

void TestAnalyzeItem::copyColumnSelectionFrom()
{
    QFETCH(qint64, sourceIndex);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, log);

    CTableDataFilter *a = AddFilter({"x", "p"});
    CTableDataFilter *b = AddFilter({"y", "q"});
    CTableDataFilter *c = AddFilter({"z", "w", "v"});
    CTableDataFilter *d = AddFilter({"u"});
    auto *other = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {0});
    other->AddDataSource(SourceOf(*other, a->GetId(), {0, 1}));
    other->AddDataSource(SourceOf(*other, b->GetId(), {1}));
    other->AddDataSource(SourceOf(*other, d->GetId(), {0}));
    auto *item = new CTestAnalyzeItem(AnalyzeItem_WorkTable);
    item->AddDataSource(SourceOf(*item, b->GetId(), {0}));
    item->AddDataSource(SourceOf(*item, a->GetId(), {}));
    item->AddDataSource(SourceOf(*item, c->GetId(), {2}));
    // Created after the sources were added, so the log holds nothing but the effects of the copy.
    item->GetWidget(0);

    item->CopyColumnSelectionFrom(other->GetId(), sourceIndex);
    QStringList actual;
    for (int i = 0; i < 3; ++i) {
        QStringList ids;
        for (qint64 id : item->GetDataSource(i).GetIdLists().value(0))
            ids << QString::number(id);
        actual << ids.join(QLatin1Char(','));
    }
    QCOMPARE(actual, columns);
    QCOMPARE(item->widgetLog, log);

    item->widgetLog.clear();
    // An unknown item leaves the columns alone and notifies nobody, unlike the sync above, which
    // empties the list.
    item->CopyColumnSelectionFrom(99, -1);
    QVERIFY(item->widgetLog.isEmpty());
}

// The reference is the type as a 64-bit number followed by the item's key, in QDataStream form.
// Changing the width or the order of either would stop stored references from matching.
void TestAnalyzeItem::referenceIsTypeAndKey()
{
    auto *item = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {0});
    QByteArray expected;
    QDataStream(&expected, QIODevice::WriteOnly) << qint64(4) << item->GetRandomKey();
    QCOMPARE(item->GetReference(), expected);
    QVERIFY(item->IsReference(expected));
    // A truncated reference must be refused, even though all the bytes it has are right.
    QVERIFY(!item->IsReference(expected.left(15)));
    // Keys come from the installed source, one per item.
    auto *next = new CTestAnalyzeItem(AnalyzeItem_Custom2D, {0});
    QCOMPARE(next->GetRandomKey(), item->GetRandomKey() + 1);
    // The type is the same, so the key alone tells the two items apart.
    QVERIFY(!next->IsReference(expected));
}

// The maker is looked up by item type: the chart has one, the table has none and gets a null
// widget.
void TestAnalyzeItem::widgetsComeFromTheMakerOfTheType()
{
    QStringList made;
    // The maker captures the local list by reference, so it has to be uninstalled again before
    // this function ends.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_Custom2D, [&made](CAnalyzeItem *item, int index) -> CAnalyzeItemWidget * {
        made << QStringLiteral("%1 %2").arg(item->GetId()).arg(index);
        return new CAnalyzeItemWidget(item->GetId());
    });
    auto *chart = new CMadeWidgetItem(AnalyzeItem_Custom2D);
    auto *table = new CMadeWidgetItem(AnalyzeItem_CustomTable);
    QPointer<CAnalyzeItemWidget> first = chart->GetWidget(1);
    QVERIFY(first);
    QCOMPARE(chart->GetWidget(1), first.data());
    QCOMPARE(first->GetItemId(), chart->GetId());
    QVERIFY(!chart->GetWidget(2));
    QVERIFY(!table->GetWidget(0));
    // One entry for item 1 and index 1: the second request got the existing widget, and index 2
    // was turned down without asking the maker.
    QCOMPARE(made, QStringList{QStringLiteral("1 1")});
    // An empty maker removes the registration. Widget 0 had not been made before, so asking for it
    // now yields null.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_Custom2D, AnalyzeItemWidgetMaker());
    QVERIFY(!chart->GetWidget(0));

    // The item owns what was made for it.
    m_items->DeleteAnalyzeItem(chart->GetId());
    // The first round is for the item, the second for a widget deletion that the item's end may
    // post.
    FlushDeferredDeletes();
    FlushDeferredDeletes();
    QVERIFY(!first);
}

// The answer is the position of the chosen menu entry; -1 means that none was chosen.
void TestAnalyzeItem::contextMenuDeletes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Delete chosen") << 0 << true;
    QTest::newRow("menu dismissed") << -1 << false;
}

void TestAnalyzeItem::contextMenuDeletes()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    CScriptedPromptService prompts;
    // Install hands back the service that was active before. It is put back ahead of the checks,
    // since a failing QCOMPARE returns at once and would leave the global pointer on a local
    // object.
    IPromptService *previous = Prompt::Install(&prompts);
    // Queued beforehand because FillContextMenu() shows the menu and acts on the answer within the
    // same call.
    prompts.QueueMenu(answer);
    auto *item = new CTestAnalyzeItem(AnalyzeItem_CustomTable);
    QSignalSpy deletions(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemDeleted);
    item->FillContextMenu();
    Prompt::Install(previous);
    QCOMPARE(prompts.Transcript().size(), 1);
    QCOMPARE(prompts.Transcript().first().text, QStringLiteral("Delete"));
    QCOMPARE(deletions.count(), deleted ? 1 : 0);
    // No flush is needed: the item leaves the manager's list at once.
    QCOMPARE(m_items->GetAnalyzeItems().isEmpty(), deleted);
}

// Supplies main(). The moc include after it is required because a class with Q_OBJECT is declared
// in this .cpp and not in a header.
QTEST_MAIN(TestAnalyzeItem)
#include "tst_analyzeitem.moc"
