// What every phantom dock shares, on the cylinder dock in the real main
// window: point texts, binding per simulation, the name, "Cut Outside" and
// initial values, picks through the window, and the kill and revive lists
// with drops, drags, Delete and the check list.

#include "kelvodocksfixture.h"

#include "modules/kelvo/docks/cylinderdatadock.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "ui/widgets/tablewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// Hand-laid payload bytes whose counts may lie.
QByteArray PhantomLaidPayload(qint64 marker, qint64 simulationId, qint32 count, const QVector<qint64> &values)
{
    // The count goes out as given, whatever the number of values, so a caller can claim 0x7FFFFFFF
    // rows and let only two follow.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes each value in the width of its type, hence the qint64 cast on the 1.
    // Three 8-byte fields and a 4-byte count come first, then 8 bytes per value: two values make
    // 44 bytes.
    out << marker << qint64(1) << simulationId << count;
    for (const qint64 value : values)
        out << value;
    return bytes;
}

// Edits a field by key presses, as a user would: the old text is selected and deleted, the new
// text typed, and Return makes the line edit emit editingFinished. An empty text types nothing, so
// the field is simply emptied and finished.
void PhantomType(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Builds the key under which a phantom stores one subject: list 0 (kill) and item 7 give
// "Subject.0.7.Data", list 1 is revive.
QString PhantomKey(qint64 list, qint64 itemId)
{
    return QStringLiteral("Subject.%1.%2.Data").arg(list).arg(itemId);
}
} // namespace

// Qt Test calls init() and cleanup() around each test function and each of its data rows, so no
// row sees the simulations, undo steps or dock state of another. Functions ending in _data feed
// the function of the same name, so the two names must change together.
class TestPhantomDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parsePointText_data();
    void parsePointText();

    void doubleClickOpens();
    void otherShapesAndModulesAreIgnored();
    void sameObjectAgainKeepsTheForm();
    void followsTheActiveSimulation();
    void anotherModuleCloses();

    void names_data();
    void names();
    void initialValues();
    void initializeSwitchKeepsValues();
    void cutOutside();

    void picksThroughTheWindow();
    void handEditOfTheOtherFieldKeepsThePick();

    void rowsMoveBetweenTables();
    void itemPanelDropAddsSubjects();
    void refusedDrops_data();
    void refusedDrops();
    void deleteRebuildsOneTable();
    void checkList_data();
    void checkList();
    void checkListWithoutRunnerDoesNothing();
    void listedItemDeleted();

private:
    // Double-clicks the cylinder of the given simulation, -1 meaning the first one, and returns
    // the dock only if it is visible afterwards. QVERIFY(Open()) therefore checks the double click
    // as well as the showing.
    CCylinderDataDock *Open(qint64 simulationId = -1);
    // Looks a child of the dock up by object name and type; null when either does not match. The
    // names must follow the form, and m_dock must be set.
    template <typename T>
    T *Find(const char *name) const
    {
        return m_dock->findChild<T *>(QLatin1String(name));
    }
    // Fetched anew at each call, so it reflects the simulation as it is now. Null if the phantom
    // found is not a cylinder.
    CCylinderPhantom *Cylinder(qint64 simulationId = -1) const
    {
        return dynamic_cast<CCylinderPhantom *>(m_bench->Phantom(CPhantom::kCylinderShape, simulationId));
    }

    // Lives as long as the test object, because the process is prepared with it only once while
    // the benches come and go.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<CKelvoDocksBench> m_bench;
    // Not owned by the test: cleanup() only clears it and never deletes it.
    CCylinderDataDock *m_dock = nullptr;
};

void TestPhantomDataDock::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions.
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestPhantomDataDock::init()
{
    m_bench = std::make_unique<CKelvoDocksBench>();
    QVERIFY(m_bench->IsValid());
    m_dock = m_bench->AddDock<CCylinderDataDock>();
    QVERIFY(m_dock);
}

void TestPhantomDataDock::cleanup()
{
    // Cleared before the bench goes, so the pointer never outlives the window the dock was added
    // to.
    m_dock = nullptr;
    m_bench.reset();
}

CCylinderDataDock *TestPhantomDataDock::Open(qint64 simulationId)
{
    const qint64 id = simulationId == -1 ? m_bench->SimulationId() : simulationId;
    // Only two viewers are told apart: any simulation but the first is looked for in the second
    // viewer, so tests must add theirs there.
    const qint64 viewer = id == m_bench->SimulationId() ? CKelvoDocksBench::kFirstViewer : CKelvoDocksBench::kSecondViewer;
    const CPhantom *phantom = Cylinder(id);
    if (!phantom || !m_bench->DoubleClick(phantom->GetItemId(), viewer, id))
        return nullptr;
    return m_dock->isVisible() ? m_dock : nullptr;
}

void TestPhantomDataDock::parsePointText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<QString>("told");

    // Both centers get the same eight texts, sixteen rows in all, and differ only in the field
    // name that opens the message.
    for (const char *field : {"m_pCenter1E", "m_pCenter2E"}) {
        const QString name = QLatin1String(field) == QLatin1String("m_pCenter1E") ? QStringLiteral("Face 1 Center")
                                                                                 : QStringLiteral("Face 2 Center");
        // Names the row after field and text, such as "m_pCenter1E, blanks", and fills the first
        // column already. The return type is spelled out because a plain auto would try to copy
        // the QTestData, which cannot be copied.
        const auto row = [field](const char *what) -> QTestData & { return QTest::addRow("%s, %s", field, what) << field; };
        row("commas and blanks") << "0, 0.5, 0" << true << DVector3D(0, 0.5, 0) << QString();
        row("blanks") << "0 0.5 0" << true << DVector3D(0, 0.5, 0) << QString();
        // A semicolon does not separate, so the whole text counts as one number and is quoted
        // twice in the message.
        row("semicolons") << "0;0.5;0" << false << DVector3D()
                          << name + QStringLiteral(": \"0;0.5;0\" is not a vector: \"0;0.5;0\" is not a number.");
        row("commas") << "1,2,3" << true << DVector3D(1, 2, 3) << QString();
        // Missing coordinates become zero: "5" gives (5, 0, 0).
        row("one number") << "5" << true << DVector3D(5, 0, 0) << QString();
        // Several blanks in a row count as one separator; otherwise the 2 would not land in y.
        row("two blanks") << "1  2" << true << DVector3D(1, 2, 0) << QString();
        row("four numbers") << "1 2 3 4" << false << DVector3D()
                            << name + QStringLiteral(": \"1 2 3 4\" is not a vector: it holds more than three numbers.");
        // An empty field is no point, and nothing to complain about.
        row("empty") << "" << false << DVector3D() << QString();
    }
}

void TestPhantomDataDock::parsePointText()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(DVector3D, point);
    QFETCH(QString, told);

    QVERIFY(Open());
    CCylinderPhantom *cylinder = Cylinder();
    const bool first = field == QLatin1String("m_pCenter1E");
    const DVector3D before = first ? cylinder->GetP0() : cylinder->GetP1();
    // Cleared after opening, so that only messages caused by the typing are counted below.
    m_bench->Prompts().ClearTranscript();
    PhantomType(Find<QLineEdit>(qPrintable(field)), text);
    const DVector3D after = first ? cylinder->GetP0() : cylinder->GetP1();
    // Refused text must leave the stored point exactly as it was, not zero it.
    QVERIFY(after == (ok ? point : before));
    // Covers the accepted texts and the empty one, which is refused without a message.
    if (told.isEmpty()) {
        QVERIFY(m_bench->Prompts().Transcript().isEmpty());
        return;
    }
    QCOMPARE(m_bench->Prompts().Transcript().size(), 1);
    QCOMPARE(m_bench->Prompts().Transcript().first().title, QStringLiteral("Input Error"));
    QCOMPARE(m_bench->Prompts().Transcript().first().text, told);
}

void TestPhantomDataDock::doubleClickOpens()
{
    // The surface dock is shown first; were it hidden from the start, the check after Open() would
    // prove nothing.
    CDockWidget &surfaces = *m_bench->Window().GetMainDock(CMainWindow::Dock_Surface);
    surfaces.show();
    QVERIFY(Open());
    QVERIFY(!surfaces.isVisible());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Phantom: Pipe"));
    QCOMPARE(Find<QLineEdit>("m_pNameE")->text(), QStringLiteral("Pipe"));
    QVERIFY(Find<QLineEdit>("m_pNameE")->isEnabled());
    QCOMPARE(m_dock->GetPhantomId(), Cylinder()->GetItemId());
    // Opening a phantom only reads it, so there must be nothing to undo.
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestPhantomDataDock::otherShapesAndModulesAreIgnored()
{
    // The double clicks themselves succeed; it is the dock that has to stay hidden for shapes
    // other than its own.
    for (qint64 shape : {CPhantom::kRegionShape, CPhantom::kEllipseShape, CPhantom::kFanShape})
        QVERIFY(m_bench->DoubleClick(m_bench->Items().phantoms[size_t(shape)]));
    QVERIFY(m_bench->DoubleClick(m_bench->Items().wing));
    QVERIFY(!m_dock->isVisible());

    // A phantom-kind selectable of a simulation of another module.
    const qint64 plot3dId = m_bench->AddSimulation(new CPlot3DSimulation, {CKelvoDocksBench::kSecondViewer});
    // Carries the phantom type and the id of a real cylinder, so the simulation it names is what
    // has to keep the dock from opening.
    auto *foreign = new CItemSelectable(CKelvoItem::kPhantomType, plot3dId, CKelvoDocksBench::kSecondViewer,
                                        Cylinder()->GetItemId(), true);
    foreign->NotifyDoubleClicked();
    QVERIFY(!m_dock->isVisible());
    QCOMPARE(m_dock->GetPhantomId(), qint64(-1));
}

void TestPhantomDataDock::sameObjectAgainKeepsTheForm()
{
    QVERIFY(Open());
    QLineEdit *name = Find<QLineEdit>("m_pNameE");
    // Typed, not yet finished: a refresh would put the stored name back.
    name->setText(QStringLiteral("Half typed"));
    // Hidden, not closed with the button: hiding keeps the phantom bound, so the next double click
    // finds the same object and must not refill the form.
    m_dock->hide();
    QVERIFY(Open());
    QCOMPARE(name->text(), QStringLiteral("Half typed"));
    QCOMPARE(Cylinder()->GetNamePart(0), QStringLiteral("Pipe"));

    // Another cylinder of the same simulation refreshes.
    CKelvoSimulation *simulation = m_bench->Simulation();
    // Same shape and simulation but another id, which is enough to count as a new object and
    // replace the half-typed name.
    const qint64 other = simulation->CreateItem(CKelvoItem::kPhantomKind, CPhantom::kCylinderShape, true, -1, -1, 0);
    QVERIFY(m_bench->DoubleClick(other));
    QCOMPARE(name->text(), QStringLiteral("NONAME"));
    QCOMPARE(m_dock->GetPhantomId(), other);
}

void TestPhantomDataDock::followsTheActiveSimulation()
{
    SKelvoBenchItems second;
    const qint64 secondId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &second);
    // Index 3 is the cylinder, the one Open(secondId) shows. Without its own name both simulations
    // would show the same text and a missed switch would go unnoticed.
    m_bench->Item<CItem>(second.phantoms[3], secondId)->SetNamePart(QStringLiteral("PipeB"), 0);
    QLineEdit *name = Find<QLineEdit>("m_pNameE");

    m_bench->Activate(0, m_bench->SimulationId());
    QVERIFY(Open());
    m_bench->Activate(1, secondId);
    // Nothing shown there yet: an empty, disabled form.
    QVERIFY(name->text().isEmpty());
    QVERIFY(!name->isEnabled());
    QVERIFY(Open(secondId));
    QCOMPARE(name->text(), QStringLiteral("PipeB"));

    // No double click from here on: the dock remembers a phantom per simulation and shows it again
    // when that simulation becomes active.
    m_bench->Activate(0, m_bench->SimulationId());
    QCOMPARE(name->text(), QStringLiteral("Pipe"));
    m_bench->Activate(1, secondId);
    QCOMPARE(name->text(), QStringLiteral("PipeB"));

    // Closing forgets the pair of the simulation shown.
    QTest::mouseClick(Find<QPushButton>("m_pCloseB"), Qt::LeftButton);
    QVERIFY(!m_dock->isVisible());
    m_bench->Activate(0, m_bench->SimulationId());
    QCOMPARE(name->text(), QStringLiteral("Pipe"));
    m_bench->Activate(1, secondId);
    QVERIFY(name->text().isEmpty());
    QVERIFY(!name->isEnabled());
    QCOMPARE(m_dock->GetPhantomId(), qint64(-1));
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(m_bench->UndoCount(secondId), 0);
}

// Unlike a switch to another Kelvo simulation, which leaves an empty form, a simulation of another
// module hides the dock and unbinds it.
void TestPhantomDataDock::anotherModuleCloses()
{
    QVERIFY(Open());
    const qint64 plot3dId = m_bench->AddSimulation(new CPlot3DSimulation, {CKelvoDocksBench::kSecondViewer});
    m_bench->Activate(1, plot3dId);
    QVERIFY(!m_dock->isVisible());
    QVERIFY(!m_dock->IsSimulationAvailable());
}

void TestPhantomDataDock::names_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("title");

    const auto text = [](const char *t) { return QString::fromUtf8(t); };
    QTest::newRow("name") << text("m_pNameE") << text("Tube") << true << text("Phantom: Tube @ Aft");
    QTest::newRow("empty name refused") << text("m_pNameE") << QString() << false << text("Phantom: Pipe @ Aft");
    QTest::newRow("name with line break") << text("m_pNameE") << text("Tu\nbe") << false
                                          << text("Phantom: Pipe @ Aft");
    QTest::newRow("name with tab") << text("m_pNameE") << text("Tu\tbe") << false << text("Phantom: Pipe @ Aft");
    QTest::newRow("position") << text("m_pPosNameE") << text("Nose") << true << text("Phantom: Pipe @ Nose");
    // Unlike the name, the position may be empty; the title then loses the " @ " as well.
    QTest::newRow("empty position") << text("m_pPosNameE") << QString() << true << text("Phantom: Pipe");
    // The literal is split so that the hex escape ends at 1b whatever letter follows it.
    QTest::newRow("position with escape") << text("m_pPosNameE") << text("No\x1b" "se") << false
                                          << text("Phantom: Pipe @ Aft");
}

void TestPhantomDataDock::names()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(QString, title);

    // Set before opening, so that each title expected for a refused text still ends in "@ Aft".
    Cylinder()->SetPosition(QStringLiteral("Aft"));
    QVERIFY(Open());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Phantom: Pipe @ Aft"));
    // The saved bytes show any change to the simulation, including one made without an undo step.
    const QByteArray before = m_bench->SavedBytes();
    QLineEdit *line = Find<QLineEdit>(qPrintable(edit));
    // setText() puts in characters that key presses could not, but it does not emit
    // editingFinished, so the signal is sent by hand.
    line->setText(text);
    emit line->editingFinished();
    QCOMPARE(m_bench->UndoCount(), stored ? 1 : 0);
    QCOMPARE(m_bench->SavedBytes() == before, !stored);
    QCOMPARE(m_dock->windowTitle(), title);
    // mid(9) cuts the nine characters of "Phantom: ", so "Phantom: Tube @ Aft" leaves "Tube @ Aft"
    // as the full name.
    QCOMPARE(Cylinder()->GetFullName(), title.mid(9));
    // The refused text stays until the next refresh.
    QCOMPARE(line->text(), text);
}

void TestPhantomDataDock::initialValues()
{
    CCylinderPhantom *cylinder = Cylinder();
    // The rows take typing while "Initialize Parameters" is on.
    cylinder->SetBool(QStringLiteral("IsShape"), true, false);
    cylinder->SetParameter(QStringLiteral("Pressure"), 1e5);
    // A stored 999999 is shown as an empty field, while the other two values appear as numbers.
    cylinder->SetParameter(QStringLiteral("Temperature"), 999999.0);
    cylinder->SetParameter(QStringLiteral("Vx"), 12.5);
    QVERIFY(Open());
    QCOMPARE(Find<QLineEdit>("m_pPE")->text(), QStringLiteral("100000"));
    QVERIFY(Find<QLineEdit>("m_pTE")->text().isEmpty());
    QCOMPARE(Find<QLineEdit>("m_pUE")->text(), QStringLiteral("12.5"));

    QLineEdit *u = Find<QLineEdit>("m_pUE");
    const QByteArray before = m_bench->SavedBytes();
    // Text that is no number is neither stored nor taken out of the field.
    PhantomType(u, QStringLiteral("abc"));
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(u->text(), QStringLiteral("abc"));
    QCOMPARE(m_bench->UndoCount(), 0);

    PhantomType(Find<QLineEdit>("m_pVE"), QStringLiteral("-3.25"));
    QCOMPARE(cylinder->GetParameter(QStringLiteral("Vy")), -3.25);
    QCOMPARE(m_bench->UndoCount(), 1);
    // Unchanged: no step.
    PhantomType(Find<QLineEdit>("m_pVE"), QStringLiteral("-3.25"));
    QCOMPARE(m_bench->UndoCount(), 1);

    // clear() does not emit editingFinished either, so the end of the edit is signalled by hand.
    u->clear();
    emit u->editingFinished();
    // The fallback of -1 coming back shows that the key is gone. An emptied field removes the
    // value instead of storing zero, which is why the field is still empty after the refresh.
    QCOMPARE(cylinder->GetDouble(QStringLiteral("Parameter.Vx"), -1.0), -1.0);
    QCOMPARE(m_bench->UndoCount(), 2);
    m_dock->SlotRefreshAll();
    QVERIFY(u->text().isEmpty());
}

void TestPhantomDataDock::initializeSwitchKeepsValues()
{
    // "IsShape" is the flag behind the check box, so the rows start enabled.
    Cylinder()->SetBool(QStringLiteral("IsShape"), true, false);
    Cylinder()->SetParameter(QStringLiteral("VaporFraction"), 4.0);
    QVERIFY(Open());
    auto *check = Find<QCheckBox>("m_pInitialParameterCB");
    QVERIFY(check->isChecked());
    const char *const rows[] = {"m_pUE", "m_pVE", "m_pWE", "m_pPE", "m_pTE", "m_pGasFractionE", "m_pVaporFractionE"};
    for (const char *row : rows)
        QVERIFY(Find<QLineEdit>(row)->isEnabled());
    // Switching off only disables the seven rows and clears the flag, in one undo step. The stored
    // 4 and its text stay, so switching on again would lose nothing.
    QTest::mouseClick(check, Qt::LeftButton);
    for (const char *row : rows)
        QVERIFY2(!Find<QLineEdit>(row)->isEnabled(), row);
    QVERIFY(!Cylinder()->GetBool(QStringLiteral("IsShape"), false));
    QCOMPARE(Cylinder()->GetParameter(QStringLiteral("VaporFraction")), 4.0);
    QCOMPARE(Find<QLineEdit>("m_pVaporFractionE")->text(), QStringLiteral("4"));
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestPhantomDataDock::cutOutside()
{
    // True belongs to index 1 of the combo box, false to index 0.
    Cylinder()->SetBool(QStringLiteral("External"), true, false);
    QVERIFY(Open());
    auto *combo = Find<QComboBox>("m_pExternalCB");
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(m_bench->UndoCount(), 0);
    // A refresh that moves only the combo box.
    Cylinder()->SetBool(QStringLiteral("External"), false, false);
    m_dock->SlotRefreshAll();
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(m_bench->UndoCount(), 0);

    // Stands for the user's choice. The index has to differ from the current 0, since a combo box
    // reports no change otherwise.
    combo->setCurrentIndex(1);
    QVERIFY(Cylinder()->GetBool(QStringLiteral("External"), false));
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestPhantomDataDock::picksThroughTheWindow()
{
    QVERIFY(Open());
    CMainWindow &window = m_bench->Window();
    // The button makes the dock the window's receiver for the next picked point. The pick index
    // counts from zero, so 1 is the second center.
    QTest::mouseClick(Find<QPushButton>("m_pCenter2B"), Qt::LeftButton);
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(m_dock));
    QCOMPARE(m_dock->GetPickIndex(), qint64(1));

    // Chosen so that text and value differ: one third shows as 0.333333 with six digits. The exact
    // comparison with P1 proves that the picked point is stored directly and not read back from
    // the field.
    const DVector3D picked(1.0 / 3.0, 2.0, -4.0e-7);
    window.SlotPointSelected(picked, IVector3D(1, 2, 3));
    QCOMPARE(Find<QLineEdit>("m_pCenter2E")->text(), QStringLiteral("0.333333 2 -4e-07"));
    QVERIFY(Cylinder()->GetP1() == picked);
    // One point ends the pick: the window lets go of the dock and the index returns to -1.
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(nullptr));
    QCOMPARE(m_dock->GetPickIndex(), qint64(-1));
    QCOMPARE(m_bench->UndoCount(), 1);

    // A pick that is no longer asked for changes nothing.
    m_dock->PointPicked(DVector3D(9, 9, 9), IVector3D());
    QVERIFY(Cylinder()->GetP1() == picked);
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestPhantomDataDock::handEditOfTheOtherFieldKeepsThePick()
{
    QVERIFY(Open());
    CMainWindow &window = m_bench->Window();
    // Leaves a pick for the first center pending, while the typing below goes to the second.
    QTest::mouseClick(Find<QPushButton>("m_pCenter1B"), Qt::LeftButton);
    PhantomType(Find<QLineEdit>("m_pCenter2E"), QStringLiteral("4,5,6"));
    QVERIFY(Cylinder()->GetP1() == DVector3D(4, 5, 6));
    // Kept as typed until the next refresh.
    QCOMPARE(Find<QLineEdit>("m_pCenter2E")->text(), QStringLiteral("4,5,6"));
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(m_dock));
    // Text that does not parse leaves the pick too.
    PhantomType(Find<QLineEdit>("m_pCenter1E"), QStringLiteral("1;2"));
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(m_dock));
    // The picked field typed unchanged ends it, without a step.
    PhantomType(Find<QLineEdit>("m_pCenter1E"), QStringLiteral("0 0 0"));
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(nullptr));
    // The one step comes from "4,5,6"; neither the refused text nor the unchanged point adds
    // another.
    QCOMPARE(m_bench->UndoCount(), 1);

    // Starts a pick again to show that closing the dock also withdraws it from the window.
    QTest::mouseClick(Find<QPushButton>("m_pCenter1B"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("m_pCloseB"), Qt::LeftButton);
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(nullptr));
    QCOMPARE(m_dock->GetPickIndex(), qint64(-1));
}

void TestPhantomDataDock::rowsMoveBetweenTables()
{
    const qint64 wing = m_bench->Items().wing;
    const qint64 body = m_bench->Items().body;
    Cylinder()->AddSubject(CPhantom::kKillList, wing);
    Cylinder()->AddSubject(CPhantom::kKillList, body);
    QVERIFY(Open());
    QCOMPARE(m_dock->GetRowIds(0).size(), 2);
    // The row is looked up by id, so the test does not depend on the order in which the table
    // lists its subjects. Ids and row items share the same index.
    const int row = m_dock->GetRowIds(0).indexOf(wing);
    // The mime data is created for the caller, who has to delete it; hence the unique_ptr.
    std::unique_ptr<QMimeData> dragged(
        m_dock->CreateMimeData(qint64(0), QList<QTableWidgetItem *>{m_dock->GetRowItems(0).at(row)}));
    QVERIFY(CKelvoDocksBench::Drop(*Find<CTableWidget>("m_pReviveTable"), dragged->data(kItemPanelMimeType)));
    // Only the dragged row changes lists: the wing leaves kill for revive and the body stays.
    // Removal and addition together must be one undo step, or a single undo would leave the wing
    // in both lists or in neither.
    QVERIFY(!Cylinder()->GetBool(PhantomKey(0, wing), false));
    QVERIFY(Cylinder()->GetBool(PhantomKey(1, wing), false));
    QVERIFY(Cylinder()->GetBool(PhantomKey(0, body), false));
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(m_dock->GetRowIds(1), QVector<qint64>{wing});
    QCOMPARE(Find<CTableWidget>("m_pReviveTable")->item(0, 0)->text(), QStringLiteral("Wing"));

    // Dropped back on their own table: nothing changes.
    std::unique_ptr<QMimeData> again(m_dock->CreateMimeData(qint64(1), m_dock->GetRowItems(1)));
    const QByteArray before = m_bench->SavedBytes();
    QVERIFY(CKelvoDocksBench::Drop(*Find<CTableWidget>("m_pReviveTable"), again->data(kItemPanelMimeType)));
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestPhantomDataDock::itemPanelDropAddsSubjects()
{
    QVERIFY(Open());
    const SKelvoBenchItems &items = m_bench->Items();
    // Six items are dropped and four taken: the phantom and the vertex are passed over without
    // spoiling the rest of the drop.
    const QByteArray bytes = m_bench->ItemPanelBytes(
        {items.wing, items.body, items.formation, items.phantoms[0], items.vertex, items.flap});
    QVERIFY(CKelvoDocksBench::Drop(*Find<CTableWidget>("m_pKillTable"), bytes));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(Cylinder()->GetSubjectIds(0), (QVector<qint64>{items.wing, items.body, items.formation, items.flap}));
    QVERIFY(Cylinder()->GetSubjectIds(1).isEmpty());
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(Find<CTableWidget>("m_pKillTable")->rowCount(), 4);
}

void TestPhantomDataDock::refusedDrops_data()
{
    // Picks the case in the switch of refusedDrops(); the numbers must match there.
    QTest::addColumn<int>("kind");
    QTest::newRow("another simulation") << 0;
    QTest::newRow("unknown source") << 1;
    QTest::newRow("truncated") << 2;
    QTest::newRow("huge count") << 3;
    QTest::newRow("no rows") << 4;
    QTest::newRow("another type") << 5;
}

void TestPhantomDataDock::refusedDrops()
{
    QFETCH(int, kind);
    QVERIFY(Open());
    const SKelvoBenchItems &items = m_bench->Items();
    const qint64 simulationId = m_bench->SimulationId();
    // Starts from a payload that would be accepted, as itemPanelDropAddsSubjects() shows, so that
    // each case below spoils one thing.
    QByteArray bytes = m_bench->ItemPanelBytes({items.wing});
    QString format = QLatin1String(kItemPanelMimeType);
    switch (kind) {
    case 0: {
        const qint64 secondId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer);
        bytes = m_bench->ItemPanelBytes({items.wing}, CKelvoDocksBench::kSecondViewer, secondId);
        break;
    }
    case 1:
        bytes = WriteSelectablesPayload({1, simulationId, {items.wing}, {128}, {-1}}, 5);
        break;
    case 2:
        // The last three bytes are missing, so the payload ends before its data does.
        bytes.chop(3);
        break;
    case 3:
        // Claims 2147483647 rows while only two values, 16 bytes, follow. Room must not be set
        // aside on the word of the count.
        bytes = PhantomLaidPayload(-1, simulationId, 0x7FFFFFFF, {items.wing, items.wing});
        break;
    case 4:
        bytes = m_bench->ItemPanelBytes({});
        break;
    default:
        // The bytes stay good and only the format changes, to the one Qt's own item views use for
        // drags.
        format = QStringLiteral("application/x-qabstractitemmodeldatalist");
        break;
    }
    // Taken after the switch, because one case adds a simulation first.
    const QByteArray before = m_bench->SavedBytes();
    // The result of the drop is left aside: what counts is that bytes, undo steps and table stay
    // as they were.
    CKelvoDocksBench::Drop(*Find<CTableWidget>("m_pKillTable"), bytes, format);
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(Find<CTableWidget>("m_pKillTable")->rowCount(), 0);
}

void TestPhantomDataDock::deleteRebuildsOneTable()
{
    const SKelvoBenchItems &items = m_bench->Items();
    Cylinder()->AddSubject(CPhantom::kKillList, items.wing);
    Cylinder()->AddSubject(CPhantom::kKillList, items.body);
    Cylinder()->AddSubject(CPhantom::kReviveList, items.flap);
    QVERIFY(Open());
    // Kept for its address. A rebuilt table would hold new items, so finding the same pointer at
    // the end shows that the revive table was not touched.
    QTableWidgetItem *reviveRow = m_dock->GetRowItems(1).value(0);
    auto *kill = Find<CTableWidget>("m_pKillTable");
    // Makes sure that the wing is the only selected row when Delete is pressed.
    kill->clearSelection();
    m_dock->GetRowItems(0).at(m_dock->GetRowIds(0).indexOf(items.wing))->setSelected(true);
    QTest::keyClick(kill, Qt::Key_Delete);
    QCOMPARE(Cylinder()->GetSubjectIds(0), QVector<qint64>{items.body});
    QCOMPARE(Cylinder()->GetSubjectIds(1), QVector<qint64>{items.flap});
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(kill->rowCount(), 1);
    // The revive table was left as it was.
    QCOMPARE(m_dock->GetRowItems(1).value(0), reviveRow);
}

void TestPhantomDataDock::checkList_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("all unchecked and OK") << true;
    QTest::newRow("cancel") << false;
}

void TestPhantomDataDock::checkList()
{
    QFETCH(bool, accept);
    const SKelvoBenchItems &items = m_bench->Items();
    Cylinder()->AddSubject(CPhantom::kKillList, items.wing);
    Cylinder()->AddSubject(CPhantom::kKillList, items.formation);
    QVERIFY(Open());
    CScriptedDialogRunner &runner = m_bench->Runner();
    // Menu and dialog run inside SlotMouseRelease(), so the answers to both must be queued before
    // it is called, in the order they are asked for.
    runner.QueueMenuEntry(QStringLiteral("Modify Killed Items"));
    QStringList checkedRows;
    // Capturing checkedRows by reference works because the dialog step runs before this function
    // returns.
    runner.QueueDialog([&checkedRows, accept](QDialog &dialog) {
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // Only leaves are counted and unchecked; a parent's own check mark would distort the
            // count. This happens for both buttons, so the cancel row proves that unchecked items
            // are thrown away.
            if ((*it)->childCount() == 0 && (*it)->checkState(0) == Qt::Checked) {
                checkedRows.append((*it)->text(0));
                (*it)->setCheckState(0, Qt::Unchecked);
            }
        }
        const char *button = accept ? "m_pOKB" : "m_pCancelB";
        QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        // The result has to agree with the button clicked above.
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    m_dock->SlotMouseRelease(Qt::RightButton, 0);
    // Zero left means that both the menu entry and the dialog were really used.
    QCOMPARE(runner.PendingSteps(), 0);
    QCOMPARE(runner.Transcript().value(1), QStringLiteral("dialog: Phantom: Pipe"));
    // The dialog opens with exactly the two listed subjects checked.
    QCOMPARE(checkedRows.size(), 2);
    if (accept) {
        QVERIFY(Cylinder()->GetSubjectIds(0).isEmpty());
        QCOMPARE(m_bench->UndoCount(), 1);
        QCOMPARE(Find<CTableWidget>("m_pKillTable")->rowCount(), 0);
    } else {
        QCOMPARE(Cylinder()->GetSubjectIds(0), (QVector<qint64>{items.wing, items.formation}));
        QCOMPARE(m_bench->UndoCount(), 0);
    }
}

void TestPhantomDataDock::checkListWithoutRunnerDoesNothing()
{
    Cylinder()->AddSubject(CPhantom::kReviveList, m_bench->Items().body);
    QVERIFY(Open());
    // The batch road: no runner, every dialog rejected at once.
    const CDialogRunnerScope none(nullptr);
    // Called by name through the meta-object, so the slot need not be public. The menu action and
    // the right click are both tried, and neither may change the list.
    QMetaObject::invokeMethod(m_dock, "on_actionModify_Revive_Items_triggered");
    m_dock->SlotMouseRelease(Qt::RightButton, 1);
    QCOMPARE(Cylinder()->GetSubjectIds(1), QVector<qint64>{m_bench->Items().body});
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestPhantomDataDock::listedItemDeleted()
{
    const SKelvoBenchItems &items = m_bench->Items();
    Cylinder()->AddSubject(CPhantom::kKillList, items.body);
    QVERIFY(Open());
    QCOMPARE(Find<CTableWidget>("m_pKillTable")->rowCount(), 1);
    CKelvoSimulation *simulation = m_bench->Simulation();
    // The removal is wrapped in a change, and the table has to follow without a call to
    // SlotRefreshAll().
    simulation->BeginChange();
    simulation->RemoveItem(items.body, -1);
    simulation->EndChange(false);
    QCOMPARE(Find<CTableWidget>("m_pKillTable")->rowCount(), 0);
    QVERIFY(m_dock->GetRowIds(0).isEmpty());

    // The phantom's own selectable gone: the form empties and disables.
    simulation->RemoveItem(Cylinder()->GetItemId(), -1);
    QCOMPARE(m_dock->GetPhantomId(), qint64(-1));
    QVERIFY(!Find<QLineEdit>("m_pNameE")->isEnabled());
    // The dock stays open with an empty form, unlike when a simulation of another module becomes
    // active.
    QVERIFY(m_dock->isVisible());
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPhantomDataDock)
#include "tst_phantomdatadock.moc"
