// Remote command lines: every word single-quoted so a POSIX shell hands it to
// the program unchanged; words a shell would cut (line breaks, NUL) refused.

#include "remote/remotecommandline.h"

#include <QProcess>
#include <QtTest>

// Checks the quoting from two sides: against exact expected text, and by letting a real shell read
// the built line back.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void quoteWord_data();
    void quoteWord();
    void build_data();
    void build();
    void shellGetsWordsBack_data();
    void shellGetsWordsBack();
};

void TestCommandLine::quoteWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "solver" << "'solver'";
    QTest::newRow("empty") << "" << "''";
    QTest::newRow("blank") << "my run" << "'my run'";
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped quote added
    // and a new one opened: 'it' then \' then 's'. The doubled backslash is only C++ spelling.
    QTest::newRow("quote inside") << "it's" << "'it'\\''s'";
    QTest::newRow("only a quote") << "'" << "''\\'''";
    // Two quotes in a row leave an empty pair between them: 'a' \' '' \' 'b'.
    QTest::newRow("two quotes") << "a''b" << "'a'\\'''\\''b'";
    QTest::newRow("dollar") << "$(id)" << "'$(id)'";
    QTest::newRow("backquote") << "`id`" << "'`id`'";
    QTest::newRow("glob and semicolon") << "*; rm" << "'*; rm'";
    QTest::newRow("backslash") << "a\\b" << "'a\\b'";
    QTest::newRow("double quote") << "\"x\"" << "'\"x\"'";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße") << QString::fromUtf8("'Grüße'");
}

void TestCommandLine::quoteWord()
{
    QFETCH(QString, word);
    QFETCH(QString, quoted);
    QCOMPARE(RemoteCommandLine::QuoteWord(word), quoted);
}

// Refused rows expect an empty line, not the part built up to the bad word.
void TestCommandLine::build_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("program and arguments")
        << QStringList{"mpirun", "-np", "4", "my solver"} << true << QByteArray("'mpirun' '-np' '4' 'my solver'");
    QTest::newRow("cd into a folder with a quote")
        << QStringList{"cd", "/data/bob's run"} << true << QByteArray("'cd' '/data/bob'\\''s run'");
    QTest::newRow("UTF-8") << QStringList{"ls", QString::fromUtf8("é")} << true << QByteArray("'ls' '\xc3\xa9'");
    QTest::newRow("line feed refused") << QStringList{"echo", "a\nrm -rf ~"} << false << QByteArray();
    QTest::newRow("carriage return refused") << QStringList{"echo", "a\rb"} << false << QByteArray();
    // Made from a QChar, since a string literal would end at the NUL and give an empty word, which
    // is accepted.
    QTest::newRow("NUL refused") << QStringList{"echo", QString(QChar(0))} << false << QByteArray();
    QTest::newRow("no word") << QStringList() << false << QByteArray();
}

void TestCommandLine::build()
{
    QFETCH(QStringList, words);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, line);
    // Starts filled so that the refused rows show Build clearing the output instead of leaving the
    // old content.
    QByteArray built("stale");
    QString error;
    QCOMPARE(RemoteCommandLine::Build(words, &built, &error), accepted);
    QCOMPARE(built, line);
    // The error text is set exactly when the words are refused.
    QCOMPARE(error.isEmpty(), accepted);
}

void TestCommandLine::shellGetsWordsBack_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::newRow("blanks and quotes") << QStringList{"a b", "it's", "\"q\"", "  lead"};
    // Left unquoted, each of these could come back as something else, such as the home folder for
    // ~ or file names for *.
    QTest::newRow("expansions") << QStringList{"$(echo no)", "`echo no`", "$HOME", "~", "*", "?"};
    QTest::newRow("operators") << QStringList{";", "&&", "|", ">", "<", "&", "(x)", "#c"};
    QTest::newRow("backslashes and empty") << QStringList{"a\\b", "\\", "", "'"};
}

void TestCommandLine::shellGetsWordsBack()
{
    // A real POSIX shell, as on the server, reads the line back into words.
    QFETCH(QStringList, words);
    QByteArray line;
    // printf repeats its format until the words run out, giving one line per word, and the
    // brackets make blanks and empty words visible: "" comes back as []. The \n reaches printf as
    // two characters and becomes a line break there; %s leaves backslashes in the words alone.
    QVERIFY(RemoteCommandLine::Build(QStringList{"printf", "[%s]\\n"} + words, &line));
    QProcess shell;
    // QProcess hands the line to sh as a single argument, so it is parsed by one shell only.
    shell.start("/bin/sh", {"-c", QString::fromUtf8(line)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 0);
    QStringList expected;
    for (const QString &word : words)
        expected.append("[" + word + "]");
    // The format ends each word with a line break, the last one too, which join leaves out.
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), expected.join('\n') + '\n');
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
