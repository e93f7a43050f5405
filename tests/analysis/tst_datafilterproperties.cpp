// What a data filter shares with every kind besides its samples: the common
// property sheet, the display name, colour and name handed to the data
// sources, picks in the 3-D view, the property buttons with the range-filter
// question, registration, use counts and the reactions to deleted
// selectables and renamed simulations.

#include "../core/plaindoubles.h"
#include "datafilterdoubles.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace
{
// The viewer in which COpenSimulation opens its simulation; closing has to name the same one.
const qint64 kPropertyViewer = 3;

// A sheet entry as one line: category, name, text, kind, value, read-only,
// placeholder, validator, icon and hidden flag.
QString SheetLine(const CDataProperty &p)
{
    return QStringList{p.GetString(QStringLiteral("Category"), QString()),
                       p.GetString(QStringLiteral("Name"), QString()),
                       p.GetString(QStringLiteral("Text"), QString()),
                       QString::number(p.GetInt64(QStringLiteral("Property"), 12)),
                       p.GetString(QStringLiteral("Value"), QStringLiteral("<none>")),
                       p.GetBool(QStringLiteral("IsReadOnly"), true) ? QStringLiteral("ro") : QStringLiteral("rw"),
                       p.GetString(QStringLiteral("PlaceHolder"), QString()),
                       QString::number(p.GetInt64(QStringLiteral("Validator"), 999999)),
                       p.GetString(QStringLiteral("Icon"), QString()),
                       p.GetBool(QStringLiteral("IsHiddenData"), false) ? QStringLiteral("hidden")
                                                                        : QStringLiteral("shown")}
        .join(QLatin1Char('|'));
}

class CNamedSelectable : public CPlainSelectable
{
public:
    CNamedSelectable(qint64 id, qint64 simulationId, qint64 viewerId, qint64 itemId, bool main)
        : CPlainSelectable(id, simulationId, viewerId, itemId, 1)
    {
        // Decides whether the deletion of this selectable concerns a filter at all:
        // deletedMainSelectable() expects a filter to go only with a main selectable.
        SetMainSelectable(main);
    }
};

// Records the colour and name notifications a data source receives.
class CRecordingSource : public CDataSource
{
public:
    // Only the filter id matters here: it decides which filter counts this source among its own.
    explicit CRecordingSource(qint64 dataFilterId) : CDataSource(-1, dataFilterId) {}
    void OnPropertyParameterChanged(const QString &key, const QString &parameter) override
    {
        // Notes the value held at the moment of the call, which proves that the filter stores the
        // new value in the source before notifying it. The base class is not called, so nothing
        // else reacts.
        heard.append(key + QLatin1Char(' ') + parameter + QLatin1Char(' ') + GetPropertyString(key, QString()));
    }
    QStringList heard;
};

class CRecordingDirectory : public IDataSourceDirectory
{
public:
    // Installs itself as the directory the filters ask for data sources, so it must be alive for
    // as long as a test changes filter properties.
    CRecordingDirectory() { SetDataSourceDirectory(this); }
    ~CRecordingDirectory() override
    {
        // Uninstalled first, so that nobody can ask for the sources while they are being deleted.
        SetDataSourceDirectory(nullptr);
        qDeleteAll(sources);
    }
    QVector<CDataSource *> GetAllDataSources() const override
    {
        // Copied one by one because a vector of derived pointers does not convert to a vector of
        // base pointers.
        QVector<CDataSource *> all;
        for (CRecordingSource *source : sources)
            all.append(source);
        return all;
    }
    // Owned by the directory, which deletes them in its destructor; tests only fill in the list.
    QVector<CRecordingSource *> sources;
};

// Stands for the main window: takes the filters' pick requests.
class CPickWindow : public QWidget
{
    Q_OBJECT
public:
    QVector<IMouseClickReceiver *> receivers;
public slots:
    // Null is recorded as well, since a null receiver is how a filter announces that it no longer
    // waits for a pick.
    void SlotMouseClickReceiver(IMouseClickReceiver *receiver) { receivers.append(receiver); }
};

class CFilterSimulation : public CPlainSimulation
{
public:
    // These tests need a simulation only for its name and id, so no item is made and the answer is
    // -1 whatever the arguments.
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

// An open simulation named as given, closed again by the destructor.
class COpenSimulation
{
public:
    explicit COpenSimulation(const QString &name)
    {
        auto *simulation = new CFilterSimulation;
        // The name is given before the simulation is added, so it is in place from the moment the
        // manager knows the simulation.
        simulation->SetName(name);
        id = CSimulationManager::Instance()->AddSimulation(simulation, kPropertyViewer);
    }
    // Closing by id works even if the test renamed the simulation in the meantime.
    ~COpenSimulation() { CSimulationManager::Instance()->CloseSimulationInViewer(id, kPropertyViewer); }
    qint64 id = -1;
};

// One set of range filters as a data row holds it. The vectors run in parallel: ranges.at(i) is
// the lower and upper bound for column ids.at(i), so both need the same length.
struct SRangeRow
{
    QVector<qint64> ids;
    QVector<QPointF> ranges;
};
} // namespace

// Lets QVariant store the struct, which addColumn and QFETCH depend on. The macro specialises a
// template of Qt's and therefore has to stand outside any namespace.
Q_DECLARE_METATYPE(SRangeRow)

class TestDataFilterProperties : public QObject
{
    Q_OBJECT

private slots:
    void commonSheet();
    void displayName_data();
    void displayName();
    void colorAndNameReachEverySource();
    void picks_data();
    void picks();
    void pickRequestsReachTheMainWindow();
    void rangeFilteringButton_data();
    void rangeFilteringButton();
    void rangeQuestionWithoutDialogs();
    void registration();
    void releaseDeletesWithTheLastUse();
    void deletedMainSelectable_data();
    void deletedMainSelectable();
    void simulationRenamed();
};

void TestDataFilterProperties::commonSheet()
{
    CTableDataFilter filter(1, DataFilter_ForceIntegration);
    // Entries are listed in sheet order and compared that way, so moving a property breaks the
    // test just as changing one does.
    QStringList expected{
        "General Information|TypeText|Type|0|Force / Moment Integration|ro||0||shown",
        "General Information|TotalSamples|Total Samples|0|<none>|ro||0||shown",
        "General Information|FilteredSamples|Filtered Samples|0|<none>|ro||0||shown",
        "General Information|RemainingSamples|Remaining Samples|0|<none>|ro||0||shown",
        "General Information|SelectedSamples|Selected Samples|0|<none>|ro||0||shown",
        "Filter|ExcludedSamples|Excluded Samples|5|0|ro||0|:/Icons/Delete.png|shown",
        "Filter|RangeFiltering|Range Filtering|5|0|ro||0|:/Icons/preferences.png|shown",
        "Hidden|Name|Name|0|<none>|ro||999999||hidden",
        "Hidden|Color|Color|2|#00aaff|ro||999999||hidden",
        "Hidden|IsVisible|IsVisible|7|0|ro||999999||hidden",
        "Hidden|SeriesCount|SeriesCount|0|1|ro||999999||hidden",
    };
    // The sheet always has room for 100 series, even though SeriesCount is 1. With the eleven
    // entries above, that makes 11 + 2 * 100 = 211 lines.
    for (int i = 0; i < 100; ++i) {
        // The marker occurs twice in each text, and one arg() call replaces both, giving
        // SeriesName0 as name and as label.
        expected << QStringLiteral("Hidden|SeriesName%1|SeriesName%1|0|<none>|ro||999999||hidden").arg(i)
                 << QStringLiteral("Hidden|SeriesColor%1|SeriesColor%1|2|#00aaff|ro||999999||hidden").arg(i);
    }
    QStringList sheet;
    for (const CDataProperty &p : filter.GetProperties())
        sheet << SheetLine(p);
    QCOMPARE(sheet, expected);
    // Of the three categories used in the sheet only this one is listed with an icon; Filter and
    // Hidden are absent from the common names.
    QCOMPARE(filter.GetCategoryNames(), QStringList{"General Information"});
    QCOMPARE(filter.GetCategoryIcons(), QStringList{":/Icons/Info.png"});
    QCOMPARE(filter.GetPropertyColor(QStringLiteral("Color"), Qt::black), QColor(0, 170, 255));
    // Having the hidden IsVisible entry does not mean that the filter can be shown or hidden.
    QVERIFY(!filter.SupportsVisibility());
}

void TestDataFilterProperties::displayName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("displayName");

    QTest::newRow("integration") << int(DataFilter_ForceIntegration) << QString() << true
                                 << QStringLiteral("Wing: Force / Moment Integration");
    // The type name is empty, but the simulation's name and the separator are still put in front,
    // which leaves a trailing blank.
    QTest::newRow("solution: empty type name") << int(DataFilter_Solution) << QString() << true
                                               << QStringLiteral("Wing: ");
    // A name of the filter's own replaces the whole composed text, including the simulation's
    // name.
    QTest::newRow("own name") << int(DataFilter_Flux) << QStringLiteral("Inlet flux") << true
                              << QStringLiteral("Inlet flux");
    QTest::newRow("own name, simulation closed") << int(DataFilter_Flux) << QStringLiteral("Inlet flux") << false
                                                 << QStringLiteral("Inlet flux");
    // With neither an own name nor an open simulation there is nothing to compose, and the result
    // is empty rather than the bare type name.
    QTest::newRow("simulation closed") << int(DataFilter_Flux) << QString() << false << QString();
}

void TestDataFilterProperties::displayName()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(bool, open);
    QFETCH(QString, displayName);

    COpenSimulation wing(QStringLiteral("Wing"));
    // An id 100 above the open simulation's is not that of an open one, which plays the closed
    // case.
    CTableDataFilter filter(open ? wing.id : wing.id + 100, DataFilterType_e(type));
    filter.SetPropertyValue(QStringLiteral("Name"), name);
    QCOMPARE(filter.GetDisplayName(), displayName);
}

void TestDataFilterProperties::colorAndNameReachEverySource()
{
    // The simulation must be open, because clearing the filter's name later falls back on a text
    // that begins with Wing.
    COpenSimulation wing(QStringLiteral("Wing"));
    // Needed before the filter is made: registering gives it id 1, the id the sources below refer
    // to.
    CTestFilterRegistry registry;
    auto *filter = new CTableDataFilter(wing.id, DataFilter_Flux, true);
    QCOMPARE(filter->GetId(), qint64(1));
    CRecordingDirectory directory;
    // The middle source belongs to filter 2 and serves as the control: nothing done to filter 1
    // may reach it.
    directory.sources = {new CRecordingSource(1), new CRecordingSource(2), new CRecordingSource(1)};
    QCOMPARE(filter->GetDataSources(),
             (QVector<CDataSource *>{directory.sources.at(0), directory.sources.at(2)}));

    // What the sources hold when the filter announces the change.
    QStringList atSignal;
    // Takes a snapshot of all three sources while the signal is being delivered. It shows the
    // order of the steps: the sources are updated first, and only then does the filter announce
    // the change.
    connect(filter, &CDataFilter::SignalPropertyParameterChanged, this,
            [&](qint64 id, const QString &name, const QString &parameter) {
                QStringList values;
                for (CRecordingSource *source : directory.sources)
                    values << source->GetPropertyString(name, QStringLiteral("-"));
                // The second arg() call fills its three markers in a single pass, so a percent
                // sign inside a name or value could not be mistaken for a marker.
                atSignal << QStringLiteral("%1 %2 %3: %4").arg(id).arg(name, parameter, values.join(QLatin1Char(',')));
            });

    filter->SetPropertyColor(QStringLiteral("Color"), QColor(1, 2, 3));
    filter->SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Inlet"));
    // Clearing the name does not clear it in the sources: they receive the display name instead,
    // here Wing: Flux Calculator.
    filter->SetPropertyValue(QStringLiteral("Name"), QString());
    // The same colour again changes nothing and says nothing.
    filter->SetPropertyColor(QStringLiteral("Color"), QColor(1, 2, 3));

    // Three changes give three lines, as setting the same colour again stays silent. The middle
    // source keeps its default colour and has no name, hence the dash.
    QCOMPARE(atSignal, (QStringList{"1 Color Value: #010203,#00aaff,#010203", "1 Name Value: Inlet,-,Inlet",
                                    "1 Name Value: Wing: Flux Calculator,-,Wing: Flux Calculator"}));
    const QStringList heard{"Color Value #010203", "Name Value Inlet", "Name Value Wing: Flux Calculator"};
    QCOMPARE(directory.sources.at(0)->heard, heard);
    QCOMPARE(directory.sources.at(1)->heard, QStringList());
    QCOMPARE(directory.sources.at(2)->heard, heard);

    // Another parameter of the colour property is handed on all the same.
    directory.sources.at(0)->SetPropertyColor(QStringLiteral("Color"), Qt::red);
    // The source was turned red behind the filter's back. Any notification about Color copies the
    // filter's colour again, whichever parameter it names, so the source returns to 1, 2, 3.
    filter->OnPropertyParameterChanged(QStringLiteral("Color"), QStringLiteral("Text"));
    QCOMPARE(directory.sources.at(0)->GetPropertyColor(QStringLiteral("Color"), Qt::black), QColor(1, 2, 3));
    // The snapshot lambda ran once more, for the Text parameter: three lines before, four now.
    QCOMPARE(atSignal.size(), 4);
}

void TestDataFilterProperties::picks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<qint64>("component");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("y");
    QTest::addColumn<bool>("notified");

    // Component -1 stores all three coordinates, separated by commas, in the target property.
    QTest::newRow("whole point") << QStringLiteral("Point1") << qint64(-1) << QStringLiteral("1.5,-2,3")
                                 << QStringLiteral("<none>") << true;
    // Component 1 is the second coordinate, counted from 0, so -2 is taken from (1.5, -2, 3).
    QTest::newRow("one coordinate") << QStringLiteral("Y") << qint64(1) << QStringLiteral("<none>")
                                    << QStringLiteral("-2") << true;
    QTest::newRow("no target") << QString() << qint64(-1) << QStringLiteral("<none>") << QStringLiteral("<none>")
                               << false;
    // The request is still announced and ended, but with no property of that name nothing is
    // stored and no change is signalled.
    QTest::newRow("unknown target") << QStringLiteral("Elsewhere") << qint64(-1) << QStringLiteral("<none>")
                                    << QStringLiteral("<none>") << false;
}

void TestDataFilterProperties::picks()
{
    QFETCH(QString, target);
    QFETCH(qint64, component);
    QFETCH(QString, point);
    QFETCH(QString, y);
    QFETCH(bool, notified);

    CTableDataFilter filter;
    // Gives the change signal an id that can be recognised in the checks below.
    filter.SetId(4);
    filter.SetProperty(CDataProperty(QStringLiteral("Line"), QStringLiteral("Point1"), QStringLiteral("Point 1"),
                                     DataPropertyLineEdit, QString()));
    filter.SetProperty(CDataProperty(QStringLiteral("Line"), QStringLiteral("Y"), QStringLiteral("Y"),
                                     DataPropertyLineEdit, QString()));
    QSignalSpy receivers(&filter, &CDataFilter::SignalMouseClickReceiver);
    QSignalSpy changes(&filter, &CDataFilter::SignalPropertyParameterChanged);

    if (!target.isEmpty())
        filter.RequestPick(target, component);
    // Only the position is stored; the 7, 8 and 9 of the second argument appear in no expected
    // value.
    filter.PointPicked(DVector3D(1.5, -2.0, 3.0), IVector3D(7, 8, 9));

    QList<IMouseClickReceiver *> announced;
    for (const QList<QVariant> &arguments : receivers)
        announced << arguments.at(0).value<IMouseClickReceiver *>();
    QList<IMouseClickReceiver *> expected;
    if (!target.isEmpty())
        expected << &filter;
    // A pick always ends with a null receiver, even when none was requested. With a request the
    // filter's own pointer precedes it.
    expected << nullptr;
    QCOMPARE(announced, expected);
    // The target is cleared by the pick, which is what makes a request good for a single point.
    QVERIFY(filter.GetPickTarget().isEmpty());
    QCOMPARE(filter.GetProperty(QStringLiteral("Point1")).GetString(QStringLiteral("Value"), QStringLiteral("<none>")),
             point);
    QCOMPARE(filter.GetProperty(QStringLiteral("Y")).GetString(QStringLiteral("Value"), QStringLiteral("<none>")), y);
    QCOMPARE(changes.count(), notified ? 1 : 0);
    if (notified)
        QCOMPARE(changes.at(0), (QList<QVariant>{qint64(4), target, QStringLiteral("Value")}));

    // A second pick without a new request stores nothing.
    filter.PointPicked(DVector3D(9.0, 9.0, 9.0), IVector3D());
    QCOMPARE(changes.count(), notified ? 1 : 0);
    // The second pick announced null once more, so the receivers grow by one although no property
    // changed.
    QCOMPARE(receivers.count(), expected.size() + 1);
}

void TestDataFilterProperties::pickRequestsReachTheMainWindow()
{
    // Made before the window is registered. The link to the main window is set up when a filter is
    // constructed, so this one never gets it.
    CTableDataFilter before;
    auto *window = new CPickWindow;
    CWidgetManager::Instance()->RegisterWidget(window, CWidgetManager::Widget_MainWindow);
    CTableDataFilter after;

    before.RequestPick(QStringLiteral("Name"), -1);
    QVERIFY(window->receivers.isEmpty());
    after.RequestPick(QStringLiteral("Name"), -1);
    after.PointPicked(DVector3D(), IVector3D());
    // The request sends the filter and the finished pick sends null; nothing from the earlier
    // filter is among them.
    QCOMPARE(window->receivers, (QVector<IMouseClickReceiver *>{&after, nullptr}));
    delete window;
}

void TestDataFilterProperties::rangeFilteringButton_data()
{
    QTest::addColumn<SRangeRow>("before");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<SRangeRow>("answer");
    QTest::addColumn<bool>("recounts");
    QTest::addColumn<SRangeRow>("after");

    // The starting point of most rows: column 0 from 1 to 4 and column 1 from 2 to 3.
    const SRangeRow two{{0, 1}, {QPointF(1.0, 4.0), QPointF(2.0, 3.0)}};
    const SRangeRow none;
    QTest::newRow("cancelled") << two << false << none << false << two;
    QTest::newRow("the same entries") << two << true << two << false << two;
    // Order and rounding do not count as a change: the entries are swapped and one bound is off by
    // 1e-13. The filter keeps its old entries in their old order and does not recount.
    QTest::newRow("the same, other order, fuzzily")
        << two << true << SRangeRow{{1, 0}, {QPointF(2.0, 3.0 + 1e-13), QPointF(1.0, 4.0)}} << false << two;
    QTest::newRow("one bound changed") << two << true << SRangeRow{{0, 1}, {QPointF(1.0, 4.0), QPointF(2.0, 3.5)}}
                                       << true << SRangeRow{{0, 1}, {QPointF(1.0, 4.0), QPointF(2.0, 3.5)}};
    // The same column may appear twice, so an extra entry for column 1 is a real change and both
    // entries are kept.
    QTest::newRow("an entry more") << two << true
                                   << SRangeRow{{0, 1, 1}, {QPointF(1.0, 4.0), QPointF(2.0, 3.0), QPointF(0.0, 1.0)}}
                                   << true
                                   << SRangeRow{{0, 1, 1}, {QPointF(1.0, 4.0), QPointF(2.0, 3.0), QPointF(0.0, 1.0)}};
    // The entry for column 0 runs from 4 down to 1 and is dropped, since its lower bound exceeds
    // its upper one. What remains differs from before, so the filter recounts.
    QTest::newRow("inverted entries dropped")
        << two << true << SRangeRow{{1, 0}, {QPointF(5.0, 6.0), QPointF(4.0, 1.0)}} << true
        << SRangeRow{{1}, {QPointF(5.0, 6.0)}};
    // Accepting an empty answer removes the filters, unlike cancelling, which keeps them.
    QTest::newRow("every entry removed") << two << true << none << true << none;
    QTest::newRow("none before, none after") << none << true << none << false << none;
}

void TestDataFilterProperties::rangeFilteringButton()
{
    QFETCH(SRangeRow, before);
    QFETCH(bool, accepted);
    QFETCH(SRangeRow, answer);
    QFETCH(bool, recounts);
    QFETCH(SRangeRow, after);

    CTableDataFilter filter;
    filter.SetId(9);
    filter.AddColumn(0, QStringLiteral("A"), {1.0, 2.0, 3.0, 4.0});
    filter.AddColumn(1, QStringLiteral("B"), {4.0, 3.0, 2.0, 1.0});
    filter.SetTable(4);
    for (int i = 0; i < before.ids.size(); ++i)
        filter.SetColumnRange(before.ids.at(i), before.ranges.at(i));
    // Read after the ranges are in place, so that recounts caused by the setup are not charged to
    // the button.
    const int recountsBefore = filter.recounts;

    // Answers come from a queue. In the cancelled row nothing is queued, and an empty queue counts
    // as cancelling.
    CScriptedFilterDialogs dialogs;
    if (accepted)
        dialogs.rangeAnswers.enqueue({answer.ids, answer.ranges});
    filter.OnPropertyButtonClicked(QStringLiteral("RangeFiltering"));

    // The question is asked exactly once and names the filter by its id.
    QCOMPARE(dialogs.asked, QStringList{"ranges 9"});
    // A recount happens once per accepted change, not once per entry, and not at all when the
    // entries are the same.
    QCOMPARE(filter.recounts, recountsBefore + (recounts ? 1 : 0));
    QCOMPARE(filter.GetRangeFilterColumnIds(), after.ids);
    QCOMPARE(filter.GetRangeFilterRanges(), after.ranges);
    // The button's property shows the number of range filters, so it must follow the entries that
    // were kept, not those in the answer.
    QCOMPARE(filter.GetPropertyInt(QStringLiteral("RangeFiltering"), -1), qint64(after.ids.size()));
}

void TestDataFilterProperties::rangeQuestionWithoutDialogs()
{
    // No dialogs are installed in this test, so every question goes unanswered.
    CTableDataFilter filter;
    filter.AddColumn(0, QStringLiteral("A"), {1.0, 2.0});
    filter.SetTable(2);
    filter.SetColumnRange(0, QPointF(0.0, 1.5));
    const int recounts = filter.recounts;
    // Nothing answers: cancelled.
    filter.OnPropertyButtonClicked(QStringLiteral("RangeFiltering"));
    QCOMPARE(filter.recounts, recounts);
    QCOMPARE(filter.GetRangeFilterColumnIds(), QVector<qint64>{0});
    // Filled beforehand to show that an unanswered question leaves the caller's list as it was.
    QVector<qint64> ids{5};
    QVector<QPointF> ranges{QPointF(1.0, 2.0)};
    QVERIFY(!AskRangeFilters(1, ids, ranges));
    QVERIFY(!AskColumns(SColumnQuestion(), ids));
    QVERIFY(!AskSelectables(SSelectableQuestion(), ids));
    QCOMPARE(ids, QVector<qint64>{5});
}

void TestDataFilterProperties::registration()
{
    // Asks to be registered while no registry is installed. That is allowed: the filter simply
    // keeps the id -1.
    CTableDataFilter loose(1, DataFilter_Flux, true);
    QCOMPARE(loose.GetId(), qint64(-1));

    CTestFilterRegistry registry;
    auto *first = new CTableDataFilter(1, DataFilter_Flux, true);
    auto *second = new CTableDataFilter(1, DataFilter_Tabular, true);
    // Passing false keeps the filter out of the registry even though one is installed now.
    CTableDataFilter unregistered(1, DataFilter_Flux, false);
    QCOMPARE(first->GetId(), qint64(1));
    QCOMPARE(second->GetId(), qint64(2));
    QCOMPARE(unregistered.GetId(), qint64(-1));
    QVERIFY(registry.Lists(first) && registry.Lists(second) && !registry.Lists(&unregistered));
    // Only the two registered filters reached the registry, each with a single add.
    QCOMPARE(registry.calls, (QStringList{"add", "add"}));
    QCOMPARE(first->GetSaveIndex(), qint64(-1));
    // Registering does not count as a use. A filter starts at 0, and its users increment the count
    // themselves.
    QCOMPARE(first->GetUseCount(), qint64(0));
}

void TestDataFilterProperties::releaseDeletesWithTheLastUse()
{
    CTestFilterRegistry registry;
    QPointer<CTableDataFilter> filter = new CTableDataFilter(1, DataFilter_Flux, true);
    filter->IncrementUseCount();
    filter->IncrementUseCount();
    filter->Release();
    QVERIFY(filter);
    QCOMPARE(filter->GetUseCount(), qint64(1));
    // Dropping from two uses to one must not reach the registry at all.
    QVERIFY(registry.calls.filter(QStringLiteral("delete")).isEmpty());
    filter->Release();
    QVERIFY(!filter);
    // The filter does not destroy itself directly; it asks the registry to delete it by id.
    QCOMPARE(registry.calls.last(), QStringLiteral("delete 1"));

    // Without a registry the last release deletes nothing.
    SetDataFilterRegistry(nullptr);
    // This filter lives on the stack, so the last release must not try to free it.
    CTableDataFilter loose;
    loose.IncrementUseCount();
    loose.Release();
    QCOMPARE(loose.GetUseCount(), qint64(0));
    // Puts the registry back in place for the rest of its lifetime, as the nullptr above had
    // replaced it for the whole program.
    SetDataFilterRegistry(&registry);
}

void TestDataFilterProperties::deletedMainSelectable_data()
{
    QTest::addColumn<qint64>("filterItem");
    QTest::addColumn<qint64>("viewer");
    QTest::addColumn<qint64>("simulation");
    QTest::addColumn<qint64>("item");
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("deleted");

    // The filter under test is always in simulation 1 and viewer 2. All of viewer, simulation and
    // item must match, and the selectable must be a main one; each of the next rows breaks one
    // condition.
    QTest::newRow("its main selectable") << qint64(5) << qint64(2) << qint64(1) << qint64(5) << true << true;
    QTest::newRow("not a main selectable") << qint64(5) << qint64(2) << qint64(1) << qint64(5) << false << false;
    QTest::newRow("another item") << qint64(5) << qint64(2) << qint64(1) << qint64(6) << true << false;
    QTest::newRow("another viewer") << qint64(5) << qint64(3) << qint64(1) << qint64(5) << true << false;
    QTest::newRow("another simulation") << qint64(5) << qint64(2) << qint64(4) << qint64(5) << true << false;
    // Both sides hold -1, but that means no item. Without this exception, a filter that belongs to
    // no item would go with any selectable that has none either.
    QTest::newRow("filter of no item") << qint64(-1) << qint64(2) << qint64(1) << qint64(-1) << true << false;
}

void TestDataFilterProperties::deletedMainSelectable()
{
    QFETCH(qint64, filterItem);
    QFETCH(qint64, viewer);
    QFETCH(qint64, simulation);
    QFETCH(qint64, item);
    QFETCH(bool, main);
    QFETCH(bool, deleted);

    CTestFilterRegistry registry;
    QPointer<CTableDataFilter> filter = new CTableDataFilter(1, DataFilter_CoordinateLine, true);
    filter->SetViewerId(2);
    filter->SetItemId(filterItem);
    // A bystander of the same kind, simulation and viewer that differs only by its item, 77; it
    // has to survive every row.
    QPointer<CTableDataFilter> other = new CTableDataFilter(1, DataFilter_CoordinateLine, true);
    other->SetViewerId(2);
    other->SetItemId(77);

    // Lives on the stack and is only listed with the manager, so taking it off the list is what
    // stands for its deletion.
    CNamedSelectable selectable(40, simulation, viewer, item, main);
    CSelectableManager::Instance()->AddSelectable(&selectable);
    CSelectableManager::Instance()->DeleteSelectable(&selectable, false);

    QCOMPARE(filter.isNull(), deleted);
    QVERIFY(other);
    // The filter is removed through the registry, with id 1 as the first one registered, and not
    // by a plain delete.
    QCOMPARE(registry.calls.contains(QStringLiteral("delete 1")), deleted);
}

void TestDataFilterProperties::simulationRenamed()
{
    COpenSimulation wing(QStringLiteral("Wing"));
    CTableDataFilter filter(wing.id);
    filter.SetId(2);
    // The common sheet has no SimulationName entry, so the test adds one for the filter to update.
    filter.SetProperty(CDataProperty::CreateText(QStringLiteral("Sample Source"), QStringLiteral("SimulationName"),
                                                 QStringLiteral("Simulation"), true, QStringLiteral("Not Set"),
                                                 QString(), 0));
    QSignalSpy changes(&filter, &CDataFilter::SignalPropertyParameterChanged);

    // The id of another simulation is ignored, even though this filter has a name to fill in.
    filter.SlotSimulationNameChanged(wing.id + 1);
    QCOMPARE(changes.count(), 0);
    filter.SlotSimulationNameChanged(wing.id);
    // The slot carries only an id; the filter looks up the current name itself.
    QCOMPARE(filter.GetPropertyString(QStringLiteral("SimulationName"), QString()), QStringLiteral("Wing"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0), (QList<QVariant>{qint64(2), QStringLiteral("SimulationName"), QStringLiteral("Value")}));

    CSimulationManager::Instance()->GetSimulation(wing.id)->SetName(QStringLiteral("Tail"));
    filter.SlotSimulationNameChanged(wing.id);
    QCOMPARE(filter.GetPropertyString(QStringLiteral("SimulationName"), QString()), QStringLiteral("Tail"));
    // The name is already Tail, so the repeated notice stores and signals nothing. The count stays
    // at 2, one for Wing and one for Tail.
    filter.SlotSimulationNameChanged(wing.id);
    QCOMPARE(changes.count(), 2);
}

QTEST_MAIN(TestDataFilterProperties)
#include "tst_datafilterproperties.moc"
