// The unstructured block's display in one viewer: its boundary conditions'
// states as bytes (read whole and checked before anything changes) and as
// the display file's JSON, with the selectables no entry names deleted.

#include "unsfixture.h"
#include "unstestsimulation.h"

#include "modules/unstructured/unstructuredbcselectable.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// Each test starts from a new simulation holding one block on a box grid, with boundary conditions
// 1, 2 and 3 and a selectable for each of them in both viewers. A test saves one viewer's display,
// or packs a record by hand with DisplayBytes, loads it and then reads the survivors through Shown
// and IdsOf. The second viewer serves either as the target of a round trip or as the witness that
// a load touches only the viewer it was given.
const qint64 kShownViewer = 81;
const qint64 kOtherShownViewer = 82;

// A display record of pairs (boundary-condition id, state bytes).
QByteArray DisplayBytes(qint64 count, const QVector<QPair<qint64, QByteArray>> &pairs)
{
    // QDataStream writes the count and each id as 8 bytes and each state as a 4-byte length
    // followed by its bytes. The count is written as given, not taken from the pairs, so a test
    // can make it disagree with them.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << count;
    for (const auto &pair : pairs)
        out << pair.first << pair.second;
    return bytes;
}

QVector<qint64> IdsOf(const QList<CUnstructuredBCSelectable *> &selectables)
{
    QVector<qint64> ids;
    for (const CUnstructuredBCSelectable *s : selectables)
        ids.append(s->GetBCIndex());
    return ids;
}
} // namespace

class TestUnsBlockDisplay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bytesRoundTrip();
    void bytesLayout();
    void bytesApplied_data();
    void bytesApplied();
    void corruptBytesChangeNothing_data();
    void corruptBytesChangeNothing();
    void refusedStateStops();
    void anyViewer();
    void jsonRoundTrip();
    void jsonApplied_data();
    void jsonApplied();

private:
    // The viewer's selectables in the order of the block's condition ids, so that with all three
    // present at(0) belongs to id 1 and at(2) to id 3. After a deletion the positions move up,
    // which is why the tests then compare ids instead.
    QList<CUnstructuredBCSelectable *> Shown(qint64 viewerId) const;

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Not deleted here: cleanup only clears the pointer, after m_shown has been reset.
    CUnsTestSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    CUnsBlock *m_block = nullptr;
};

void TestUnsBlockDisplay::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CUnsTestSimulation;
    // Both viewers have to exist before CreateSelectables below, since the tests expect
    // selectables in each of them.
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kShownViewer, kOtherShownViewer});
    const QString path = m_dir->filePath(QStringLiteral("box.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    m_block = m_simulation->Block(m_simulation->CreateItem(0, -1, false, -1, -1, 0));
    m_block->SetGridAbsoluteFileName(path);
    m_block->RegisterGrid();
    // The ids follow the order of adding: wall is 1, inlet 2 and side 3. The tests rely on these
    // numbers.
    for (const char *name : {"wall", "inlet", "side"})
        m_block->AddBC(QString::fromLatin1(name), 0, false);
    m_block->CreateSelectables(-1);
}

void TestUnsBlockDisplay::cleanup()
{
    // The shown viewers go first and the directory with the grid file last, the reverse of init.
    m_shown.reset();
    m_simulation = nullptr;
    m_block = nullptr;
    m_dir.reset();
}

QList<CUnstructuredBCSelectable *> TestUnsBlockDisplay::Shown(qint64 viewerId) const
{
    QList<CUnstructuredBCSelectable *> shown;
    for (qint64 id : m_block->GetBCIds())
        shown += m_block->GetBCSelectables(viewerId, id);
    return shown;
}

void TestUnsBlockDisplay::bytesRoundTrip()
{
    // Each condition gets a different change, so a state loaded into the wrong selectable shows up
    // in the checks below.
    Shown(kShownViewer).at(1)->SetDisplayType(2, false);
    Shown(kShownViewer).at(2)->SetVisible(false, false);
    Shown(kShownViewer).at(0)->SetShadeColor(QColor(4, 5, 6), false);
    const QByteArray saved = m_block->SaveDisplayState(kShownViewer);
    QVERIFY(m_block->LoadDisplayState(saved, kOtherShownViewer, 1.7));
    QCOMPARE(Shown(kOtherShownViewer).at(0)->GetShadeColor(), QColor(4, 5, 6));
    // Id 1 had only its colour changed, so its display type must still be 1 and not the 2 given to
    // id 2.
    QCOMPARE(Shown(kOtherShownViewer).at(0)->GetDisplayType(), 1);
    QCOMPARE(Shown(kOtherShownViewer).at(1)->GetDisplayType(), 2);
    QVERIFY(Shown(kOtherShownViewer).at(1)->IsVisible(false));
    QVERIFY(!Shown(kOtherShownViewer).at(2)->IsVisible(false));
}

void TestUnsBlockDisplay::bytesLayout()
{
    const QList<CUnstructuredBCSelectable *> shown = Shown(kShownViewer);
    // Compares with a record packed by hand: the count 3, then the pairs by ascending id. A
    // changed layout fails here even if saving and loading still agree with each other.
    const QByteArray expected = DisplayBytes(3, {{1, shown.at(0)->SaveState()},
                                                 {2, shown.at(1)->SaveState()},
                                                 {3, shown.at(2)->SaveState()}});
    QCOMPARE(m_block->SaveDisplayState(kShownViewer), expected);
}

// Which boundary conditions the bytes name (0 for one the block lacks) and
// which keep their selectable afterwards.
void TestUnsBlockDisplay::bytesApplied_data()
{
    QTest::addColumn<QVector<qint64>>("named");
    QTest::addColumn<QVector<qint64>>("kept");
    // A count of zero is a valid record and deletes every selectable, unlike the empty byte array,
    // which is refused.
    QTest::newRow("none: every one goes") << QVector<qint64>() << QVector<qint64>();
    QTest::newRow("all") << QVector<qint64>{1, 2, 3} << QVector<qint64>{1, 2, 3};
    QTest::newRow("unmentioned go") << QVector<qint64>{3} << QVector<qint64>{3};
    // Id 77 belongs to no condition and does not fail the load; 2 is still applied, while 1 and 3
    // go because they are not named.
    QTest::newRow("unknown id skipped") << QVector<qint64>{77, 2} << QVector<qint64>{2};
}

void TestUnsBlockDisplay::bytesApplied()
{
    QFETCH(QVector<qint64>, named);
    QFETCH(QVector<qint64>, kept);
    // One valid state serves every pair, since this test is about the ids alone.
    const QByteArray state = Shown(kShownViewer).first()->SaveState();
    QVector<QPair<qint64, QByteArray>> pairs;
    for (qint64 id : named)
        pairs.append({id, state});
    QVERIFY(m_block->LoadDisplayState(DisplayBytes(pairs.size(), pairs), kShownViewer, 1.7));
    QCOMPARE(IdsOf(Shown(kShownViewer)), kept);
    // The other viewer keeps its own.
    QCOMPARE(IdsOf(Shown(kOtherShownViewer)), (QVector<qint64>{1, 2, 3}));
}

void TestUnsBlockDisplay::corruptBytesChangeNothing_data()
{
    const QByteArray state = QByteArray(8, '\0');
    QTest::addColumn<QByteArray>("bytes");
    // The whole record is 8 + 2 * (8 + 4 + 8) = 48 bytes. Cutting it to 5 ends inside the count;
    // cutting off 3 leaves the second state 5 of its 8 bytes, after a first pair that is complete.
    const QByteArray whole = DisplayBytes(2, {{1, state}, {2, state}});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("count cut short") << whole.left(5);
    QTest::newRow("second pair cut short") << whole.left(whole.size() - 3);
    QTest::newRow("negative count") << DisplayBytes(-1, {});
    // Claims 2^40 pairs but carries one, so the count cannot be believed before it is compared
    // with the bytes present.
    QTest::newRow("count beyond the bytes") << DisplayBytes(Q_INT64_C(1) << 40, {{1, state}});
    QByteArray longState = DisplayBytes(1, {});
    // Append puts the id and the length behind the 8 count bytes already there. The length
    // announces about 2 GB, and no state byte follows.
    QDataStream out(&longState, QIODevice::WriteOnly | QIODevice::Append);
    out << qint64(1) << quint32(0x7ffffff0);
    QTest::newRow("state length beyond the bytes") << longState;
}

void TestUnsBlockDisplay::corruptBytesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    // Gives id 2 a type other than the initial 1, so a failed load that reset the display would
    // also be caught.
    Shown(kShownViewer).at(1)->SetDisplayType(2, false);
    const QByteArray before = m_block->SaveDisplayState(kShownViewer);
    QVERIFY(!m_block->LoadDisplayState(bytes, kShownViewer, 1.7));
    QCOMPARE(m_block->SaveDisplayState(kShownViewer), before);
    QCOMPARE(IdsOf(Shown(kShownViewer)), (QVector<qint64>{1, 2, 3}));
}

// A state its selectable refuses ends the load: nothing is deleted.
void TestUnsBlockDisplay::refusedStateStops()
{
    const QByteArray good = Shown(kShownViewer).first()->SaveState();
    // The first state is acceptable and the second is not. Id 3, which the record does not name,
    // must survive too, so the deletion may only start once every state has been accepted.
    const QByteArray bytes = DisplayBytes(2, {{1, good}, {2, QByteArray("no state")}});
    QVERIFY(!m_block->LoadDisplayState(bytes, kShownViewer, 1.7));
    QCOMPARE(IdsOf(Shown(kShownViewer)), (QVector<qint64>{1, 2, 3}));
}

void TestUnsBlockDisplay::anyViewer()
{
    // Neither -1 nor -2 names a single viewer here: saving gives nothing and loading is refused,
    // both as bytes and as JSON.
    QVERIFY(m_block->SaveDisplayState(-1).isEmpty());
    QVERIFY(m_block->SaveDisplayState(-2).isEmpty());
    const QByteArray saved = m_block->SaveDisplayState(kShownViewer);
    QVERIFY(!m_block->LoadDisplayState(saved, -1, 1.7));
    QVERIFY(!m_block->LoadDisplayState(saved, -2, 1.7));
    QVERIFY(m_block->ToJson(-1).isEmpty());
    QVERIFY(m_block->ToJson(-2).isEmpty());
    QVERIFY(!m_block->FromJson(m_block->ToJson(kShownViewer), -1, 1.0));
    QCOMPARE(IdsOf(Shown(kShownViewer)), (QVector<qint64>{1, 2, 3}));

    // A block without boundary conditions still writes the "bcs" key, with an empty array.
    CUnsBlock *bare = m_simulation->Block(m_simulation->CreateItem(0, -1, true, -1, -1, 0));
    const QJsonObject json = bare->ToJson(kShownViewer);
    QCOMPARE(json.keys(), QStringList{"bcs"});
    QVERIFY(json.value(QStringLiteral("bcs")).isArray());
    QVERIFY(json.value(QStringLiteral("bcs")).toArray().isEmpty());
}

void TestUnsBlockDisplay::jsonRoundTrip()
{
    Shown(kShownViewer).at(0)->SetShadeColor(QColor(1, 2, 3), false);
    const QJsonObject json = m_block->ToJson(kShownViewer);
    const QJsonArray bcs = json.value(QStringLiteral("bcs")).toArray();
    QCOMPARE(bcs.size(), 3);
    for (int n = 0; n < 3; ++n) {
        const QJsonObject bc = bcs.at(n).toObject();
        // JSON numbers are doubles, hence the comparison as double; entry n holds id n + 1.
        QCOMPARE(bc.value(QStringLiteral("bcIndex")).toDouble(), double(n + 1));
        QCOMPARE(bc.value(QStringLiteral("drawables")).toArray(), Shown(kShownViewer).at(n)->DrawablesToJson());
    }
    // Changed after the first ToJson, so the display is written again for the load into the other
    // viewer.
    Shown(kShownViewer).at(2)->SetDisplayType(3, false);
    QVERIFY(m_block->FromJson(m_block->ToJson(kShownViewer), kOtherShownViewer, 1.0));
    QCOMPARE(Shown(kOtherShownViewer).at(0)->GetShadeColor(), QColor(1, 2, 3));
    QCOMPARE(Shown(kOtherShownViewer).at(1)->GetShadeColor(), Shown(kShownViewer).at(1)->GetShadeColor());
    QCOMPARE(Shown(kOtherShownViewer).at(2)->GetDisplayType(), 3);
}

void TestUnsBlockDisplay::jsonApplied_data()
{
    QTest::addColumn<QVector<double>>("named");
    QTest::addColumn<QVector<qint64>>("kept");
    QTest::newRow("none: every one goes") << QVector<double>() << QVector<qint64>();
    QTest::newRow("unmentioned go") << QVector<double>{2.0} << QVector<qint64>{2};
    QTest::newRow("unknown bcIndex skipped") << QVector<double>{1.0, 99.0} << QVector<qint64>{1};
    // A bcIndex of 3.9 is cut to 3, not rounded to 4, so condition 3 is the one kept.
    QTest::newRow("fractions truncated") << QVector<double>{3.9} << QVector<qint64>{3};
}

void TestUnsBlockDisplay::jsonApplied()
{
    QFETCH(QVector<double>, named);
    QFETCH(QVector<qint64>, kept);
    const QJsonArray drawables = Shown(kShownViewer).first()->DrawablesToJson();
    QJsonArray bcs;
    // The id goes in as a double so that the fractional row reaches FromJson unchanged.
    for (double id : named)
        bcs.append(QJsonObject{{QStringLiteral("bcIndex"), id}, {QStringLiteral("drawables"), drawables}});
    QVERIFY(m_block->FromJson(QJsonObject{{QStringLiteral("bcs"), bcs}}, kShownViewer, 1.0));
    QCOMPARE(IdsOf(Shown(kShownViewer)), kept);
}

// The class is declared in this source file, so its moc output has to be included here as well.
QTEST_MAIN(TestUnsBlockDisplay)
#include "tst_unsblockdisplay.moc"
