// The cylinder dock's geometry: centres typed and picked, radius boxes whose
// ranges keep each face's inner radius at most its outer one, the setter's
// refusals, re-entrant edits, edits of a cylinder the world moved, and the
// undo keys in a centre field once its text is applied and while it is typed.

#include "kelvodocksfixture.h"

#include "modules/kelvo/docks/cylinderdatadock.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QToolBox>
#include <QtTest>

#include <limits>

namespace
{
// Replaces the box's text by key events, as a user would. Return makes the spin box read its text,
// emit valueChanged if the value differs, and then emit editingFinished in either case.
void CylinderTypeValue(QDoubleSpinBox *box, const QString &text)
{
    // Without the selection the digits would be inserted into the number already shown.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Answers every message box as the platform does while the box takes the
// focus: the spin box that had it finishes its edit once more.
class CCylinderFocusStealingPrompts : public CScriptedPromptService
{
public:
    // The signal goes out before the scripted answer, so the dock's handler is entered again while
    // its first message is still unanswered. A handler that reported the same refusal again from
    // there would come back here without end.
    PromptButton_e AskMessage(const SPromptMessage &message) override
    {
        // Counted before the signal, so that a nested question shows in the number too.
        ++asked;
        if (box)
            emit box->editingFinished();
        return CScriptedPromptService::AskMessage(message);
    }

    // Borrowed from the dock; while it is null, messages are only counted and answered.
    QDoubleSpinBox *box = nullptr;
    int asked = 0;
};
} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so every row
// starts on its own bench and counts undo steps from there.
class TestCylinderDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newCylinder();
    void formOfTheDock();
    void outerRadiusNarrowsTheInnerRange();
    void sameRadiusAgainIsNoStep();
    void storedValuesShowAsStored();
    void refusedPairShowsTheSetterMessage();
    void messageBoxFocusIsOneDecision();
    void centreTexts_data();
    void centreTexts();
    void movedCylinder();
    void undoKeysInACentreField_data();
    void undoKeysInACentreField();

private:
    bool Open();
    // Finds the box by object name. A wrong name or type gives null, and the tests use the result
    // unchecked, so the names have to match those the dock sets.
    QDoubleSpinBox *Box(const char *name) const { return m_dock->findChild<QDoubleSpinBox *>(QLatin1String(name)); }
    QLineEdit *Edit(const char *name) const { return m_dock->findChild<QLineEdit *>(QLatin1String(name)); }
    // Looked up at each call rather than kept; the cast gives null if the phantom found is of
    // another class.
    CCylinderPhantom *Cylinder() const
    {
        return dynamic_cast<CCylinderPhantom *>(m_bench->Phantom(CPhantom::kCylinderShape));
    }

    // Declared before the bench, so it is destroyed after it.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<CKelvoDocksBench> m_bench;
    CCylinderDataDock *m_dock = nullptr;
};

void TestCylinderDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestCylinderDataDock::init()
{
    m_bench = std::make_unique<CKelvoDocksBench>();
    QVERIFY(m_bench->IsValid());
    m_dock = m_bench->AddDock<CCylinderDataDock>();
    QVERIFY(m_dock);
}

void TestCylinderDataDock::cleanup()
{
    // Cleared first, so that it never points at a dock of a bench that has gone.
    m_dock = nullptr;
    m_bench.reset();
}

// Opens the dock as a user does, by a double click on the cylinder's item. The visibility is only
// asked once the click has succeeded.
bool TestCylinderDataDock::Open()
{
    return m_bench->DoubleClick(Cylinder()->GetItemId()) && m_dock->isVisible();
}

void TestCylinderDataDock::newCylinder()
{
    QVERIFY(Open());
    QCOMPARE(Edit("m_pCenter1E")->text(), QStringLiteral("0 0 0"));
    QCOMPARE(Edit("m_pCenter2E")->text(), QStringLiteral("1 0 0"));
    for (const char *inner : {"m_pInner1E", "m_pInner2E"}) {
        QCOMPARE(Box(inner)->value(), 0.0);
        QCOMPARE(Box(inner)->minimum(), 0.0);
        QCOMPARE(Box(inner)->maximum(), 0.5);
        // The step is a tenth of the value: 0.5 gives 0.05 for the outer boxes and 0 gives 0 here.
        // An arrow key therefore can't move an inner radius away from zero; it has to be typed.
        QCOMPARE(Box(inner)->singleStep(), 0.0);
    }
    for (const char *outer : {"m_pOuter1E", "m_pOuter2E"}) {
        QCOMPARE(Box(outer)->value(), 0.5);
        QCOMPARE(Box(outer)->minimum(), 0.0);
        QCOMPARE(Box(outer)->maximum(), std::numeric_limits<double>::max());
        QCOMPARE(Box(outer)->singleStep(), 0.05);
    }
    // Filling the boxes changes their values and ranges, and none of that may come back as an
    // edit.
    QCOMPARE(m_bench->UndoCount(), 0);
}

// Looks at the dock before a cylinder is opened in it, hence the empty centre and the outer radius
// of 0 instead of 0.5.
void TestCylinderDataDock::formOfTheDock()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CCylinderDataDock"));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Phantom: NONAME"));
    QCOMPARE(m_dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QVERIFY(Edit("m_pCenter1E")->text().isEmpty());
    QCOMPARE(Box("m_pOuter2E")->value(), 0.0);
    QCOMPARE(Box("m_pInner1E")->decimals(), 6);
    // With tracking on, typing "0.8" would report 0 on the way to 0.8, and each value could become
    // an undo step.
    QVERIFY(!Box("m_pInner1E")->keyboardTracking());
    // The geometry widgets sit between the position and "Cut Outside".
    QWidget *position = Edit("m_pPosNameE");
    QWidget *next = position->nextInFocusChain();
    // Widgets inside the position field may follow it in the focus chain; they are passed over to
    // reach the first one outside it.
    while (position->isAncestorOf(next))
        next = next->nextInFocusChain();
    // QCOMPARE wants the same type on both sides, hence the cast.
    QCOMPARE(next, static_cast<QWidget *>(Edit("m_pCenter1E")));
}

void TestCylinderDataDock::outerRadiusNarrowsTheInnerRange()
{
    QVERIFY(Open());
    CylinderTypeValue(Box("m_pOuter1E"), QStringLiteral("0.8"));
    // A radius pair holds the inner radius in x and the outer one in y; R0 belongs to the first
    // face and R1 to the second.
    QCOMPARE(Cylinder()->GetR0(), QPointF(0.0, 0.8));
    QCOMPARE(Cylinder()->GetR1(), QPointF(0.0, 0.5));
    // One step for the box's two signals.
    QCOMPARE(m_bench->UndoCount(), 1);
    // The inner limit goes from 0.5 to 0.8 with the outer radius, and the step to a tenth of 0.8.
    // The second face keeps its own limit.
    QCOMPARE(Box("m_pInner1E")->maximum(), 0.8);
    QCOMPARE(Box("m_pOuter1E")->singleStep(), 0.08);
    QCOMPARE(Box("m_pInner2E")->maximum(), 0.5);

    CylinderTypeValue(Box("m_pInner1E"), QStringLiteral("0.3"));
    QCOMPARE(Cylinder()->GetR0(), QPointF(0.3, 0.8));
    // The limit works both ways: an inner radius of 0.3 becomes the least outer one.
    QCOMPARE(Box("m_pOuter1E")->minimum(), 0.3);
    QCOMPARE(Box("m_pInner1E")->singleStep(), 0.03);
    QCOMPARE(m_bench->UndoCount(), 2);
    // An arrow step stores at once.
    QTest::keyClick(Box("m_pOuter2E"), Qt::Key_Up);
    // 0.5 plus the step of 0.05, without Return.
    QCOMPARE(Cylinder()->GetR1(), QPointF(0.0, 0.55));
    QCOMPARE(m_bench->UndoCount(), 3);
}

void TestCylinderDataDock::sameRadiusAgainIsNoStep()
{
    QVERIFY(Open());
    CylinderTypeValue(Box("m_pOuter2E"), QStringLiteral("2"));
    QCOMPARE(m_bench->UndoCount(), 1);
    // The saved bytes are compared besides the undo count, so that a write which makes no undo
    // step would be noticed as well.
    const QByteArray before = m_bench->SavedBytes();
    CylinderTypeValue(Box("m_pOuter2E"), QStringLiteral("2"));
    // Stands for the focus leaving the box, where the signal comes without a new value.
    emit Box("m_pOuter2E")->editingFinished();
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(m_bench->SavedBytes(), before);
    QVERIFY(m_bench->Prompts().Transcript().isEmpty());
}

void TestCylinderDataDock::storedValuesShowAsStored()
{
    // Set past the dock and without an undo step, which the count of 0 below relies on.
    Cylinder()->SetR0(QPointF(0.0, 150.0), false);
    QVERIFY(Open());
    QCOMPARE(Box("m_pOuter1E")->value(), 150.0);
    QCOMPARE(Box("m_pInner1E")->maximum(), 150.0);
    QCOMPARE(m_bench->UndoCount(), 0);

    // Another cylinder: its values, not the first one's limits.
    CKelvoSimulation *simulation = m_bench->Simulation();
    const qint64 other = simulation->CreateItem(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape, true, -1, -1, 0);
    auto *second = m_bench->Item<CCylinderPhantom>(other);
    second->SetR0(QPointF(1.0, 2.0), false);
    // The dock goes straight from one cylinder to the next. Neither the first one's 150 nor the
    // signals of the refilled boxes may reach the second.
    QVERIFY(m_bench->DoubleClick(other));
    QCOMPARE(Box("m_pInner1E")->value(), 1.0);
    QCOMPARE(Box("m_pOuter1E")->value(), 2.0);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// Writes pairs straight into the attributes, past the setter's checks, then edits them through the
// boxes: one edit the setter refuses and one that mends the pair.
void TestCylinderDataDock::refusedPairShowsTheSetterMessage()
{
    // Outside input: a pair the setter never stores.
    Cylinder()->SetPointF(QStringLiteral("R1"), QPointF(-1.0, 0.5), QPointF(0.0, 0.5));
    QVERIFY(Open());
    const QByteArray before = m_bench->SavedBytes();
    CylinderTypeValue(Box("m_pOuter2E"), QStringLiteral("0.7"));
    // After the refusal even the odd stored pair stays as it was.
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
    const QList<CScriptedPromptService::SAsked> &asked = m_bench->Prompts().Transcript();
    // One message, although Return can make the box send two signals.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Input Error"));
    QCOMPARE(asked.first().text, QStringLiteral("Cylinder radius must be positive"));
    // The box keeps the typed value.
    QCOMPARE(Box("m_pOuter2E")->value(), 0.7);

    // A stored inner radius above the outer one: the box's range gives a
    // pair the setter takes.
    Cylinder()->SetPointF(QStringLiteral("R0"), QPointF(0.8, 0.5), QPointF(0.0, 0.5));
    // Brings the raw pair into the boxes before the edit; the refresh itself must not write a
    // corrected pair, so the undo count stays 0.
    m_dock->SlotRefreshAll();
    QCOMPARE(m_bench->UndoCount(), 0);
    CylinderTypeValue(Box("m_pInner1E"), QStringLiteral("0.2"));
    QCOMPARE(Cylinder()->GetR0(), QPointF(0.2, 0.5));
    QCOMPARE(m_bench->UndoCount(), 1);
}

// Provokes the same refusal as the test above, but with the box finishing its edit again from
// inside the message.
void TestCylinderDataDock::messageBoxFocusIsOneDecision()
{
    CCylinderFocusStealingPrompts prompts;
    IPromptService *previous = Prompt::Install(&prompts);
    Cylinder()->SetPointF(QStringLiteral("R1"), QPointF(-1.0, 0.5), QPointF(0.0, 0.5));
    QVERIFY(Open());
    // Set only now, so the extra signal can't be sent while the dock is being opened.
    prompts.box = Box("m_pOuter2E");
    CylinderTypeValue(prompts.box, QStringLiteral("0.9"));
    // Given back before the comparisons: a failing one returns at once, and the local service
    // would be destroyed while still installed.
    Prompt::Install(previous);
    QCOMPARE(prompts.asked, 1);
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(Cylinder()->GetR1(), QPointF(-1.0, 0.5));
}

// The point is the first centre expected afterwards; the cylinder starts at 0 0 0, which is also
// what a refused text leaves.
void TestCylinderDataDock::centreTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<DVector3D>("point");

    QTest::newRow("blanks") << QStringLiteral("1 2 3") << true << DVector3D(1, 2, 3);
    QTest::newRow("commas") << QStringLiteral("1,2,3") << true << DVector3D(1, 2, 3);
    // Coordinates left out count as 0, whereas a fourth number or an empty text is refused.
    QTest::newRow("one number") << QStringLiteral("5") << true << DVector3D(5, 0, 0);
    QTest::newRow("unchanged") << QStringLiteral("0 0 0") << false << DVector3D(0, 0, 0);
    QTest::newRow("four numbers") << QStringLiteral("1 2 3 4") << false << DVector3D(0, 0, 0);
    QTest::newRow("empty") << QString() << false << DVector3D(0, 0, 0);
}

void TestCylinderDataDock::centreTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(DVector3D, point);
    QVERIFY(Open());
    QLineEdit *centre = Edit("m_pCenter1E");
    centre->setText(text);
    // setText() doesn't send this signal, so the end of the edit is given by hand.
    emit centre->editingFinished();
    QVERIFY(Cylinder()->GetP0() == point);
    QCOMPARE(m_bench->UndoCount(), stored ? 1 : 0);
    // The text stays as typed: "1,2,3" isn't rewritten after it is stored, and a refused text is
    // left for correction.
    QCOMPARE(centre->text(), text);
}

// The fields show world positions, while the attribute P0 keeps the point before the cylinder's
// transform. An edit has to be taken back through the transform before it is stored.
void TestCylinderDataDock::movedCylinder()
{
    DMatrix4x4 move;
    move.Translate(DVector3D(10.0, 0.0, 0.0));
    Cylinder()->ApplyToTree(STransform(move), false);
    QVERIFY(Open());
    QCOMPARE(Edit("m_pCenter1E")->text(), QStringLiteral("10 0 0"));
    QCOMPARE(Edit("m_pCenter2E")->text(), QStringLiteral("11 0 0"));
    const QByteArray before = m_bench->SavedBytes();
    // Confirming the shown centre writes nothing.
    emit Edit("m_pCenter1E")->editingFinished();
    // Storing the shown 10 0 0 as it stands would move the centre to 20 0 0.
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);

    Edit("m_pCenter1E")->setText(QStringLiteral("10 5 0"));
    emit Edit("m_pCenter1E")->editingFinished();
    QVERIFY(Cylinder()->GetP0() == DVector3D(10, 5, 0));
    // The world point 10 5 0 less the shift of 10 0 0.
    QVERIFY(Cylinder()->GetDVector3D(QStringLiteral("P0"), DVector3D()) == DVector3D(0, 5, 0));
    QVERIFY(Cylinder()->GetP1() == DVector3D(11, 0, 0));
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestCylinderDataDock::undoKeysInACentreField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("returnPressed");
    QTest::addColumn<bool>("stepsBack");

    // Applied, Ctrl+Z is the simulation's: the cylinder moves back.
    QTest::newRow("applied") << QStringLiteral("1, 2, 3") << true << true;
    // Not applied, it undoes the typing only.
    QTest::newRow("typing") << QStringLiteral("1, 2, 3") << false << false;
    QTest::newRow("refused") << QStringLiteral("1 2 3 4") << true << false;
}

// After Ctrl+Z all rows end with the same centre, text and undo count. Only the redo count tells
// whether the simulation stepped back or the line edit took back its typing.
void TestCylinderDataDock::undoKeysInACentreField()
{
    QFETCH(QString, typed);
    QFETCH(bool, returnPressed);
    QFETCH(bool, stepsBack);
    QVERIFY(Open());
    QWidget *top = m_dock->window();
    top->activateWindow();
    // A widget has the keyboard focus only while its window is active, and the checks below ask
    // for it.
    QVERIFY(QTest::qWaitForWindowActive(top, 60000));
    QLineEdit *centre = Edit("m_pCenter1E");
    const auto type = [centre](const QString &text, bool apply) {
        // Keys rather than setText(), which would clear the line edit's own undo history.
        QTest::keyClick(centre, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(centre, text);
        if (apply)
            QTest::keyClick(centre, Qt::Key_Return);
    };
    // The user opens the geometry page and clicks into the first centre.
    auto *pages = m_dock->findChild<QToolBox *>(QStringLiteral("m_pToolBox"));
    QVERIFY(pages);
    for (int page = 0; page < pages->count(); ++page) {
        // A page that isn't current is hidden, and its fields can't take the click.
        if (pages->widget(page)->isAncestorOf(centre))
            pages->setCurrentIndex(page);
    }
    QVERIFY(centre->isVisible());
    QTest::mouseClick(centre, Qt::LeftButton);
    QVERIFY(centre->hasFocus());
    type(QStringLiteral("5 0 0"), true);
    QVERIFY(Cylinder()->GetP0() == DVector3D(5, 0, 0));
    // This first step gives every row a stored value to return to.
    QCOMPARE(m_bench->UndoCount(), 1);

    type(typed, returnPressed);
    QCOMPARE(centre->text(), typed);
    QTest::keyClick(centre, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Cylinder()->GetP0() == DVector3D(5, 0, 0));
    QCOMPARE(centre->text(), QStringLiteral("5 0 0"));
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(m_bench->Simulation()->GetRedoCount(), stepsBack ? 1 : 0);
    // Leaving the field applies nothing more.
    QTest::keyClick(centre, Qt::Key_Tab);
    QVERIFY(!centre->hasFocus());
    // Tab finishes the edit with the value already stored. Another step here would be wrong, and
    // the redo count must keep the step just taken back.
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(m_bench->Simulation()->GetRedoCount(), stepsBack ? 1 : 0);
    if (!stepsBack)
        return;

    // Ctrl+Y in the field steps forward again and shows the value.
    QTest::mouseClick(centre, Qt::LeftButton);
    QTest::keyClick(centre, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Cylinder()->GetP0() == DVector3D(1, 2, 3));
    // Written from the stored point, hence without the commas that were typed.
    QCOMPARE(centre->text(), QStringLiteral("1 2 3"));
    QCOMPARE(m_bench->UndoCount(), 2);
    QCOMPARE(m_bench->Simulation()->GetRedoCount(), 0);
}

QTEST_MAIN(TestCylinderDataDock)
#include "tst_cylinderdatadock.moc"
