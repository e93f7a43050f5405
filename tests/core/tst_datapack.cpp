// The typed record: byte layout against hand-laid fixtures, key rules,
// sub-pack operations and rejection of bad bytes.

#include "core/datapack.h"

#include "datapackrows.h"
#include "hexfixture.h"

#include <QtTest>

#include <functional>
#include <random>

using RecordAction = DataPackAction;
using RecordCheck = DataPackCheck;

namespace {

// Reads a fixture of hex digits below the data pack folder.
QByteArray ReadHexFixture(const QString &name)
{
    return ReadHexFile(QStringLiteral(VORNA_TEST_DATA_DIR "/datapack/") + name);
}

// Reaches the lists that no getter exposes.
class CRecordProbe : public CDataPack
{
public:
    using CDataPack::Values;
};

// The starting content for tests of failing loads: one key at the top level and one inside the
// sub-pack "Group". Both levels must survive a rejected load.
CDataPack FilledRecord()
{
    CDataPack r;
    r.SetString("Title", "before", "");
    r.SetDouble("Group.Value", 3.0, 0.0);
    return r;
}

} // namespace

// The slots cover byte layout and loading first, then rejected bytes, key rules, sub-pack
// operations and finally the key index. Several tables carry functions in their rows: an action
// edits a fresh record and a check reads it, so one test body serves many rules.
class TestDataPack : public QObject
{
    Q_OBJECT

private slots:
    void emptyRecordIsHundredZeroBytes();
    void fixturesLoadAndSaveBack_data();
    void fixturesLoadAndSaveBack();
    void scalarFixtureValues();
    void listFixtureValues();
    void nestedFixtureValues();
    void roundTripKeepsFlagsAndParents();
    void emptyBytesLoadEmpty();

    void truncatedBytesFailAndKeepRecord_data();
    void truncatedBytesFailAndKeepRecord();
    void corruptBytesFailAndKeepRecord_data();
    void corruptBytesFailAndKeepRecord();
    void nestingDepthIsBounded();

    void keyRules_data();
    void keyRules();
    void changedFlagSequence();

    void subPackOperations_data();
    void subPackOperations();
    void copyKeepsParentAndReparentsSubPacks();
    void groupMaintenanceThroughWildcards();
    void indexTripleLists_data();
    void indexTripleLists();
    void indexTripleListRoundTrip();
    void flatListConversions();
    void longListsMatchLinearSearch();
    void repeatedKeysGiveTheFirstMatch();
};

// The format has 25 sections in a fixed order, and an empty one is just a four-byte count of zero:
// 25 * 4 = 100 bytes. Adding or dropping a section changes this number and the sizes used in
// nestingDepthIsBounded().
void TestDataPack::emptyRecordIsHundredZeroBytes()
{
    const CDataPack r;
    QCOMPARE(r.Save(), QByteArray(100, '\0'));
    QVERIFY(r.IsEmpty());
}

void TestDataPack::fixturesLoadAndSaveBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("scalars and font") << "scalars.hex";
    QTest::newRow("lists, vectors, matrices, transforms") << "lists.hex";
    QTest::newRow("nested sub-packs") << "nested.hex";
}

void TestDataPack::fixturesLoadAndSaveBack()
{
    QFETCH(QString, file);
    const QByteArray bytes = ReadHexFixture(file);
    // Needed because empty bytes load successfully as an empty record.
    QVERIFY(!bytes.isEmpty());
    CDataPack r;
    QVERIFY(r.Load(bytes, 1.0));
    QVERIFY(!r.IsEmpty());
    // Saving must reproduce the fixture byte for byte, so keys keep their stored order. Hex text
    // makes a difference readable in the failure message.
    QCOMPARE(r.Save().toHex(), bytes.toHex());
}

void TestDataPack::scalarFixtureValues()
{
    CDataPack r;
    QVERIFY(r.Load(ReadHexFixture("scalars.hex"), 1.0));
    QCOMPARE(r.GetString("Name", ""), QString("Wing"));
    QCOMPARE(r.GetDouble("P", 0.0), 2.5);
    // 5000000000 does not fit in 32 bits, so a narrower step anywhere between the bytes and the
    // getter would show here.
    QCOMPARE(r.GetInt64("N", 0), Q_INT64_C(5000000000));
    QCOMPARE(r.GetBool("B", false), true);
    QCOMPARE(r.GetPoint("Q", QPoint()), QPoint(3, -4));
    QCOMPARE(r.GetPointF("F", QPointF()), QPointF(0.5, -1.0));
    QCOMPARE(r.GetColor("C", QColor()), QColor(0, 170, 255));
    const QFont font = r.GetFont("T", QFont());
    QCOMPARE(font.family(), QString("Abc"));
    QCOMPARE(font.pointSizeF(), 10.0);
    QCOMPARE(font.weight(), int(QFont::Bold));
    QVERIFY(font.italic());
    // Every type is its own namespace.
    QCOMPARE(r.GetDouble("N", -1.0), -1.0);
}

void TestDataPack::listFixtureValues()
{
    CRecordProbe r;
    QVERIFY(r.Load(ReadHexFixture("lists.hex"), 1.0));
    QCOMPARE(r.GetInt64List("L", {}), QVector<qint64>({1, -2, 999999}));
    // An empty string inside a list is an entry of its own and must not be dropped.
    QCOMPARE(r.GetStringList("S", {}), QStringList({"ab", ""}));
    QCOMPARE(r.GetIVector3D("I", IVector3D()), IVector3D(1, 2, 3));
    QCOMPARE(r.GetIVector3D("J", IVector3D()), IVector3D(-1, 0, 7));
    QCOMPARE(r.GetDVector3D("V", DVector3D()), DVector3D(1.5, -2.0, 0.0));
    const DMatrix4x4 m = r.GetMatrix("M", DMatrix4x4());
    // Mapping the origin gives the translation part of the matrix, so swapped rows and columns
    // would be noticed.
    QCOMPARE(m.Map(DVector3D(0, 0, 0)), DVector3D(1, 2, 3));
    // Transforms are read through the probe. Keys and values are parallel lists, so keys[1] names
    // values[1].
    const TKeyedValues<STransform> &t = r.Values<STransform>();
    QCOMPARE(t.keys, QStringList({"T0", "T1"}));
    QVERIFY(t.values.at(0).isIdentity);
    QVERIFY(!t.values.at(1).isIdentity);
    QCOMPARE(t.values.at(1).matrix.Map(DVector3D(1, 1, 1)), DVector3D(2, 2, 2));
    // T1 doubles each coordinate of the mapped point, and its separately held transposed array
    // must show the same factor on the diagonal.
    QCOMPARE(t.values.at(1).transposed[0], 2.0);
}

// A dotted key walks down one sub-pack per part: "BC.3.BCType" goes through "BC" and "3" to the
// key "BCType". GetSubPackIds() returns the names that are whole numbers as integers.
void TestDataPack::nestedFixtureValues()
{
    const QByteArray bytes = ReadHexFixture("nested.hex");
    CDataPack r;
    QVERIFY(r.Load(bytes, 1.0));
    QCOMPARE(r.GetSubPackNames(""), QStringList({"BC", "Flow"}));
    QCOMPARE(r.GetSubPackIds("BC"), QVector<qint64>({3}));
    QCOMPARE(r.GetInt64("BC.3.BCType", 0), Q_INT64_C(2));
    QCOMPARE(r.GetDouble("Flow.Pressure", 0.0), 2.0);
    QVERIFY(!r.GetSubPack("BC.3").IsTextMode());

    // Loaded sub-packs take the loading record's text mode, at every level.
    CDataPack text;
    text.SetTextMode(true);
    QVERIFY(text.Load(bytes, 1.0));
    QVERIFY(text.GetSubPack("BC").IsTextMode());
    QVERIFY(text.GetSubPack("BC.3").IsTextMode());
}

void TestDataPack::roundTripKeepsFlagsAndParents()
{
    CDataPack source;
    source.SetString("S", "text", "");
    source.SetDouble("D", -0.25, 0.0);
    source.SetInt64("Zone.1.Count", 7, 0);
    // False is stored because it differs from the default of true. The read after loading passes
    // true again, so a lost key would come back as true.
    source.SetBool("Zone.1.On", false, true);
    source.SetFont("Font", QFont("Abc", 9), QFont());
    source.SetColor("Col", QColor(1, 2, 3), QColor());
    source.SetStringList("SL", {"x", "y"}, {});
    source.SetMatrix("M", DMatrix4x4::FromQMatrix4x4(QMatrix4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1)),
                     DMatrix4x4());

    // The target gets a parent, a lowered changed flag and an old key before loading. Load() must
    // replace the content and leave the parent, the flag and the text mode as they were.
    CDataPack holder;
    CDataPack target;
    target.SetParent(&holder);
    target.SetInt64("Gone", 1, 0);
    target.SetInt64("Gone", 1, 0); // leaves the changed flag false
    QVERIFY(!target.IsChanged());
    QVERIFY(target.Load(source.Save(), 2.0));

    QCOMPARE(target.Save(), source.Save());
    // The old key is gone, so loading replaces the content and does not merge.
    QCOMPARE(target.GetInt64("Gone", -1), Q_INT64_C(-1));
    QCOMPARE(target.GetParent(), &holder);
    QVERIFY(!target.IsChanged());
    QVERIFY(!target.IsTextMode());
    QCOMPARE(target.GetInt64("Zone.1.Count", 0), Q_INT64_C(7));
    QCOMPARE(target.GetBool("Zone.1.On", true), false);
    QCOMPARE(target.GetFont("Font", QFont()), QFont("Abc", 9));
    QCOMPARE(target.GetMatrix("M", DMatrix4x4()), source.GetMatrix("M", DMatrix4x4()));
    // Loaded sub-packs point at the record that holds them.
    const CDataPack zone = target.GetSubPack("Zone");
    // The sub-pack carries its parent pointer with it, so this must be the target itself and not
    // the source or a temporary used while reading.
    QCOMPARE(zone.GetParent(), &target);
}

// Zero bytes are a valid empty record: the load succeeds and clears the old content. This differs
// from a load that fails, which keeps it.
void TestDataPack::emptyBytesLoadEmpty()
{
    CDataPack r = FilledRecord();
    QVERIFY(r.Load(QByteArray(), 1.0));
    QVERIFY(r.IsEmpty());
    QCOMPARE(r.Save(), QByteArray(100, '\0'));
}

void TestDataPack::truncatedBytesFailAndKeepRecord_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("scalars") << "scalars.hex";
    QTest::newRow("lists") << "lists.hex";
    QTest::newRow("nested") << "nested.hex";
}

void TestDataPack::truncatedBytesFailAndKeepRecord()
{
    QFETCH(QString, file);
    const QByteArray bytes = ReadHexFixture(file);
    QVERIFY(!bytes.isEmpty());
    const QByteArray before = FilledRecord().Save();
    // Starts at 1 because a cut to zero bytes is valid input. Every proper prefix of the fixture
    // is tried, so a missing length check in any section the fixture fills is likely to show.
    for (int cut = 1; cut < bytes.size(); ++cut) {
        // A fresh record for each cut keeps one result from affecting the next.
        CDataPack r = FilledRecord();
        if (r.Load(bytes.left(cut), 1.0))
            QFAIL(qPrintable(QString("a cut after %1 bytes loaded").arg(cut)));
        if (r.Save() != before)
            QFAIL(qPrintable(QString("a cut after %1 bytes changed the record").arg(cut)));
    }
}

// Each row overwrites bytes of a good fixture at a fixed offset, so changing a fixture means
// checking these offsets again. Counts and lengths are four bytes, high byte first.
void TestDataPack::corruptBytesFailAndKeepRecord_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("patch");

    QTest::newRow("key count beyond the data") << "scalars.hex" << 0 << QByteArray::fromHex("7fffffff");
    QTest::newRow("key count all ones") << "scalars.hex" << 0 << QByteArray::fromHex("ffffffff");
    QTest::newRow("string length beyond the data") << "scalars.hex" << 4 << QByteArray::fromHex("7ffffffe");
    // QDataStream stores a string's length in bytes of UTF-16, two per unit, so 7 can't be valid.
    // The row before uses an even length to reach the check against the remaining data.
    QTest::newRow("odd string length") << "scalars.hex" << 4 << QByteArray::fromHex("00000007");
    // The empty patch changes nothing; this fixture is already wrong as it stands.
    QTest::newRow("value count differs from key count") << "mismatch.hex" << 0 << QByteArray();
    // 0x1fffffff doubles of eight bytes need 4294967288 bytes. A size check that multiplies in 32
    // bits would wrap to -8 and let the count pass.
    QTest::newRow("double count beyond the data") << "scalars.hex" << 42 << QByteArray::fromHex("1fffffff");
    QTest::newRow("unknown colour model") << "scalars.hex" << 157 << QByteArray::fromHex("7f");
    QTest::newRow("font family beyond the data") << "scalars.hex" << 182 << QByteArray::fromHex("40000000");
    QTest::newRow("font family list beyond the data") << "scalars.hex" << 227 << QByteArray::fromHex("7fffffff");
    QTest::newRow("integer list beyond the data") << "lists.hex" << 78 << QByteArray::fromHex("7fffffff");
    QTest::newRow("string list beyond the data") << "lists.hex" << 120 << QByteArray::fromHex("7fffffff");
    QTest::newRow("index triples beyond the data") << "lists.hex" << 136 << QByteArray::fromHex("00100000");
    QTest::newRow("sub-pack length beyond the data") << "nested.hex" << 120 << QByteArray::fromHex("7fffffff");
    // The length fits the remaining data, so only reading the inner record can detect the error:
    // 16 bytes are fewer than the 100 an empty record takes.
    QTest::newRow("sub-pack length cuts its record") << "nested.hex" << 120 << QByteArray::fromHex("00000010");
}

void TestDataPack::corruptBytesFailAndKeepRecord()
{
    QFETCH(QString, file);
    QFETCH(int, offset);
    QFETCH(QByteArray, patch);
    QByteArray bytes = ReadHexFixture(file);
    // Past this check the patch lies inside the data, so replace() keeps the size and the
    // positions of all other bytes.
    QVERIFY(offset + patch.size() <= bytes.size());
    bytes.replace(offset, patch.size(), patch);

    CDataPack r = FilledRecord();
    const QByteArray before = r.Save();
    QVERIFY(!r.Load(bytes, 1.0));
    // Loading is all or nothing: sections read before the bad one must not reach the record.
    QCOMPARE(r.Save(), before);
}

void TestDataPack::nestingDepthIsBounded()
{
    // Each level: 24 empty sections, one sub-pack named "a" holding the next.
    auto nest = [](int levels) {
        // The innermost record is an empty one. Each level adds 96 zero bytes, a count of 4, the
        // name "a" as 4 + 2, and a length of 4, which makes 110 bytes. 300 levels therefore need
        // only 33100 bytes, so the size of the input does not limit the depth.
        QByteArray bytes(100, '\0');
        for (int i = 0; i < levels; ++i) {
            QByteArray outer(96, '\0');
            // Append makes the stream write after the 96 zero bytes instead of over them.
            QDataStream s(&outer, QIODevice::Append);
            s << qint32(1) << QString("a") << bytes;
            bytes = outer;
        }
        return bytes;
    };
    CDataPack shallow;
    QVERIFY(shallow.Load(nest(20), 1.0));
    // The path names the third level, and its own sub-pack is listed. This shows that the levels
    // were read and not skipped.
    QCOMPARE(shallow.GetSubPackNames("a.a.a"), QStringList({"a"}));
    CDataPack deep = FilledRecord();
    // Twenty levels must load and 300 must be refused, with the old content kept as for any other
    // bad input.
    QVERIFY(!deep.Load(nest(300), 1.0));
    QCOMPARE(deep.GetString("Title", ""), QString("before"));
}

// The rows fix how a key is split: at its first dot, unless that dot is the last character.
// "BC.3.BCType" therefore goes to sub-pack "BC" with the rest "3.BCType", which is split again the
// same way.
void TestDataPack::keyRules_data()
{
    QTest::addColumn<RecordAction>("act");
    QTest::addColumn<RecordCheck>("check");

    QTest::newRow("dotted key reaches nested sub-packs")
        << RecordAction([](CDataPack &r) { r.SetInt64("BC.3.BCType", 2, 999999); })
        << RecordCheck([](const CDataPack &r) {
               // The getter with the bare name "BCType" must return the default, since the key
               // lives two levels down and lookups do not search sub-packs.
               return r.GetSubPackNames("") == QStringList{"BC"} && r.GetSubPackNames("BC") == QStringList{"3"}
                   && r.GetInt64("BC.3.BCType", 0) == 2 && r.GetInt64("BCType", 0) == 0
                   && r.GetSubPack("BC.3").GetInt64("BCType", 0) == 2;
           });
    // Splitting "A." would leave an empty key, so the whole text becomes the key and no sub-pack
    // "A" appears.
    QTest::newRow("key ending in its only dot is a leaf key")
        << RecordAction([](CDataPack &r) { r.SetDouble("A.", 1.5, 0.0); })
        << RecordCheck([](const CDataPack &r) {
               return r.GetDoubleKeys("") == QStringList{"A."} && r.GetSubPackNames("").isEmpty()
                   && r.GetDouble("A.", 0.0) == 1.5;
           });
    // The first dot splits off "A". In the rest, "B.", the only dot is the last character, so it
    // stays part of the key.
    QTest::newRow("key ending in a second dot is a leaf of the sub-pack")
        << RecordAction([](CDataPack &r) { r.SetDouble("A.B.", 1.5, 0.0); })
        << RecordCheck([](const CDataPack &r) {
               return r.GetDoubleKeys("A") == QStringList{"B."} && r.GetDouble("A.B.", 0.0) == 1.5;
           });
    // The first dot is not the last character, so the key splits into an empty name and "X". Note
    // that an empty path means the record itself in GetSubPackNames(), but the sub-pack with the
    // empty name in GetSubPack().
    QTest::newRow("leading dot reaches the sub-pack with the empty name")
        << RecordAction([](CDataPack &r) { r.SetString(".X", "v", ""); })
        << RecordCheck([](const CDataPack &r) {
               return r.GetSubPackNames("") == QStringList{""} && r.GetSubPack("").GetString("X", "") == "v";
           });
    QTest::newRow("same key in two typed lists")
        << RecordAction([](CDataPack &r) {
               r.SetDouble("K", 1.0, 0.0);
               r.SetString("K", "s", "");
           })
        << RecordCheck([](const CDataPack &r) {
               return r.GetDouble("K", 0.0) == 1.0 && r.GetString("K", "") == "s" && r.GetInt64("K", 9) == 9;
           });
    QTest::newRow("sub-pack may share its name with a key")
        << RecordAction([](CDataPack &r) {
               r.SetInt64("G", 4, 0);
               r.SetInt64("G.H", 5, 0);
           })
        << RecordCheck([](const CDataPack &r) { return r.GetInt64("G", 0) == 4 && r.GetInt64("G.H", 0) == 5; });
    // The flag does not travel upwards: after the nested set, "Flow" is marked and the top record
    // still is not. Code that looks for changes in a whole tree has to ask each level.
    QTest::newRow("changed flag is set on the record holding the leaf key")
        << RecordAction([](CDataPack &r) {
               r.SetInt64("A", 1, 0);
               r.SetInt64("A", 1, 0); // top flag now false
               r.SetDouble("Flow.Pressure", 2.0, 0.0);
           })
        << RecordCheck([](const CDataPack &r) {
               return !r.IsChanged() && r.GetSubPack("Flow").IsChanged();
           });
    // A value equal to the default is not stored, so the second set deletes the key. The sub-pack
    // goes with its last key, which leaves the record as if nothing had been set.
    QTest::newRow("setting the default removes the key and the emptied sub-pack")
        << RecordAction([](CDataPack &r) {
               r.SetDouble("Flow.Pressure", 2.0, 0.0);
               r.SetDouble("Flow.Pressure", 0.0, 0.0);
           })
        << RecordCheck([](const CDataPack &r) { return r.IsEmpty(); });
    // Checks the saved bytes as well, since "A" and "B" must not stay behind as empty sub-packs.
    QTest::newRow("default on a missing sub-pack leaves the record empty")
        << RecordAction([](CDataPack &r) { r.SetString("A.B.C", "", ""); })
        << RecordCheck([](const CDataPack &r) { return r.IsEmpty() && r.Save() == QByteArray(100, '\0'); });
    // NaN is unequal to itself. It therefore differs from a NaN default and is stored, and setting
    // it again over a stored NaN counts as a change once more.
    QTest::newRow("NaN is stored and reported as a change")
        << RecordAction([](CDataPack &r) {
               r.SetDouble("X", qQNaN(), qQNaN());
               r.SetDouble("X", qQNaN(), 0.0);
           })
        << RecordCheck([](const CDataPack &r) { return r.IsChanged() && qIsNaN(r.GetDouble("X", 0.0)); });
    // 1e-13 counts as 0 and 1 + 1e-14 as 1, so the point equals its default and is not stored.
    QTest::newRow("real points use fuzzy equality against the default")
        << RecordAction([](CDataPack &r) { r.SetPointF("P", QPointF(1e-13, 1.0 + 1e-14), QPointF(0.0, 1.0)); })
        << RecordCheck([](const CDataPack &r) { return r.IsEmpty(); });
    // A sub-pack added explicitly stays although it has no keys, unlike one emptied by setting its
    // last key to the default.
    QTest::newRow("empty sub-pack counts as content")
        << RecordAction([](CDataPack &r) { r.AddSubPack("E"); })
        << RecordCheck([](const CDataPack &r) { return !r.IsEmpty(); });
    QTest::newRow("group string joins group and key")
        << RecordAction([](CDataPack &r) { r.SetString("Out.File", "a.txt", ""); })
        << RecordCheck([](const CDataPack &r) { return r.GetGroupString("Out", "File", "") == "a.txt"; });
}

void TestDataPack::keyRules()
{
    QFETCH(RecordAction, act);
    QFETCH(RecordCheck, check);
    CDataPack r;
    act(r);
    QVERIFY(check(r));
}

void TestDataPack::changedFlagSequence()
{
    struct SStep
    {
        qint64 value;
        bool stored;
        bool changed;
    };
    // The flag describes the last set only. Storing 5 raises it and storing 5 again lowers it.
    // Setting the default 999999 deletes the key, which is a change, and repeating that on the
    // missing key is none.
    const SStep steps[] = {{5, true, true}, {5, true, false}, {999999, false, true}, {999999, false, false}};
    CDataPack r;
    for (const SStep &step : steps) {
        r.SetInt64("A", step.value, 999999);
        QCOMPARE(r.IsChanged(), step.changed);
        QCOMPARE(r.IsEmpty(), !step.stored);
        // The getter passes the same default as the setter, so it returns the value set whether it
        // was stored or left out.
        QCOMPARE(r.GetInt64("A", 999999), step.value);
    }
}

void TestDataPack::subPackOperations_data()
{
    QTest::addColumn<RecordAction>("act");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");

    // Every row starts from sub-packs 3, x, 7 each holding "V" = its own name,
    // and lists the top-level names and each sub-pack's "V" after the action.
    QTest::newRow("swap with names") << RecordAction([](CDataPack &r) { r.SwapSubPacks("", 0, 1, false); })
                                     << QStringList{"x", "3", "7"} << QStringList{"x", "3", "7"};
    QTest::newRow("swap keeping names") << RecordAction([](CDataPack &r) { r.SwapSubPacks("", 0, 1, true); })
                                        << QStringList{"3", "x", "7"} << QStringList{"x", "3", "7"};
    // The last valid position is 2. A position of 3 leaves the record untouched instead of
    // swapping partly.
    QTest::newRow("swap out of range") << RecordAction([](CDataPack &r) { r.SwapSubPacks("", 0, 3, false); })
                                       << QStringList{"3", "x", "7"} << QStringList{"3", "x", "7"};
    QTest::newRow("remove one") << RecordAction([](CDataPack &r) { r.RemoveSubPack("x"); })
                                << QStringList{"3", "7"} << QStringList{"3", "7"};
    QTest::newRow("remove all") << RecordAction([](CDataPack &r) { r.RemoveSubPack("*"); }) << QStringList{}
                                << QStringList{};
    // Only names that are whole numbers are shifted: 3 becomes 13 and 7 becomes 17, while "x"
    // keeps its name.
    QTest::newRow("offset ids") << RecordAction([](CDataPack &r) { r.OffsetSubPackIds("*", 10); })
                                << QStringList{"13", "x", "17"} << QStringList{"3", "x", "7"};
    // 3 + 4 gives 7, which another sub-pack still has at that moment. Shifting by name lookup
    // could move the new 7 a second time; the expected result is 3 to 7 and 7 to 11, each once.
    QTest::newRow("offset onto a neighbour's id shifts each once")
        << RecordAction([](CDataPack &r) { r.OffsetSubPackIds("*", 4); }) << QStringList{"7", "x", "11"}
        << QStringList{"3", "x", "7"};
    QTest::newRow("rename") << RecordAction([](CDataPack &r) { r.RenameSubPack("x", "y"); })
                            << QStringList{"3", "y", "7"} << QStringList{"3", "x", "7"};
    // Refused, because two sub-packs of one name would make the second unreachable by key.
    QTest::newRow("rename onto an existing name") << RecordAction([](CDataPack &r) { r.RenameSubPack("x", "7"); })
                                                  << QStringList{"3", "x", "7"} << QStringList{"3", "x", "7"};
    // The content is exchanged in place, so "x" keeps its middle position.
    QTest::newRow("set sub-pack replaces content")
        << RecordAction([](CDataPack &r) {
               CDataPack p;
               p.SetString("V", "new", "");
               r.SetSubPack("x", p);
           })
        << QStringList{"3", "x", "7"} << QStringList{"3", "new", "7"};
}

void TestDataPack::subPackOperations()
{
    QFETCH(RecordAction, act);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    CDataPack r;
    // The names are neither in numeric nor in text order, so a list that sorts itself would fail
    // the comparison.
    for (const QString &name : {QString("3"), QString("x"), QString("7")})
        r.SetString(name + ".V", name, "");
    act(r);
    QCOMPARE(r.GetSubPackNames(""), names);
    QStringList seen;
    for (const QString &name : r.GetSubPackNames(""))
        seen << r.GetSubPack(name).GetString("V", "");
    QCOMPARE(seen, values);
    QCOMPARE(r.GetSubPackIds("").size(), names.filter(QRegularExpression("^\\d+$")).size());
}

// The copy keeps the source's parent, but its own sub-packs must point at the copy. If they still
// pointed at the source, they would hold a dangling pointer once the source is destroyed.
void TestDataPack::copyKeepsParentAndReparentsSubPacks()
{
    CDataPack holder;
    CDataPack source;
    source.SetParent(&holder);
    source.SetInt64("A.B.C", 1, 0);
    source.SetTextMode(true);

    CDataPack copy(source);
    QCOMPARE(copy.GetParent(), &holder);
    QVERIFY(copy.IsTextMode());
    QCOMPARE(copy.GetSubPack("A").GetParent(), &copy);
    QCOMPARE(copy.Save(), source.Save());
}

void TestDataPack::groupMaintenanceThroughWildcards()
{
    CDataPack r;
    r.SetInt64("BC.1.IStart", 25, 999999);
    r.SetInt64("BC.2.IStart", 0, 999999);
    r.SetInt64("BC.3.IStart", 7, 999999);
    r.SetIVector3D("Zone.1.IJKMax", IVector3D(50, 999999, -3), IVector3D(1, 1, 1));
    // The asterisk stands for each sub-pack of "BC". The limits 1 to 20 turn 25 into 20 and 0 into
    // 1, and leave 7 alone.
    r.ClampInt64("BC.*.IStart", 1, 20, 999999);
    QCOMPARE(r.GetInt64("BC.1.IStart", 0), Q_INT64_C(20));
    QCOMPARE(r.GetInt64("BC.2.IStart", 0), Q_INT64_C(1));
    QCOMPARE(r.GetInt64("BC.3.IStart", 0), Q_INT64_C(7));
    // An asterisk also works in the key position. The limits are crossed here, 30 to 20, and the
    // upper one wins: 7 becomes 20.
    r.ClampInt64("BC.*.*", 30, 20, 999999);
    QCOMPARE(r.GetInt64("BC.3.IStart", 0), Q_INT64_C(20));
    // Components are limited separately: 50 becomes 10 and -3 becomes 1. The 999999 comes out as
    // 1, which is both the lower limit and the default here, and not as 10.
    r.ClampIVector3D("Zone.*.IJKMax", IVector3D(1, 1, 1), IVector3D(10, 10, 10), IVector3D(1, 1, 1));
    QCOMPARE(r.GetIVector3D("Zone.1.IJKMax", IVector3D()), IVector3D(10, 1, 1));
    // A rename may lead to another parent: "Block" is created for it, and "Zone", left without
    // content, is absent from the names checked below.
    r.RenameSubPack("Zone.1", "Block.9");
    QCOMPARE(r.GetIVector3D("Block.9.IJKMax", IVector3D()), IVector3D(10, 1, 1));
    // Removes what is inside "BC" but leaves "BC" itself in the record, now empty.
    r.RemoveSubPack("BC.*");
    QCOMPARE(r.GetSubPackNames(""), QStringList({"BC", "Block"}));
    QVERIFY(r.GetSubPackNames("BC").isEmpty());
}

void TestDataPack::flatListConversions()
{
    const CDataPack r;
    const QVector<IVector3D> iv{IVector3D(1, 2, 3), IVector3D(-4, 5, -6)};
    QCOMPARE(r.FlattenIVector3DList(iv), QVector<qint64>({1, 2, 3, -4, 5, -6}));
    QCOMPARE(r.ToIVector3DList(r.FlattenIVector3DList(iv)), iv);
    // Four numbers make one vector; the leftover fourth is dropped.
    QCOMPARE(r.ToDVector3DList({1.0, 2.0, 3.0, 4.0}), QVector<DVector3D>({DVector3D(1, 2, 3)}));
    QCOMPARE(r.FlattenDVector3DList({DVector3D(0.5, 1, 2)}), QVector<double>({0.5, 1, 2}));
}

void TestDataPack::indexTripleLists_data()
{
    QTest::addColumn<QVector<qint64>>("stored");
    QTest::addColumn<QVector<IVector3D>>("defaultValue");
    QTest::addColumn<QVector<IVector3D>>("expected");

    const QVector<IVector3D> none;
    const QVector<IVector3D> fallback{IVector3D(9, 8, 7)};
    QTest::newRow("whole triples") << QVector<qint64>{1, 2, 3, -4, 5, 999999} << none
                                   << QVector<IVector3D>{IVector3D(1, 2, 3), IVector3D(-4, 5, 999999)};
    QTest::newRow("one stray value dropped") << QVector<qint64>{1, 2, 3, 4} << none
                                             << QVector<IVector3D>{IVector3D(1, 2, 3)};
    QTest::newRow("two stray values dropped") << QVector<qint64>{1, 2, 3, 4, 5} << none
                                              << QVector<IVector3D>{IVector3D(1, 2, 3)};
    // A stored list too short for one triple reads as an empty list and not as the default,
    // because the key exists.
    QTest::newRow("shorter than a triple") << QVector<qint64>{1, 2} << fallback << none;
    // The test passes an empty list as the setter's default, so storing an empty list creates no
    // key and the getter returns its own default.
    QTest::newRow("absent reads the default") << QVector<qint64>() << fallback << fallback;
}

// Stored flat lists come from simulation files; a tail that is no whole
// triple must not be read past or turned into a vector.
void TestDataPack::indexTripleLists()
{
    QFETCH(QVector<qint64>, stored);
    QFETCH(QVector<IVector3D>, defaultValue);
    QFETCH(QVector<IVector3D>, expected);

    CDataPack r;
    r.SetInt64List("Scopes", stored, QVector<qint64>());
    QCOMPARE(r.GetIVector3DList("Scopes", defaultValue), expected);
}

void TestDataPack::indexTripleListRoundTrip()
{
    CDataPack r;
    const QVector<IVector3D> list{IVector3D(3, 999999, 999999), IVector3D(1, 7, -2)};
    const QVector<IVector3D> defaultValue{IVector3D(0, 0, 0)};
    r.SetIVector3DList("A.List", list, defaultValue);
    // Triples are stored as a plain integer list under the same key, so the integer getter sees
    // them in x, y, z order.
    QCOMPARE(r.GetInt64List("A.List", QVector<qint64>()), QVector<qint64>({3, 999999, 999999, 1, 7, -2}));

    CDataPack loaded;
    QVERIFY(loaded.Load(r.Save(), 1.0));
    QCOMPARE(loaded.GetIVector3DList("A.List", defaultValue), list);

    loaded.SetIVector3DList("A.List", defaultValue, defaultValue);
    // The value -1 was not stored, so getting it back proves that the key is gone. The sub-pack
    // "A" must have gone with it.
    QVERIFY(loaded.GetInt64List("A.List", QVector<qint64>({-1})) == QVector<qint64>({-1}));
    QVERIFY(loaded.GetSubPackNames("").isEmpty());
    QCOMPARE(loaded.GetIVector3DList("A.List", defaultValue), defaultValue);
}

// Every getter answer equals the first match of a plain walk over the lists,
// through sets, removals, sub-packs, copies and a load, on lists long enough
// to be indexed.
void TestDataPack::longListsMatchLinearSearch()
{
    CRecordProbe r;
    // A plain map repeats each set and removal and serves as the reference for the record's
    // answers.
    QMap<QString, double> model;
    // The fixed seed repeats the same sequence in each run, so a failing step can be reproduced.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, 299);
    auto keyOf = [](int k) {
        // Every third key goes into one of seven sub-packs: 9 gives "Sub2.Key9", while 1 gives
        // "Key1". The other 200 of the 300 share the top-level list, which makes it long.
        return k % 3 == 0 ? QStringLiteral("Sub%1.Key%2").arg(k % 7).arg(k) : QStringLiteral("Key%1").arg(k);
    };
    // Returns a bool because QVERIFY inside a lambda would leave only the lambda and not the test.
    // The stored values are positive step numbers, so -1.0 can stand for an absent key.
    auto check = [&](const CDataPack &record, const QMap<QString, double> &expected) {
        for (int k = 0; k < 300; ++k) {
            const QString key = keyOf(k);
            if (record.GetDouble(key, -1.0) != expected.value(key, -1.0))
                return false;
        }
        return true;
    };
    for (int step = 0; step < 3000; ++step) {
        const QString key = keyOf(pick(rng));
        // About a third of the sets take the default and remove the key.
        const double value = step % 3 == 0 ? 0.0 : double(step);
        r.SetDouble(key, value, 0.0);
        if (value == 0.0)
            model.remove(key);
        else
            model.insert(key, value);
        // Comparing all 300 keys after each step would be slow; every 250 steps narrows a fault
        // down well enough.
        if (step % 250 == 0)
            QVERIFY2(check(r, model), qPrintable(QStringLiteral("step %1").arg(step)));
    }
    QVERIFY(check(r, model));
    const TKeyedValues<double> &doubles = r.Values<double>();
    // Guards the test itself: with fewer keys the list would not be indexed and the checks above
    // would not exercise the index.
    QVERIFY(doubles.keys.size() >= CFirstMatchIndex::MinimumIndexedKeys);
    QVERIFY(doubles.index.IsCurrent(doubles.keys));
    // The set is as large as the list, so removing and setting keys again has left no key in it
    // twice.
    QCOMPARE(QSet<QString>(doubles.keys.cbegin(), doubles.keys.cend()).size(), doubles.keys.size());

    CDataPack copy(r);
    QVERIFY(check(copy, model));
    // Removing a key from the copy must show in the copy alone. Both records are checked
    // afterwards, because a shared list or index would disturb the original.
    copy.SetDouble(keyOf(1), 0.0, 0.0);
    QMap<QString, double> copyModel = model;
    copyModel.remove(keyOf(1));
    QVERIFY(check(copy, copyModel));
    QVERIFY(check(r, model));

    CDataPack loaded;
    QVERIFY(loaded.Load(r.Save(), 1.0));
    QVERIFY(check(loaded, model));
}

// Lists changed behind the index (as a loaded file with a key twice gives
// them) still answer with the first occurrence; removing it reveals the next.
void TestDataPack::repeatedKeysGiveTheFirstMatch()
{
    CRecordProbe r;
    for (int k = 0; k < 40; ++k)
        r.SetDouble(QStringLiteral("Key%1").arg(k), k + 1.0, 0.0);
    // Edits the lists directly and so bypasses the setter, which leaves any index built so far out
    // of date. Keys and values must be changed in pairs, because they are matched by position.
    TKeyedValues<double> &doubles = r.Values<double>();
    doubles.keys.append(QStringLiteral("Key5"));
    doubles.values.append(-5.0);
    // Prepending moves every earlier entry up by one place, so a position remembered by the index
    // now points to the wrong value.
    doubles.keys.prepend(QStringLiteral("Key7"));
    doubles.values.prepend(-7.0);
    QCOMPARE(r.GetDouble("Key7", 0.0), -7.0);
    // The original "Key5" with 6.0 comes before the appended -5.0 and wins, whereas the prepended
    // "Key7" hides its original of 8.0.
    QCOMPARE(r.GetDouble("Key5", 0.0), 6.0);
    QCOMPARE(r.GetDouble("Key39", 0.0), 40.0);

    // Saving and loading keep both occurrences in their order, so the same first matches must come
    // back.
    CDataPack loaded;
    QVERIFY(loaded.Load(r.Save(), 1.0));
    QCOMPARE(loaded.GetDouble("Key7", 0.0), -7.0);
    QCOMPARE(loaded.GetDouble("Key5", 0.0), 6.0);
    // The setter changes and removes the first occurrence only.
    loaded.SetDouble("Key7", 70.0, 0.0);
    QCOMPARE(loaded.GetDouble("Key7", 0.0), 70.0);
    loaded.SetDouble("Key7", 0.0, 0.0);
    // With the first "Key7" removed, the original entry from the loop, 7 + 1.0, is found.
    QCOMPARE(loaded.GetDouble("Key7", 0.0), 8.0);
    loaded.SetDouble("Key5", 0.0, 0.0);
    QCOMPARE(loaded.GetDouble("Key5", 0.0), -5.0);
    // The second removal takes the last "Key5" away, and the getter then returns its default.
    loaded.SetDouble("Key5", 0.0, 0.0);
    QCOMPARE(loaded.GetDouble("Key5", 0.0), 0.0);
    QCOMPARE(loaded.GetDouble("Key39", 0.0), 40.0);
}

QTEST_GUILESS_MAIN(TestDataPack)
#include "tst_datapack.moc"
