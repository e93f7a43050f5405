// The record in text mode: the text each typed setter stores and how each
// typed getter reads stored text back.

#include "core/datapack.h"

#include "datapackrows.h"

#include <QtTest>

#include <functional>

using TextAction = DataPackAction;
using TextCheck = DataPackCheck;

namespace {

// Gives an empty record that is already in text mode. The mode is set before a test stores
// anything, because the checks are about the form in which a value is stored.
CDataPack TextRecord()
{
    CDataPack r;
    r.SetTextMode(true);
    return r;
}

// Builds a matrix that is clearly not the identity and carries both ordinary fractions and a value
// as small as 1e-7. Each call builds the same matrix again, so tests can compare against a fresh
// one and need not keep a copy.
DMatrix4x4 PlacedMatrix()
{
    DMatrix4x4 m;
    m.Rotate(0.5, DVector3D(0, 0, 1));
    m.Translate(DVector3D(1.25, -2, 1e-7));
    return m;
}

} // namespace

// QtTest runs each slot once per row of the _data slot that shares its name. The rows carry the
// setter calls and checks themselves as callable columns, so a new case needs only a new row and
// no new test body.
class TestDataPackText : public QObject
{
    Q_OBJECT

private slots:
    void writtenForms_data();
    void writtenForms();
    void readForms_data();
    void readForms();
    void precisionRuleReportsNoChange();
    void dottedKeysUseSubPackStrings();
    void matrixTextRoundTrip();
};

// A row holds a setter call on the key "k", the raw text expected there afterwards and a check
// through the typed getter. QString() as the expected text means the key must be gone, while ""
// means a key that is present with empty text.
void TestDataPackText::writtenForms_data()
{
    QTest::addColumn<TextAction>("set");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<TextCheck>("readsBack");

    // Ten significant digits of 0.1234567890123 are 0.1234567890, and the trailing zero is not
    // written. The value read back is therefore the shortened number and not the one that was set.
    QTest::newRow("double at ten significant digits")
        << TextAction([](CDataPack &r) { r.SetDouble("k", 0.1234567890123, 0.0); }) << "0.123456789"
        << TextCheck([](const CDataPack &r) { return r.GetDouble("k", 0.0) == 0.123456789; });
    // A double equal to its default keeps its key with the word Default. The number 5 is not kept,
    // so a reader that passes 7 as its default gets 7.
    QTest::newRow("double equal to its default is stored as Default")
        << TextAction([](CDataPack &r) { r.SetDouble("k", 5.0, 5.0); }) << "Default"
        << TextCheck([](const CDataPack &r) { return r.GetDouble("k", 7.0) == 7.0; });
    QTest::newRow("double with exponent")
        << TextAction([](CDataPack &r) { r.SetDouble("k", -1.5e-12, 0.0); }) << "-1.5e-12"
        << TextCheck([](const CDataPack &r) { return r.GetDouble("k", 0.0) == -1.5e-12; });
    // 5000000000 is larger than 2^32 = 4294967296, so a detour through a 32-bit integer anywhere
    // would change it.
    QTest::newRow("integer beyond 32 bits")
        << TextAction([](CDataPack &r) { r.SetInt64("k", Q_INT64_C(5000000000), 999999); }) << "5000000000"
        << TextCheck([](const CDataPack &r) { return r.GetInt64("k", 0) == Q_INT64_C(5000000000); });
    // Integers differ from doubles here: a value equal to its default leaves no key at all, so the
    // record ends up empty.
    QTest::newRow("integer equal to its default is removed")
        << TextAction([](CDataPack &r) { r.SetInt64("k", 999999, 999999); }) << QString()
        << TextCheck([](const CDataPack &r) { return r.IsEmpty(); });
    QTest::newRow("bool false under default true")
        << TextAction([](CDataPack &r) { r.SetBool("k", false, true); }) << "0"
        << TextCheck([](const CDataPack &r) { return !r.GetBool("k", true); });
    QTest::newRow("bool true under default false")
        << TextAction([](CDataPack &r) { r.SetBool("k", true, false); }) << "1"
        << TextCheck([](const CDataPack &r) { return r.GetBool("k", false); });
    QTest::newRow("point") << TextAction([](CDataPack &r) { r.SetPoint("k", QPoint(3, -4), QPoint(999999, 999999)); })
                           << "3,-4"
                           << TextCheck([](const CDataPack &r) { return r.GetPoint("k", QPoint()) == QPoint(3, -4); });
    QTest::newRow("real point")
        << TextAction([](CDataPack &r) { r.SetPointF("k", QPointF(0.5, -1e-7), QPointF()); }) << "0.5,-1e-07"
        << TextCheck([](const CDataPack &r) { return r.GetPointF("k", QPointF()) == QPointF(0.5, -1e-7); });
    QTest::newRow("colour by name")
        << TextAction([](CDataPack &r) { r.SetColor("k", QColor(0, 170, 255), QColor()); }) << "#00aaff"
        << TextCheck([](const CDataPack &r) { return r.GetColor("k", QColor()) == QColor(0, 170, 255); });
    // The expected text comes from QFont::toString() and is not spelled out, because Qt decides
    // its format.
    QTest::newRow("font") << TextAction([](CDataPack &r) { r.SetFont("k", QFont("Abc", 11, QFont::Bold), QFont()); })
                          << QFont("Abc", 11, QFont::Bold).toString() << TextCheck([](const CDataPack &r) {
                                 const QFont f = r.GetFont("k", QFont());
                                 return f.family() == "Abc" && f.pointSize() == 11 && f.bold();
                             });
    QTest::newRow("integer list")
        << TextAction([](CDataPack &r) { r.SetInt64List("k", {1, -2, Q_INT64_C(5000000000)}, {}); })
        << "1,-2,5000000000"
        << TextCheck([](const CDataPack &r) {
               return r.GetInt64List("k", {}) == QVector<qint64>({1, -2, Q_INT64_C(5000000000)});
           });
    // The empty list differs from {7, 8}, so a key with empty text is stored. Reading empty text
    // gives the caller's default, so an empty list cannot be told from an unset one once it is
    // read back.
    QTest::newRow("empty integer list under a non-empty default reads as the default")
        << TextAction([](CDataPack &r) { r.SetInt64List("k", {}, {7, 8}); }) << ""
        << TextCheck([](const CDataPack &r) {
               return !r.IsEmpty() && r.GetInt64List("k", {7, 8}) == QVector<qint64>({7, 8});
           });
    QTest::newRow("integer list equal to its default is removed")
        << TextAction([](CDataPack &r) { r.SetInt64List("k", {7, 8}, {7, 8}); }) << QString()
        << TextCheck([](const CDataPack &r) { return r.IsEmpty(); });
    QTest::newRow("index triple")
        << TextAction([](CDataPack &r) { r.SetIVector3D("k", IVector3D(1, 2, -3), IVector3D()); }) << "1,2,-3"
        << TextCheck([](const CDataPack &r) { return r.GetIVector3D("k", IVector3D()) == IVector3D(1, 2, -3); });
    QTest::newRow("vector without spaces")
        << TextAction([](CDataPack &r) { r.SetDVector3D("k", DVector3D(1, 2, 3), DVector3D()); }) << "1,2,3"
        << TextCheck([](const CDataPack &r) { return r.GetDVector3D("k", DVector3D()) == DVector3D(1, 2, 3); });
    QTest::newRow("string list")
        << TextAction([](CDataPack &r) { r.SetStringList("k", {"a", "b c"}, {}); }) << "a,b c"
        << TextCheck([](const CDataPack &r) { return r.GetStringList("k", {}) == QStringList({"a", "b c"}); });
    // The items are joined with commas and nothing is escaped. Reading splits "a,b,,c" at each
    // comma and drops the empty part, so three items go in and three different ones come out.
    QTest::newRow("string list with commas and empties does not read back as written")
        << TextAction([](CDataPack &r) { r.SetStringList("k", {"a,b", "", "c"}, {}); }) << "a,b,,c"
        << TextCheck([](const CDataPack &r) { return r.GetStringList("k", {}) == QStringList({"a", "b", "c"}); });
    QTest::newRow("matrix as sixteen numbers")
        << TextAction([](CDataPack &r) { r.SetMatrix("k", PlacedMatrix(), DMatrix4x4()); })
        << PlacedMatrix().ToString()
        << TextCheck([](const CDataPack &r) {
               const DMatrix4x4 m = r.GetMatrix("k", DMatrix4x4());
               for (int i = 0; i < 16; ++i) {
                   // The elements are compared within 1e-9 and not exactly, so a digit lost in the
                   // text form does not fail the row.
                   if (qAbs(m.m[i] - PlacedMatrix().m[i]) > 1e-9)
                       return false;
               }
               return !m.IsIdentity();
           });
    QTest::newRow("matrix equal to its default is removed")
        << TextAction([](CDataPack &r) { r.SetMatrix("k", DMatrix4x4(), DMatrix4x4()); }) << QString()
        << TextCheck([](const CDataPack &r) { return r.IsEmpty(); });
}

void TestDataPackText::writtenForms()
{
    QFETCH(TextAction, set);
    QFETCH(QString, stored);
    QFETCH(TextCheck, readsBack);
    // The record starts empty, so the text found under "k" can only come from this row's setter.
    CDataPack r = TextRecord();
    set(r);
    QCOMPARE(r.GetString("k", QString()), stored);
    // QString comparison treats null and empty text as equal, so the comparison above cannot tell
    // a removed key from an empty one. Rows that expect a removed key are excused from reporting a
    // change, and their own checks use IsEmpty() instead.
    QVERIFY(r.IsChanged() || stored.isNull());
    QVERIFY(readsBack(r));
    // Text mode keeps everything in the string list.
    QCOMPARE(r.GetDoubleKeys(""), QStringList());
}

// The rows put raw text under "k" and read it with a typed getter. Where a default is expected,
// the row passes one that differs from anything a partial reading of the text would give.
void TestDataPackText::readForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<TextCheck>("check");

    // Two reads with opposite defaults are needed. With one default alone, text taken as true or
    // as false could pass by chance.
    QTest::newRow("bool 2 gives the default") << "2" << TextCheck([](const CDataPack &r) {
        return r.GetBool("k", true) && !r.GetBool("k", false);
    });
    QTest::newRow("double not a number gives the default") << "abc" << TextCheck([](const CDataPack &r) {
        return r.GetDouble("k", 4.0) == 4.0;
    });
    // Blanks separate numbers as commas do, and a run of blanks counts as one separator.
    QTest::newRow("vector with blanks") << "1 2  3" << TextCheck([](const CDataPack &r) {
        return r.GetDVector3D("k", DVector3D()) == DVector3D(1, 2, 3);
    });
    // A vector is read whole or not at all: two valid numbers do not replace the first two parts
    // of the default.
    QTest::newRow("vector with two numbers gives the default") << "1,2" << TextCheck([](const CDataPack &r) {
        return r.GetDVector3D("k", DVector3D(9, 9, 9)) == DVector3D(9, 9, 9);
    });
    // Empty parts are dropped before the parts are counted, so "1,,2" has two parts and not three.
    QTest::newRow("point drops empty parts") << "1,,2" << TextCheck([](const CDataPack &r) {
        return r.GetPoint("k", QPoint()) == QPoint(1, 2);
    });
    QTest::newRow("point beyond 32 bits gives the default") << "5000000000,1" << TextCheck([](const CDataPack &r) {
        return r.GetPoint("k", QPoint(7, 7)) == QPoint(7, 7);
    });
    QTest::newRow("index triple with four parts gives the default") << "1,2,3,4" << TextCheck([](const CDataPack &r) {
        return r.GetIVector3D("k", IVector3D(5, 5, 5)) == IVector3D(5, 5, 5);
    });
    QTest::newRow("integer list with a word gives the default") << "1,x,3" << TextCheck([](const CDataPack &r) {
        return r.GetInt64List("k", {9}) == QVector<qint64>({9});
    });
    // Colours do not follow the fallback rule of the number rows: the red default is ignored and
    // the caller gets an invalid colour, which it has to test for.
    QTest::newRow("unknown colour name gives an invalid colour") << "notacolour" << TextCheck([](const CDataPack &r) {
        return !r.GetColor("k", QColor(Qt::red)).isValid();
    });
    QTest::newRow("font that does not parse gives the default") << "a,b,c" << TextCheck([](const CDataPack &r) {
        return r.GetFont("k", QFont("Abc")).family() == "Abc";
    });
    // With 2, 3 and 4 on the diagonal, (1, 1, 1) maps to (2, 3, 4). The last element stays 1, as
    // in an identity matrix, because nine numbers do not reach it.
    QTest::newRow("nine matrix numbers fill the linear block")
        << "2,0,0,0,3,0,0,0,4" << TextCheck([](const CDataPack &r) {
               const DMatrix4x4 m = r.GetMatrix("k", DMatrix4x4());
               return m.Map(DVector3D(1, 1, 1)) == DVector3D(2, 3, 4) && m.m[15] == 1.0;
           });
    // Eight numbers fit neither the nine-number nor the sixteen-number form. The default is scaled
    // by 5 so that a returned identity matrix would be noticed.
    QTest::newRow("eight matrix numbers give the default") << "1,2,3,4,5,6,7,8" << TextCheck([](const CDataPack &r) {
        DMatrix4x4 d;
        d.Scale(5.0);
        return r.GetMatrix("k", d) == d;
    });
}

void TestDataPackText::readForms()
{
    QFETCH(QString, stored);
    QFETCH(TextCheck, check);
    CDataPack r = TextRecord();
    // SetString stores the text as it stands, so the getters can meet text that no typed setter
    // wrote.
    r.SetString("k", stored, QString());
    QVERIFY(check(r));
}

// Whether a set counts as a change is decided on the stored text. 0.1234567890123 and
// 0.12345678901 both shorten to 0.123456789, so the second call reports none. Setting the default
// then replaces the number with Default, which is a change again.
void TestDataPackText::precisionRuleReportsNoChange()
{
    CDataPack r = TextRecord();
    r.SetDouble("k", 0.1234567890123, 0.0);
    QVERIFY(r.IsChanged());
    r.SetDouble("k", 0.12345678901, 0.0);
    QVERIFY(!r.IsChanged());
    QCOMPARE(r.GetString("k", QString()), QString("0.123456789"));
    r.SetDouble("k", 0.0, 0.0);
    QVERIFY(r.IsChanged());
    QCOMPARE(r.GetString("k", QString()), QString("Default"));
}

// A dot in a key leads into a sub-pack: "Flow.Count" is stored as "Count" inside "Flow", which
// takes over the text mode of its parent.
void TestDataPackText::dottedKeysUseSubPackStrings()
{
    CDataPack r = TextRecord();
    r.SetInt64("Flow.Count", 12, 0);
    QCOMPARE(r.GetSubPackNames(""), QStringList({"Flow"}));
    const CDataPack flow = r.GetSubPack("Flow");
    QVERIFY(flow.IsTextMode());
    QCOMPARE(flow.GetString("Count", QString()), QString("12"));
    QVERIFY(flow.IsChanged());
    QCOMPARE(r.GetInt64("Flow.Count", 0), Q_INT64_C(12));
    // Setting the default removes "Count", and the sub-pack left without content goes with it.
    // Otherwise the outer record would not be empty.
    r.SetInt64("Flow.Count", 0, 0);
    QVERIFY(r.IsEmpty());
}

void TestDataPackText::matrixTextRoundTrip()
{
    // A text-mode record survives its own byte layout unchanged.
    CDataPack r = TextRecord();
    r.SetMatrix("M", PlacedMatrix(), DMatrix4x4());
    // This stores the word Default, so the round trip also covers a key whose text is not a
    // number.
    r.SetDouble("D", 1.0, 1.0);
    CDataPack back = TextRecord();
    QVERIFY(back.Load(r.Save(), 1.0));
    QCOMPARE(back.Save(), r.Save());
    QCOMPARE(back.GetMatrix("M", DMatrix4x4()).ToString(), PlacedMatrix().ToString());
    // The default passed here differs from the 1.0 used when storing, which shows that the word
    // and not the number went through the bytes.
    QCOMPARE(back.GetDouble("D", 3.0), 3.0);
}

// This main creates a QCoreApplication only, so the tests run without a display. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDataPackText)
#include "tst_datapack_text.moc"
