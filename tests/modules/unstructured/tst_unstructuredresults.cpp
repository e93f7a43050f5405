// The numbered result series of a folder: which names are members, which
// number they carry, what a folder that is not there gives, and the step
// numbers of layout files.

#include "modules/unstructured/unstructuredresults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Opening with WriteOnly creates a missing file, and the QFile destructor closes it on return. The
// file stays empty, so the series tests rest on names alone.
bool TouchSeriesFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}
} // namespace

class TestUnstructuredResults : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once per row of the slot with the same name plus _data; sameNumberTwice
    // has no such partner and runs once.
    void seriesNames_data();
    void seriesNames();
    void sameNumberTwice();
    void missingFolder_data();
    void missingFolder();
    void layoutCodes_data();
    void layoutCodes();
};

void TestUnstructuredResults::seriesNames_data()
{
    QTest::addColumn<QString>("name");
    // -1: not a member of the series.
    QTest::addColumn<qint64>("code");
    QTest::newRow("dash") << "result-t100.cgns" << qint64(100);
    QTest::newRow("dot") << "result.t100.cgns" << qint64(100);
    QTest::newRow("leading zeros") << "run-t000042.cgns" << qint64(42);
    QTest::newRow("zero") << "run-t0.cgns" << qint64(0);
    // This is 2^63 - 1, the top of qint64. The "too long for 64 bits" row is one higher and must
    // be rejected, not wrapped or clamped.
    QTest::newRow("largest 64-bit number") << "run-t9223372036854775807.cgns" << qint64(9223372036854775807LL);
    QTest::newRow("underscore") << "result_t100.cgns" << qint64(-1);
    QTest::newRow("capital T") << "result-T100.cgns" << qint64(-1);
    QTest::newRow("capital extension") << "result-t100.CGNS" << qint64(-1);
    QTest::newRow("too long for 64 bits") << "result-t9223372036854775808.cgns" << qint64(-1);
    QTest::newRow("far too long") << "result-t123456789012345678901234567890.cgns" << qint64(-1);
    QTest::newRow("no number") << "result-t.cgns" << qint64(-1);
    QTest::newRow("letters after the number") << "result-t100a.cgns" << qint64(-1);
    QTest::newRow("nothing before the dash") << "-t7.cgns" << qint64(7);
    QTest::newRow("unnumbered") << "result.cgns" << qint64(-1);
    QTest::newRow("other extension") << "result-t100.cgns.bak" << qint64(-1);
}

void TestUnstructuredResults::seriesNames()
{
    QFETCH(QString, name);
    QFETCH(qint64, code);
    QTemporaryDir dir;
    QVERIFY(TouchSeriesFile(dir.filePath(name)));
    // A folder whose name looks numbered does not make its files members.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("box-t5.cgns")));

    const QMap<qint64, QString> series = UnstructuredResults::FindCgnsTimeSeriesFiles(dir.path());
    // An empty map also shows that the folder box-t5.cgns was passed over.
    if (code == -1) {
        QVERIFY(series.isEmpty());
        return;
    }
    // The keys must match exactly: for run-t000042.cgns they are {42}, and taking the folder
    // box-t5.cgns for a member would add 5.
    QCOMPARE(series.keys(), QList<qint64>{code});
    QCOMPARE(series.value(code), QFileInfo(dir.filePath(name)).absoluteFilePath());
}

void TestUnstructuredResults::sameNumberTwice()
{
    QTemporaryDir dir;
    const QStringList names{QStringLiteral("a-t5.cgns"), QStringLiteral("b.t5.cgns"), QStringLiteral("c-t6.cgns")};
    for (const QString &name : names)
        QVERIFY(TouchSeriesFile(dir.filePath(name)));
    const QMap<qint64, QString> series = UnstructuredResults::FindCgnsTimeSeriesFiles(dir.path());
    // QMap returns its keys in ascending order, so the listing order doesn't matter here. The
    // extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(series.keys(), (QList<qint64>{5, 6}));
    // Which of the two the listing gives last is the file system's choice.
    const QString five = QFileInfo(series.value(5)).fileName();
    QVERIFY2(five == names.at(0) || five == names.at(1), qPrintable(five));
}

void TestUnstructuredResults::missingFolder_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing") << "gone";
    QTest::newRow("a file") << "run-t1.cgns";
    QTest::newRow("empty path") << "";
}

void TestUnstructuredResults::missingFolder()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    // This gives the "a file" row a path that exists but is no folder, and leaves a member to be
    // found if the lookup strayed into the parent folder.
    QVERIFY(TouchSeriesFile(dir.filePath(QStringLiteral("run-t1.cgns"))));
    // filePath with an empty name gives the temporary folder itself, which holds a member, so the
    // empty row passes an empty string instead.
    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    QVERIFY(UnstructuredResults::FindCgnsTimeSeriesFiles(path).isEmpty());
}

void TestUnstructuredResults::layoutCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("code");
    QTest::newRow("dash") << "flow-t300.fvlayout" << qint64(300);
    QTest::newRow("dot") << "flow.t12.fvlayout" << qint64(12);
    // Here 0 stands for "no usable number", unlike the series lookup, which drops such names; a
    // caller can't tell it from a real step 0.
    QTest::newRow("unnumbered") << "flow.fvlayout" << qint64(0);
    QTest::newRow("capital T") << "flow-T300.fvlayout" << qint64(0);
    QTest::newRow("too long for 64 bits") << "flow-t99999999999999999999.fvlayout" << qint64(0);
}

void TestUnstructuredResults::layoutCodes()
{
    QFETCH(QString, name);
    QFETCH(qint64, code);
    // Only the name is passed and no file is created, so the number has to come from the text.
    QCOMPARE(UnstructuredResults::LayoutTimeCode(name), code);
}

QTEST_GUILESS_MAIN(TestUnstructuredResults)
#include "tst_unstructuredresults.moc"
