// The time-history item on a real three-step simulation: its settings, the
// refusal of steady simulations, replacing its single source without
// deleting itself, the name it takes, which dropped surfaces it accepts and
// what it does to the filter that feeds it.

#include "../frame/doubles/plaindrawable.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/timehistorydatafilter.h"
#include "analysis/timehistoryitem.h"
#include "analyzeitemdoubles.h"
#include "core/numbertext.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/itempanelpayload.h"
#include "planeintersectfixture.h"
#include "selectables/coordinatesurfaceselectable.h"

#include <QMimeData>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace
{
// Shared by the drop surfaces, the drop payload and the block fixture, so they all refer to one
// viewer.
constexpr qint64 kTimeItemViewer = 7601;

// A surface with one drawable (or none) and a chosen mask.
class CHistoryDropSurface
{
public:
    // A drawable is built in both cases and takes the next id, 76000 for the first surface and
    // 76001 for the second. The flag only decides whether the selectable gets to know about it.
    CHistoryDropSurface(qint64 mask, qint64 simulationId, bool withDrawable)
        : drawable(std::make_unique<CPlainDrawable>(s_nextId++, kTimeItemViewer, simulationId)),
          selectable(std::make_unique<CTestSelectable>(mask, simulationId, kTimeItemViewer, 1, true))
    {
        if (withDrawable)
            selectable->AddOwnDrawable(drawable.get());
    }
    qint64 Id() const { return selectable->GetSelectableId(); }

    // The selectable is handed a raw pointer to the drawable, so the drawable is declared first:
    // members are destroyed in reverse order, and the selectable goes while its drawable still
    // exists.
    std::unique_ptr<CPlainDrawable> drawable;
    std::unique_ptr<CTestSelectable> selectable;

private:
    static qint64 s_nextId;
};
// Static, so the ids keep rising across tests and data rows and no two surfaces in a run share a
// drawable id.
qint64 CHistoryDropSurface::s_nextId = 76000;

// Packs a drop the way the item panel does. The three lists run in parallel, one entry per
// selectable. Item id and mask are always 1 here, so a test that varies the mask does so on the
// surface itself, not in the payload.
std::unique_ptr<QMimeData> HistoryDrop(qint64 simulationId, const QVector<qint64> &selectableIds)
{
    SItemPanelPayload payload;
    payload.viewerId = kTimeItemViewer;
    payload.simulationId = simulationId;
    for (const qint64 id : selectableIds) {
        payload.itemIds.append(1);
        payload.masks.append(1);
        payload.selectableIds.append(id);
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    return mime;
}
} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so every case starts
// with new managers, new blocks and an empty prompt transcript. Only the document host lasts for
// the whole run.
class TestTimeHistoryItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void kindAnswers();
    void newItemSettings_data();
    void newItemSettings();
    void steadySimulationIsRefused();
    void addDataMakesOneSource();
    void addingTwiceReplacesTheSource();
    void unknownSelectableIsIgnored();
    void filterDefaults();
    void dropAcceptance_data();
    void dropAcceptance();
    void dropUsesFirstAcceptable();
    void emptyCoordinateSurfaceIsRefused();
    void malformedDropIsRefused();

private:
    CTimeHistoryItem *NewItem();

    CFrameDocumentHost m_host;
    // No test calls this directly. It is held for its lifetime, which has to span that of the
    // managers and blocks.
    std::unique_ptr<CCountingKeySource> m_keys;
    // Declared before the item manager, which is given a raw pointer to it.
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CPlaneBlocks> m_blocks;
    CScriptedPromptService m_prompts;
    IPromptService *m_previousPrompts = nullptr;
    // The widget maker writes here through a raw pointer, so the maker must be withdrawn before
    // this object goes away.
    QStringList m_widgetLog;
};

void TestTimeHistoryItem::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestTimeHistoryItem::cleanupTestCase()
{
    DocumentHost::Install(nullptr);
}

void TestTimeHistoryItem::init()
{
    // Assigning a fresh service empties the transcript of the previous test; several tests rely on
    // counting prompts from zero.
    m_prompts = CScriptedPromptService();
    m_previousPrompts = Prompt::Install(&m_prompts);
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    m_items->SetItemMaker(AnalyzeItem_TimeHistory, [] { return new CTimeHistoryItem(true); });
    m_widgetLog.clear();
    // The lambda captures this pointer by value. Capturing the local by reference would dangle,
    // since the maker runs long after init has returned.
    QStringList *log = &m_widgetLog;
    SetAnalyzeItemWidgetMaker(AnalyzeItem_TimeHistory,
                              [log](CAnalyzeItem *item, int index) -> CAnalyzeItemWidget * {
                                  return new CRecordingItemWidget(item->GetId(), index, log);
                              });
    m_blocks = std::make_unique<CPlaneBlocks>(kTimeItemViewer);
    // Two blocks over three time values make the simulation transient. The fixture's SelectableId
    // counts from 1, so blocks 1 and 2 are the valid ones.
    m_blocks->AddBlocks(2, {0.0, 1.0, 2.0}, false);
}

void TestTimeHistoryItem::cleanup()
{
    // An empty maker replaces the one that captured the log pointer.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_TimeHistory, AnalyzeItemWidgetMaker());
    // Deletions already queued run now, while both managers are alive. The second flush does the
    // same for whatever destroying the item manager queues, before the filter manager goes.
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    m_blocks.reset();
    m_keys.reset();
    // Puts back the service that init displaced, so that the global no longer points at this test
    // object.
    Prompt::Install(m_previousPrompts);
}

// Items are made through the manager, so they are registered under their id and built by the maker
// set in init. The tests never delete them directly. The cast gives null if the manager returns
// none or another type.
CTimeHistoryItem *TestTimeHistoryItem::NewItem()
{
    return qobject_cast<CTimeHistoryItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_TimeHistory));
}

void TestTimeHistoryItem::kindAnswers()
{
    CTimeHistoryItem *item = NewItem();
    QVERIFY(item);
    QCOMPARE(item->GetType(), int(AnalyzeItem_TimeHistory));
    QCOMPARE(item->GetSupportedDataFilterTypes(), QVector<qint64>{DataFilter_TimeHistory});
    QCOMPARE(item->GetCoordinateNames(), (QStringList{"Time", "Value"}));
    // Both ends of the range are 2, in line with the two coordinate names.
    QCOMPARE(item->GetCoordinateCountRange(), QPoint(2, 2));
    QVERIFY(item->IsSingleDataSource());
    QVERIFY(item->IsChartItem());
    QVERIFY(!item->HasFixedDataSources());
    QVERIFY(item->IsNumericDataOnly());
    CAnalyzeItemWidget *first = item->GetWidget(0);
    CAnalyzeItemWidget *second = item->GetWidget(1);
    QVERIFY(first && second);
    QVERIFY(first != second);
    QCOMPARE(first->GetItemId(), item->GetId());
    QCOMPARE(second->GetItemId(), item->GetId());
    // A widget is made once per index: asking for index 0 again must return the same object, while
    // index 1 has its own.
    QCOMPARE(item->GetWidget(0), first);
}

void TestTimeHistoryItem::newItemSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");

    // The key also serves as the row name. Values are compared as text, so a switch that is on
    // reads "1" and a number such as the digit count reads "3".
    const struct
    {
        const char *key;
        const char *category;
        const char *text;
        const char *value;
    } rows[] = {
        {"Title", "Labels", "Title", ""},      {"XLabel", "Labels", "X Label", ""},
        {"YLabel", "Labels", "Y Label", ""},   {"XMin", "X Axis", "X[min]", "0"},
        {"XMax", "X Axis", "X[max]", "1"},     {"XFormat", "X Axis", "Format", "0"},
        {"XDigits", "X Axis", "# Of Digits", "3"}, {"LockX", "X Axis", "Lock Range", "0"},
        {"YMin", "Y Axis", "Y[min]", "0"},     {"YMax", "Y Axis", "Y[max]", "1"},
        {"YFormat", "Y Axis", "Format", "0"},  {"YDigits", "Y Axis", "# Of Digits", "3"},
        {"LockY", "Y Axis", "Lock Range", "0"}, {"Theme", "Display", "Theme", ""},
        {"ShowLegend", "Display", "Show Legend", "1"}, {"ShowGrid", "Display", "Show Grid", "1"},
        {"LineWidth", "Display", "Line Width", "2"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.key) << QString::fromLatin1(row.key) << QString::fromLatin1(row.category)
                               << QString::fromLatin1(row.text) << QString::fromLatin1(row.value);
}

void TestTimeHistoryItem::newItemSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(QString, value);
    CTimeHistoryItem *item = NewItem();
    // Checks the order, settings after the name, and also presence, because a missing key has a
    // negative index.
    QVERIFY(item->IndexOfProperty(key) > item->IndexOfProperty(QStringLiteral("Name")));
    const CDataProperty &property = item->GetProperty(key);
    QCOMPARE(property.GetString(QStringLiteral("Category"), QString()), category);
    QCOMPARE(property.GetString(QStringLiteral("Text"), QString()), text);
    QCOMPARE(item->GetPropertyString(key, QString()), value);
    // Picks XMin, XMax, YMin and YMax. A limit without a validator would answer the default of -1.
    if (key.endsWith(QLatin1String("Min")) || key.endsWith(QLatin1String("Max")))
        QCOMPARE(property.GetInt64(QStringLiteral("Validator"), -1), qint64(NumberText_Real));
}

void TestTimeHistoryItem::steadySimulationIsRefused()
{
    // A second simulation with a single time value, in a viewer of its own. The three-step blocks
    // from init still exist, so the refusal has to follow from the simulation of the selectable
    // passed in.
    CPlaneBlocks steady(kTimeItemViewer + 1);
    steady.AddBlocks(1, {0.0}, false);
    CTimeHistoryItem *item = NewItem();
    // A successful AddData renames the item, so the name is kept to show that a refusal leaves it
    // alone.
    const QString name = item->GetDisplayName();
    item->AddData({steady.SelectableId(1)}, DataFilter_TimeHistory);
    // QCOMPARE leaves the function on a mismatch, so the list has an entry when first() is called.
    QCOMPARE(m_prompts.Transcript().size(), 1);
    const CScriptedPromptService::SAsked asked = m_prompts.Transcript().first();
    QCOMPARE(asked.icon, PromptIcon_Warning);
    QCOMPARE(asked.title, QStringLiteral("Time History Plot"));
    QCOMPARE(asked.text, QStringLiteral("This simulation does not have transient data.\n"
                                        "Time History Plot requires multiple time steps."));
    QCOMPARE(item->GetDataSourceCount(), qint64(0));
    QCOMPARE(item->GetDisplayName(), name);
    // The refusal must come before a filter is created, or leave none behind.
    QCOMPARE(m_filters->GetDataFilters().size(), 0);
}

void TestTimeHistoryItem::addDataMakesOneSource()
{
    CTimeHistoryItem *item = NewItem();
    // Only the first id counts.
    item->AddData({m_blocks->SelectableId(2), m_blocks->SelectableId(1)}, 0);
    QVERIFY(m_prompts.Transcript().isEmpty());
    QCOMPARE(item->GetDataSourceCount(), qint64(1));
    auto *filter = qobject_cast<CTimeHistoryDataFilter *>(m_filters->GetDataFilter(item->GetDataSourceFilterId(0)));
    QVERIFY(filter);
    // Block 2 was passed ahead of block 1, so this tells the first id given from the lowest id.
    QCOMPARE(filter->GetSourceSelectableId(), m_blocks->SelectableId(2));
    // The filter's column list may end with id 999999, which the data source's id list does not
    // carry, so it is dropped before comparing. The emptiness test comes first because last()
    // needs an element.
    QVector<qint64> columns = filter->GetColumnIds();
    if (!columns.isEmpty() && columns.last() == 999999)
        columns.removeLast();
    QCOMPARE(item->GetDataSource(0).GetIdLists().value(0), columns);
    // The vector counts from 0, so at(1) is the block that SelectableId(2) names. The item's name
    // is built from that selectable's first column text.
    const ISelectable *selectable = m_blocks->selectables.at(1).get();
    QCOMPARE(item->GetName(), QStringLiteral("Time History - %1").arg(selectable->GetColumnText(0)));
}

void TestTimeHistoryItem::addingTwiceReplacesTheSource()
{
    CTimeHistoryItem *item = NewItem();
    const qint64 id = item->GetId();
    // Losing its filter normally deletes a single-source item, and replacing the source removes a
    // filter. The guarded pointer turns null if that path were taken during the replacement; a raw
    // pointer would not show it.
    QPointer<CTimeHistoryItem> alive(item);
    item->AddData({m_blocks->SelectableId(1)}, 0);
    QPointer<CDataFilter> firstFilter(m_filters->GetDataFilter(item->GetDataSourceFilterId(0)));
    QVERIFY(firstFilter);
    item->AddData({m_blocks->SelectableId(2)}, 0);
    // Without this flush a deletion that was merely queued would go unnoticed and the checks below
    // would pass too early.
    FlushDeferredDeletes();
    QVERIFY(alive);
    QCOMPARE(m_items->GetAnalyzeItem(id), item);
    QCOMPARE(item->GetId(), id);
    QCOMPARE(item->GetDataSourceCount(), qint64(1));
    const qint64 secondFilter = item->GetDataSourceFilterId(0);
    // The replaced filter must be destroyed, not just detached from the item.
    QVERIFY(!firstFilter);
    auto *filter = qobject_cast<CTimeHistoryDataFilter *>(m_filters->GetDataFilter(secondFilter));
    QVERIFY(filter);
    QCOMPARE(filter->GetSourceSelectableId(), m_blocks->SelectableId(2));

    // The deletion signal is connected again: losing the filter now deletes
    // the single-source item.
    m_filters->DeleteDataFilter(secondFilter);
    FlushDeferredDeletes();
    // Looked up by id, because the item pointer is dangling by now.
    QVERIFY(!m_items->GetAnalyzeItem(id));
}

void TestTimeHistoryItem::unknownSelectableIsIgnored()
{
    CTimeHistoryItem *item = NewItem();
    // An empty list and an id that belongs to nothing both end silently, unlike a steady
    // simulation, which raises a prompt.
    item->AddData({}, 0);
    item->AddData({987654}, 0);
    QCOMPARE(item->GetDataSourceCount(), qint64(0));
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestTimeHistoryItem::filterDefaults()
{
    CTimeHistoryItem *item = NewItem();
    item->AddData({m_blocks->SelectableId(1)}, 0);
    const CDataSource source = item->GetDataSource(0);
    for (const char *key : {"Name", "SelectData", "UnifyData"}) {
        const QString name = QLatin1String(key);
        // A property the source does not have is fine; one that exists must be hidden from the
        // user.
        if (source.IndexOfProperty(name) >= 0)
            QVERIFY2(source.GetPropertyConst(name).GetBool(QStringLiteral("IsHiddenData"), false), key);
    }
    CDataFilter *filter = m_filters->GetDataFilter(item->GetDataSourceFilterId(0));
    QCOMPARE(filter->GetPropertyString(QStringLiteral("Color"), QString()), QStringLiteral("#00aaff"));
    QVERIFY(filter->GetPropertyBool(QStringLiteral("IsVisible"), false));
}

void TestTimeHistoryItem::dropAcceptance_data()
{
    QTest::addColumn<qint64>("module");
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<bool>("withDrawable");
    QTest::addColumn<bool>("accepted");

    // Module 0 with mask 4: bit 128 is clear and something is drawn, so this is the plain accepted
    // case for the rows below to vary.
    QTest::newRow("kelvo surface") << qint64(0) << qint64(4) << true << true;
    // 128 | 4 is 132. Bit 4 alone was accepted above, so it is bit 128 that causes the refusal.
    QTest::newRow("kelvo mask 128 refused") << qint64(0) << qint64(128 | 4) << true << false;
    // 128 << 8 is 32768, whose low byte is 0. The bit counts only within the low byte.
    QTest::newRow("kelvo mask 128 above the low byte") << qint64(0) << qint64(128 << 8) << true << true;
    // The same bit is harmless under module 1, so the refusal depends on the module as well as the
    // mask.
    QTest::newRow("other module mask 128") << qint64(1) << qint64(128) << true << true;
    // Module and mask would both pass here; the missing drawable alone decides.
    QTest::newRow("nothing drawn") << qint64(1) << qint64(4) << false << false;
}

void TestTimeHistoryItem::dropAcceptance()
{
    QFETCH(qint64, module);
    QFETCH(qint64, mask);
    QFETCH(bool, withDrawable);
    QFETCH(bool, accepted);
    m_blocks->Simulation()->SetModuleId(module);
    CHistoryDropSurface surface(mask, m_blocks->SimulationId(), withDrawable);
    CTimeHistoryItem *item = NewItem();
    const auto mime = HistoryDrop(m_blocks->SimulationId(), {surface.Id()});
    QCOMPARE(item->CanAcceptDrop(mime.get()), accepted);
    // The drop is made even after a refusal, since DropMimeData must apply the same test itself
    // and add nothing.
    item->DropMimeData(mime.get());
    QCOMPARE(item->GetDataSourceCount(), qint64(accepted ? 1 : 0));
}

void TestTimeHistoryItem::dropUsesFirstAcceptable()
{
    m_blocks->Simulation()->SetModuleId(0);
    // Under module 0 this one fails on its mask and the next for having no drawable. The last two
    // pass, so the first acceptable surface is third in the drop.
    CHistoryDropSurface hidden(128, m_blocks->SimulationId(), true);
    CHistoryDropSurface bare(4, m_blocks->SimulationId(), false);
    CHistoryDropSurface first(4, m_blocks->SimulationId(), true);
    CHistoryDropSurface second(8, m_blocks->SimulationId(), true);
    CTimeHistoryItem *item = NewItem();
    const auto mime = HistoryDrop(m_blocks->SimulationId(), {hidden.Id(), bare.Id(), first.Id(), second.Id()});
    // Decoding filters out the refused surfaces and keeps the rest in drop order; the drop then
    // takes just the head of that list.
    QCOMPARE(item->DecodeDropData(mime.get()), (QVector<qint64>{first.Id(), second.Id()}));
    QVERIFY(item->CanAcceptDrop(mime.get()));
    item->DropMimeData(mime.get());
    QCOMPARE(item->GetDataSourceCount(), qint64(1));
    auto *filter = qobject_cast<CTimeHistoryDataFilter *>(m_filters->GetDataFilter(item->GetDataSourceFilterId(0)));
    QVERIFY(filter);
    QCOMPARE(filter->GetSourceSelectableId(), first.Id());
}

void TestTimeHistoryItem::emptyCoordinateSurfaceIsRefused()
{
    // This surface starts with an intersector that has no subjects, so it has nothing to cut.
    CCoordinateSurfaceSelectable section(CCoordinateSurfaceSelectable::KIND_MASK, m_blocks->SimulationId(),
                                         kTimeItemViewer, -1, true);
    CTimeHistoryItem *item = NewItem();
    const auto mime = HistoryDrop(m_blocks->SimulationId(), {section.GetSelectableId()});
    QVERIFY(!item->CanAcceptDrop(mime.get()));

    // The mime data is unchanged and holds only ids, so the new answer shows that acceptance is
    // worked out on each call from the surface's current state.
    section.GetIntersector()->AddSubject(m_blocks->SelectableId(1));
    QVERIFY(item->CanAcceptDrop(mime.get()));
}

void TestTimeHistoryItem::malformedDropIsRefused()
{
    CTimeHistoryItem *item = NewItem();
    QVERIFY(!item->CanAcceptDrop(nullptr));
    QMimeData other;
    other.setText(QStringLiteral("text"));
    QVERIFY(!item->CanAcceptDrop(&other));
    QMimeData cut;
    // The format name is right but only the first 12 bytes of a valid payload remain, so the
    // refusal has to come from reading the content, not from a missing format.
    cut.setData(QString::fromLatin1(kItemPanelMimeType),
                HistoryDrop(m_blocks->SimulationId(), {m_blocks->SelectableId(1)})
                    ->data(QString::fromLatin1(kItemPanelMimeType))
                    .left(12));
    QVERIFY(!item->CanAcceptDrop(&cut));
    item->DropMimeData(&cut);
    QCOMPARE(item->GetDataSourceCount(), qint64(0));
}

// The test class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestTimeHistoryItem)
#include "tst_timehistoryitem.moc"
