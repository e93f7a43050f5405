// The ellipse and ellipsoid docks: B's box stepping by a tenth of its value,
// defaults that remove keys, stored values shown as stored, axis texts and
// picks, where their forms differ, and edits that write once.

#include "kelvodocksfixture.h"

#include "modules/kelvo/docks/ellipsedatadock.h"
#include "modules/kelvo/docks/ellipsoiddatadock.h"
#include "ui/widgets/tablewidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{
void AxisTypeValue(QDoubleSpinBox *box, const QString &text)
{
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void AxisTypeText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}
} // namespace

class TestAxisPhantomDataDocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void steps_data();
    void steps();
    void zeroB_data();
    void zeroB();
    void typedValueCountsOnce_data();
    void typedValueCountsOnce();
    void defaultsRemoveKeys_data();
    void defaultsRemoveKeys();
    void firstDisplayShowsStoredValues();
    void axisTexts_data();
    void axisTexts();
    void emptiedEntryKeepsThePoint();
    void picks_data();
    void picks();
    void forms_data();
    void forms();
    void ellipsoidFractionsStayEnabled();
    void angleBox();
    void onlyOwnShapesBind();
    void refreshWritesNothing_data();
    void refreshWritesNothing();

private:
    // The dock of the shape (1 ellipse, 2 ellipsoid), opened on the bench's
    // phantom of that shape.
    CAxisPhantomDataDock *Open(qint64 shape);
    CAxisPhantomDataDock *Dock(qint64 shape) const
    {
        return shape == CPhantom::kEllipseShape ? static_cast<CAxisPhantomDataDock *>(m_ellipse)
                                                : static_cast<CAxisPhantomDataDock *>(m_ellipsoid);
    }
    template <typename T>
    T *Find(qint64 shape, const char *name) const
    {
        return Dock(shape)->findChild<T *>(QLatin1String(name));
    }

    QTemporaryDir m_settingsDir;
    std::unique_ptr<CKelvoDocksBench> m_bench;
    CEllipseDataDock *m_ellipse = nullptr;
    CEllipsoidDataDock *m_ellipsoid = nullptr;
};

void TestAxisPhantomDataDocks::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestAxisPhantomDataDocks::init()
{
    m_bench = std::make_unique<CKelvoDocksBench>();
    QVERIFY(m_bench->IsValid());
    m_ellipse = m_bench->AddDock<CEllipseDataDock>();
    m_ellipsoid = m_bench->AddDock<CEllipsoidDataDock>();
    QVERIFY(m_ellipse && m_ellipsoid);
}

void TestAxisPhantomDataDocks::cleanup()
{
    m_ellipse = nullptr;
    m_ellipsoid = nullptr;
    m_bench.reset();
}

CAxisPhantomDataDock *TestAxisPhantomDataDocks::Open(qint64 shape)
{
    if (!m_bench->DoubleClick(m_bench->Items().phantoms[size_t(shape)]))
        return nullptr;
    return Dock(shape)->isVisible() ? Dock(shape) : nullptr;
}

void TestAxisPhantomDataDocks::steps_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("up");
    QTest::addColumn<double>("nextStep");
    QTest::newRow("ellipse") << CPhantom::kEllipseShape << 2.0 << 0.2 << 2.2 << 0.22;
    QTest::newRow("ellipsoid") << CPhantom::kEllipsoidShape << 0.25 << 0.025 << 0.275 << 0.0275;
}

void TestAxisPhantomDataDocks::steps()
{
    QFETCH(qint64, shape);
    QFETCH(double, b);
    QFETCH(double, step);
    QFETCH(double, up);
    QFETCH(double, nextStep);
    m_bench->Phantom(shape)->SetDouble(QStringLiteral("B"), b, 0.25);
    QVERIFY(Open(shape));
    auto *box = Find<QDoubleSpinBox>(shape, "m_pBE");
    QCOMPARE(box->value(), b);
    QCOMPARE(box->singleStep(), step);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(m_bench->Phantom(shape)->GetDouble(QStringLiteral("B"), 0.25), up);
    QCOMPARE(box->singleStep(), nextStep);
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestAxisPhantomDataDocks::zeroB_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::newRow("ellipse") << CPhantom::kEllipseShape;
    QTest::newRow("ellipsoid") << CPhantom::kEllipsoidShape;
}

void TestAxisPhantomDataDocks::zeroB()
{
    QFETCH(qint64, shape);
    QVERIFY(Open(shape));
    auto *box = Find<QDoubleSpinBox>(shape, "m_pBE");
    // 2^-52 at six decimals.
    QCOMPARE(box->minimum(), 0.0);
    AxisTypeValue(box, QStringLiteral("0"));
    QCOMPARE(m_bench->Phantom(shape)->GetDouble(QStringLiteral("B"), -1.0), 0.0);
    QCOMPARE(box->singleStep(), 0.0);
    QCOMPARE(m_bench->UndoCount(), 1);
    QVERIFY(m_bench->Prompts().Transcript().isEmpty());
}

void TestAxisPhantomDataDocks::typedValueCountsOnce_data()
{
    zeroB_data();
}

void TestAxisPhantomDataDocks::typedValueCountsOnce()
{
    QFETCH(qint64, shape);
    QVERIFY(Open(shape));
    auto *box = Find<QDoubleSpinBox>(shape, "m_pBE");
    QSignalSpy values(box, SIGNAL(valueChanged(double)));
    QSignalSpy finished(box, SIGNAL(editingFinished()));
    AxisTypeValue(box, QStringLiteral("1.5"));
    // Both signals ran, one step resulted.
    QCOMPARE(values.size(), 1);
    QVERIFY(finished.size() >= 1);
    QCOMPARE(m_bench->UndoCount(), 1);
    // The focus-out that follows, and a refresh, add nothing.
    emit box->editingFinished();
    Dock(shape)->SlotRefreshAll();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(m_bench->Phantom(shape)->GetDouble(QStringLiteral("B"), 0.25), 1.5);
}

void TestAxisPhantomDataDocks::defaultsRemoveKeys_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    const auto row = [](const QByteArray &name, qint64 shape, const char *widget, const char *key, const char *text) {
        QTest::newRow(name.constData()) << shape << QString::fromLatin1(widget) << QString::fromLatin1(key)
                                        << QString::fromLatin1(text);
    };
    for (qint64 shape : {CPhantom::kEllipseShape, CPhantom::kEllipsoidShape}) {
        const QByteArray name = shape == CPhantom::kEllipseShape ? "ellipse" : "ellipsoid";
        row(name + " B", shape, "m_pBE", "B", "0.25");
        row(name + " A1", shape, "m_pA1E", "A1", "0 0 0");
        row(name + " A2", shape, "m_pA2E", "A2", "1 0 0");
    }
    row("ellipse angle", CPhantom::kEllipseShape, "m_pAngleE", "AngleDeg", "0");
    row("ellipse span", CPhantom::kEllipseShape, "m_pSpanE", "Span", "1");
}

void TestAxisPhantomDataDocks::defaultsRemoveKeys()
{
    QFETCH(qint64, shape);
    QFETCH(QString, widget);
    QFETCH(QString, key);
    QFETCH(QString, text);
    CPhantom *phantom = m_bench->Phantom(shape);
    const bool point = key == QLatin1String("A1") || key == QLatin1String("A2");
    if (point)
        phantom->SetDVector3D(key, DVector3D(3, 4, 5), DVector3D(-1, -1, -1));
    else
        phantom->SetDouble(key, 7.0, -1.0);
    phantom->UpdateLocalTransform();
    QVERIFY(Open(shape));
    if (point)
        AxisTypeText(Find<QLineEdit>(shape, qPrintable(widget)), text);
    else
        AxisTypeValue(Find<QDoubleSpinBox>(shape, qPrintable(widget)), text);
    QCOMPARE(m_bench->UndoCount(), 1);
    if (point)
        QVERIFY(phantom->GetDVector3D(key, DVector3D(-1, -1, -1)) == DVector3D(-1, -1, -1));
    else
        QCOMPARE(phantom->GetDouble(key, -1.0), -1.0);
}

void TestAxisPhantomDataDocks::firstDisplayShowsStoredValues()
{
    CPhantom *ellipse = m_bench->Phantom(CPhantom::kEllipseShape);
    ellipse->SetDouble(QStringLiteral("B"), 150.0, 0.25);
    ellipse->SetDouble(QStringLiteral("Span"), -5.0, 1.0);
    QVERIFY(Open(CPhantom::kEllipseShape));
    QCOMPARE(Find<QDoubleSpinBox>(CPhantom::kEllipseShape, "m_pBE")->value(), 150.0);
    QCOMPARE(Find<QDoubleSpinBox>(CPhantom::kEllipseShape, "m_pSpanE")->value(), -5.0);

    m_bench->Phantom(CPhantom::kEllipsoidShape)->SetDouble(QStringLiteral("B"), 150.0, 0.25);
    QVERIFY(Open(CPhantom::kEllipsoidShape));
    auto *box = Find<QDoubleSpinBox>(CPhantom::kEllipsoidShape, "m_pBE");
    QCOMPARE(box->value(), 150.0);
    const QByteArray before = m_bench->SavedBytes();
    emit box->editingFinished();
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestAxisPhantomDataDocks::axisTexts_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    for (qint64 shape : {CPhantom::kEllipseShape, CPhantom::kEllipsoidShape}) {
        const QByteArray name = shape == CPhantom::kEllipseShape ? "ellipse " : "ellipsoid ";
        QTest::newRow(QByteArray(name + "blank").constData()) << shape << QStringLiteral("1 2") << true;
        QTest::newRow(QByteArray(name + "comma").constData()) << shape << QStringLiteral("1,2") << true;
        QTest::newRow(QByteArray(name + "four").constData()) << shape << QStringLiteral("1 2 3 4") << false;
        QTest::newRow(QByteArray(name + "empty").constData()) << shape << QString() << false;
        QTest::newRow(QByteArray(name + "two blanks").constData()) << shape << QStringLiteral("1  2") << true;
    }
}

void TestAxisPhantomDataDocks::axisTexts()
{
    QFETCH(qint64, shape);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QVERIFY(Open(shape));
    AxisTypeText(Find<QLineEdit>(shape, "m_pA1E"), text);
    QVERIFY(m_bench->Phantom(shape)->GetA1() == (stored ? DVector3D(1, 2, 0) : DVector3D(0, 0, 0)));
    QCOMPARE(m_bench->UndoCount(), stored ? 1 : 0);
}

void TestAxisPhantomDataDocks::emptiedEntryKeepsThePoint()
{
    QVERIFY(Open(CPhantom::kEllipsoidShape));
    QLineEdit *a2 = Find<QLineEdit>(CPhantom::kEllipsoidShape, "m_pA2E");
    QCOMPARE(a2->text(), QStringLiteral("1 0 0"));
    AxisTypeText(a2, QString());
    QVERIFY(a2->text().isEmpty());
    QVERIFY(m_bench->Phantom(CPhantom::kEllipsoidShape)->GetA2() == DVector3D(1, 0, 0));
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestAxisPhantomDataDocks::picks_data()
{
    zeroB_data();
}

void TestAxisPhantomDataDocks::picks()
{
    QFETCH(qint64, shape);
    QVERIFY(Open(shape));
    CMainWindow &window = m_bench->Window();
    const auto *receiver = static_cast<IMouseClickReceiver *>(Dock(shape));
    QTest::mouseClick(Find<QPushButton>(shape, "m_pA1B"), Qt::LeftButton);
    QCOMPARE(window.GetMouseClickReceiver(), receiver);
    const DVector3D picked(1.0 / 3.0, 0.5, 2.0);
    window.SlotPointSelected(picked, IVector3D());
    QCOMPARE(Find<QLineEdit>(shape, "m_pA1E")->text(), QStringLiteral("0.333333 0.5 2"));
    QVERIFY(m_bench->Phantom(shape)->GetA1() == picked);
    QVERIFY(!window.GetMouseClickReceiver());
    QCOMPARE(m_bench->UndoCount(), 1);

    // Return in the other entry leaves the pick; in the picked one, with the
    // unchanged valid text, it ends it without a step.
    AxisTypeText(Find<QLineEdit>(shape, "m_pA1E"), QStringLiteral("1 2 3"));
    QCOMPARE(m_bench->UndoCount(), 2);
    QTest::mouseClick(Find<QPushButton>(shape, "m_pA1B"), Qt::LeftButton);
    QTest::keyClick(Find<QLineEdit>(shape, "m_pA2E"), Qt::Key_Return);
    QCOMPARE(window.GetMouseClickReceiver(), receiver);
    QTest::keyClick(Find<QLineEdit>(shape, "m_pA1E"), Qt::Key_Return);
    QVERIFY(!window.GetMouseClickReceiver());
    QCOMPARE(Dock(shape)->GetPickIndex(), qint64(-1));
    QCOMPARE(m_bench->UndoCount(), 2);
}

void TestAxisPhantomDataDocks::forms_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("dragRows");
    QTest::newRow("ellipse") << CPhantom::kEllipseShape << QSize(319, 806) << QStringLiteral("Not Set") << false;
    QTest::newRow("ellipsoid") << CPhantom::kEllipsoidShape << QSize(368, 574) << QString() << true;
}

void TestAxisPhantomDataDocks::forms()
{
    QFETCH(qint64, shape);
    QFETCH(QSize, size);
    QFETCH(QString, placeholder);
    QFETCH(bool, dragRows);
    CAxisPhantomDataDock *dock = Dock(shape);
    QCOMPARE(dock->objectName(), shape == CPhantom::kEllipseShape ? QStringLiteral("CEllipseDataDock")
                                                                  : QStringLiteral("CEllipsoidDataDock"));
    // The size the form gives, before a window lays the dock out.
    if (shape == CPhantom::kEllipseShape)
        QCOMPARE(CEllipseDataDock(nullptr).size(), size);
    else
        QCOMPARE(CEllipsoidDataDock(nullptr).size(), size);
    QCOMPARE(Find<QLineEdit>(shape, "m_pA1E")->placeholderText(), placeholder);
    QCOMPARE(Find<QLineEdit>(shape, "m_pA2E")->placeholderText(), placeholder);
    for (const char *plain : {"m_pUE", "m_pVE", "m_pWE", "m_pPE", "m_pTE"})
        QVERIFY2(!Find<QLineEdit>(shape, plain)->isClearButtonEnabled(), plain);
    for (const char *cleared : {"m_pGasFractionE", "m_pVaporFractionE"})
        QVERIFY2(Find<QLineEdit>(shape, cleared)->isClearButtonEnabled(), cleared);
    for (const char *table : {"m_pKillTable", "m_pReviveTable"}) {
        auto *rows = Find<CTableWidget>(shape, table);
        QCOMPARE(rows->dragEnabled(), dragRows);
        QVERIFY(rows->acceptDrops());
    }
    // The empty form: B 1.0, not its default.
    QCOMPARE(Find<QDoubleSpinBox>(shape, "m_pBE")->value(), 1.0);
    if (shape == CPhantom::kEllipseShape) {
        QCOMPARE(Find<QDoubleSpinBox>(shape, "m_pAngleE")->value(), 0.0);
        QCOMPARE(Find<QDoubleSpinBox>(shape, "m_pSpanE")->value(), 1.0);
    } else {
        QVERIFY(!Find<QDoubleSpinBox>(shape, "m_pAngleE"));
        QVERIFY(!Find<QDoubleSpinBox>(shape, "m_pSpanE"));
    }
    // After a phantom, emptied again once it is gone.
    m_bench->Phantom(shape)->SetDouble(QStringLiteral("B"), 3.0, 0.25);
    QVERIFY(Open(shape));
    QCOMPARE(Find<QDoubleSpinBox>(shape, "m_pBE")->value(), 3.0);
    m_bench->Simulation()->RemoveItem(m_bench->Items().phantoms[size_t(shape)], -1);
    QCOMPARE(Find<QDoubleSpinBox>(shape, "m_pBE")->value(), 1.0);
    QVERIFY(Find<QLineEdit>(shape, "m_pA1E")->text().isEmpty());
}

void TestAxisPhantomDataDocks::ellipsoidFractionsStayEnabled()
{
    m_bench->Phantom(CPhantom::kEllipsoidShape)->SetBool(QStringLiteral("IsShape"), true, false);
    QVERIFY(Open(CPhantom::kEllipsoidShape));
    QTest::mouseClick(Find<QCheckBox>(CPhantom::kEllipsoidShape, "m_pInitialParameterCB"), Qt::LeftButton);
    for (const char *off : {"m_pUE", "m_pVE", "m_pWE", "m_pPE", "m_pTE"})
        QVERIFY2(!Find<QLineEdit>(CPhantom::kEllipsoidShape, off)->isEnabled(), off);
    for (const char *on : {"m_pGasFractionE", "m_pVaporFractionE"})
        QVERIFY2(Find<QLineEdit>(CPhantom::kEllipsoidShape, on)->isEnabled(), on);
    // The ellipse's follow the check box.
    m_bench->Phantom(CPhantom::kEllipseShape)->SetBool(QStringLiteral("IsShape"), false, false);
    QVERIFY(Open(CPhantom::kEllipseShape));
    QVERIFY(!Find<QLineEdit>(CPhantom::kEllipseShape, "m_pGasFractionE")->isEnabled());
}

void TestAxisPhantomDataDocks::angleBox()
{
    m_bench->Phantom(CPhantom::kEllipseShape)->SetDouble(QStringLiteral("AngleDeg"), 30.0, 0.0);
    QVERIFY(Open(CPhantom::kEllipseShape));
    auto *angle = Find<QDoubleSpinBox>(CPhantom::kEllipseShape, "m_pAngleE");
    QCOMPARE(angle->minimum(), -360.0);
    QCOMPARE(angle->maximum(), 360.0);
    QCOMPARE(angle->singleStep(), 1.0);
    QCOMPARE(angle->value(), 30.0);
    // The setter stores without comparing; the dock compares first.
    const QByteArray before = m_bench->SavedBytes();
    emit angle->editingFinished();
    QTest::keyClick(angle, Qt::Key_Return);
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
    // Beyond the range: the box stops at 360 and the setter never refuses.
    AxisTypeValue(angle, QStringLiteral("400"));
    QVERIFY(m_bench->Phantom(CPhantom::kEllipseShape)->GetDouble(QStringLiteral("AngleDeg"), 0.0) <= 360.0);
    QTest::keyClick(angle, Qt::Key_Up);
    QVERIFY(m_bench->Prompts().Transcript().isEmpty());
}

void TestAxisPhantomDataDocks::onlyOwnShapesBind()
{
    for (qint64 shape : {CPhantom::kCylinderShape, CPhantom::kFanShape, CPhantom::kRegionShape})
        QVERIFY(m_bench->DoubleClick(m_bench->Items().phantoms[size_t(shape)]));
    for (qint64 shape : {CPhantom::kEllipseShape, CPhantom::kEllipsoidShape}) {
        QVERIFY(!Dock(shape)->isVisible());
        QCOMPARE(Dock(shape)->GetPhantomId(), qint64(-1));
    }
    // The ellipse's double-click leaves the ellipsoid dock closed.
    QVERIFY(Open(CPhantom::kEllipseShape));
    QVERIFY(!m_ellipsoid->isVisible());
}

void TestAxisPhantomDataDocks::refreshWritesNothing_data()
{
    zeroB_data();
}

void TestAxisPhantomDataDocks::refreshWritesNothing()
{
    QFETCH(qint64, shape);
    CPhantom *phantom = m_bench->Phantom(shape);
    // States no edit of the form makes.
    phantom->SetDouble(QStringLiteral("B"), -2.0, 0.25);
    phantom->SetDouble(QStringLiteral("Span"), 1e300, 1.0);
    phantom->SetDVector3D(QStringLiteral("A1"), DVector3D(999999, 999999, 999999), DVector3D(0, 0, 0));
    const QByteArray before = m_bench->SavedBytes();
    QVERIFY(Open(shape));
    Dock(shape)->SlotRefreshAll();
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(Find<QLineEdit>(shape, "m_pA1E")->text(), QStringLiteral("999999 999999 999999"));
}

QTEST_MAIN(TestAxisPhantomDataDocks)
#include "tst_axisphantomdatadocks.moc"
