// The cube case table: its shape, the rows it must give and the rules every
// entry list keeps.

#include "selectables/iso/isocasetable.h"

#include <QtTest>

namespace {

// Bit n of a case number stands for corner n, so this counts the set bits: 150 = 2 + 4 + 16 + 128
// gives 4.
int SetCorners(int c)
{
    int n = 0;
    for (int corner = 0; corner < 8; ++corner)
        n += (c >> corner) & 1;
    return n;
}

// Gives the rows the exact type QVector<qint64> that the column and QFETCH name. The list is flat:
// two corners make an edge, three edges a triangle, so six numbers per triangle.
QVector<qint64> Pairs(std::initializer_list<qint64> corners)
{
    return QVector<qint64>(corners);
}

} // namespace

class TestIsoCaseTable : public QObject
{
    Q_OBJECT

private slots:
    void triangleCountsPerCase()
    {
        const SIsoCaseTable &table = GetIsoCaseTable();
        QCOMPARE(table.entries.size(), 256);
        QCOMPARE(table.entryCounts.size(), 256);
        int byTriangles[5] = {0, 0, 0, 0, 0};
        for (int c = 0; c < 256; ++c) {
            const qint64 count = table.entryCounts[c];
            // 24 numbers are four triangles, so the upper bound also keeps count / 6 within the
            // five slots of byTriangles. The five expected tallies add up to 256.
            QVERIFY2(count % 6 == 0 && count <= 24, qPrintable(QString::number(c)));
            ++byTriangles[count / 6];
        }
        QCOMPARE(byTriangles[0], 2);
        QCOMPARE(byTriangles[1], 16);
        QCOMPARE(byTriangles[2], 62);
        QCOMPARE(byTriangles[3], 112);
        QCOMPARE(byTriangles[4], 64);
    }

    void baseConfigurationUsage()
    {
        const SIsoCaseTable &table = GetIsoCaseTable();
        QVector<int> usage(15, 0);
        for (int c = 0; c < 256; ++c) {
            const qint64 base = table.baseConfigurations[c];
            // The range must hold before the value is used as an index into the 15 counters.
            QVERIFY(base >= 0 && base < 15);
            ++usage[int(base)];
        }
        QCOMPARE(usage, QVector<int>({2, 16, 24, 24, 8, 48, 48, 16, 6, 8, 6, 12, 24, 2, 12}));
    }

    void directAccessMatchesEntryLists()
    {
        const SIsoCaseTable &table = GetIsoCaseTable();
        for (int c = 0; c < 256; ++c) {
            QCOMPARE(table.entryCounts[c], qint64(table.entries[c].size()));
            // Cases 0 and 255 have empty lists, so the loop does not run and their entryData
            // pointers are never read.
            for (int m = 0; m < table.entries[c].size(); ++m)
                QCOMPARE(table.entryData[c][m], table.entries[c][m]);
        }
    }

    // Qt Test feeds these rows to checkRows by the _data suffix. The lists are compared in order,
    // so a row pins down the sequence of triangles and vertices, not just the set of edges cut.
    void checkRows_data()
    {
        QTest::addColumn<int>("caseIndex");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<QVector<qint64>>("entries");
        QTest::newRow("1: corner 0") << 1 << qint64(1) << Pairs({0, 1, 0, 4, 0, 2});
        QTest::newRow("2: corner 1") << 2 << qint64(1) << Pairs({1, 0, 1, 5, 1, 3});
        QTest::newRow("6: corners 1, 2") << 6 << qint64(3) << Pairs({2, 3, 2, 6, 2, 0, 0, 1, 1, 5, 3, 1});
        QTest::newRow("15: face z = 0") << 15 << qint64(8) << Pairs({0, 4, 1, 5, 3, 7, 0, 4, 2, 6, 3, 7});
        QTest::newRow("60: corners 2, 3, 4, 5")
            << 60 << qint64(10) << Pairs({4, 0, 4, 6, 5, 7, 4, 0, 5, 1, 5, 7, 6, 2, 0, 2, 7, 3, 1, 3, 0, 2, 7, 3});
        QTest::newRow("128: corner 7") << 128 << qint64(1) << Pairs({7, 6, 7, 3, 7, 5});
        // 127 is 255 - 128, so it repeats the row above: the surface cuts off corner 7 whether
        // that corner is the one set or the one unset.
        QTest::newRow("127: all but 7") << 127 << qint64(1) << Pairs({7, 6, 7, 3, 7, 5});
        QTest::newRow("150: corners 1, 2, 4, 7")
            << 150 << qint64(13) << Pairs({4, 5, 4, 0, 4, 6, 1, 5, 1, 0, 1, 3, 7, 5, 7, 6, 7, 3, 2, 6, 2, 0, 2, 3});
        QTest::newRow("240: face z = 1") << 240 << qint64(8) << Pairs({4, 0, 5, 1, 7, 3, 4, 0, 6, 2, 7, 3});
        QTest::newRow("254: all but 0") << 254 << qint64(1) << Pairs({0, 1, 0, 4, 0, 2});
        QTest::newRow("255: all") << 255 << qint64(0) << QVector<qint64>();
        QTest::newRow("0: none") << 0 << qint64(0) << QVector<qint64>();
    }

    void checkRows()
    {
        QFETCH(int, caseIndex);
        QFETCH(qint64, base);
        QFETCH(QVector<qint64>, entries);
        const SIsoCaseTable &table = GetIsoCaseTable();
        QCOMPARE(table.baseConfigurations[caseIndex], base);
        QCOMPARE(table.entries[caseIndex], entries);
        QCOMPARE(table.entryCounts[caseIndex], qint64(entries.size()));
    }

    // Interpolating along an edge needs one set and one unset end, one step apart.
    void everyEdgeJoinsASetAndAnUnsetNeighbour()
    {
        const SIsoCaseTable &table = GetIsoCaseTable();
        for (int c = 0; c < 256; ++c) {
            const QVector<qint64> &entry = table.entries[c];
            for (int m = 0; m + 1 < entry.size(); m += 2) {
                const qint64 a = entry[m];
                const qint64 b = entry[m + 1];
                QVERIFY(a >= 0 && a < 8 && b >= 0 && b < 8);
                // Neighbouring corners differ in one bit, so the XOR must be a power of two: 2 ^ 3
                // = 1 is an edge, while 1 ^ 2 = 3 would be a diagonal across a face.
                const qint64 differing = a ^ b;
                QVERIFY2(differing == 1 || differing == 2 || differing == 4,
                         qPrintable(QStringLiteral("case %1 edge (%2, %3)").arg(c).arg(a).arg(b)));
                // Case 6 has bits 1 and 2 set, so edge (2, 3) passes: bit 2 is set and bit 3 is
                // not.
                QVERIFY2(((c >> a) & 1) != ((c >> b) & 1),
                         qPrintable(QStringLiteral("case %1 edge (%2, %3)").arg(c).arg(a).arg(b)));
            }
        }
    }

    void fewCornersAgreeWithTheirComplement()
    {
        const SIsoCaseTable &table = GetIsoCaseTable();
        for (int c = 0; c < 256; ++c) {
            // 255 - c flips all eight bits. Cases with five or more set corners are reached as
            // complements of those with three or fewer, and cases with four have no smaller
            // partner.
            if (SetCorners(c) > 3)
                continue;
            QVERIFY2(table.entries[c] == table.entries[255 - c], qPrintable(QString::number(c)));
            QCOMPARE(table.baseConfigurations[c], table.baseConfigurations[255 - c]);
        }
    }

    // Four set corners are never complemented: 105 and 150 are complements
    // of each other, yet each cuts its own four corners off.
    void separateFourCornerCases_data()
    {
        QTest::addColumn<int>("caseIndex");
        QTest::newRow("105") << 105;
        QTest::newRow("150") << 150;
    }

    void separateFourCornerCases()
    {
        QFETCH(int, caseIndex);
        const SIsoCaseTable &table = GetIsoCaseTable();
        const QVector<qint64> &entry = table.entries[caseIndex];
        // The size must be settled first, since the loop below reads up to entry[22].
        QCOMPARE(entry.size(), 24);
        QCOMPARE(table.baseConfigurations[caseIndex], qint64(13));
        QSet<qint64> tips;
        for (int t = 0; t < 4; ++t) {
            // Each triangle shares one set corner, the tip it cuts off.
            const qint64 tip = entry[6 * t];
            QVERIFY((caseIndex >> tip) & 1);
            for (int e = 0; e < 3; ++e)
                QCOMPARE(entry[6 * t + 2 * e], tip);
            tips.insert(tip);
        }
        // The set drops repeats, so four tips, each a set corner, mean that all four set corners
        // are cut off once.
        QCOMPARE(tips.size(), 4);
    }

    void buildingAgainReplacesWhatTheTableHeld()
    {
        SIsoCaseTable table;
        // Wrong leftovers of the wrong length: if building appended to them or kept them, the
        // comparisons with the shared table would fail.
        table.entries = {{9, 9}};
        table.baseConfigurations = {42};
        table.entryCounts = {7};
        BuildIsoCaseTable(table);
        const SIsoCaseTable &global = GetIsoCaseTable();
        QCOMPARE(table.entries, global.entries);
        QCOMPARE(table.baseConfigurations, global.baseConfigurations);
        QCOMPARE(table.entryCounts, global.entryCounts);
        QCOMPARE(table.entryData.size(), 256);
        // The pointers must lead into this table's own lists, not those of the shared table, which
        // hold equal values at another address.
        QCOMPARE(table.entryData[1], table.entries[1].constData());
    }
};

QTEST_GUILESS_MAIN(TestIsoCaseTable)
#include "tst_isocasetable.moc"
