/*
 * Checks the reader and writer of restart files byte for byte. The builders in the anonymous
 * namespace make one three-pane session twice, as raw bytes and as structs, so that writing is
 * compared with the bytes and reading with the values. Other builders put a spoiled pane layout or
 * a spoiled file tail into an otherwise valid file, so that a chosen check has to refuse it. Data
 * functions feed rows to the test of the same name, which compares the returned code and, for
 * malformed complete files, a part of the reason text.
 */
#include "restartbytes.h"

#include "frame/restartfile.h"

#include <QtTest>

#include <limits>

namespace
{
// Three 3-D panes on viewers 1, 1, 2 (an Instance split, then a Copy split)
// and an analysis pane next to the third; one simulation in both viewers.
QByteArray ThreePaneBlob()
{
    // After the sizes a leaf takes kind, pane id, viewer id and a value. Kind 0 is a 3-D pane and
    // kind 2 an analysis pane, so this split puts 3-D pane 3 on viewer 2 beside analysis pane 4.
    const QByteArray inner = SplitBlob(1, {30, 30}, LeafBlob(1, {30}, 0, 3, 2, 2), LeafBlob(1, {30}, 2, 4, 3, -1));
    const QByteArray right = SplitBlob(2, {20, 20}, LeafBlob(1, {20}, 0, 2, 1, 1), inner);
    return SplitBlob(1, {50, 60}, LeafBlob(1, {50}, 0, 1, 1, 1), right);
}

// The fields must stand in the order the writer uses. Pane ids 1 to 4 are taken, so the next id is
// 5; two viewer ids are followed by two viewer records, and the count 3 by a camera state for each
// 3-D pane. Array("") and Null() are not interchangeable: readThreePanes expects the first back as
// empty but not null, the second as null.
QByteArray ThreePaneFile(double version = 1.7)
{
    return CBytes()
        .F64(version)
        .Array("filters")
        .Array("")
        .I64(5)
        .Array(ThreePaneBlob())
        .Int64s({1, 2})
        .Array(ViewerRecord({{5, "s1", "disp 1"}}))
        .Array(ViewerRecord({{5, "s1", "disp 2"}}))
        .I64(3)
        .Array("cam1")
        .Array("cam2")
        .Array("cam3")
        .I64(1)
        .Null()
        .Bytes();
}

// A leaf is a layout with one pane and no children; it still carries its own orientation and
// sizes, as the blob does.
SPaneLayout Leaf(qint64 orientation, QList<int> sizes, SRestartPane pane)
{
    SPaneLayout layout;
    layout.orientation = orientation;
    layout.sizes = sizes;
    layout.panes = {pane};
    return layout;
}

SPaneLayout Split(qint64 orientation, QList<int> sizes, SPaneLayout first, SPaneLayout second)
{
    SPaneLayout layout;
    layout.orientation = orientation;
    layout.sizes = sizes;
    layout.children = {first, second};
    return layout;
}

// The struct twin of ThreePaneFile. writeThreePanes compares the two byte for byte, so a value
// changed here has to change there and in ThreePaneBlob as well.
SCompleteRestart ThreePaneRestart()
{
    SCompleteRestart restart;
    restart.dataFilters = "filters";
    // An empty array that is not null; a default QByteArray() would be null, which is what
    // analysisReferences holds below to match Null() in the bytes.
    restart.analyzeItems = QByteArray("");
    restart.nextPaneId = 5;
    const SPaneLayout inner =
        Split(1, {30, 30}, Leaf(1, {30}, {0, 3, 2, 2}), Leaf(1, {30}, {2, 4, 3, -1}));
    restart.layout =
        Split(1, {50, 60}, Leaf(1, {50}, {0, 1, 1, 1}), Split(2, {20, 20}, Leaf(1, {20}, {0, 2, 1, 1}), inner));
    restart.viewerIds = {1, 2};
    restart.viewers = {{{5, "s1", "disp 1"}}, {{5, "s1", "disp 2"}}};
    restart.oglStates = {"cam1", "cam2", "cam3"};
    restart.analysisReferences = {QByteArray()};
    return restart;
}

// The time of the view follows the camera; an older build's file ends there.
QByteArray SimulationFile(double version = 1.7, bool withTime = true)
{
    // The trailing -1.0 is the time written when none was set: simulationFile leaves the time out
    // of its struct and still expects these bytes.
    CBytes bytes;
    bytes.F64(version).I64(3).Array("ref").Array("state").Array("camera");
    if (withTime)
        bytes.F64(-1.0);
    return bytes.Bytes();
}

// The complete file around a pane layout blob that holds one 3-D pane of viewer 1.
QByteArray FileWithBlob(const QByteArray &blob, qint64 nextPaneId = 2)
{
    // A pane id has to lie below nextPaneId, so the default of 2 fits a blob whose single pane has
    // id 1. Blobs with higher ids must pass a larger value, or the id check may refuse them before
    // the check under test.
    return CBytes()
        .F64(1.7)
        .Array("")
        .Array("")
        .I64(nextPaneId)
        .Array(blob)
        .Int64s({1})
        .Array(ViewerRecord({}))
        .I64(1)
        .Array("cam")
        .I64(0)
        .Bytes();
}

// Gives kind:id:viewer:value for each pane in the order CollectPanes returns them, so one string
// comparison covers both the values and the order.
QString PaneList(const SPaneLayout &layout)
{
    QStringList panes;
    for (const SRestartPane &pane : RestartFile::CollectPanes(layout))
        panes << QStringLiteral("%1:%2:%3:%4").arg(pane.kind).arg(pane.paneId).arg(pane.viewerId).arg(pane.value);
    return panes.join(QLatin1Char(' '));
}

// Each level wraps the blob so far as the first child of a new split and adds an analysis pane as
// the second. Depth 3 gives panes 1, 2, 3 and 4, so the highest id is depth + 1. The innermost
// pane is the one 3-D pane, without which the file would be refused for another reason.
QByteArray Nested(int depth)
{
    QByteArray blob = LeafBlob(1, {}, 0, 1, 1, 1);
    for (int level = 0; level < depth; ++level)
        blob = SplitBlob(2, {}, blob, LeafBlob(1, {}, 2, level + 2, 3, -1));
    return blob;
}
} // namespace

class TestRestartFile : public QObject
{
    Q_OBJECT

private slots:
    void writeSinglePane();
    void writeThreePanes();
    void readThreePanes();
    void simulationFile();
    void versions_data();
    void versions();
    void everyCutPointRefused_data();
    void everyCutPointRefused();
    void malformedComplete_data();
    void malformedComplete();
    void nestingWithinLimit();
    void viewTimes_data();
    void viewTimes();
};

// The pane layout and the viewer record are spelled out here in plain numbers rather than through
// LeafBlob and ViewerRecord, so a mistake shared by those helpers and the reader would still show.
void TestRestartFile::writeSinglePane()
{
    SCompleteRestart restart;
    restart.dataFilters = QByteArray("");
    restart.analyzeItems = QByteArray("");
    restart.nextPaneId = 2;
    restart.layout = Leaf(1, {640}, {0, 1, 1, 1});
    restart.viewerIds = {1};
    // One viewer without simulations. Its record is two zeros: the count of entries and the count
    // of view times.
    restart.viewers = {{}};
    restart.oglStates = {"camera"};
    const QByteArray expected = CBytes()
                                    .F64(1.7)
                                    .Array("")
                                    .Array("")
                                    .I64(2)
                                    .Array(CBytes().I64(1).Ints({640}).I64(1).I64(0).I64(1).I64(1).I64(1).Bytes())
                                    .Int64s({1})
                                    .Array(CBytes().I64(0).I64(0).Bytes())
                                    .I64(1)
                                    .Array("camera")
                                    .I64(0)
                                    .Bytes();
    QCOMPARE(RestartFile::WriteComplete(restart), expected);
}

void TestRestartFile::writeThreePanes()
{
    QCOMPARE(RestartFile::WriteComplete(ThreePaneRestart()), ThreePaneFile());
    // The layout is also compared alone, since in the file it is only one length-prefixed array
    // among many.
    QCOMPARE(RestartFile::WritePaneLayout(ThreePaneRestart().layout), ThreePaneBlob());
}

void TestRestartFile::readThreePanes()
{
    SCompleteRestart restart;
    QString reason;
    QCOMPARE(RestartFile::ReadComplete(ThreePaneFile(), restart, reason), RestartRead_Ok);
    QCOMPARE(restart.version, 1.7);
    QCOMPARE(restart.dataFilters, QByteArray("filters"));
    // Empty must not turn into null on the way through; the analysis reference at the end checks
    // the opposite case.
    QVERIFY(!restart.analyzeItems.isNull());
    QCOMPARE(restart.nextPaneId, qint64(5));
    // First child before second, depth first: pane 1 from the outer split, pane 2 from the right
    // one, then 3 and 4 from the innermost.
    QCOMPARE(PaneList(restart.layout), QStringLiteral("0:1:1:1 0:2:1:1 0:3:2:2 2:4:3:-1"));
    QCOMPARE(restart.layout.children.at(1).orientation, qint64(2));
    QCOMPARE(restart.layout.sizes, QList<int>({50, 60}));
    QCOMPARE(restart.viewerIds, QList<qint64>({1, 2}));
    QCOMPARE(restart.viewers.size(), 2);
    // Both viewers show simulation 5, each with a display state of its own, so mixing up the
    // records would give "disp 1" here.
    QCOMPARE(restart.viewers.at(1).first().displayState, QByteArray("disp 2"));
    QCOMPARE(restart.viewers.at(1).first().moduleId, qint64(5));
    QCOMPARE(restart.oglStates, QVector<QByteArray>({"cam1", "cam2", "cam3"}));
    QCOMPARE(restart.analysisReferences.size(), 1);
    QVERIFY(restart.analysisReferences.first().isNull());
}

void TestRestartFile::simulationFile()
{
    SSimulationRestart restart;
    restart.simulation = {3, "ref", "state"};
    restart.camera = "camera";
    QCOMPARE(RestartFile::WriteSimulation(restart), SimulationFile());

    SSimulationRestart read;
    QString reason;
    QCOMPARE(RestartFile::ReadSimulation(SimulationFile(), read, reason), RestartRead_Ok);
    QCOMPARE(read.simulation.moduleId, qint64(3));
    QCOMPARE(read.simulation.reference, QByteArray("ref"));
    QCOMPARE(read.simulation.displayState, QByteArray("state"));
    QCOMPARE(read.camera, QByteArray("camera"));
}

void TestRestartFile::versions_data()
{
    QTest::addColumn<double>("version");
    // The result travels as an int, so the enum needs no registration as a meta type.
    QTest::addColumn<int>("expected");
    QTest::newRow("1.7") << 1.7 << int(RestartRead_Ok);
    QTest::newRow("1.0 is read") << 1.0 << int(RestartRead_Ok);
    QTest::newRow("1.8 is too new") << 1.8 << int(RestartRead_TooNew);
    // NaN compares false with every number, so a plain "greater than 1.7" test would let it pass.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << int(RestartRead_Malformed);
    // Infinity is greater than 1.7 and would count as too new if the reader did not test for
    // finite values first.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << int(RestartRead_Malformed);
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << int(RestartRead_Malformed);
}

void TestRestartFile::versions()
{
    QFETCH(double, version);
    QFETCH(int, expected);
    SCompleteRestart complete;
    SSimulationRestart simulation;
    QString reason;
    // Both file kinds follow the same version rule, so one table serves the two readers.
    QCOMPARE(int(RestartFile::ReadComplete(ThreePaneFile(version), complete, reason)), expected);
    QCOMPARE(int(RestartFile::ReadSimulation(SimulationFile(version), simulation, reason)), expected);
}

void TestRestartFile::everyCutPointRefused_data()
{
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << true;
    QTest::newRow("simulation") << false;
}

void TestRestartFile::everyCutPointRefused()
{
    QFETCH(bool, complete);
    const QByteArray golden = complete ? ThreePaneFile() : SimulationFile();
    // A simulation file that ends where an older build's did is whole.
    const int older = complete ? -1 : SimulationFile(1.7, false).size();
    // Tries every proper prefix, from the empty file to one byte short of whole. For a complete
    // file older is -1, which no length equals, so nothing is skipped there.
    for (int length = 0; length < golden.size(); ++length) {
        if (length == older)
            continue;
        QString reason;
        SCompleteRestart restart;
        SSimulationRestart simulation;
        const RestartRead_e read = complete ? RestartFile::ReadComplete(golden.left(length), restart, reason)
                                            : RestartFile::ReadSimulation(golden.left(length), simulation, reason);
        // A refusal without a reason fails too, as the user would be told nothing.
        if (read != RestartRead_Malformed || reason.isEmpty())
            QFAIL(qPrintable(QStringLiteral("a cut at %1 bytes was accepted").arg(length)));
    }
}

void TestRestartFile::malformedComplete_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray ogl = LeafBlob(1, {10}, 0, 1, 1, 1);
    QTest::newRow("child count 0") << FileWithBlob(CBytes().I64(1).Ints({}).I64(0).Bytes())
                                   << QStringLiteral("holds 0 children");
    // The three children also share pane id 1, yet the reason must name the count, so the count is
    // checked before the children are compared.
    QTest::newRow("child count 3") << FileWithBlob(CBytes().I64(1).Ints({}).I64(3).Raw(ogl).Raw(ogl).Raw(ogl).Bytes())
                                   << QStringLiteral("holds 3 children");
    QTest::newRow("child count 2^40") << FileWithBlob(CBytes().I64(1).Ints({}).I64(qint64(1) << 40).Bytes())
                                      << QStringLiteral("holds 1099511627776 children");
    // Claims 2147483647 sizes and supplies one. The count has to be measured against the bytes
    // left before it is used to reserve memory or to loop.
    QTest::newRow("size count past the end")
        << FileWithBlob(CBytes().I64(1).U32(0x7FFFFFFF).I32(1).Bytes()) << QStringLiteral("sizes is cut short");
    QTest::newRow("orientation 3") << FileWithBlob(LeafBlob(3, {}, 0, 1, 1, 1)) << QStringLiteral("orientation 3");
    QTest::newRow("pane kind 1") << FileWithBlob(LeafBlob(1, {}, 1, 1, 1, 1)) << QStringLiteral("pane kind 1");
    // The ids run up to 201 and the next id is 300, so the depth is the fault that remains.
    QTest::newRow("nested too deep") << FileWithBlob(Nested(200), 300) << QStringLiteral("nest deeper");
    // A 3-D pane and an analysis pane both have id 1: ids are unique across the kinds.
    QTest::newRow("duplicate pane ids")
        << FileWithBlob(SplitBlob(1, {}, ogl, LeafBlob(1, {}, 2, 1, 3, -1))) << QStringLiteral("appears twice");
    // Ids run from 1 to the next id less one. With a next id of 1 that range is "1 to 0", so no
    // pane fits.
    QTest::newRow("pane id not below the next")
        << FileWithBlob(ogl, 1) << QStringLiteral("outside 1 to 0");
    // From the largest qint64 the counter could not be raised for another pane without overflow.
    QTest::newRow("next pane id at the top")
        << FileWithBlob(ogl, std::numeric_limits<qint64>::max()) << QStringLiteral("out of range");
    QTest::newRow("no 3-D pane") << FileWithBlob(LeafBlob(1, {}, 2, 1, 1, -1)) << QStringLiteral("no 3-D pane");
    QTest::newRow("negative viewer id") << FileWithBlob(LeafBlob(1, {}, 0, 1, -1, 1))
                                        << QStringLiteral("viewer id -1");

    // A valid file up to the pane layout, which puts pane 1 on viewer 1. The viewer ids and
    // everything after them come raw from the row.
    const auto file = [](const QByteArray &viewerIds, const QByteArray &tail) {
        return CBytes()
            .F64(1.7)
            .Array("")
            .Array("")
            .I64(2)
            .Array(LeafBlob(1, {}, 0, 1, 1, 1))
            .Raw(viewerIds)
            .Raw(tail)
            .Bytes();
    };
    // A correct ending, one camera state and no analysis panes, for rows whose fault lies before
    // it.
    const QByteArray panes = CBytes().I64(1).Array("cam").I64(0).Bytes();
    QTest::newRow("viewer without a pane")
        << file(CBytes().Int64s({7}).Bytes(), CBytes().Array(ViewerRecord({})).Raw(panes).Bytes())
        << QStringLiteral("viewer 7 has no 3-D pane");
    // Two records go with the two ids, so the repeated id is the fault and not a missing record.
    QTest::newRow("viewer listed twice")
        << file(CBytes().Int64s({1, 1}).Bytes(),
                CBytes().Array(ViewerRecord({})).Array(ViewerRecord({})).Raw(panes).Bytes())
        << QStringLiteral("listed twice");
    QTest::newRow("viewer id count past the end")
        << file(CBytes().U32(0x10000000).Bytes(), QByteArray()) << QStringLiteral("viewer ids is cut short");
    QTest::newRow("simulation count 2^40")
        << file(CBytes().Int64s({1}).Bytes(), CBytes().Array(CBytes().I64(qint64(1) << 40).Bytes()).Raw(panes).Bytes())
        << QStringLiteral("exceeds the bytes left");
    QTest::newRow("negative simulation count")
        << file(CBytes().Int64s({1}).Bytes(), CBytes().Array(CBytes().I64(-1).Bytes()).Raw(panes).Bytes())
        << QStringLiteral("is negative");
    // The reference claims 100 bytes, but only the four bytes of the next length are left in the
    // record.
    QTest::newRow("simulation entry past its record")
        << file(CBytes().Int64s({1}).Bytes(),
                CBytes().Array(CBytes().I64(1).I64(5).U32(100).U32(0).Bytes()).Raw(panes).Bytes())
        << QStringLiteral("simulation entry is cut short");
    QTest::newRow("3-D pane count 2^40")
        << file(CBytes().Int64s({1}).Bytes(), CBytes().Array(ViewerRecord({})).I64(qint64(1) << 40).Bytes())
        << QStringLiteral("3-D pane count (1099511627776) exceeds");
    QTest::newRow("analysis pane count past the end")
        << file(CBytes().Int64s({1}).Bytes(),
                CBytes().Array(ViewerRecord({})).I64(1).Array("cam").I64(3).Null().Bytes())
        << QStringLiteral("analysis pane count (3) exceeds");
    // The length is 4294967280 unsigned. Taken as a signed 32-bit number it would be -16 and slip
    // past a "longer than the rest" test.
    QTest::newRow("byte array longer than the file")
        << file(CBytes().Int64s({1}).Bytes(), CBytes().U32(0xFFFFFFF0u).Bytes())
        << QStringLiteral("viewer record is cut short");
}

void TestRestartFile::malformedComplete()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    SCompleteRestart restart;
    QString why;
    QCOMPARE(RestartFile::ReadComplete(bytes, restart, why), RestartRead_Malformed);
    // Matching part of the reason shows that the intended check refused the file, not some other
    // one that happened to fire first.
    QVERIFY2(why.contains(reason), qPrintable(why));
}

void TestRestartFile::nestingWithinLimit()
{
    SCompleteRestart restart;
    QString reason;
    // Up to the limit is accepted, one level more is refused. The next id of 100 must stay above
    // the highest pane id, which is the depth plus one; raise it if the limit ever comes near.
    QCOMPARE(RestartFile::ReadComplete(FileWithBlob(Nested(RestartFile::kMaxSplitterDepth), 100), restart, reason),
             RestartRead_Ok);
    // Each split adds one analysis pane to the single innermost 3-D pane, hence the limit plus
    // one.
    QCOMPARE(RestartFile::CollectPanes(restart.layout).size(), RestartFile::kMaxSplitterDepth + 1);
    QCOMPARE(RestartFile::ReadComplete(FileWithBlob(Nested(RestartFile::kMaxSplitterDepth + 1), 100), restart,
                                       reason),
             RestartRead_Malformed);
}

void TestRestartFile::viewTimes_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("read");
    QTest::addColumn<QVector<double>>("times");
    // 2.0 and 0.25 are exact in binary, so the times can be compared for equality after reading.
    const QVector<SEntryBytes> entries{{5, "a", "sa", 2.0}, {6, "b", "sb", 0.25}};
    QTest::newRow("with times") << ViewerRecord(entries) << int(RestartRead_Ok) << QVector<double>{2.0, 0.25};
    // A record that ends after its entries has no list of times, and each entry then reads as
    // -1.0.
    QTest::newRow("older build") << ViewerRecord(entries, false) << int(RestartRead_Ok)
                                 << QVector<double>{-1.0, -1.0};
    // If the list is there, its count must match the entries: one time for two entries is refused.
    QTest::newRow("fewer times than entries")
        << CBytes().Raw(ViewerRecord(entries, false)).I64(1).F64(2.0).Bytes() << int(RestartRead_Malformed)
        << QVector<double>();
    QTest::newRow("time cut short") << ViewerRecord(entries).left(ViewerRecord(entries).size() - 3)
                                    << int(RestartRead_Malformed) << QVector<double>();
}

void TestRestartFile::viewTimes()
{
    QFETCH(QByteArray, record);
    QFETCH(int, read);
    QFETCH(QVector<double>, times);
    QVector<SRestartSimulation> simulations;
    QString reason;
    QCOMPARE(int(RestartFile::ReadViewerRecord(record, simulations, reason)), read);
    // Refused rows carry an empty list of times, so the test has to leave before times.first() is
    // called.
    if (read != RestartRead_Ok) {
        QVERIFY(!reason.isEmpty());
        return;
    }
    QVector<double> shown;
    for (const SRestartSimulation &simulation : simulations)
        shown.append(simulation.time);
    // The older record is not compared after rewriting, because the writer adds the list of times
    // that it lacks.
    QCOMPARE(shown, times);
    // Written again, a record with times is the same bytes.
    if (times.first() >= 0.0)
        QCOMPARE(RestartFile::WriteViewerRecord(simulations), record);

    SSimulationRestart restart;
    restart.simulation = {3, "ref", "state", 4.5};
    restart.camera = "camera";
    SSimulationRestart back;
    QCOMPARE(RestartFile::ReadSimulation(RestartFile::WriteSimulation(restart), back, reason), RestartRead_Ok);
    QCOMPARE(back.simulation.time, 4.5);
    // back still holds 4.5 from the read before, so this also shows that a file without a time
    // resets the field instead of leaving it.
    QCOMPARE(RestartFile::ReadSimulation(SimulationFile(1.7, false), back, reason), RestartRead_Ok);
    QCOMPARE(back.simulation.time, -1.0);
}

// Runs on a QCoreApplication, so no display or platform plugin is needed.
QTEST_GUILESS_MAIN(TestRestartFile)
#include "tst_restartfile.moc"
