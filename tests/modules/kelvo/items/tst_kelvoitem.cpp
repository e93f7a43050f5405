// The base of the Kelvo items: the solver name made from the full name, the
// bookkeeping keys, the position, the writer of the children's blocks and
// the search for a cropped zone among an item's descendants.

#include "../kelvofixture.h"

#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/zone.h"

#include <QTextStream>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

// Checks the item base through small item trees whose expected text and answers are written out by
// hand. The name and key tests work on loose items on the stack; the writer and crop tests hand
// items to a fresh simulation and fetch them back by id. The stub items write a block of one short
// line, so the parent's own share, which is order, line ends and when to stop, shows by itself.
const qint64 kItemViewer = 61;

// A leaf whose block is "<solver name>;", or nothing and false when told to
// fail.
class CNamedBlockItem : public CKelvoItem
{
public:
    explicit CNamedBlockItem(bool fails = false) : m_fails(fails) {}
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &) override
    {
        if (m_fails)
            return false;
        stream << GetSolverName(-1) << ";";
        return true;
    }

private:
    bool m_fails;
};

// The child ids as stored, ids naming no item included.
void StoreChildIds(CItem *parent, const QVector<qint64> &ids)
{
    // Writing the key directly keeps the order as given and lets an id such as 99 stand in the
    // list with no item behind it.
    parent->SetInt64List(QStringLiteral("#ChildIdList"), ids, QVector<qint64>());
}

QVector<IVector3D> Boxes(int count)
{
    return QVector<IVector3D>(count, IVector3D(1, 1, 1));
}
} // namespace

class TestKelvoItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every data row, not just every slot, so no row sees the
    // items of the one before.
    void init();
    void cleanup();

    void solverName_data();
    void solverName();
    void newItem();
    void keysRemovedAtTheirDefaults();
    void childrenWriter_data();
    void childrenWriter();
    void writerWithoutSimulation();
    void croppedZone_data();
    void croppedZone();

private:
    std::unique_ptr<CEnvironment> m_environment;
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestKelvoItem::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kItemViewer});
}

void TestKelvoItem::cleanup()
{
    // The simulation was handed to m_shown, so that goes first and the raw pointer is cleared
    // right after it; the environment, made first, goes last.
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

void TestKelvoItem::solverName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("position");
    QTest::addColumn<qint64>("appendedId");
    // Crop index counted from 0, with -1 for none; the name counts from 1, so 4 gives "_Crop5".
    QTest::addColumn<qint64>("crop");
    QTest::addColumn<QString>("expected");

    // The rows pin these rules: "@" and "-" turn into "_", white space and "#" vanish, other signs
    // and letters stay. "my-zone #2" thus becomes "my_zone2", and then "_Id3" and "_Crop1" follow
    // in that order.
    QTest::newRow("plain") << "Wing" << "" << qint64(-1) << qint64(-1) << "Wing";
    QTest::newRow("full name with position") << "Wing @ Left" << "" << qint64(-1) << qint64(-1) << "Wing_Left";
    QTest::newRow("position part") << "Wing" << "Left" << qint64(-1) << qint64(-1) << "Wing_Left";
    QTest::newRow("appended id") << "my-zone #2" << "" << qint64(3) << qint64(-1) << "my_zone2_Id3";
    QTest::newRow("appended id and first crop") << "my-zone #2" << "" << qint64(3) << qint64(0) << "my_zone2_Id3_Crop1";
    QTest::newRow("crop without appended id") << "Fuselage" << "" << qint64(-1) << qint64(4) << "Fuselage_Crop5";
    QTest::newRow("appended id 0 is an id") << "Tail" << "" << qint64(0) << qint64(-1) << "Tail_Id0";
    QTest::newRow("blanks around position") << "Name" << " Left " << qint64(-1) << qint64(-1) << "Name_Left";
    QTest::newRow("inner white space runs") << "  a \t b  " << "" << qint64(-1) << qint64(-1) << "ab";
    QTest::newRow("only replaced signs") << "@-#" << "" << qint64(-1) << qint64(-1) << "__";
    QTest::newRow("only removed signs") << "# #" << "" << qint64(-1) << qint64(-1) << "";
    QTest::newRow("other punctuation and letters") << "Flügel.(1)" << "" << qint64(-1) << qint64(-1)
                                                   << "Flügel.(1)";
}

void TestKelvoItem::solverName()
{
    QFETCH(QString, name);
    QFETCH(QString, position);
    QFETCH(qint64, appendedId);
    QFETCH(qint64, crop);
    QFETCH(QString, expected);

    CBody item;
    item.SetNamePart(name, 0);
    item.SetPosition(position);
    item.SetAppendedId(appendedId);
    QCOMPARE(item.GetSolverName(crop), expected);
}

void TestKelvoItem::newItem()
{
    CBody first;
    CBody second;
    QCOMPARE(first.GetNamePartCount(), qint64(2));
    QCOMPARE(first.GetFullName(), QStringLiteral("NONAME"));
    QCOMPARE(first.GetSolverName(-1), QStringLiteral("NONAME"));
    QCOMPARE(second.GetSolverName(-1), first.GetSolverName(-1));
    QCOMPARE(first.GetPosition(), QString());
    QCOMPARE(first.GetAnalyzeName(), QString());
    QCOMPARE(first.GetAppendedId(), qint64(-1));

    first.SetPosition(QStringLiteral("Left"));
    QCOMPARE(first.GetNamePart(1), QStringLiteral("Left"));
    QCOMPARE(first.GetFullName(), QStringLiteral("NONAME @ Left"));
}

void TestKelvoItem::keysRemovedAtTheirDefaults()
{
    CBody item;
    const QByteArray untouched = item.Save();
    item.SetAnalyzeName(QStringLiteral("wing.1"));
    item.SetAppendedId(7);
    QCOMPARE(item.GetAnalyzeName(), QStringLiteral("wing.1"));
    QCOMPARE(item.GetAppendedId(), qint64(7));
    // Reading by key proves that the values were stored under these keys; without it the final
    // match could come from setters that store nothing.
    QCOMPARE(item.GetString(QStringLiteral("#AnalyzeName"), QString()), QStringLiteral("wing.1"));
    QCOMPARE(item.GetInt64(QStringLiteral("#AppendedId"), -1), qint64(7));

    // An empty name and -1 are the defaults, so setting them must take the keys out rather than
    // store them; a leftover key would change the saved bytes.
    item.SetAnalyzeName(QString());
    item.SetAppendedId(-1);
    QCOMPARE(item.Save(), untouched);
}

void TestKelvoItem::childrenWriter_data()
{
    // Children B2, B3, B4 and B11 (their ids), a failing child 10; the
    // parent is item 1.
    QTest::addColumn<QVector<qint64>>("childIds");
    QTest::addColumn<QVector<qint64>>("excluded");
    // The writer's answer is separate from its text: false still leaves the earlier lines in the
    // stream.
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("text");

    QTest::newRow("no children") << QVector<qint64>() << QVector<qint64>() << true << "";
    QTest::newRow("ascending id, not added order")
        << QVector<qint64>{4, 2, 3} << QVector<qint64>() << true << "B2;\nB3;\nB4;\n";
    QTest::newRow("excluded child without its line")
        << QVector<qint64>{4, 2, 3} << QVector<qint64>{3} << true << "B2;\nB4;\n";
    QTest::newRow("id naming no item keeps what was written")
        << QVector<qint64>{2, 99, 3} << QVector<qint64>() << false << "B2;\nB3;\n";
    // An excluded id isn't held against the result though no item answers to it, unlike 99 in the
    // row above.
    QTest::newRow("excluded id naming no item")
        << QVector<qint64>{2, 99} << QVector<qint64>{99} << true << "B2;\n";
    // Ids are sorted as numbers, 2, 10, 11: B2 is written, 10 fails and 11 is not reached. Sorted
    // as text, 10 would come first and nothing would be written.
    QTest::newRow("failing child ends the block")
        << QVector<qint64>{11, 10, 2} << QVector<qint64>() << false << "B2;\n";
}

void TestKelvoItem::childrenWriter()
{
    QFETCH(QVector<qint64>, childIds);
    QFETCH(QVector<qint64>, excluded);
    QFETCH(bool, result);
    QFETCH(QString, text);

    // A plain Kelvo item: bodies and formations write lines of their own.
    const qint64 parentId = m_simulation->AddTestItem(std::make_unique<CKelvoItem>(), 1);
    for (qint64 id : {2, 3, 4, 11}) {
        auto child = std::make_unique<CNamedBlockItem>();
        child->SetNamePart(QStringLiteral("B%1").arg(id), 0);
        m_simulation->AddTestItem(std::move(child), id);
    }
    m_simulation->AddTestItem(std::make_unique<CNamedBlockItem>(true), 10);
    auto *parent = dynamic_cast<CKelvoItem *>(m_simulation->GetItem(parentId, -1));
    QVERIFY(parent);
    StoreChildIds(parent, childIds);

    QString written;
    QTextStream stream(&written);
    // The stub ignores the exclusion list, so leaving out a child has to be the parent's doing.
    QCOMPARE(parent->WriteInputSection(stream, excluded), result);
    stream.flush();
    QCOMPARE(written, text);
}

void TestKelvoItem::writerWithoutSimulation()
{
    // An item outside a simulation has nowhere to look up children: the writer must report failure
    // and the zone search must answer no.
    CFormation loose;
    QString written;
    QTextStream stream(&written);
    QVERIFY(!loose.WriteInputSection(stream, {}));
    QVERIFY(!loose.HasCroppedZone({}));
}

void TestKelvoItem::croppedZone_data()
{
    // A body (1) over zone 2 and body 3, which holds zone 4; the crop
    // counts of zones 2 and 4.
    QTest::addColumn<int>("crops2");
    QTest::addColumn<int>("crops4");
    QTest::addColumn<QVector<qint64>>("excluded");
    QTest::addColumn<bool>("bodyAnswer");
    // Asked of zone 4 itself, so an item is part of its own search; excluding its id turns this
    // answer to false too.
    QTest::addColumn<bool>("zone4Answer");

    QTest::newRow("no crops") << 0 << 0 << QVector<qint64>() << false << false;
    // A zone counts as cut from two crops on; a single crop is treated like none.
    QTest::newRow("one crop is no cut") << 1 << 1 << QVector<qint64>() << false << false;
    QTest::newRow("direct child cut") << 2 << 0 << QVector<qint64>() << true << false;
    QTest::newRow("grandchild cut") << 0 << 3 << QVector<qint64>() << true << true;
    QTest::newRow("cut zone excluded") << 0 << 3 << QVector<qint64>{4} << false << false;
    QTest::newRow("other zone excluded") << 0 << 3 << QVector<qint64>{2} << true << true;
}

void TestKelvoItem::croppedZone()
{
    QFETCH(int, crops2);
    QFETCH(int, crops4);
    QFETCH(QVector<qint64>, excluded);
    QFETCH(bool, bodyAnswer);
    QFETCH(bool, zone4Answer);

    // Ids follow the order of creation, 1 to 4 in a fresh simulation; the lookups and AddChild
    // calls below rely on it.
    for (qint64 kind : {CKelvoItem::kBodyKind, CKelvoItem::kZoneKind, CKelvoItem::kBodyKind, CKelvoItem::kZoneKind})
        m_simulation->CreateItem(kind, -1, false, -1, -1, 0);
    auto *outer = dynamic_cast<CKelvoItem *>(m_simulation->GetItem(1, -1));
    auto *zone2 = dynamic_cast<CZone *>(m_simulation->GetItem(2, -1));
    auto *inner = dynamic_cast<CKelvoItem *>(m_simulation->GetItem(3, -1));
    auto *zone4 = dynamic_cast<CZone *>(m_simulation->GetItem(4, -1));
    QVERIFY(outer && zone2 && inner && zone4);
    outer->AddChild(2, true);
    outer->AddChild(3, true);
    inner->AddChild(4, true);
    // All three lists get one entry per crop. The expected answers depend only on that number, and
    // 0 gives empty lists, which must be accepted too.
    QVERIFY(zone2->SetCrops(Boxes(crops2), Boxes(crops2), QVector<qint64>(crops2, -1)));
    QVERIFY(zone4->SetCrops(Boxes(crops4), Boxes(crops4), QVector<qint64>(crops4, -1)));

    QCOMPARE(outer->HasCroppedZone(excluded), bodyAnswer);
    QCOMPARE(zone4->HasCroppedZone(excluded), zone4Answer);
}

QTEST_MAIN(TestKelvoItem)
#include "tst_kelvoitem.moc"
