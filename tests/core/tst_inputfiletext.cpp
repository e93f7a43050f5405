// Which user texts may stand inside one option line of a solver input file.

#include "core/inputfiletext.h"

#include <QtTest>

class TestInputFileText : public QObject
{
    Q_OBJECT

private slots:
    void lineText_data();
    void lineText();
};

void TestInputFileText::lineText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("path with blanks") << QStringLiteral("my run/wd") << true;
    QTest::newRow("non-ASCII name") << QStringLiteral("r\u00e9actions/\u6570\u636e.dat") << true;
    // A line feed would end the option line and let "-sim unsteady 1 1" stand as a line of its
    // own.
    QTest::newRow("line feed") << QStringLiteral("db\n-sim unsteady 1 1") << false;
    QTest::newRow("carriage return") << QStringLiteral("db\r") << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false;
    // The NUL is appended as a QChar, so the text holds three characters and its last one must be
    // looked at too.
    QTest::newRow("NUL") << QString(QStringLiteral("ab") + QChar(0)) << false;
    QTest::newRow("DEL") << QString(QStringLiteral("ab") + QChar(0x7f)) << false;
    QTest::newRow("C1 next line") << QString(QStringLiteral("ab") + QChar(0x85)) << false;
    // U+2028 and U+2029 are separators, not control characters, so a check for control characters
    // alone would let them pass.
    QTest::newRow("line separator") << QString(QStringLiteral("ab") + QChar(0x2028)) << false;
    QTest::newRow("paragraph separator") << QString(QChar(0x2029)) << false;
}

void TestInputFileText::lineText()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(IsInputFileLineText(text), accepted);
}

QTEST_GUILESS_MAIN(TestInputFileText)
#include "tst_inputfiletext.moc"
