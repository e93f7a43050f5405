// The Dorva species list: what the loader makes of a database in the NASA
// record layout given through the path seam, what a missing database does
// (with a user to tell and on the batch road), and that the shipped copy
// gives the same list as the Kelvo chemistry list.

#include "core/prompt.h"
#include "modules/dorva/model/dorvaresources.h"
#include "modules/dorva/model/dorvaspecies.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/resourceloaders.h"

#include <QTemporaryDir>
#include <QtTest>

class TestDorvaSpecies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // First: the lists are still empty.
    void missingDatabaseTellsTheUser();
    void speciesOfTheDatabase();
    void missingDatabaseKeepsWhatWasLoaded();
    void missingDatabaseOnTheBatchRoad();
    void shippedDatabaseIsTheKelvoOne();

private:
    QString WriteDatabase(const QByteArray &text);

    QTemporaryDir m_directory;
    CScriptedPromptService m_prompts;
};

namespace
{

QStringList SpeciesTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

const QStringList &Head()
{
    static const QStringList head = SpeciesTexts({"N2", "O2", "NO", "N", "O", "N2+", "O2+", "NO+", "N+", "O+", "e"});
    return head;
}

// One record: its name line, the formula line and a coefficient line that
// starts with the given sign.
QByteArray NasaRecord(const QByteArray &nameLine, const QByteArray &coefficient = " 2.500000000D+00")
{
    return nameLine + "\n"
           + " 2 g 5/97 AR  1.00    0.00    0.00    0.00    0.00 0   39.9480000          0.000\n"
           + "    200.000   1000.0007 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0         6197.428\n" + coefficient
           + " 0.000000000D+00 0.000000000D+00 0.000000000D+00 0.000000000D+00\n";
}

QStringList MessagesOf(const CScriptedPromptService &prompts)
{
    QStringList messages;
    for (const CScriptedPromptService::SAsked &asked : prompts.Transcript())
        messages.append(QStringLiteral("%1 %2/%3").arg(asked.icon).arg(asked.title, asked.text));
    return messages;
}

const QString ReadErrorMessage =
    QStringLiteral("%1 Read Error/Failed to load components").arg(int(PromptIcon_Critical));

} // namespace

void TestDorvaSpecies::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

void TestDorvaSpecies::init()
{
    m_prompts.ClearTranscript();
    Prompt::Install(&m_prompts);
    DorvaResourcePaths::Install(SDorvaResourcePaths());
}

void TestDorvaSpecies::cleanup()
{
    Prompt::Install(nullptr);
    DorvaResourcePaths::Install(SDorvaResourcePaths());
}

QString TestDorvaSpecies::WriteDatabase(const QByteArray &text)
{
    const QString path = m_directory.filePath(QStringLiteral("thermo.inp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return QString();
    return path;
}

void TestDorvaSpecies::missingDatabaseTellsTheUser()
{
    SDorvaResourcePaths paths;
    paths.speciesDatabase = m_directory.filePath(QStringLiteral("absent.inp"));
    DorvaResourcePaths::Install(paths);
    LoadDorvaSpeciesDatabase();
    QCOMPARE(MessagesOf(m_prompts), QStringList{ReadErrorMessage});
    QVERIFY(GetDorvaSpecies().isEmpty());
    QVERIFY(GetDorvaFiveSpeciesPreset().isEmpty());
    QVERIFY(GetDorvaElevenSpeciesPreset().isEmpty());
}

void TestDorvaSpecies::speciesOfTheDatabase()
{
    const QByteArray text = QByteArray(" thermo\n    200.000  1000.000  6000.000 20000.   9/09/04\n")
                            + NasaRecord("Ar                Ref-Elm. Moore,1971.")
                            + NasaRecord("N2                Ref-Elm. One of the eleven.")
                            + NasaRecord("C3H6,propylene    A variant form.")
                            + NasaRecord("CO2               Gurvich,1991", "-1.000000000D+00")
                            + QByteArray("END PRODUCTS\n")
                            + NasaRecord("H2O(L)            Liquid, low range.")
                            + NasaRecord("H2O(L)            Liquid, high range.")
                            + NasaRecord("Air\tno blank after the name") + QByteArray("\n")
                            + NasaRecord("JP-10(L)          Exo-tetrahydrodicyclopentadiene.")
                            + QByteArray("-coefficients on a line of their own\nEND REACTANTS\n");
    SDorvaResourcePaths paths;
    paths.speciesDatabase = WriteDatabase(text);
    QVERIFY(!paths.speciesDatabase.isEmpty());
    DorvaResourcePaths::Install(paths);

    LoadDorvaSpeciesDatabase();
    QVERIFY(MessagesOf(m_prompts).isEmpty());
    // Only the first blank ends a name, so a tab stays in it.
    QCOMPARE(GetDorvaSpecies(), Head() + SpeciesTexts({"Ar", "CO2", "H2O(L)", "H2O(L)", "Air\tno",
                                                       "JP-10(L)"}));
    QCOMPARE(GetDorvaFiveSpeciesPreset(), (QVector<qint64>{0, 1, 2, 3, 4}));
    QCOMPARE(GetDorvaElevenSpeciesPreset(), (QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // A second load replaces the lists rather than adding to them.
    LoadDorvaSpeciesDatabase();
    QCOMPARE(GetDorvaSpecies().size(), Head().size() + 6);
    QCOMPARE(GetDorvaFiveSpeciesPreset().size(), 5);
    QCOMPARE(GetDorvaElevenSpeciesPreset().size(), 11);
}

void TestDorvaSpecies::missingDatabaseKeepsWhatWasLoaded()
{
    SDorvaResourcePaths paths;
    paths.speciesDatabase = WriteDatabase(NasaRecord("Kr                Krypton"));
    DorvaResourcePaths::Install(paths);
    LoadDorvaSpeciesDatabase();
    const QStringList loaded = GetDorvaSpecies();
    QCOMPARE(loaded, Head() + SpeciesTexts({"Kr"}));

    paths.speciesDatabase = m_directory.filePath(QStringLiteral("absent.inp"));
    DorvaResourcePaths::Install(paths);
    LoadDorvaSpeciesDatabase();
    QCOMPARE(MessagesOf(m_prompts), QStringList{ReadErrorMessage});
    QCOMPARE(GetDorvaSpecies(), loaded);
    QCOMPARE(GetDorvaElevenSpeciesPreset().size(), 11);
}

void TestDorvaSpecies::missingDatabaseOnTheBatchRoad()
{
    // Without a prompt service the logging one answers in the debug log;
    // nothing waits for a user.
    Prompt::Install(nullptr);
    SDorvaResourcePaths paths;
    paths.speciesDatabase = m_directory.filePath(QStringLiteral("absent.inp"));
    DorvaResourcePaths::Install(paths);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Read Error: .*Failed to load components")));
    LoadDorvaSpeciesDatabase();
    QVERIFY(m_prompts.Transcript().isEmpty());
}

void TestDorvaSpecies::shippedDatabaseIsTheKelvoOne()
{
    QCOMPARE(DorvaResourcePaths::Current().speciesDatabase, QStringLiteral(":/modules/dorva/files/thermo.inp"));
    LoadDorvaSpeciesDatabase();
    QVERIFY(MessagesOf(m_prompts).isEmpty());
    QVERIFY(GetDorvaSpecies().size() > Head().size());
    QCOMPARE(GetDorvaSpecies().mid(0, Head().size()), Head());
    QCOMPARE(GetDorvaFiveSpeciesPreset(), (QVector<qint64>{0, 1, 2, 3, 4}));
    QCOMPARE(GetDorvaElevenSpeciesPreset(), (QVector<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // The Dorva docks pick species from the Kelvo list: both are read from
    // one database by one rule.
    LoadZultComponents();
    QCOMPARE(GetDorvaSpecies(), GetZultComponents());
}

QTEST_GUILESS_MAIN(TestDorvaSpecies)
#include "tst_dorvaspecies.moc"
