// The species a reaction file names: the left-hand parts of its two-part
// lines, coefficients dropped, each known species once in order of first
// appearance; files that are not regular, or too large, give nothing.

#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/reactionfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{
// Returns the full path, or an empty string when the open or write fails, which callers check
// before using it. The folder must exist already, since QFile creates none. The file is closed
// when the function returns, so the bytes are on disk before a reader opens it.
QString WriteReactionTestFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}
} // namespace

// Writes small reaction files into a temporary folder of each run and compares the ids that
// ReadReactionSpecies returns with lists worked out by hand. The ids are positions in the species
// list set once by initTestCase, so a change to that list changes the expected numbers throughout.
class TestReactionFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tokenSpecies_data();
    void tokenSpecies();
    void speciesOfTheLeftHandParts_data();
    void speciesOfTheLeftHandParts();
    void relativePathsAreTakenBelowTheBase();
    void nothingFromWhatIsNoReadableFile();
};

// Runs once before the other slots. The ids expected below index this list: Ar 0, N2 1, O2 2, NO
// 3, O 4.
void TestReactionFile::initTestCase()
{
    // N2 is not the first species, so that positions differ from counts.
    SetZultComponents({QStringLiteral("Ar"), QStringLiteral("N2"), QStringLiteral("O2"), QStringLiteral("NO"),
                       QStringLiteral("O")});
}

void TestReactionFile::tokenSpecies_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("species");
    QTest::newRow("coefficient") << "2NO" << "NO";
    QTest::newRow("long coefficient") << "12O2" << "O2";
    QTest::newRow("no coefficient") << "N2" << "N2";
    // A token of digits alone has nothing left once its coefficient is dropped.
    QTest::newRow("number") << "123" << "";
    QTest::newRow("plus") << "+" << "+";
    // Digits are dropped at the very start only: the plus sign stops that, so the 2 behind it
    // stays.
    QTest::newRow("signed coefficient") << "+2O" << "+2O";
}

void TestReactionFile::tokenSpecies()
{
    QFETCH(QString, token);
    QFETCH(QString, species);
    QCOMPARE(ReactionTokenSpecies(token), species);
}

void TestReactionFile::speciesOfTheLeftHandParts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<qint64>>("species");
    // The left-hand part runs up to the bar, so both sides of the equals sign count: 2N2 gives 1,
    // O2 gives 2, 2NO gives 3.
    QTest::newRow("reaction and three-part line")
        << QByteArray("2N2 + O2 = 2NO | 1 2 3\nN2 || O2 || NO\n") << QVector<qint64>{1, 2, 3};
    // The first line gives 3 and 2; in the second only N2 is new and adds 1. The result is in
    // order of appearance, not sorted.
    QTest::newRow("first appearance only") << QByteArray("2NO + O2 | 1\nO2 + N2 + NO | 2\n")
                                           << QVector<qint64>{3, 2, 1};
    QTest::newRow("right-hand part ignored") << QByteArray("Ar | N2 O2\n") << QVector<qint64>{0};
    // n2 differs in case and CO2 is not in the list, so both are passed over without ending the
    // line; 3O still gives 4.
    QTest::newRow("unknown and case") << QByteArray("n2 + CO2 + 3O | 1\r\n") << QVector<qint64>{4};
    QTest::newRow("one part") << QByteArray("N2 + O2\n") << QVector<qint64>{};
    QTest::newRow("empty file") << QByteArray() << QVector<qint64>{};
    // The length is given because the data begins with a zero byte, where a plain string
    // constructor would stop and leave an empty array.
    QTest::newRow("binary") << QByteArray("\0\xff|\x01\n|", 6) << QVector<qint64>{};
}

void TestReactionFile::speciesOfTheLeftHandParts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<qint64>, species);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = WriteReactionTestFile(dir, QStringLiteral("reactions.txt"), bytes);
    QVERIFY(!path.isEmpty());
    QCOMPARE(ReadReactionSpecies(path), species);
}

void TestReactionFile::relativePathsAreTakenBelowTheBase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("chem")));
    QVERIFY(!WriteReactionTestFile(dir, QStringLiteral("chem/r.txt"), "O + N2 | 1\n").isEmpty());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // O comes first in the file, hence 4 before 1.
    QCOMPARE(ReadReactionSpecies(QStringLiteral("chem/r.txt"), dir.path()), (QVector<qint64>{4, 1}));
    // The file lies in chem, and the base folder is not searched below its top level.
    QCOMPARE(ReadReactionSpecies(QStringLiteral("r.txt"), dir.path()), QVector<qint64>{});
}

void TestReactionFile::nothingFromWhatIsNoReadableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(ReadReactionSpecies(QString()), QVector<qint64>{});
    QCOMPARE(ReadReactionSpecies(dir.filePath(QStringLiteral("missing.txt"))), QVector<qint64>{});

    // A directory and a FIFO: nothing, and no read that could block.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Reaction file not read")));
    QCOMPARE(ReadReactionSpecies(dir.path()), QVector<qint64>{});
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // No process opens this pipe for writing, so a plain blocking open for reading would hang the
    // test here.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The expectation has to be set before the call; QtTest also fails the test if the warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Reaction file not read")));
    QCOMPARE(ReadReactionSpecies(fifo), QVector<qint64>{});

    // Over the size bound: the reactions before the bound are not read
    // either.
    QByteArray huge("N2 | 1\n");
    // The reaction line has 7 bytes, so the file ends up 7 bytes over the bound.
    huge.append(QByteArray(int(kReactionFileMaxBytes), ' '));
    const QString large = WriteReactionTestFile(dir, QStringLiteral("large.txt"), huge);
    QVERIFY(!large.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Reaction file not read")));
    QCOMPARE(ReadReactionSpecies(large), QVector<qint64>{});

    // A line over the line bound is skipped, the next one read.
    QByteArray longLine("O2");
    // The padding alone fills the bound, and "O2" and "| 1" take the line past it. O2 (2) must
    // therefore be absent, while NO (3) from the next line is found.
    longLine.append(QByteArray(kReactionFileMaxLineLength, ' '));
    longLine.append("| 1\nNO | 2\n");
    const QString lines = WriteReactionTestFile(dir, QStringLiteral("lines.txt"), longLine);
    QCOMPARE(ReadReactionSpecies(lines), QVector<qint64>{3});

    const QString unreadable = WriteReactionTestFile(dir, QStringLiteral("locked.txt"), "N2 | 1\n");
    // With the write right alone, the file is regular and small enough, so it passes the earlier
    // checks and fails at the open.
    QVERIFY(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    // Root can open the file despite its mode. The skip leaves the whole slot, so this case has to
    // stay last.
    if (QFile(unreadable).open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Reaction file not readable")));
    QCOMPARE(ReadReactionSpecies(unreadable), QVector<qint64>{});
}

QTEST_GUILESS_MAIN(TestReactionFile)
#include "tst_reactionfile.moc"
