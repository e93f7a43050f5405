// The streamline dock's seeding on planes: the coordinate seeding plane with
// its seeding surface and box, and the computational plane of a zone with its
// wireframe preview.
#include "streamlinedockfixture.h"

#include "modules/plot3d/block.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/surfaceselectable.h"
#include "ui/docks/streamlineseedfigures.h"
#include "ui/widgets/rangesliders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace
{
using PlanePoints = QVector<DVector3D>;

QString PlanePointsText(const PlanePoints &points)
{
    QStringList texts;
    for (const DVector3D &p : points)
        texts << QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);
    return texts.join(QLatin1Char(' '));
}

#define PLANES_COMPARE(actual, expected)                                                                               \
    do {                                                                                                               \
        const PlanePoints planesActual = (actual);                                                                     \
        const PlanePoints planesExpected = (expected);                                                                 \
        QVERIFY2(planesActual == planesExpected,                                                                       \
                 qPrintable(PlanePointsText(planesActual) + QStringLiteral(" instead of ") +                           \
                            PlanePointsText(planesExpected)));                                                         \
    } while (false)

// The dock bound to a streamline with one seed, its method chosen by the user.
class CPlanesBench : public CStreamlineBench
{
public:
    explicit CPlanesBench(const IVector3D &blockNodes = IVector3D(10, 20, 30)) : CStreamlineBench(blockNodes) {}

    CStreamlineSelectable *Bind()
    {
        m_streamline = MakeStreamline(kFirstViewer, {DVector3D(0.5, 0.5, 0.5)});
        if (m_streamline)
            m_streamline->NotifyDoubleClicked();
        Prompts().ClearTranscript();
        return m_streamline;
    }
    CStreamlineSelectable &Streamline() const { return *m_streamline; }
    void ChooseMethod(int method) const { Find<QComboBox>("m_pSeedMethodCB")->setCurrentIndex(method); }
    QLineEdit *Edit(const char *name) const { return Find<QLineEdit>(name); }
    QString Text(const char *name) const { return Edit(name)->text(); }
    void Type(const char *name, const QString &text) const
    {
        QLineEdit *edit = Edit(name);
        edit->setText(text);
        emit edit->editingFinished();
    }
    QSpinBox *Spin(const char *name) const { return Find<QSpinBox>(name); }
    void Click(const char *name) const { Find<QPushButton>(name)->click(); }
    PlanePoints NewSeeds() const { return m_streamline->GetSeeds().mid(1); }

private:
    CStreamlineSelectable *m_streamline = nullptr;
};

// Zones spanning X -2..6, Y -1..1 and Z 0..4 beside the bench's small block.
void AddPlaneZones(CPlanesBench &bench)
{
    bench.Fixture().AddBlock(IVector3D(5, 3, 5), DVector3D(-2, -1, 0));
    bench.Fixture().AddBlock(IVector3D(5, 3, 5), DVector3D(2, -1, 0));
}
} // namespace

class TestStreamlinePlanes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void seedingPlaneSeeds_data();
    void seedingPlaneSeeds();
    void typedPositionIsClamped();
    void newBindingStartsOnXAtZero();
    void axisChangeKeepsAFittingPosition();
    void seedingSurfaceFollowsTheMethod();
    void seedingSurfaceKindByModule_data();
    void seedingSurfaceKindByModule();

    void planeNodeIndices_data();
    void planeNodeIndices();
    void computationalPlaneSetUp();
    void computationalPlaneSeeds_data();
    void computationalPlaneSeeds();
    void limitsShrinkOnlyThePreview();
    void constantIndexPairFollows();
    void limitsAreClamped();

private:
    QTemporaryDir m_settingsDir;
};

void TestStreamlinePlanes::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
    CBlock::RegisterZoneSearch();
    qRegisterMetaType<IMouseClickReceiver *>();
}

// ---------------------------------------------------------------- seeding plane

void TestStreamlinePlanes::seedingPlaneSeeds_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("cols");
    QTest::addColumn<PlanePoints>("expected");

    PlanePoints grid;
    for (double y : {-1.0, 0.0, 1.0})
        for (double x : {-2.0, 0.0, 2.0, 4.0, 6.0})
            grid.append(DVector3D(x, y, 2.0));
    QTest::newRow("3 x 5") << "3" << "5" << grid;
    QTest::newRow("1 x 1 is the minimum corner") << "1" << "1" << PlanePoints{DVector3D(-2, -1, 2)};
    QTest::newRow("rows no number") << "many" << "5" << grid.mid(0, 5);
    QTest::newRow("cols zero") << "3" << "0" << PlanePoints{DVector3D(-2, -1, 2), DVector3D(-2, 0, 2), DVector3D(-2, 1, 2)};
}

void TestStreamlinePlanes::seedingPlaneSeeds()
{
    QFETCH(QString, rows);
    QFETCH(QString, cols);
    QFETCH(PlanePoints, expected);

    CPlanesBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    AddPlaneZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_CoordinateSurface);
    bench.Find<QComboBox>("m_pSSPlaneCB")->setCurrentIndex(2);
    bench.Type("m_pSSPlaneCurE", QStringLiteral("2"));
    bench.Edit("m_pSSRowsE")->setText(rows);
    bench.Edit("m_pSSColsE")->setText(cols);
    bench.Click("m_pSSAddSeedsB");
    PLANES_COMPARE(bench.NewSeeds(), expected);
}

void TestStreamlinePlanes::typedPositionIsClamped()
{
    CPlanesBench bench(IVector3D(2, 2, 2));
    AddPlaneZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_CoordinateSurface);
    QCOMPARE(bench.Text("m_pSSPlaneMinE"), QStringLiteral("-2"));
    QCOMPARE(bench.Text("m_pSSPlaneMaxE"), QStringLiteral("6"));
    bench.Type("m_pSSPlaneCurE", QStringLiteral("123.456789"));
    QCOMPARE(bench.Text("m_pSSPlaneCurE"), QStringLiteral("6"));
    QCOMPARE(bench.Find<CSingleSlider>("m_pSSPlaneSlider")->GetHandleValue(0), 6.0);
    // The seeding surface cuts where the field says.
    const CCoordinateSurfaceSelectable *surface = bench.StreamlineDock().GetSeedingSurface();
    QVERIFY(surface && surface->GetIntersector());
    QCOMPARE(surface->GetIntersector()->GetOffset(), 6.0);
    QCOMPARE(surface->GetIntersector()->GetNormal(), DVector3D(1, 0, 0));

    // Sliding writes six significant digits back.
    emit bench.Find<CSingleSlider>("m_pSSPlaneSlider")->Changed(1.23456789);
    QCOMPARE(bench.Text("m_pSSPlaneCurE"), QStringLiteral("1.23457"));
    QCOMPARE(surface->GetIntersector()->GetOffset(), 1.23457);
}

void TestStreamlinePlanes::newBindingStartsOnXAtZero()
{
    CPlanesBench bench(IVector3D(2, 2, 2));
    AddPlaneZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_CoordinateSurface);
    bench.Find<QComboBox>("m_pSSPlaneCB")->setCurrentIndex(2);
    bench.Type("m_pSSPlaneCurE", QStringLiteral("3"));
    QCOMPARE(bench.Text("m_pSSPlaneCurE"), QStringLiteral("3"));

    // Another streamline: axis X, position 0 inside X -2..6.
    CStreamlineSelectable *other = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(0.5, 0.5, 0.5)});
    QVERIFY(other);
    other->NotifyDoubleClicked();
    QCOMPARE(bench.Find<QComboBox>("m_pSSPlaneCB")->currentText(), QStringLiteral("X"));
    QCOMPARE(bench.Text("m_pSSPlaneCurE"), QStringLiteral("0"));
}

void TestStreamlinePlanes::axisChangeKeepsAFittingPosition()
{
    CPlanesBench bench(IVector3D(2, 2, 2));
    AddPlaneZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_CoordinateSurface);
    auto *axis = bench.Find<QComboBox>("m_pSSPlaneCB");
    bench.Type("m_pSSPlaneCurE", QStringLiteral("0.5"));
    axis->setCurrentIndex(1);
    QCOMPARE(bench.Text("m_pSSPlaneMinE"), QStringLiteral("-1"));
    QCOMPARE(bench.Text("m_pSSPlaneMaxE"), QStringLiteral("1"));
    QCOMPARE(bench.Text("m_pSSPlaneCurE"), QStringLiteral("0.5"));
    // 5 does not fit Y: the nearer extreme.
    axis->setCurrentIndex(2);
    bench.Type("m_pSSPlaneCurE", QStringLiteral("3.5"));
    axis->setCurrentIndex(1);
    QCOMPARE(bench.Text("m_pSSPlaneCurE"), QStringLiteral("1"));
}

void TestStreamlinePlanes::seedingSurfaceFollowsTheMethod()
{
    CPlanesBench bench(IVector3D(2, 2, 2));
    AddPlaneZones(bench);
    QVERIFY(bench.Bind());
    CStreamlineDataDock &dock = bench.StreamlineDock();
    QVERIFY(!dock.GetSeedingSurface());
    auto *show = bench.Find<QCheckBox>("m_pShowSeedingSurfaceCB");

    bench.ChooseMethod(CStreamlineDataDock::Seeding_CoordinateSurface);
    CCoordinateSurfaceSelectable *surface = dock.GetSeedingSurface();
    QVERIFY(surface);
    // A PLOT3D simulation: the structured kind of section.
    QCOMPARE(surface->GetMask(), qint64(2));
    QVERIFY(show->isChecked());
    QVERIFY(surface->IsVisible(false));

    bench.ChooseMethod(CStreamlineDataDock::Seeding_Segment);
    QVERIFY(!show->isEnabled());
    QVERIFY(show->isChecked());
    QVERIFY(!surface->IsVisible(false));

    bench.ChooseMethod(CStreamlineDataDock::Seeding_CoordinateSurface);
    QCOMPARE(dock.GetSeedingSurface(), surface);
    show->setChecked(false);
    QVERIFY(!surface->IsVisible(false));
}

void TestStreamlinePlanes::seedingSurfaceKindByModule_data()
{
    QTest::addColumn<qint64>("module");
    QTest::addColumn<qint64>("kind"); // 0: none

    for (qint64 module : {0, 1, 7})
        QTest::addRow("module %lld", module) << module << qint64(2);
    for (qint64 module : {2, 3, 8})
        QTest::addRow("module %lld", module) << module << qint64(4);
    QTest::newRow("other module") << qint64(5) << qint64(0);
}

void TestStreamlinePlanes::seedingSurfaceKindByModule()
{
    QFETCH(qint64, module);
    QFETCH(qint64, kind);

    CPlanesBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.Bind());
    bench.Simulation().SetModuleId(module);
    CStreamlineDataDock &dock = bench.StreamlineDock();
    QCOMPARE(dock.EnsureSeedingSurface(), kind != 0);
    if (kind != 0) {
        QCOMPARE(dock.GetSeedingSurface()->GetMask(), kind);
        // Made hidden: only the method shows it.
        QVERIFY(!dock.GetSeedingSurface()->IsVisible(false));
    } else {
        QVERIFY(!dock.GetSeedingSurface());
    }
    bench.Simulation().SetModuleId(1);
}

// ---------------------------------------------------------------- computational plane

void TestStreamlinePlanes::planeNodeIndices_data()
{
    QTest::addColumn<qint64>("dimension");
    QTest::addColumn<qint64>("increment");
    QTest::addColumn<QVector<qint64>>("expected");

    QTest::newRow("3") << qint64(10) << qint64(3) << QVector<qint64>{1, 4, 7, 10};
    QTest::newRow("4") << qint64(10) << qint64(4) << QVector<qint64>{1, 5, 9};
    QTest::newRow("5") << qint64(10) << qint64(5) << QVector<qint64>{1, 6, 10};
    QTest::newRow("whole") << qint64(10) << qint64(10) << QVector<qint64>{1, 10};
    // The last node once, not twice.
    QTest::newRow("1") << qint64(4) << qint64(1) << QVector<qint64>{1, 2, 3, 4};
    QTest::newRow("2 on 4") << qint64(4) << qint64(2) << QVector<qint64>{1, 3, 4};
    QTest::newRow("none") << qint64(4) << qint64(0) << QVector<qint64>{};
}

void TestStreamlinePlanes::planeNodeIndices()
{
    QFETCH(qint64, dimension);
    QFETCH(qint64, increment);
    QFETCH(QVector<qint64>, expected);
    QCOMPARE(StreamlineSeedFigures::PlaneNodeIndices(dimension, increment), expected);
}

void TestStreamlinePlanes::computationalPlaneSetUp()
{
    CPlanesBench bench;
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_ComputationalPlane);
    bench.Find<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(2);

    QSpinBox *constant = bench.Spin("m_pCPConstantValueSB");
    QCOMPARE(constant->minimum(), 1);
    QCOMPARE(constant->maximum(), 30);
    QCOMPARE(constant->value(), 1);
    QCOMPARE(bench.Find<QLabel>("m_pCPLimitOneT")->text(), QStringLiteral("Limit I"));
    QCOMPARE(bench.Find<QLabel>("m_pCPLimitTwoT")->text(), QStringLiteral("Limit J"));
    QCOMPARE(bench.Find<QLabel>("m_pCPIncrementOneT")->text(), QStringLiteral("Increment I"));
    QCOMPARE(bench.Find<QLabel>("m_pCPIncrementTwoT")->text(), QStringLiteral("Increment J"));
    QCOMPARE(bench.Spin("m_pCPLimitOneLowerSB")->value(), 1);
    QCOMPARE(bench.Spin("m_pCPLimitOneUpperSB")->value(), 10);
    QCOMPARE(bench.Spin("m_pCPLimitTwoLowerSB")->value(), 1);
    QCOMPARE(bench.Spin("m_pCPLimitTwoUpperSB")->value(), 20);
    QCOMPARE(bench.Spin("m_pCPIncrementOneSB")->value(), 10);
    QCOMPARE(bench.Spin("m_pCPIncrementTwoSB")->value(), 20);

    const CSurfaceSelectable *preview = bench.StreamlineDock().GetPlanePreview();
    QVERIFY(preview);
    QCOMPARE(preview->GetDirection(), 2);
    QCOMPARE(preview->GetRangeStart(), IVector3D(1, 1, 1));
    QCOMPARE(preview->GetRangeEnd(), IVector3D(10, 20, 1));
    QCOMPARE(preview->GetWireframeColor(), QColor(Qt::yellow));
    QVERIFY(preview->IsVisible(false));
    // The dock's own: the manager lists it nowhere.
    QVERIFY(!CSelectableManager::Instance()->GetSelectables(CDocksBench::kFirstViewer, bench.SimulationId(), -1, false)
                 .contains(const_cast<CSurfaceSelectable *>(preview)));
}

void TestStreamlinePlanes::computationalPlaneSeeds_data()
{
    QTest::addColumn<int>("incrementI");
    QTest::addColumn<int>("incrementJ");
    QTest::addColumn<QVector<qint64>>("is");
    QTest::addColumn<QVector<qint64>>("js");

    QTest::newRow("corners") << 10 << 20 << QVector<qint64>{1, 10} << QVector<qint64>{1, 20};
    QTest::newRow("3 and 5") << 3 << 5 << QVector<qint64>{1, 4, 7, 10} << QVector<qint64>{1, 6, 11, 16, 20};
    QTest::newRow("every node once") << 1 << 10 << QVector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                                     << QVector<qint64>{1, 11, 20};
}

void TestStreamlinePlanes::computationalPlaneSeeds()
{
    QFETCH(int, incrementI);
    QFETCH(int, incrementJ);
    QFETCH(QVector<qint64>, is);
    QFETCH(QVector<qint64>, js);

    CPlanesBench bench;
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_ComputationalPlane);
    bench.Find<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(2);
    bench.Spin("m_pCPIncrementOneSB")->setValue(incrementI);
    bench.Spin("m_pCPIncrementTwoSB")->setValue(incrementJ);
    bench.Click("m_pCPAddSeedB");

    // The bench's nodes sit at whole coordinates: node (I, J, K) at (I-1, J-1, K-1).
    PlanePoints expected;
    for (qint64 i : is)
        for (qint64 j : js)
            expected.append(DVector3D(double(i - 1), double(j - 1), 0.0));
    PLANES_COMPARE(bench.NewSeeds(), expected);
}

void TestStreamlinePlanes::limitsShrinkOnlyThePreview()
{
    CPlanesBench bench;
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_ComputationalPlane);
    bench.Find<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(2);
    bench.Spin("m_pCPLimitOneLowerSB")->setValue(3);
    bench.Spin("m_pCPLimitOneUpperSB")->setValue(5);
    const CSurfaceSelectable *preview = bench.StreamlineDock().GetPlanePreview();
    QVERIFY(preview);
    QCOMPARE(preview->GetRangeStart(), IVector3D(3, 1, 1));
    QCOMPARE(preview->GetRangeEnd(), IVector3D(5, 20, 1));
    QCOMPARE(bench.Find<CRangeSlider>("m_pCPLimitOneRS")->GetHandleValue(0), 3.0);
    QCOMPARE(bench.Find<CRangeSlider>("m_pCPLimitOneRS")->GetHandleValue(1), 5.0);

    bench.Click("m_pCPAddSeedB");
    PLANES_COMPARE(bench.NewSeeds(), (PlanePoints{DVector3D(0, 0, 0), DVector3D(0, 19, 0), DVector3D(9, 0, 0),
                                                  DVector3D(9, 19, 0)}));
}

void TestStreamlinePlanes::constantIndexPairFollows()
{
    CPlanesBench bench;
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_ComputationalPlane);
    bench.Find<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(2);
    auto *slider = bench.Find<QSlider>("m_pCPConstantValueS");
    QSpinBox *spin = bench.Spin("m_pCPConstantValueSB");
    slider->setValue(7);
    QCOMPARE(spin->value(), 7);
    QCOMPARE(bench.StreamlineDock().GetPlanePreview()->GetPosition(2), qint64(7));
    spin->setValue(12);
    QCOMPARE(slider->value(), 12);
    QCOMPARE(bench.StreamlineDock().GetPlanePreview()->GetPosition(2), qint64(12));
    // Choosing the method again links the pair no second time.
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Table);
    bench.ChooseMethod(CStreamlineDataDock::Seeding_ComputationalPlane);
    QSignalSpy slid(slider, &QSlider::valueChanged);
    spin->setValue(4);
    QCOMPARE(slid.count(), 1);
}

void TestStreamlinePlanes::limitsAreClamped()
{
    CPlanesBench bench;
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_ComputationalPlane);
    bench.Find<QComboBox>("m_pCPConstantDirectionCB")->setCurrentIndex(2);
    QSpinBox *lower = bench.Spin("m_pCPLimitTwoLowerSB");
    QSpinBox *upper = bench.Spin("m_pCPLimitTwoUpperSB");
    upper->setValue(8);
    lower->setValue(15);
    QCOMPARE(lower->value(), 8);
    lower->setValue(5);
    upper->setValue(3);
    QCOMPARE(upper->value(), 5);
    // Out of range is held at the maximum.
    upper->setValue(99);
    QCOMPARE(upper->value(), 20);
    QCOMPARE(bench.StreamlineDock().GetPlanePreview()->GetRangeEnd(), IVector3D(10, 20, 1));
}

#undef PLANES_COMPARE

QTEST_MAIN(TestStreamlinePlanes)
#include "tst_streamlineplanes.moc"
