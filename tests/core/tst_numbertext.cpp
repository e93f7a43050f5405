#include "core/bytearraystore.h"
#include "core/numbertext.h"

#include <QDataStream>
#include <QtTest>

#include <cfloat>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void readVector_data();
    void readVector();
    void storeFindAndInsert();
};

void TestNumberText::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<bool>("valid");

    const double lo = -DBL_MAX;
    const double hi = DBL_MAX;

    for (int mode = 0; mode <= 5; ++mode)
        QTest::addRow("empty, mode %d, zero out of range", mode) << "" << mode << 5.0 << 10.0 << true;

    QTest::newRow("int in range") << "7" << 1 << 0.0 << 10.0 << true;
    QTest::newRow("int on both bounds") << "10" << 1 << 10.0 << 10.0 << true;
    QTest::newRow("int above range") << "12" << 1 << 0.0 << 10.0 << false;
    QTest::newRow("int below range") << "-1" << 1 << 0.0 << 10.0 << false;
    QTest::newRow("int with decimals") << "3.0" << 1 << 0.0 << 10.0 << false;
    QTest::newRow("int beyond 32 bits") << "2147483648" << 1 << lo << hi << false;
    QTest::newRow("int at 32-bit limit") << "-2147483648" << 1 << lo << hi << true;
    QTest::newRow("int letters") << "abc" << 1 << lo << hi << false;
    QTest::newRow("int hexadecimal") << "0x1A" << 1 << lo << hi << false;

    QTest::newRow("real") << "2.5e3" << 2 << 0.0 << 1e4 << true;
    QTest::newRow("real out of range") << "-0.001" << 2 << 0.0 << 1.0 << false;
    QTest::newRow("real nan") << "nan" << 2 << lo << hi << false;
    QTest::newRow("real infinity") << "inf" << 2 << lo << hi << false;
    QTest::newRow("real trailing junk") << "1.5x" << 2 << lo << hi << false;
    QTest::newRow("real comma decimal") << "1,5" << 2 << lo << hi << false;

    QTest::newRow("triple commas") << "1,2,3" << 3 << lo << hi << true;
    QTest::newRow("triple blanks") << "1 2 3" << 3 << lo << hi << true;
    QTest::newRow("triple doubled commas") << "1,,2,,3" << 3 << lo << hi << true;
    QTest::newRow("triple reals") << "1.5,-2e-3,3" << 3 << lo << hi << true;
    QTest::newRow("triple two parts") << "1,2" << 3 << lo << hi << false;
    QTest::newRow("triple four parts") << "1,2,3,4" << 3 << lo << hi << false;
    QTest::newRow("triple semicolons") << "1;2;3" << 3 << lo << hi << false;
    QTest::newRow("triple part out of range") << "1,20,3" << 3 << 0.0 << 10.0 << false;
    QTest::newRow("triple nan part") << "1,nan,3" << 3 << lo << hi << false;
    QTest::newRow("triple letter part") << "1,b,3" << 3 << lo << hi << false;
    // Neither separator gives three numbers.
    QTest::newRow("triple mixed junk") << "1 2 3,x" << 3 << lo << hi << false;
    QTest::newRow("triple commas and blanks") << "1, 2, 3" << 3 << lo << hi << true;
    QTest::newRow("triple comma then blank fallback") << "1,2 3 4" << 3 << lo << hi << false;

    QTest::newRow("int triple") << "1,2,3" << 4 << lo << hi << true;
    QTest::newRow("int triple blanks") << "-1 0 7" << 4 << -1.0 << 7.0 << true;
    QTest::newRow("int triple with a real") << "1.5,2,3" << 4 << lo << hi << false;
    QTest::newRow("int triple beyond 32 bits") << "1,2,3000000000" << 4 << lo << hi << false;
    QTest::newRow("int triple out of range") << "1,2,11" << 4 << 0.0 << 10.0 << false;

    QTest::newRow("mode 0 letters") << "letters" << 0 << 0.0 << 1.0 << true;
    QTest::newRow("mode 5 letters") << "x,y" << 5 << 0.0 << 1.0 << true;
}

void TestNumberText::validate()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(bool, valid);
    QCOMPARE(ValidateNumberText(text, mode, minimum, maximum), valid);
}

void TestNumberText::readVector_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<DVector3D>("expected");
    QTest::addColumn<QString>("why");

    const int read = SVectorText::Status_Read;
    const int refused = SVectorText::Status_Refused;
    const DVector3D none;
    QTest::newRow("commas and blanks") << "0, 0.5, 0" << read << DVector3D(0, 0.5, 0) << QString();
    QTest::newRow("blanks") << "0 0.5 0" << read << DVector3D(0, 0.5, 0) << QString();
    QTest::newRow("semicolons") << "0;0.5;0" << refused << none << "\"0;0.5;0\" is not a number";
    QTest::newRow("empty") << "" << int(SVectorText::Status_Empty) << none << QString();
    QTest::newRow("only blanks") << "   " << int(SVectorText::Status_Empty) << none << QString();
    QTest::newRow("two numbers") << "1,2" << read << DVector3D(1, 2, 0) << QString();
    QTest::newRow("one number in blanks") << " 5 " << read << DVector3D(5, 0, 0) << QString();
    QTest::newRow("blanks around each number") << " 1 , 2 ,3 " << read << DVector3D(1, 2, 3) << QString();
    QTest::newRow("exponents and signs") << "1e3,-2.5,+.5" << read << DVector3D(1000, -2.5, 0.5) << QString();
    QTest::newRow("blank runs and tabs") << "1  2\t3" << read << DVector3D(1, 2, 3) << QString();
    QTest::newRow("empty part") << "1,,2" << refused << none << "a comma stands where a number should be";
    QTest::newRow("trailing comma") << "1,2," << refused << none << "a comma stands where a number should be";
    QTest::newRow("four numbers") << "1 2 3 4" << refused << none << "it holds more than three numbers";
    QTest::newRow("word") << "a,1" << refused << none << "\"a\" is not a number";
    QTest::newRow("blanks inside a comma part") << "1, 2 3" << refused << none << "\"2 3\" is not a number";
    QTest::newRow("infinite") << "1 inf 0" << refused << none << "\"inf\" is not a finite number";
    QTest::newRow("nan") << "nan,0,0" << refused << none << "\"nan\" is not a finite number";
}

void TestNumberText::readVector()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(DVector3D, expected);
    QFETCH(QString, why);
    const SVectorText read = ReadVectorText(text);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.refusal, why);
    QCOMPARE(read.vector.x, expected.x);
    QCOMPARE(read.vector.y, expected.y);
    QCOMPARE(read.vector.z, expected.z);
}

void TestNumberText::storeFindAndInsert()
{
    CByteArrayStore *store = CByteArrayStore::Instance();
    QVERIFY(store);
    QCOMPARE(CByteArrayStore::Instance(), store);
    QVERIFY(store->Find(2).isEmpty());
    QVERIFY(store->Find(-7).isEmpty());

    QByteArray first;
    {
        QDataStream out(&first, QIODevice::WriteOnly);
        out << qint64(1);
    }
    store->Insert(2, first);
    store->Insert(0, QByteArrayLiteral("translate"));
    QCOMPARE(store->Find(2), first);

    QByteArray second;
    {
        QDataStream out(&second, QIODevice::WriteOnly);
        out << qint64(2);
    }
    store->Insert(2, second);
    QCOMPARE(store->Find(2), second);
    QCOMPARE(store->Find(0), QByteArrayLiteral("translate"));

    // The value handed out is a copy.
    QByteArray copy = store->Find(0);
    copy[0] = 'X';
    QCOMPARE(store->Find(0), QByteArrayLiteral("translate"));

    // An empty value is stored like any other.
    store->Insert(3, QByteArray());
    QVERIFY(store->Find(3).isEmpty());
    store->Insert(3, QByteArrayLiteral("scale"));
    QCOMPARE(store->Find(3), QByteArrayLiteral("scale"));
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
