// The run's error words as cell packs: which bits give which packs, their
// colours and visibility, per zone and viewer, and runs without error codes.

#include "../runresultsfixture.h"

#include "drawables/linedrawables.h"
#include "selectables/packselectables.h"

#include <QtTest>

namespace
{
using namespace RunResultsFixture;

// Four cells, with the words in i-fastest order: word 0 is cell 1,1,1, word 1 is 2,1,1, word 2 is
// 1,2,1 and word 3 is 2,2,1. The cells expected below follow from this.
const IVector3D kCells(2, 2, 1);
constexpr qint64 kErrorTypes = 16384 | 32768 | 65536;
// The shifts go up to bit 46, so the shifted value has to be 64 bits wide; shifting a plain int
// that far is undefined.
constexpr quint64 kBit = 1;

// "type:colour:visible:i,j,k;..." for each pack of the viewer and zone, sorted.
QStringList PacksOf(qint64 viewerId, qint64 simulationId, qint64 zoneId)
{
    QStringList packs;
    for (ISelectable *selectable :
         DocumentHost::Get()->GetSelectables(viewerId, simulationId, -1, true)) {
        // The cast gives null for selectables of another class. The mask test then drops cell
        // packs of other types, so they cannot disturb the expected lists.
        auto *pack = dynamic_cast<CCellPackSelectable *>(selectable);
        if (!pack || pack->GetItemId() != zoneId || (pack->GetMask() & kErrorTypes) == 0)
            continue;
        // The cells are not sorted, so their order within a pack is part of what a test compares.
        QStringList cells;
        for (const IVector3D &cell : pack->GetCellPackDrawable()->GetCells())
            cells.append(QStringLiteral("%1,%2,%3").arg(cell.x).arg(cell.y).arg(cell.z));
        packs.append(QStringLiteral("%1:%2:%3:%4")
                         .arg(pack->GetMask())
                         .arg(pack->GetWireframeColor().name(), pack->IsVisible(false) ? "shown" : "hidden",
                              cells.join(QLatin1Char(';'))));
    }
    // Equal entries survive the sort, so two packs with the same type and cells still count as
    // two.
    packs.sort();
    return packs;
}

// A run with one zone whose function file carries the words and, when asked,
// the error-code line at the given location.
void RegisterErrorWords(CRun &run, qint64 zoneId, const QVector<quint64> &words, bool isDouble, int location,
                        const QString &errorLine = QStringLiteral("vorna.err"))
{
    // The words reach their zone by the name Z1 registered below, so the caller's zone has to
    // carry that name.
    Q_UNUSED(zoneId)
    QVERIFY(run.WriteFunction(QStringLiteral("global_c-100"), {QStringLiteral("Mach"), errorLine},
                              {[&] {
                                  // The arrays have to stand in the order of the name lines, Mach
                                  // and then errorLine. Putting 0.5 in front moves the words to
                                  // index 1, so reading the first array by mistake would give no
                                  // flags.
                                  SSolBlock block = WordBlock(kCells, words, isDouble);
                                  // A Mach component in front of the words.
                                  block.arrays.insert(block.arrays.begin(),
                                                      std::vector<double>(size_t(block.Points()), 0.5));
                                  return block;
                              }()},
                              isDouble ? kDoubleFunction : kSingleFunction));
    QVERIFY(run.simulation->RegisterRunFiles(
        run.LogPath(), 0, {Output(QStringLiteral("global_c"), location, {QStringLiteral("Z1")}, {kCells})}));
}
} // namespace

// QtTest runs init and cleanup around each data row, so every row starts with a fresh environment
// and no packs from the row before.
class TestErrorCells : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_environment = std::make_unique<KelvoFixture::CEnvironment>(); }
    void cleanup() { m_environment.reset(); }

    void packsByCode_data();
    void packsByCode();
    void packPerViewerAndZone();
    void nothingWithoutCellCentredErrorCodes_data();
    void nothingWithoutCellCentredErrorCodes();

private:
    // A test's local CRun is destroyed when the test function returns, before cleanup drops this
    // environment.
    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
};

void TestErrorCells::packsByCode_data()
{
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<QVector<quint64>>("words");
    QTest::addColumn<QStringList>("packs");

    // Each prefix joins a pack's type, colour and visibility; of the three kinds only the red one
    // is expected to be shown from the start.
    const QString red = QStringLiteral("32768:#ff0000:shown:");
    const QString yellow = QStringLiteral("16384:#ffff00:hidden:");
    const QString blue = QStringLiteral("65536:#0000ff:hidden:");
    for (const bool isDouble : {false, true}) {
        const char *precision = isDouble ? "double" : "single";
        QTest::addRow("%s, bit 14", precision)
            << isDouble << QVector<quint64>{0, kBit << 14} << QStringList{red + "2,1,1"};
        // Bits 12 and 30 share type and colour but do not merge: bit 12 gives one pack with the
        // first and fourth cells, bit 30 another with the third.
        QTest::addRow("%s, bits 12 and 30", precision)
            << isDouble << QVector<quint64>{kBit << 12, 0, kBit << 30, kBit << 12}
            << QStringList{yellow + "1,1,1;2,2,1", yellow + "1,2,1"};
        // Two bits of the same kind in one cell give two packs that read the same, hence the
        // repeated entry.
        QTest::addRow("%s, bits 19 and 29", precision)
            << isDouble << QVector<quint64>{0, 0, 0, (kBit << 19) | (kBit << 29)}
            << QStringList{blue + "2,2,1", blue + "2,2,1"};
        QTest::addRow("%s, bits 14 and 19", precision)
            << isDouble << QVector<quint64>{(kBit << 14) | (kBit << 19)}
            << QStringList{blue + "1,1,1", red + "1,1,1"};
        // 0xFFF sets bits 0 to 11; together with 24, 25, 27 and 31 these are bits that must give
        // no pack at all.
        QTest::addRow("%s, only unshown bits", precision)
            << isDouble
            << QVector<quint64>{0xFFF, kBit << 24, (kBit << 25) | (kBit << 27), kBit << 31}
            << QStringList();
    }
    // Only the low 32 bits of a double file's word count.
    QTest::newRow("double, high half ignored")
        << true << QVector<quint64>{(kBit << 40) | (kBit << 46), (kBit << 32) | (kBit << 14)}
        << QStringList{red + "2,1,1"};
}

void TestErrorCells::packsByCode()
{
    QFETCH(bool, isDouble);
    QFETCH(QVector<quint64>, words);

    CRun run;
    const qint64 zone = run.AddZone(QStringLiteral("Z1"), kCells);
    RegisterErrorWords(run, zone, words, isDouble, 2);
    // Z2 belongs to the run but not to the registered file, so it must end up without packs.
    const qint64 quiet = run.AddZone(QStringLiteral("Z2"), kCells);

    run.simulation->ReadErrorFile();

    QFETCH(QStringList, packs);
    // Rows may list their packs in any order. For bits 14 and 19 blue comes first, and sorting
    // puts the entry with 32768 ahead of the one with 65536, as PacksOf does.
    QStringList expected = packs;
    expected.sort();
    QCOMPARE(PacksOf(701, run.Id(), zone), expected);
    QVERIFY(PacksOf(701, run.Id(), quiet).isEmpty());
}

void TestErrorCells::packPerViewerAndZone()
{
    CRun run({721, 722});
    const qint64 first = run.AddZone(QStringLiteral("Z1"), kCells);
    const qint64 second = run.AddZone(QStringLiteral("Z2"), kCells);
    const qint64 clean = run.AddZone(QStringLiteral("Z3"), kCells);
    // The first zone has bit 14 in cell 1,1,1 and bit 13 in cell 1,2,1, the second bit 20 in cell
    // 2,2,1. The third has only bit 3, which gives no pack.
    SSolBlock flagged = WordBlock(kCells, {kBit << 14, 0, kBit << 13}, false);
    SSolBlock other = WordBlock(kCells, {0, 0, 0, kBit << 20}, false);
    SSolBlock none = WordBlock(kCells, {kBit << 3}, false);
    // The blocks have to follow the order of the zone names registered below. The upper-case name
    // checks that the error line is found whatever its case.
    QVERIFY(run.WriteFunction(QStringLiteral("global_c"), {QStringLiteral("VORNA.err")}, {flagged, other, none},
                              kSingleFunction));
    QVERIFY(run.simulation->RegisterRunFiles(
        run.LogPath(), 0,
        {Output(QStringLiteral("global_c"), 2, {QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3")},
                {kCells, kCells, kCells})}));

    run.simulation->ReadErrorFile();

    for (const qint64 viewer : {721, 722}) {
        QCOMPARE(PacksOf(viewer, run.Id(), first),
                 (QStringList{"16384:#ffff00:hidden:1,2,1", "32768:#ff0000:shown:1,1,1"}));
        QCOMPARE(PacksOf(viewer, run.Id(), second), QStringList{"65536:#0000ff:hidden:2,2,1"});
        QVERIFY(PacksOf(viewer, run.Id(), clean).isEmpty());
    }
}

void TestErrorCells::nothingWithoutCellCentredErrorCodes_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("errorLine");
    // The location is the one that works in packsByCode, so only the missing error line can keep
    // the packs away.
    QTest::newRow("no error line") << 2 << "Rho";
    QTest::newRow("error codes on nodes") << 1 << "vorna.err";
}

void TestErrorCells::nothingWithoutCellCentredErrorCodes()
{
    QFETCH(int, location);
    QFETCH(QString, errorLine);
    CRun run;
    const qint64 zone = run.AddZone(QStringLiteral("Z1"), kCells);
    // Read as cell-centred error codes, these words would give a red, a yellow and a blue pack, so
    // an empty result cannot come from harmless words.
    RegisterErrorWords(run, zone, {kBit << 14, kBit << 12, kBit << 19}, false, location, errorLine);

    run.simulation->ReadErrorFile();

    QVERIFY(PacksOf(701, run.Id(), zone).isEmpty());
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestErrorCells)
#include "tst_errorcells.moc"
