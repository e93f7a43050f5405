// The numeric line edits: typed and program-set texts are checked by their
// value type, shown red while they fail, reported only while they pass, and
// read back as numbers.

#include "ui/widgets/lineedit.h"

#include <QApplication>
#include <QtTest>

namespace
{
// The number GetValue() must return here for a failing or an empty text.
constexpr double kNotSet = 999999.0;

// QPalette keeps a separate colour for each group, so an edit coloured in only one of them would
// change its look on losing focus or being disabled.
const QList<QPalette::ColorGroup> kGroups = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Not the opposite of ShowsNormal(): an edit that is red in only some groups fails both, which
// catches a half-done palette change.
bool ShowsRed(const CLineEdit &edit)
{
    for (const QPalette::ColorGroup group : kGroups) {
        if (edit.palette().color(group, QPalette::Text) != QColor(Qt::red))
            return false;
    }
    return true;
}

// The reference is the application's palette for this widget, so the expected colour follows the
// desktop theme.
bool ShowsNormal(const CLineEdit &edit)
{
    const QPalette normal = QApplication::palette(&edit);
    for (const QPalette::ColorGroup group : kGroups) {
        if (edit.palette().color(group, QPalette::Text) != normal.color(group, QPalette::Text))
            return false;
    }
    return true;
}
} // namespace

class TestLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void clearedTextIsValidAndNotSet();
    void validTextRestoresThePalette();
    void vectorEdit();
    void realEdit();
};

// German writes the decimal sign as a comma, so an edit that followed the default locale would
// read "1,5" as 1.5 and the row "real 1,5" would fail. Qt Test runs this slot once, before the
// others.
void TestLineEdit::initTestCase()
{
    // Numbers are read with a point whatever the desktop says.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Type 1 is an integer, 2 a real, 3 three reals and 4 three integers; 0 and 7 take free text. A
// valid triple has no single number and expects 0.0, as does free text that is no number, while
// the free text "12" gives 12.0.
void TestLineEdit::texts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("real 1e3") << 2 << "1e3" << true << 1000.0;
    QTest::newRow("real 1,5") << 2 << "1,5" << false << kNotSet;
    QTest::newRow("real -2.5e-3") << 2 << "-2.5e-3" << true << -0.0025;
    QTest::newRow("real word") << 2 << "abc" << false << kNotSet;
    QTest::newRow("integer 2.5") << 1 << "2.5" << false << kNotSet;
    QTest::newRow("integer -7") << 1 << "-7" << true << -7.0;
    QTest::newRow("integer 1e3") << 1 << "1e3" << false << kNotSet;
    QTest::newRow("three reals, commas") << 3 << "1,2,3" << true << 0.0;
    QTest::newRow("three reals, commas and blanks") << 3 << "1, 2, 3" << true << 0.0;
    QTest::newRow("three reals, blanks") << 3 << "1 2 3" << true << 0.0;
    QTest::newRow("three reals, fractions") << 3 << "1.5,-2,3e2" << true << 0.0;
    QTest::newRow("two reals, comma") << 3 << "1,2" << false << kNotSet;
    QTest::newRow("two reals, blank") << 3 << "1 2" << false << kNotSet;
    QTest::newRow("four reals, commas") << 3 << "1,2,3,4" << false << kNotSet;
    QTest::newRow("four reals, blanks") << 3 << "1 2 3 4" << false << kNotSet;
    QTest::newRow("three reals, one a word") << 3 << "1,x,3" << false << kNotSet;
    QTest::newRow("three integers, commas") << 4 << "1,2,3" << true << 0.0;
    QTest::newRow("three integers, commas and blanks") << 4 << "1, 2, 3" << true << 0.0;
    QTest::newRow("three integers, blanks") << 4 << "-1 2 3" << true << 0.0;
    QTest::newRow("three integers, one with a fraction") << 4 << "1,2.5,3" << false << kNotSet;
    QTest::newRow("free text, type 0") << 0 << "any text, 1,5" << true << 0.0;
    QTest::newRow("free text, type 7") << 7 << "12" << true << 12.0;
}

void TestLineEdit::texts()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);

    // Typed key by key, and set by the program: the same outcome.
    for (const bool typed : {true, false}) {
        // A new edit for each pass, so text, palette and reports of the typed pass can't leak into
        // the other.
        CLineEdit edit(nullptr, type);
        QStringList reported;
        connect(&edit, &CLineEdit::SignalTextChanged, [&](const QString &changed) { reported.append(changed); });
        if (typed)
            QTest::keyClicks(&edit, text);
        else
            edit.setText(text);

        const QString how = typed ? QStringLiteral("typed") : QStringLiteral("set");
        // A failing text stays in the edit: it is marked, not refused or corrected.
        QCOMPARE(edit.text(), text);
        QVERIFY2(edit.IsValid() == valid, qPrintable(how));
        QVERIFY2(valid ? ShowsNormal(edit) : ShowsRed(edit), qPrintable(how));
        // Typing passes through prefixes that may be valid themselves: "1,5" starts with "1",
        // which may be reported although the whole text fails. So only the last report counts, and
        // it must equal the full text exactly when that text is valid.
        QVERIFY2((!reported.isEmpty() && reported.last() == text) == valid, qPrintable(how));
        QVERIFY2(qFuzzyCompare(edit.GetValue(), value) || edit.GetValue() == value, qPrintable(how));
    }
}

void TestLineEdit::clearedTextIsValidAndNotSet()
{
    CLineEdit edit(nullptr, 2);
    QTest::keyClicks(&edit, QStringLiteral("4x"));
    QVERIFY(ShowsRed(edit));
    QStringList reported;
    // Connected only after "4x" was typed, so the list holds just what the two backspaces cause:
    // "4", then the empty text.
    connect(&edit, &CLineEdit::SignalTextChanged, [&](const QString &changed) { reported.append(changed); });

    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);

    QCOMPARE(edit.text(), QString());
    QVERIFY(edit.IsValid());
    QVERIFY(ShowsNormal(edit));
    QCOMPARE(reported, QStringList({QStringLiteral("4"), QString()}));
    QCOMPARE(edit.GetValue(), kNotSet);
}

void TestLineEdit::validTextRestoresThePalette()
{
    CLineEdit edit(nullptr, 1);
    edit.setText(QStringLiteral("seven"));
    QVERIFY(ShowsRed(edit));
    edit.setText(QStringLiteral("7"));
    QVERIFY(ShowsNormal(edit));
    QCOMPARE(edit.GetValue(), 7.0);
}

void TestLineEdit::vectorEdit()
{
    CDVectorLineEdit edit;
    QStringList reported;
    connect(&edit, &CLineEdit::SignalTextChanged, [&](const QString &changed) { reported.append(changed); });

    edit.setText(QStringLiteral("0.5 1 2"));
    QVERIFY(edit.IsValid());
    QCOMPARE(edit.GetValue(), 0.0);
    edit.setText(QStringLiteral("0.5 1"));
    QVERIFY(!edit.IsValid());
    QVERIFY(ShowsRed(edit));
    QCOMPARE(edit.GetValue(), kNotSet);
    // The two-number text added no report: the list still holds only the first one.
    QCOMPARE(reported, QStringList({QStringLiteral("0.5 1 2")}));
}

void TestLineEdit::realEdit()
{
    CRealLineEdit edit;
    edit.setText(QStringLiteral("-2.5e3"));
    QVERIFY(edit.IsValid());
    QCOMPARE(edit.GetValue(), -2500.0);
    // Three numbers pass in the vector edit but not here, where one real is expected.
    edit.setText(QStringLiteral("1 2 3"));
    QVERIFY(!edit.IsValid());
    QVERIFY(ShowsRed(edit));
    QCOMPARE(edit.GetValue(), kNotSet);
}

QTEST_MAIN(TestLineEdit)
#include "tst_lineedit.moc"
