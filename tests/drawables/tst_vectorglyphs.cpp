// Vector glyphs and the clearing of draw arrays: the arrow pattern, the
// index encoding with one and with five vertices per glyph, and capacity
// kept across a rebuild.

#include "drawables/vectorglyphs.h"

#include "core/services/preferences.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Seven line segments as pairs of vertex numbers within one glyph: 0-1, then 1 to each of 2, 3 and
// 4, then 2-3, 3-4 and 4-2 closing the triangle.
const QVector<qint64> kPattern{0, 1, 1, 2, 1, 3, 1, 4, 2, 3, 3, 4, 4, 2};

void VectorGlyphsUseDisplayLists(bool use)
{
    // The preferences are one shared instance, so a change outlives the test that made it.
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(QStringLiteral("Basic.UseDisplayLists"), use, true);
    preferences->ApplyDisplayPreferences();
}
} // namespace

class TestVectorGlyphs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and data row, even one that failed early, so no
    // mode leaks into the next.
    void cleanup() { VectorGlyphsUseDisplayLists(true); }
    // First, so that the threads race to make the pattern.
    void patternIsMadeOnceForAllThreads();
    void patternIsGlyphZeroIndices();
    void glyphs_data();
    void glyphs();
    void clearingKeepsCapacity();
    void clearingEmptyArraysAllocatesNothing();
};

void TestVectorGlyphs::patternIsGlyphZeroIndices()
{
    QCOMPARE(GetArrowLinePattern(), kPattern);
}

void TestVectorGlyphs::patternIsMadeOnceForAllThreads()
{
    // Preparation threads may ask first, all at once.
    std::atomic<bool> go(false);
    // Sized before any thread starts: each thread writes only its own element, so no lock is
    // needed.
    std::vector<const QVector<qint64> *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // The index is captured by value because the loop goes on changing it.
        threads.emplace_back([&go, &seen, t] {
            while (!go.load())
                std::this_thread::yield();
            seen[t] = &GetArrowLinePattern();
        });
    }
    go.store(true);
    // Joining comes before the comparisons: a failing QCOMPARE returns at once, and destroying a
    // joinable thread would end the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const QVector<qint64> *pattern : seen) {
        // Comparing addresses shows that one object is shared; equal contents alone would also
        // pass with a copy per thread.
        QCOMPARE(pattern, &GetArrowLinePattern());
        QCOMPARE(*pattern, kPattern);
    }
}

void TestVectorGlyphs::glyphs_data()
{
    QTest::addColumn<bool>("displayLists");
    QTest::addColumn<int>("vertices");
    QTest::newRow("display lists: one vertex per glyph") << true << 1;
    QTest::newRow("vertex arrays: five vertices per glyph") << false << 5;
}

void TestVectorGlyphs::glyphs()
{
    QFETCH(bool, displayLists);
    QFETCH(int, vertices);
    VectorGlyphsUseDisplayLists(displayLists);
    const int glyphs = 3;
    // Three glyphs need 3 or 15 vertices depending on the mode, but 42 indices in both.
    QVector<DVector3D> positions(glyphs * vertices);
    QVector<DVector3D> attributes(glyphs * vertices);
    QVector<quint32> indices(glyphs * 14);
    const SVectorGlyphWriter writer = MakeVectorGlyphWriter(positions, attributes, indices);
    QCOMPARE(writer.verticesPerGlyph, qint64(vertices));
    QCOMPARE(writer.patternLength, qint64(14));
    for (int g = 0; g < glyphs; ++g)
        WriteVectorGlyph(writer, g, DVector3D(g, 10 * g, 100 * g), 1.0 + g, 2.0 * g);

    for (int g = 0; g < glyphs; ++g) {
        for (int k = 0; k < vertices; ++k) {
            QCOMPARE(positions[g * vertices + k], DVector3D(g, 10 * g, 100 * g));
            // The third component tells a glyph's vertices apart: with five per glyph, element 13
            // is glyph 2, vertex 3, and holds (3, 4, 3).
            QCOMPARE(attributes[g * vertices + k], DVector3D(1.0 + g, 2.0 * g, k));
        }
        // The index encodes 5 g + vertex whatever the vertices per glyph.
        for (int e = 0; e < 14; ++e)
            QCOMPARE(indices[g * 14 + e], quint32(5 * g + kPattern[e]));
    }
    QCOMPARE(*std::max_element(indices.cbegin(), indices.cend()), quint32(5 * glyphs - 1));
}

void TestVectorGlyphs::clearingKeepsCapacity()
{
    QVector<DVector3D> positions(100);
    QVector<quint32> first(200);
    QVector<quint32> second(300);
    QVector<quint32> third(400);
    // This copy shares its data with the second array, so clearing must leave these 300 elements
    // alone and still keep the capacity.
    const QVector<quint32> shared = second;
    const DVector3D *positionData = positions.constData();
    ClearDrawArrays(positions, first, second, &third);
    QVERIFY(positions.isEmpty() && first.isEmpty() && second.isEmpty() && third.isEmpty());
    QVERIFY(positions.capacity() >= 100 && first.capacity() >= 200);
    QVERIFY(second.capacity() >= 300 && third.capacity() >= 400);
    QCOMPARE(shared.size(), 300);

    // A rebuild of the same size writes into the same memory.
    positions.resize(100);
    // An equal address rules out a reallocation, which the capacity checks alone would not.
    QCOMPARE(positions.constData(), positionData);

    QVector<quint32> untouched(5);
    first.resize(10);
    // The fourth array is optional; here it is left out.
    ClearDrawArrays(positions, first, untouched);
    QVERIFY(positions.isEmpty() && first.isEmpty() && untouched.isEmpty());
}

void TestVectorGlyphs::clearingEmptyArraysAllocatesNothing()
{
    QVector<DVector3D> positions;
    QVector<quint32> first;
    QVector<quint32> second;
    ClearDrawArrays(positions, first, second);
    // Keeping capacity must not turn into reserving memory for arrays that never had any.
    QCOMPARE(positions.capacity(), 0);
    QCOMPARE(first.capacity(), 0);
    QCOMPARE(second.capacity(), 0);
}

QTEST_MAIN(TestVectorGlyphs)
#include "tst_vectorglyphs.moc"
