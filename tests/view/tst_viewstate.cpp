// The camera snapshot's byte and JSON forms.

#include "../core/hexfixture.h"
#include "view/viewstate.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QtTest>

#include <limits>

namespace
{
// The state laid out in data/viewstate.hex.
SViewState FixtureState()
{
    // Starts from the defaults and changes single entries. They are not symmetric: view(1, 0) is
    // -1 while view(0, 1) stays 0, so a layout with rows and columns swapped cannot pass.
    SViewState state;
    state.projection(0, 3) = 2.0f;
    state.view(0, 0) = 3.0f;
    state.view(1, 0) = -1.0f;
    state.rect = QRect(1, 2, 30, 40);
    state.centre = QPointF(0.5, -1.5);
    state.size = QSizeF(4.0, 2.0);
    return state;
}

QByteArray FixtureBytes()
{
    return ReadHexFile(QStringLiteral(VORNA_TEST_DATA_DIR "/viewstate.hex"));
}

// Counts up from first: three numbers give 1, 2, 3, and one number from 5 gives just 5. Used to
// make arrays of a wrong length.
QJsonArray ViewStateNumbers(int count, double first = 1.0)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(first + i);
    return array;
}
} // namespace

class TestViewState : public QObject
{
    Q_OBJECT

private slots:
    void defaultState();
    void bytesMatchHandLaidLayout();
    void bytesReadHandLaidLayout();
    void bytesRoundTrip();
    void truncatedBytesLeaveStateAlone_data();
    void truncatedBytesLeaveStateAlone();
    void jsonLayout();
    void jsonOfFarApartCorners();
    void jsonRoundTripThroughText();
    void jsonFallbacks_data();
    void jsonFallbacks();
};

void TestViewState::defaultState()
{
    // JSON without keys falls back to these same values, as the first row of jsonFallbacks_data
    // expects.
    const SViewState state;
    QVERIFY(state.projection.isIdentity());
    QVERIFY(state.view.isIdentity());
    QCOMPARE(state.centre, QPointF(0.0, 0.0));
    QCOMPARE(state.size, QSizeF(1.0, 1.0));
    QCOMPARE(state.rect, QRect(0, 0, 1, 1));
}

void TestViewState::bytesMatchHandLaidLayout()
{
    const QByteArray expected = FixtureBytes();
    // Two matrices of 16 numbers at 8 bytes make 256, the rectangle's four 4-byte integers 16,
    // centre and size 16 each: 304 in all.
    QCOMPARE(expected.size(), 304);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << FixtureState();
    // Compared as hex, so that a failure prints readable text.
    QCOMPARE(bytes.toHex(), expected.toHex());
}

void TestViewState::bytesReadHandLaidLayout()
{
    const QByteArray bytes = FixtureBytes();
    QDataStream stream(bytes);
    SViewState state;
    stream >> state;
    QCOMPARE(stream.status(), QDataStream::Ok);
    // Nothing may be left over, or whatever follows the state in a stream would be read from the
    // wrong place.
    QVERIFY(stream.atEnd());
    QVERIFY(state == FixtureState());
}

void TestViewState::bytesRoundTrip()
{
    SViewState state;
    state.projection.ortho(-3.25f, 7.5f, -1.0f, 2.0f, -2000.0f, 2000.0f);
    state.view.rotate(33.0f, 0.2f, 0.5f, 0.7f);
    state.view.translate(1.0f, -2.0f, 0.125f);
    state.rect = QRect(0, 0, 1280, 717);
    state.centre = QPointF(1.0 / 3.0, -1e-9);
    state.size = QSizeF(1e6, 2.5e-4);
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The number behind the state shows that reading takes exactly as many bytes as writing
        // produced; one byte too many or too few would spoil the 77.
        stream << state << qint32(77);
    }
    QDataStream stream(bytes);
    SViewState read;
    qint32 after = 0;
    stream >> read >> after;
    QCOMPARE(stream.status(), QDataStream::Ok);
    QVERIFY(read == state);
    QCOMPARE(after, 77);
}

void TestViewState::truncatedBytesLeaveStateAlone_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    // Byte 100 falls inside the 13th of the first matrix's 8-byte numbers. Byte 260 comes after
    // both matrices and the rectangle's first integer.
    QTest::newRow("inside the projection") << 100;
    QTest::newRow("inside the rect") << 260;
    QTest::newRow("one byte short") << 303;
}

void TestViewState::truncatedBytesLeaveStateAlone()
{
    QFETCH(int, length);
    const QByteArray bytes = FixtureBytes().left(length);
    QDataStream stream(bytes);
    SViewState state;
    // (9, 9) is neither the default centre nor the fixture's, so both a reset and a partly taken
    // over state would be noticed.
    state.centre = QPointF(9.0, 9.0);
    const SViewState before = state;
    stream >> state;
    // The stream reports the failure, while the target keeps its old value as a whole, including
    // the parts that could still be read.
    QCOMPARE(stream.status(), QDataStream::ReadPastEnd);
    QVERIFY(state == before);
}

void TestViewState::jsonLayout()
{
    const QJsonObject object = ViewState::ToJson(FixtureState());
    QCOMPARE(object.keys().size(), 5);
    const QJsonArray projection = object.value(QStringLiteral("projectionMatrix")).toArray();
    QCOMPARE(projection.size(), 16);
    // Row by row: row 0, column 3 is the fourth number.
    QCOMPARE(projection.at(3).toDouble(), 2.0);
    // Column by column, the 2 would stand here, at index 12, instead of at index 3.
    QCOMPARE(projection.at(12).toDouble(), 0.0);
    const QJsonArray view = object.value(QStringLiteral("viewMatrix")).toArray();
    QCOMPARE(view.at(0).toDouble(), 3.0);
    QCOMPARE(view.at(4).toDouble(), -1.0);
    QCOMPARE(view.at(1).toDouble(), 0.0);
    // Position and size, not two corners: the bottom edge of this rectangle is 41, while the
    // fourth number is the height 40.
    QCOMPARE(object.value(QStringLiteral("rect")).toArray(), (QJsonArray{1, 2, 30, 40}));
    QCOMPARE(object.value(QStringLiteral("viewCenter")).toArray(), (QJsonArray{0.5, -1.5}));
    QCOMPARE(object.value(QStringLiteral("viewSize")).toArray(), (QJsonArray{4.0, 2.0}));
}

void TestViewState::jsonOfFarApartCorners()
{
    // Corners read from bytes may lie further apart than an int reaches.
    SViewState state;
    state.rect = QRect(QPoint(-2000000000, 0), QPoint(2000000000, 9));
    const QJsonArray rect = ViewState::ToJson(state).value(QStringLiteral("rect")).toArray();
    // 2000000000 + 2000000000 + 1, as both edges count. That is beyond the int maximum of
    // 2147483647, so the width has to be computed in a wider type.
    QCOMPARE(rect.at(2).toDouble(), 4000000001.0);
    QCOMPARE(rect.at(3).toDouble(), 10.0);
    SViewState read;
    ViewState::FromJson(ViewState::ToJson(state), read);
    // The width does not fit an int: it reads as 0.
    QCOMPARE(read.rect, QRect(QPoint(-2000000000, 0), QPoint(-2000000001, 9)));
}

void TestViewState::jsonRoundTripThroughText()
{
    SViewState state = FixtureState();
    state.view.rotate(-71.0f, 1.0f, 1.0f, 0.0f);
    state.centre = QPointF(1.0 / 7.0, 123456.789);
    // Goes through real JSON text, so 1/7 and the rotated matrix entries must also survive being
    // printed and parsed.
    const QByteArray text = QJsonDocument(ViewState::ToJson(state)).toJson();
    SViewState read;
    QVERIFY(ViewState::FromJson(QJsonDocument::fromJson(text).object(), read));
    QVERIFY(read == state);
}

void TestViewState::jsonFallbacks_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<SViewState>("expected");

    SViewState defaults;
    QTest::newRow("no keys") << QJsonObject() << defaults;

    QTest::newRow("15 matrix numbers read as identity")
        << QJsonObject{{"viewMatrix", ViewStateNumbers(15)}, {"projectionMatrix", ViewStateNumbers(15)}} << defaults;

    SViewState fromSixteen;
    // The constructor takes its numbers row by row, in the same order as the JSON array. The 17th
    // is ignored, and the projection, which has no key, becomes the identity.
    fromSixteen.view = QMatrix4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    QTest::newRow("17 matrix numbers use the first 16")
        << QJsonObject{{"viewMatrix", ViewStateNumbers(17)}} << fromSixteen;

    SViewState nullRect;
    // A key with too few numbers differs from no key at all: it gives a null rectangle and not the
    // default 1 x 1.
    nullRect.rect = QRect();
    QTest::newRow("3 rect numbers read as a null rectangle") << QJsonObject{{"rect", ViewStateNumbers(3)}} << nullRect;

    SViewState noCentre;
    // The single 5 must not be taken as x with y left at 0.
    noCentre.centre = QPointF();
    QTest::newRow("1 centre number reads as the origin") << QJsonObject{{"viewCenter", ViewStateNumbers(1, 5.0)}}
                                                         << noCentre;

    SViewState invalidSize;
    invalidSize.size = QSizeF();
    QTest::newRow("1 size number reads as an invalid size") << QJsonObject{{"viewSize", ViewStateNumbers(1)}}
                                                            << invalidSize;

    SViewState notNumbers;
    // The text and the null become 0 in their own places, while 7 and 2 stay as y and height. One
    // bad entry does not spoil the array.
    notNumbers.rect = QRect(0, 7, 0, 2);
    notNumbers.centre = QPointF(0.0, 3.0);
    QTest::newRow("entries that are not numbers read as 0")
        << QJsonObject{{"rect", QJsonArray{"x", 7, QJsonValue(), 2}},
                       {"viewCenter", QJsonArray{QJsonArray{1}, 3}}}
        << notNumbers;

    SViewState notArrays;
    // A value of another type acts like an array that is too short: null rectangle, invalid size,
    // identity matrix.
    notArrays.rect = QRect();
    notArrays.size = QSizeF();
    QTest::newRow("values that are not arrays") << QJsonObject{{"rect", 5}, {"viewSize", "big"}, {"viewMatrix", true}}
                                                << notArrays;

    SViewState farRect;
    // The right edge would be 2000000000 + 2000000000 - 1 = 3999999999 and is held at the int
    // maximum. The bottom edge, -2000000000 + 2000000000 - 1 = -1, fits and is kept.
    farRect.rect = QRect(QPoint(2000000000, -2000000000), QPoint(std::numeric_limits<int>::max(), -1));
    QTest::newRow("rect sides beyond the integer range")
        << QJsonObject{{"rect", QJsonArray{2e9, -2e9, 2e9, 2e9}}} << farRect;

    SViewState hugeRect;
    // Each number that does not fit an int reads as 0 by itself, and the height 10 stays. The size
    // is held in doubles, so 1e308 passes unchanged, even with a negative sign.
    hugeRect.rect = QRect(0, 0, 0, 10);
    hugeRect.size = QSizeF(1e308, -1e308);
    QTest::newRow("numbers beyond the integer range")
        << QJsonObject{{"rect", QJsonArray{1e300, -1e300, 1e10, 10}}, {"viewSize", QJsonArray{1e308, -1e308}}}
        << hugeRect;
}

void TestViewState::jsonFallbacks()
{
    QFETCH(QJsonObject, object);
    QFETCH(SViewState, expected);
    // Starts from a state that differs from the defaults in all fields but one matrix entry or
    // another, so a field that FromJson leaves untouched is noticed. Reading succeeds for all
    // these odd inputs.
    SViewState state = FixtureState();
    QVERIFY(ViewState::FromJson(object, state));
    // Field by field, so that a failure names the part that differs.
    QCOMPARE(state.projection, expected.projection);
    QCOMPARE(state.view, expected.view);
    QCOMPARE(state.rect, expected.rect);
    QCOMPARE(state.centre, expected.centre);
    QCOMPARE(state.size.isValid(), expected.size.isValid());
    QCOMPARE(state.size, expected.size);
}

QTEST_GUILESS_MAIN(TestViewState)
#include "tst_viewstate.moc"
