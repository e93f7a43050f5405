// Bringing data into an analysis item and taking it out: AddData's plane
// group and its pass per selectable with real coordinate-line and tabular
// filters, the column dialog answered by script, drops decoded from the
// payloads the docks write, and the exported text byte for byte, including
// cells that would break the tab-separated layout read back by Python's csv
// module.

#include "analysis/analyzeitemdata.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/coordinatelinedatafilter.h"
#include "analysis/filters/datafiltermanager.h"
#include "analyzeitemdoubles.h"
#include "dropdoubles.h"
#include "frame/itempanelpayload.h"

#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// Both the payloads and the surface doubles carry these two ids, and planeGroupMakesOneSource
// compares them with what the plane maker is handed.
const qint64 kDropViewer = 3;
const qint64 kDropSimulation = 4;

// Builds the drop payload with three parallel lists, one entry per id in each, so they stay equal
// in length. The caller owns the returned object and must delete it; the tests wrap it in a
// unique_ptr.
QMimeData *SelectablesMime(const QVector<qint64> &selectableIds, qint64 marker = -1)
{
    SItemPanelPayload payload;
    payload.viewerId = kDropViewer;
    payload.simulationId = kDropSimulation;
    for (const qint64 id : selectableIds) {
        payload.itemIds.append(id);
        payload.masks.append(8);
        payload.selectableIds.append(id);
    }
    QByteArray bytes = WriteItemPanelPayload(payload);
    // A marker of -1 means none. Opened for reading and writing, the stream starts at position 0
    // and truncates nothing, so the marker replaces the first eight bytes of the payload and
    // leaves its length as it was.
    if (marker != -1) {
        QDataStream out(&bytes, QIODevice::ReadWrite);
        out << marker;
    }
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kItemPanelMimeType), bytes);
    return mime;
}

// Gives the first id list of each source, in source order. A source that has no list yields an
// empty vector through value(0), so a missing list shows up in a comparison instead of ending the
// test.
QVector<QVector<qint64>> SourceColumns(const CAnalyzeItem &item)
{
    QVector<QVector<qint64>> columns;
    for (int i = 0; i < item.GetDataSourceCount(); ++i)
        columns.append(item.GetDataSource(i).GetIdLists().value(0));
    return columns;
}

// The arguments of one call to the plane maker that init installs. The ids keep the order in which
// AddData passed them.
struct SPlaneCall
{
    qint64 simulationId = -1;
    qint64 viewerId = -1;
    QVector<qint64> ids;
};
} // namespace

class TestAnalyzeItemData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void planeXColumn_data();
    void planeXColumn();
    void planeGroupMakesOneSource();
    void singlePlaneSelectableGoesAlone();
    void planeGroupOnlyForAnyType();
    void cancelledPlaneDialogEndsTheCall();
    void lineDirectionGivesTheXColumn_data();
    void lineDirectionGivesTheXColumn();
    void laterSelectableReusesColumns();
    void tabularColumnsAreNotNoted();
    void cancelledTypeSkipsLaterOnes();
    void unusableIdsAreSkipped();
    void drops_data();
    void drops();
    void dropAddsData();
    void exportLayout_data();
    void exportLayout();
    void exportChoosesSources();
    void exportReadsBackInPython();

private:
    CDropSurface *Surface(qint64 id, const QVector<qint64> &types);
    CAnalyzeItem *Chart();

    // The item manager holds a raw pointer to the filter manager, so the filters are made before
    // the items and released after them.
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CScriptedFilterDialogs> m_dialogs;
    std::vector<std::unique_ptr<CDropSurface>> m_surfaces;
    // The coordinate-line maker in place before the test. Some tests install their own, and
    // cleanup puts this one back so that the next test starts with it.
    AddDataFilterMaker m_lineMaker;
    QVector<SPlaneCall> m_planeCalls;
};

// Runs before each test and each data row, so ids, recorded calls and queued dialog answers do not
// carry over from one row to the next.
void TestAnalyzeItemData::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    RegisterTestKinds(*m_items);
    m_dialogs = std::make_unique<CScriptedFilterDialogs>();
    m_lineMaker = GetAddDataFilterMaker(DataFilter_CoordinateLine);
    m_planeCalls.clear();
    // Stands in for the real plane intersection: it records the request and returns a table filter
    // of the plane kind. The lambda captures this, which is why cleanup clears the maker again.
    SetPlaneIntersectionFilterMaker([this](qint64 simulationId, qint64 viewerId, const QVector<qint64> &ids) {
        m_planeCalls.append({simulationId, viewerId, ids});
        return new CTableDataFilter(simulationId, DataFilter_PlaneIntersect, true);
    });
}

// The makers are reset first, so that no lambda of a finished test stays installed. Deferred
// deletes are then flushed while both managers still exist, and the items go before the filters
// they draw on.
void TestAnalyzeItemData::cleanup()
{
    SetPlaneIntersectionFilterMaker({});
    SetAddDataFilterMaker(DataFilter_CoordinateLine, m_lineMaker);
    FlushDeferredDeletes();
    m_items.reset();
    m_filters.reset();
    m_surfaces.clear();
    m_dialogs.reset();
    m_keys.reset();
}

// The types are the filter kinds the surface offers, in order of preference. The vector may move
// its unique_ptrs as it grows, but the surfaces stay where they are, so the returned pointer holds
// until cleanup.
CDropSurface *TestAnalyzeItemData::Surface(qint64 id, const QVector<qint64> &types)
{
    m_surfaces.push_back(std::make_unique<CDropSurface>(id, kDropSimulation, kDropViewer, types));
    CDropSurface *surface = m_surfaces.back().get();
    surface->texts = QStringList{QStringLiteral("Surface %1").arg(id), QStringLiteral("Block 1")};
    return surface;
}

// The manager owns the item. Creating this kind also creates a linked work table, so the manager
// then lists two items, while the tests look only at the chart's sources.
CAnalyzeItem *TestAnalyzeItemData::Chart()
{
    return m_items->CreateAnalyzeItem(AnalyzeItem_Custom2D);
}

// The column belongs to the axis with the second largest extent: -5 for x, -6 for y, -7 for z.
// Equal extents rank in the order x, y, z. For (5, 0, 0), x is largest and y comes before z, which
// gives -6.
void TestAnalyzeItemData::planeXColumn_data()
{
    QTest::addColumn<DVector3D>("extent");
    QTest::addColumn<qint64>("column");
    QTest::newRow("5 1 3: z") << DVector3D(5, 1, 3) << qint64(-7);
    QTest::newRow("3 1 5: x") << DVector3D(3, 1, 5) << qint64(-5);
    QTest::newRow("1 5 3: z") << DVector3D(1, 5, 3) << qint64(-7);
    QTest::newRow("3 5 1: x") << DVector3D(3, 5, 1) << qint64(-5);
    QTest::newRow("1 3 5: y") << DVector3D(1, 3, 5) << qint64(-6);
    QTest::newRow("x ties y: x largest, y next") << DVector3D(4, 4, 1) << qint64(-6);
    QTest::newRow("y ties z: y largest, z next") << DVector3D(1, 4, 4) << qint64(-7);
    QTest::newRow("all equal") << DVector3D(2, 2, 2) << qint64(-6);
    QTest::newRow("flat in z, y ties it") << DVector3D(5, 0, 0) << qint64(-6);
}

void TestAnalyzeItemData::planeXColumn()
{
    QFETCH(DVector3D, extent);
    QFETCH(qint64, column);
    QCOMPARE(PlaneIntersectionXColumn(extent.x, extent.y, extent.z), column);
}

void TestAnalyzeItemData::planeGroupMakesOneSource()
{
    // The boxes together span 5 by 1 by 3; only the third shows a variable.
    CDropSurface *a = Surface(21, {1});
    // The union of the boxes runs from 0 to 5 in x, 0 to 1 in y and -2 to 1 in z. No single box
    // has these extents, so the expected -7 for z comes out only when all of them are merged.
    a->planeCuttable = true;
    a->boxMin = DVector3D(0, 0, 0);
    a->boxMax = DVector3D(2, 1, 1);
    CDropSurface *line = Surface(22, {0});
    CDropSurface *b = Surface(23, {1});
    b->planeCuttable = true;
    b->boxMin = DVector3D(1, 0.5, -2);
    b->boxMax = DVector3D(5, 0.75, 0);
    // A variable id of 0 does not count as a shown variable, so the search has to go on to the
    // third surface and its 17.
    b->variableId = 0;
    CDropSurface *c = Surface(24, {1});
    c->planeCuttable = true;
    // This box is a single point inside the union of the others. It leaves the extents alone and
    // contributes only its variable.
    c->boxMin = DVector3D(4, 0, 0);
    c->boxMax = DVector3D(4, 0, 0);
    c->variableId = 17;
    line->variableId = 9;

    CAnalyzeItem *chart = Chart();
    // The 9 asks for any type; planeGroupOnlyForAnyType passes 0 instead and gets no plane group.
    // The line in the middle of the ids must not split the group. It also keeps its own variable
    // 9, so the group's 17 is not carried over to it.
    chart->AddData({21, 22, 23, 24}, 9);

    QCOMPARE(m_planeCalls.size(), 1);
    QCOMPARE(m_planeCalls.first().ids, (QVector<qint64>{21, 23, 24}));
    QCOMPARE(m_planeCalls.first().simulationId, kDropSimulation);
    QCOMPARE(m_planeCalls.first().viewerId, kDropViewer);
    // The plane group first, then the line, which alone was left.
    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{-7, 17}, {-2, 9}}));
    QCOMPARE(m_filters->GetDataFilter(chart->GetDataSourceFilterId(0))->GetType(), DataFilter_PlaneIntersect);
    QVERIFY(m_dialogs->asked.isEmpty());
}

// A group needs at least two cuttable surfaces. With one, the plane maker is not called and the
// surface goes through the pass for single selectables.
void TestAnalyzeItemData::singlePlaneSelectableGoesAlone()
{
    CDropSurface *cut = Surface(31, {1, 0});
    cut->planeCuttable = true;
    cut->variableId = 5;
    CAnalyzeItem *chart = Chart();
    chart->AddData({31}, 9);

    QVERIFY(m_planeCalls.isEmpty());
    // Its first supported kind is the plane intersection, for which the pass
    // makes no filter.
    QCOMPARE(chart->GetDataSourceCount(), qint64(0));

    // With the coordinate line as its only kind, the same surface now gives a source. The first
    // call left none behind, so the single entry comes from this call.
    cut->filterList = {0};
    chart->AddData({31}, 9);
    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{-2, 5}}));
}

// Two cuttable surfaces would form a group under type 9. Asking for type 0 leaves them to the pass
// per selectable, which makes one coordinate-line source for each.
void TestAnalyzeItemData::planeGroupOnlyForAnyType()
{
    for (const qint64 id : {41, 42}) {
        CDropSurface *cut = Surface(id, {0});
        cut->planeCuttable = true;
        cut->variableId = 3;
    }
    CAnalyzeItem *chart = Chart();
    chart->AddData({41, 42}, 0);
    QVERIFY(m_planeCalls.isEmpty());
    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{-2, 3}, {-2, 3}}));
}

// Neither plane surface shows a variable, so the group knows only its x column and has to ask. No
// answer is queued, which the scripted dialog treats as a cancel.
void TestAnalyzeItemData::cancelledPlaneDialogEndsTheCall()
{
    for (const qint64 id : {51, 52}) {
        CDropSurface *cut = Surface(id, {1});
        cut->planeCuttable = true;
        cut->boxMax = DVector3D(1, 2, 3);
    }
    // This line has a variable and would need no dialog, so its absence from the result shows that
    // the cancel ended the whole call. In cancelledTypeSkipsLaterOnes, by contrast, a later type
    // still gets its turn.
    Surface(53, {0})->variableId = 4;
    CAnalyzeItem *chart = Chart();
    chart->AddData({51, 52, 53}, 9);

    QCOMPARE(m_dialogs->asked, QStringList{QStringLiteral("data source Select data coordinates")});
    const SDataSourceQuestion question = m_dialogs->dataSourceQuestions.first();
    QCOMPARE(question.itemId, chart->GetId());
    // The boxes reach 1, 2 and 3 along the axes, so y has the middle extent and -6 is offered as
    // the preselected column.
    QCOMPARE(question.preselection, QVector<qint64>{-6});
    QCOMPARE(question.numericOnly, chart->IsNumericDataOnly());
    // The plane filter is gone and the line after it was never made.
    QCOMPARE(chart->GetDataSourceCount(), qint64(0));
    QVERIFY(m_filters->GetDataFilters().isEmpty());
}

// For directions 0 to 2 the column is -2 minus the direction, so 2 gives -4. The value 999999
// stands for an unset direction and falls back to -2, the column of I.
void TestAnalyzeItemData::lineDirectionGivesTheXColumn_data()
{
    QTest::addColumn<qint64>("direction");
    QTest::addColumn<qint64>("column");
    QTest::newRow("I") << qint64(0) << qint64(-2);
    QTest::newRow("J") << qint64(1) << qint64(-3);
    QTest::newRow("K") << qint64(2) << qint64(-4);
    QTest::newRow("unset") << qint64(999999) << qint64(-2);
}

void TestAnalyzeItemData::lineDirectionGivesTheXColumn()
{
    QFETCH(qint64, direction);
    QFETCH(qint64, column);
    // The maker returns a real coordinate-line filter with its direction already set, since
    // AddData works out the x column from the filter it gets.
    SetAddDataFilterMaker(DataFilter_CoordinateLine, [direction](qint64 selectableId) -> CDataFilter * {
        auto *filter = new CCoordinateLineDataFilter(selectableId, true);
        filter->SetPropertyInt(QStringLiteral("LineDirection"), direction);
        return filter;
    });
    // The chart does not take kind 3, so the choice falls on 0, the next in the list, and not on
    // the 6 behind it.
    Surface(61, {3, 0, 6})->variableId = 12;
    CAnalyzeItem *chart = Chart();
    chart->AddData({61}, 9);

    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{column, 12}}));
    const CDataFilter *filter = m_filters->GetDataFilter(chart->GetDataSourceFilterId(0));
    QCOMPARE(filter->GetType(), DataFilter_CoordinateLine);
    // The filter is named after the surface double's two texts, joined by a space.
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Name"), QString()), QStringLiteral("Surface 61 Block 1"));
}

// The first surface has no variable and leads to a dialog, whose answer is noted. The second is
// then built from that note without a dialog, even though it shows variable 40 itself.
void TestAnalyzeItemData::laterSelectableReusesColumns()
{
    qint64 next = 1;
    // The directions count up from 1, so the first filter prefers -3 and the second -4, which
    // tells their columns apart. The lambda refers to the local next, so the maker must not be
    // called after the test returns.
    SetAddDataFilterMaker(DataFilter_CoordinateLine, [&next](qint64 selectableId) -> CDataFilter * {
        auto *filter = new CCoordinateLineDataFilter(selectableId, true);
        filter->SetPropertyInt(QStringLiteral("LineDirection"), next++);
        return filter;
    });
    Surface(71, {0});
    Surface(72, {0})->variableId = 40;
    m_dialogs->columnAnswers.enqueue({-9, 30});
    CAnalyzeItem *chart = Chart();
    chart->AddData({71, 72}, 9);

    QCOMPARE(m_dialogs->dataSourceQuestions.size(), 1);
    QCOMPARE(m_dialogs->dataSourceQuestions.first().preselection, QVector<qint64>{-3});
    // The second keeps the noted variable and puts its own direction first.
    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{-9, 30}, {-4, 30}}));
}

// Unlike coordinate lines, each table asks for its own columns. The second answer reverses the
// first, so columns reused from the first table would show up at once.
void TestAnalyzeItemData::tabularColumnsAreNotNoted()
{
    Surface(81, {6});
    Surface(82, {6});
    m_dialogs->columnAnswers.enqueue({0, 1});
    m_dialogs->columnAnswers.enqueue({1, 0});
    CAnalyzeItem *chart = Chart();
    chart->AddData({81, 82}, 9);

    QCOMPARE(m_dialogs->dataSourceQuestions.size(), 2);
    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{0, 1}, {1, 0}}));
    QCOMPARE(m_filters->GetDataFilter(chart->GetDataSourceFilterId(1))->GetType(), DataFilter_Tabular);
}

void TestAnalyzeItemData::cancelledTypeSkipsLaterOnes()
{
    Surface(91, {0});
    Surface(92, {0})->variableId = 7;
    Surface(93, {6});
    // Answers are taken in the order of the questions: the empty one goes to surface 91 and {2, 3}
    // to the table 93. Surface 92 is of the type just given up, so it is skipped even though its
    // variable 7 would have spared a dialog.
    m_dialogs->columnAnswers.enqueue({});
    m_dialogs->columnAnswers.enqueue({2, 3});
    CAnalyzeItem *chart = Chart();
    // The first dialog answers with no columns; so would a cancel.
    chart->AddData({91, 92, 93}, 9);

    QCOMPARE(m_dialogs->dataSourceQuestions.size(), 2);
    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{2, 3}}));
    // The emptied line filter was deleted; only the table's is left.
    QCOMPARE(m_filters->GetDataFilters().size(), 1);
}

// An empty list does nothing, id 555 belongs to no surface, and 101 offers only a kind the chart
// refuses. None of these keeps 102 from being added.
void TestAnalyzeItemData::unusableIdsAreSkipped()
{
    Surface(101, {3}); // a kind the chart does not take
    Surface(102, {0})->variableId = 2;
    CAnalyzeItem *chart = Chart();
    chart->AddData({}, 9);
    chart->AddData({555, 101, 102}, 9);
    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{-2, 2}}));
}

// The ids in the rows refer to the surfaces that drops creates. A row can decode to ids and still
// be refused, so both results are listed.
void TestAnalyzeItemData::drops_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<qint64>>("decoded");
    QTest::addColumn<bool>("accepted");

    // The unique_ptr frees the mime object when the lambda returns. The bytes come back by value,
    // so they outlive it.
    auto payload = [](const QVector<qint64> &ids, qint64 marker) {
        std::unique_ptr<QMimeData> mime(SelectablesMime(ids, marker));
        return mime->data(QString::fromLatin1(kItemPanelMimeType));
    };
    QTest::newRow("two surfaces") << int(AnalyzeItem_Custom2D) << payload({111, 112}, -1)
                                  << QVector<qint64>{111, 112} << true;
    QTest::newRow("zone dock marker") << int(AnalyzeItem_Custom2D) << payload({112}, 0) << QVector<qint64>{112}
                                      << true;
    QTest::newRow("unsupported and missing") << int(AnalyzeItem_Custom2D) << payload({113, 999}, -1)
                                             << QVector<qint64>{} << false;
    // A repeated id is decoded once, at its first place, so one drop cannot add the same surface
    // twice.
    QTest::newRow("one id twice") << int(AnalyzeItem_Custom2D) << payload({111, 111}, -1)
                                  << QVector<qint64>{111} << true;
    QTest::newRow("empty first list") << int(AnalyzeItem_Custom2D) << payload({}, -1) << QVector<qint64>{}
                                      << false;
    // The analysis items travel under the same mime type, so the decoder has to tell the two
    // payloads apart by their content and return no selectables here.
    QTest::newRow("analysis items") << int(AnalyzeItem_Custom2D) << WriteAnalysisItemsPayload({1, 2})
                                    << QVector<qint64>{} << false;
    QTest::newRow("garbage") << int(AnalyzeItem_Custom2D) << QByteArray("\x01\x02\x03", 3) << QVector<qint64>{}
                             << false;
    // A time history takes one source. Decoding still returns both ids, and only CanAcceptDrop
    // turns the pair down; the next row accepts a single id.
    QTest::newRow("single source, two ids") << int(AnalyzeItem_TimeHistory) << payload({111, 112}, -1)
                                            << QVector<qint64>{111, 112} << false;
    QTest::newRow("single source, one id") << int(AnalyzeItem_TimeHistory) << payload({111}, -1)
                                           << QVector<qint64>{111} << true;
}

void TestAnalyzeItemData::drops()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<qint64>, decoded);
    QFETCH(bool, accepted);

    // Qt Test calls the data function once, before init runs for the rows, and cleanup drops the
    // surfaces after each row. They are therefore made here, ahead of the decoding that looks them
    // up.
    Surface(111, {6});
    Surface(112, {7, 0});
    Surface(113, {3});
    CAnalyzeItem *item = m_items->CreateAnalyzeItem(type);
    QMimeData mime;
    mime.setData(QString::fromLatin1(kItemPanelMimeType), bytes);
    QCOMPARE(item->DecodeDropData(&mime), decoded);
    QCOMPARE(item->CanAcceptDrop(&mime), accepted);
}

// A drop goes through the same pass as AddData, so the second surface takes the noted variable 6
// from the first and not its own 8.
void TestAnalyzeItemData::dropAddsData()
{
    Surface(121, {0})->variableId = 6;
    Surface(122, {0})->variableId = 8;
    CAnalyzeItem *chart = Chart();
    std::unique_ptr<QMimeData> mime(SelectablesMime({121, 122}));
    chart->DropMimeData(mime.get());
    QCOMPARE(SourceColumns(*chart), (QVector<QVector<qint64>>{{-2, 6}, {-2, 6}}));
}

// Each block is a header of item name, filter name and column names, followed by the rows without
// a final line break. The row count is the length of the first column.
void TestAnalyzeItemData::exportLayout_data()
{
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("filterName");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QStringList>>("columns");
    QTest::addColumn<QString>("text");

    QTest::newRow("two columns")
        << QStringLiteral("Polar") << QStringLiteral("Lift") << QStringList{"x", "cl"}
        << QList<QStringList>{{"0", "1"}, {"0.5", "0.25"}}
        << QStringLiteral("# Polar | Lift : x\tcl\n0\t0.5\n1\t0.25");
    // Three cells in the first column make three rows. The second column is filled up with "-"
    // after 0.5, and the fourth cell of the last column, 10, is dropped.
    QTest::newRow("short column padded")
        << QStringLiteral("Polar") << QStringLiteral("Lift") << QStringList{"x", "cl", "cd"}
        << QList<QStringList>{{"0", "1", "2"}, {"0.5"}, {"7", "8", "9", "10"}}
        << QStringLiteral("# Polar | Lift : x\tcl\tcd\n0\t0.5\t7\n1\t-\t8\n2\t-\t9");
    // Each tab, carriage return and line feed in a name becomes one space. The two at the end of
    // the item name and the one before the bar make the three spaces in the expected text.
    QTest::newRow("names blanked")
        << QStringLiteral("Po\tlar\r\n") << QStringLiteral("Li\nft") << QStringList{"a\tb", "c\rd"}
        << QList<QStringList>{{"1"}, {"2"}} << QStringLiteral("# Po lar   | Li ft : a b\tc d\n1\t2");
    // An empty first column gives no rows, so the 3 in the second is not written and the text ends
    // with the line break after the header.
    QTest::newRow("first column empty") << QString() << QStringLiteral("Lift") << QStringList{"x", "cl"}
                                        << QList<QStringList>{{}, {"3"}} << QStringLiteral("#  | Lift : x\tcl\n");
    // A cell is quoted, with its inner quotes doubled, when it holds a tab or line break or starts
    // with a quote. A quote further inside, as in the third note, needs nothing, because csv
    // treats it as plain text there.
    QTest::newRow("cells quoted")
        << QStringLiteral("Log") << QStringLiteral("Notes") << QStringList{"step", "note"}
        << QList<QStringList>{{"1", "2", "3", "\"4\""}, {"a\tb", "two\nlines", "say \"hi\"", "\"quoted\" start"}}
        << QStringLiteral("# Log | Notes : step\tnote\n1\t\"a\tb\"\n2\t\"two\nlines\"\n3\tsay \"hi\"\n"
                          "\"\"\"4\"\"\"\t\"\"\"quoted\"\" start\"");
}

void TestAnalyzeItemData::exportLayout()
{
    QFETCH(QString, itemName);
    QFETCH(QString, filterName);
    QFETCH(QStringList, names);
    QFETCH(QList<QStringList>, columns);
    QFETCH(QString, text);

    auto *filter = new CTextColumnsFilter;
    filter->SetPropertyValue(QStringLiteral("Name"), filterName);
    QVector<qint64> ids;
    for (int i = 0; i < columns.size(); ++i) {
        // Column ids start at 10, so they differ from the positions and the export has to look the
        // columns up by id.
        filter->AddTexts(i + 10, names.at(i), columns.at(i));
        ids.append(i + 10);
    }
    CAnalyzeItem *chart = Chart();
    chart->SetName(itemName);
    CDataSource source(chart->GetId(), filter->GetId());
    source.SetIdList(ids, 0);
    chart->AddDataSource(source);

    QCOMPARE(chart->ExportData(), text);
    QVERIFY(filter->askedRemaining);
    // With a single source there is nothing to choose, so the export must not open the check list.
    QVERIFY(m_dialogs->asked.isEmpty());
}

void TestAnalyzeItemData::exportChoosesSources()
{
    CAnalyzeItem *chart = Chart();
    chart->SetName(QStringLiteral("Polar"));
    QCOMPARE(chart->ExportData(), QString());

    const QStringList filterNames{QStringLiteral("Lift"), QStringLiteral("Drag"), QStringLiteral("Empty")};
    for (int i = 0; i < filterNames.size(); ++i) {
        auto *filter = new CTextColumnsFilter;
        filter->SetPropertyValue(QStringLiteral("Name"), filterNames.at(i));
        filter->AddTexts(1, QStringLiteral("v"), {QString::number(i)});
        CDataSource source(chart->GetId(), filter->GetId());
        // The third source gets no id list. It is still offered in the check list, but the export
        // has nothing to write for it.
        if (i < 2)
            source.SetIdList({1}, 0);
        chart->AddDataSource(source);
    }

    // Cancelled: nothing.
    QCOMPARE(chart->ExportData(), QString());
    const SCheckListQuestion question = m_dialogs->checkListQuestions.first();
    QCOMPARE(question.title, QStringLiteral("Export Data"));
    QCOMPARE(question.iconPath, QStringLiteral(":/Icons/Export.png"));
    QCOMPARE(question.headline, QStringLiteral("Select datasource to export"));
    QCOMPARE(question.rows, filterNames);
    QCOMPARE(question.checked, (QVector<bool>{true, true, true}));

    // Confirming with nothing checked gives the same empty text as a cancel.
    m_dialogs->checkAnswers.enqueue({false, false, false});
    QCOMPARE(chart->ExportData(), QString());
    m_dialogs->checkAnswers.enqueue({false, true, true});
    QCOMPARE(chart->ExportData(), QStringLiteral("# Polar | Drag : v\n1"));
    // The source without columns is skipped, the others follow one another.
    m_dialogs->checkAnswers.enqueue({true, true, true});
    QCOMPARE(chart->ExportData(), QStringLiteral("# Polar | Lift : v\n0\n# Polar | Drag : v\n1"));
}

void TestAnalyzeItemData::exportReadsBackInPython()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");

    // The first column sets the row count and holds no line starting with '#', which the script
    // would drop as a header. The other cells cover tabs, each kind of line break, quotes, an
    // empty cell and a real "-".
    const QList<QStringList> columns{
        {"1", "2", "3", "4", "5"},
        {"tab\there", "line\nfeed", "carriage\rreturn", "\"lead\" quote", "in \"middle\""},
        {"\t", "", "-", "\"", "a\r\nb"}};
    auto *filter = new CTextColumnsFilter;
    filter->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Log"));
    for (int i = 0; i < columns.size(); ++i)
        filter->AddTexts(i, QStringLiteral("c%1").arg(i), columns.at(i));
    CAnalyzeItem *table = Chart();
    table->SetName(QStringLiteral("Notes"));
    CDataSource source(table->GetId(), filter->GetId());
    source.SetIdList({0, 1, 2}, 0);
    table->AddDataSource(source);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("export.txt")));
    // Opened without the Text flag, so the line breaks reach the disk unchanged on every platform.
    // The newline='' in the script does the same on the reading side.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table->ExportData().toUtf8());
    file.close();

    // Rows of cells joined by U+241E and rows by U+241F, so that the
    // comparison sees every tab and line break inside a cell.
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    rows = [r for r in csv.reader(f, delimiter='\\t') if not (r and r[0].startswith('#'))]\n"
        "sys.stdout.write('\\u241f'.join('\\u241e'.join(r) for r in rows))\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, file.fileName()});
    // Waits at most a minute. An exception in the script gives a non-zero exit code, so a failed
    // read is reported before the cells are compared.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList rows = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(0x241F));
    QCOMPARE(rows.size(), columns.first().size());
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList cells = rows.at(row).split(QChar(0x241E));
        QCOMPARE(cells.size(), columns.size());
        for (int column = 0; column < columns.size(); ++column)
            QCOMPARE(cells.at(column), columns.at(column).at(row));
    }
}

// The Q_OBJECT class is defined in this source file, so its moc file has to be included after it.
QTEST_MAIN(TestAnalyzeItemData)
#include "tst_analyzeitemdata.moc"
