// The colour-bar legend a simulation keeps for each viewer.

#include "undodoubles.h"

#include "core/annotation.h"

#include <QtTest>

class TestColormapAnnotation : public QObject
{
    Q_OBJECT

private slots:
    void onePerViewer();
};

// With false the call only looks up and returns null for an unknown viewer. With true it creates a
// hidden legend at (200, 50) on first use.
void TestColormapAnnotation::onePerViewer()
{
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    QCOMPARE(simulation.GetColormapAnnotation(3, false), nullptr);

    CAnnotationColormap *legend = simulation.GetColormapAnnotation(3, true);
    QVERIFY(legend);
    QVERIFY(!legend->IsVisible());
    QCOMPARE(legend->GetPosition(), QPoint(200, 50));
    legend->SetVisible(true);
    legend->SetPosition(QPoint(5, 6));
    // Asking again with true must return the same object and leave its visibility alone.
    QCOMPARE(simulation.GetColormapAnnotation(3, true), legend);
    QCOMPARE(simulation.GetColormapAnnotation(3, false), legend);
    QVERIFY(legend->IsVisible());

    CAnnotationColormap *other = simulation.GetColormapAnnotation(4, true);
    QVERIFY(other && other != legend);
    // Legends of other viewers do not satisfy a lookup.
    QCOMPARE(simulation.GetColormapAnnotation(5, false), nullptr);
}

QTEST_GUILESS_MAIN(TestColormapAnnotation)
#include "tst_colormapannotation.moc"
