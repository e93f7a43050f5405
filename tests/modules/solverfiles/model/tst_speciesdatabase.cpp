// Reading the species names of a thermodynamic database: which lines name a
// species, the fixed head of the list, the preset positions, and what a
// missing or malformed file gives.

#include "modules/solverfiles/model/speciesdatabase.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

// Checks the species list built from database text, the lookup of names in such a list, and the
// two combined when a database is read from disk. The list starts with a fixed head, so the rows
// for the text tests give just what follows it, as names or as a count. SpeciesRecord builds a
// four-line record that should yield at most one name, and NamesOfText runs the reader over
// memory. The file tests work in a temporary folder that is removed when the test returns.
class TestSpeciesDatabase : public QObject
{
    Q_OBJECT

private slots:
    void headSpecies();
    void namesOfTheFile_data();
    void namesOfTheFile();
    void speciesPositions_data();
    void speciesPositions();
    void databaseFromFile();
    void missingDatabaseLeavesTheResultAlone();
    void malformedBytesGiveNamesWithoutFailing_data();
    void malformedBytesGiveNamesWithoutFailing();
};

namespace
{

QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list.append(QString::fromUtf8(name));
    return list;
}

QStringList NamesOfText(const QByteArray &text)
{
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return ReadSpeciesNames(buffer);
}

// A record of the database's layout: the name line, its formula line and
// one coefficient line.
QByteArray SpeciesRecord(const QByteArray &name, const QByteArray &firstCoefficient = " 1.000000000D+00")
{
    // The three lines after the name start with a blank, which keeps them from being read as
    // names. Passing firstCoefficient without its leading blank puts a minus sign in the first
    // column instead.
    return name + "             Ref-Elm. test record\n"
           + " 2 g 9/25 N   2.00    0.00    0.00    0.00    0.00 0   28.0134000          0.000\n"
           + "    200.000   1000.0007 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0         8670.104\n"
           + firstCoefficient + " 2.000000000D+00 3.000000000D+00 4.000000000D+00 5.000000000D+00\n";
}

} // namespace

void TestSpeciesDatabase::headSpecies()
{
    // The order matters as much as the names: the preset positions tested below are indexes into
    // this list, so inserting or swapping a name would shift them.
    QCOMPARE(HeadSpecies(), Names({"N2", "O2", "NO", "N", "O", "N2+", "O2+", "NO+", "N+", "O+", "e"}));
    QCOMPARE(NamesOfText(QByteArray()), HeadSpecies());
}

void TestSpeciesDatabase::namesOfTheFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("added"); // after the head species

    QTest::newRow("records in file order") << SpeciesRecord("Ar") + SpeciesRecord("CO2") + SpeciesRecord("CO")
                                           << Names({"Ar", "CO2", "CO"});
    QTest::newRow("empty line") << QByteArray("\nAr x\n\n") << Names({"Ar"});
    QTest::newRow("line starting with a blank") << QByteArray(" CO2 is not a record\nAr x\n") << Names({"Ar"});
    // Lines beginning with these three capitals are skipped, so "ENDING" is no species either.
    // Reading goes on after such a line, since Ar is still found.
    QTest::newRow("END lines") << QByteArray("END PRODUCTS\nAr x\nEND REACTANTS\nENDING\n") << Names({"Ar"});
    QTest::newRow("END is compared with case") << QByteArray("end of data\n") << Names({"end"});
    // The coefficient line starts in the first column here, so the rule about a leading blank does
    // not exclude it; the minus sign has to.
    QTest::newRow("negative first coefficient") << SpeciesRecord("Ar", "-1.000000000D+00") << Names({"Ar"});
    // A name with a comma drops the record; it is not shortened to "C3H6".
    QTest::newRow("name with a comma") << SpeciesRecord("C3H6,propylene") + SpeciesRecord("Ar") << Names({"Ar"});
    QTest::newRow("record of a head species") << SpeciesRecord("N2") + SpeciesRecord("e") + SpeciesRecord("Ar")
                                              << Names({"Ar"});
    QTest::newRow("head species compared with case") << SpeciesRecord("n2") << Names({"n2"});
    // Repeats are filtered against the head only. A name that heads two records stays in the list
    // twice, and later positions count both.
    QTest::newRow("name heading two records") << SpeciesRecord("H2O(L)") + SpeciesRecord("Ar")
                                                     + SpeciesRecord("H2O(L)")
                                              << Names({"H2O(L)", "Ar", "H2O(L)"});
    QTest::newRow("line without a blank is a whole name") << QByteArray("Ar\nC(gr)") << Names({"Ar", "C(gr)"});
    QTest::newRow("name ends at the first blank") << QByteArray("Ar  Argon gas\n") << Names({"Ar"});
    // CO has no blank after it, so a carriage return left on the line would end up in the name.
    QTest::newRow("Windows line ends") << QByteArray("Ar x\r\nCO\r\n END\r\n") << Names({"Ar", "CO"});
    // The bytes C3 86 decode to one character, so the name has two characters, not three.
    QTest::newRow("UTF-8 text") << QByteArray("\xc3\x86r x\n") << QStringList{QStringLiteral("\u00c6r")};
}

void TestSpeciesDatabase::namesOfTheFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, added);
    QCOMPARE(NamesOfText(text), HeadSpecies() + added);
}

void TestSpeciesDatabase::speciesPositions_data()
{
    QTest::addColumn<QStringList>("species");
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QVector<qint64>>("positions");

    QTest::newRow("head of a list") << HeadSpecies() + Names({"Ar"}) << Names({"N2", "O2", "NO", "N", "O"})
                                    << QVector<qint64>{0, 1, 2, 3, 4};
    // Results follow the order of the wanted names. Ar is at 1; O2 is absent and gives -1, which
    // keeps the result as long as the request.
    QTest::newRow("absent name") << Names({"N2", "Ar"}) << Names({"Ar", "O2"}) << QVector<qint64>{1, -1};
    QTest::newRow("first occurrence") << Names({"Ar", "H2O(L)", "H2O(L)"}) << Names({"H2O(L)"})
                                      << QVector<qint64>{1};
    QTest::newRow("empty list") << QStringList() << Names({"N2"}) << QVector<qint64>{-1};
    QTest::newRow("nothing wanted") << HeadSpecies() << QStringList() << QVector<qint64>();
}

void TestSpeciesDatabase::speciesPositions()
{
    QFETCH(QStringList, species);
    QFETCH(QStringList, wanted);
    QFETCH(QVector<qint64>, positions);
    QCOMPARE(SpeciesPositions(species, wanted), positions);
}

void TestSpeciesDatabase::databaseFromFile()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("thermo.inp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // O2 is left out because it is a head species, not because it follows the END line; C(gr)
    // after it shows that reading went on.
    file.write(SpeciesRecord("Ar") + "END PRODUCTS\n" + SpeciesRecord("O2") + SpeciesRecord("C(gr)"));
    // Closing flushes the bytes to disk before the reader opens the same path.
    file.close();

    SSpeciesDatabase database;
    QVERIFY(ReadSpeciesDatabase(path, &database));
    QCOMPARE(database.species, HeadSpecies() + Names({"Ar", "C(gr)"}));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(database.fiveSpeciesPreset, (QVector<qint64>{0, 1, 2, 3, 4}));
    // The eleven positions cover the whole head, from N2 at 0 to e at 10.
    QCOMPARE(database.elevenSpeciesPreset, (QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

void TestSpeciesDatabase::missingDatabaseLeavesTheResultAlone()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    SSpeciesDatabase database;
    database.species = Names({"kept"});
    // {7} differs from the 0 to 4 that a successful read gives, so an overwrite before the failure
    // is noticed would show.
    database.fiveSpeciesPreset = {7};
    QVERIFY(!ReadSpeciesDatabase(directory.filePath(QStringLiteral("absent.inp")), &database));
    QVERIFY(!ReadSpeciesDatabase(directory.path(), &database)); // a folder is no database
    QVERIFY(!ReadSpeciesDatabase(QString(), &database));
    QCOMPARE(database.species, Names({"kept"}));
    QCOMPARE(database.fiveSpeciesPreset, QVector<qint64>{7});
    QVERIFY(database.elevenSpeciesPreset.isEmpty());
}

void TestSpeciesDatabase::malformedBytesGiveNamesWithoutFailing_data()
{
    QTest::addColumn<QByteArray>("text");
    // The number of names expected after the head; a negative value means that the count is not
    // checked.
    QTest::addColumn<int>("added");

    QByteArray noise(4096, '\0');
    // 151 is odd, so the 4096 bytes hold each value 16 times; the first three are 7, 158 and 53.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 151 + 7) % 256);
    QTest::newRow("binary noise") << noise << -1;
    QTest::newRow("one long line without an end") << QByteArray(4 * 1024 * 1024, 'x') << 1;
    // The length is given because the constructor would otherwise stop at the NUL and keep only
    // "A", losing the blank and the line end.
    QTest::newRow("NUL bytes in a name") << QByteArray("A\0r x\n", 6) << 1;
    // Both lines start with bytes that do not decode, and each still counts as a name.
    QTest::newRow("invalid UTF-8") << QByteArray("\x80\x81 x\n\xc3\n") << 2;
}

void TestSpeciesDatabase::malformedBytesGiveNamesWithoutFailing()
{
    QFETCH(QByteArray, text);
    QFETCH(int, added);
    const QStringList names = NamesOfText(text);
    // This holds for every row: damaged input must not displace the head that the preset positions
    // point into.
    QCOMPARE(names.mid(0, HeadSpecies().size()), HeadSpecies());
    if (added >= 0)
        QCOMPARE(names.size(), HeadSpecies().size() + added);
}

QTEST_GUILESS_MAIN(TestSpeciesDatabase)
#include "tst_speciesdatabase.moc"
