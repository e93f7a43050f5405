// The vertex dock in the real main window on a Kelvo simulation's vertex:
// its form, the vertex it notes per simulation, double-clicks and
// deletions, name, position and coordinate edits as one undo step each,
// picks through the window, and coordinates the user did not touch written
// back exactly as stored.

#include "../../../ui/docks/kelvodocksfixture.h"

#include "modules/kelvo/docks/kelvodocks.h"
#include "modules/kelvo/docks/vertexdatadock.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "selectables/vertexselectable.h"
#include "ui/widgets/lineedit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{
// Read by its raw key, because GetXYZ alone cannot tell a stored zero point from no point.
const QString kVertexXYZKey = QStringLiteral("1D.XYZ");

// Edits a field by key presses, as a user would: Delete empties the selected text, the new text is
// typed and Return finishes the edit. An empty text therefore leaves the field emptied. Unlike
// setText, typed keys make the line edit report a user edit.
void VertexDockType(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Whether the vertex holds its point under "1D.XYZ" at all.
bool VertexHoldsXYZ(const CVertex &vertex)
{
    // Passed as the fallback for a missing key, so getting it back means nothing is stored. It
    // works as long as no test stores this very point.
    const DVector3D absent(-77.0, -77.0, -77.0);
    return !(vertex.GetDVector3D(kVertexXYZKey, absent) == absent);
}

// Stricter than ==, which takes 0.0 and -0.0 for equal. It shows that a value was kept and not
// written to text and read back.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}
} // namespace

// Each test works on a new window, simulation and dock. Vertices are opened by a double-click as
// in the program, fields are changed through their widgets, and the results are read from the
// vertex, the undo count and the saved bytes of the simulation.
class TestVertexDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAtStart();
    void moduleMakesTheDock();
    void doubleClickShowsTheVertex();
    void runDirectoryVertexIsShownDisabled();
    void othersAreIgnored();
    void sameVertexAgainKeepsTheFields();
    void followsTheActiveSimulation();
    void deletedVertexIsForgotten();

    void names_data();
    void names();
    void coordinates_data();
    void coordinates();
    void untouchedCoordinatesKeepTheirBits();
    void coordinatesMoveTheSelectables();

    void picksThroughTheWindow();
    void closeReleasesThePick();

private:
    // Double-clicks the bench's vertex and tells whether the dock is visible afterwards; -1 stands
    // for the bench's first simulation.
    bool Open(qint64 simulationId = -1);
    template <typename T>
    T *Find(const char *name) const
    {
        // Gives null if there is no child of this name or if it has another type, so a lookup also
        // checks the widget's class.
        return m_dock->findChild<T *>(QLatin1String(name));
    }
    CVertex *Vertex(qint64 simulationId = -1) const
    {
        // The vertex id is the one from Items() whatever simulation is asked for. Using it with a
        // second simulation relies on that simulation's vertex having the same id, which the name
        // "TipB" in followsTheActiveSimulation confirms.
        return m_bench->Item<CVertex>(m_bench->Items().vertex, simulationId);
    }

    // Lives as long as the test object, so the directory handed over in initTestCase() exists for
    // all tests.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<CKelvoDocksBench> m_bench;
    // Borrowed from the bench; cleanup() clears it before the bench is destroyed.
    CVertexDataDock *m_dock = nullptr;
};

// Runs once, before the first bench is built.
void TestVertexDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

// Runs before every test and every data row, so undo counts start at zero each time.
void TestVertexDataDock::init()
{
    m_bench = std::make_unique<CKelvoDocksBench>();
    QVERIFY(m_bench->IsValid());
    m_dock = m_bench->AddDock<CVertexDataDock>();
    QVERIFY(m_dock);
}

void TestVertexDataDock::cleanup()
{
    m_dock = nullptr;
    m_bench.reset();
}

bool TestVertexDataDock::Open(qint64 simulationId)
{
    const qint64 id = simulationId == -1 ? m_bench->SimulationId() : simulationId;
    // The double-click has to come from a viewer of the chosen simulation: the first viewer for
    // the bench's own, the second for any other.
    const qint64 viewer = id == m_bench->SimulationId() ? CKelvoDocksBench::kFirstViewer : CKelvoDocksBench::kSecondViewer;
    const CVertex *vertex = Vertex(id);
    // The order matters: a missing vertex ends the expression before it is used. If the dock was
    // already visible, a true result does not show that this double-click displayed it, so callers
    // check the fields as well.
    return vertex && m_bench->DoubleClick(vertex->GetItemId(), viewer, id) && m_dock->isVisible();
}

void TestVertexDataDock::formAtStart()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CVertexDataDock"));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Vertex: Not Selected"));
    QCOMPARE(m_dock->GetDockArea(), int(Qt::RightDockWidgetArea));
    QVERIFY(m_dock->IsSimulationAvailable());
    // An id of -1 means none, here for simulation, vertex and pick alike.
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
    QCOMPARE(m_dock->GetVertexId(), qint64(-1));
    QCOMPARE(m_dock->GetPickState(), qint64(-1));
    QCOMPARE(Find<QLineEdit>("m_pPositionE")->placeholderText(), QStringLiteral("None"));
    QVERIFY(Find<QLineEdit>("m_pPositionE")->isClearButtonEnabled());
    // The placeholder "0" fits what an emptied coordinate is stored as, see the "emptied x" row of
    // coordinates_data().
    for (const char *name : {"m_pXE", "m_pYE", "m_pZE"}) {
        auto *edit = Find<CLineEdit>(name);
        QVERIFY2(edit, name);
        QCOMPARE(edit->placeholderText(), QStringLiteral("0"));
        QVERIFY(edit->isClearButtonEnabled());
        QVERIFY(edit->text().isEmpty());
    }
    QCOMPARE(Find<QGroupBox>("groupBox")->title(), QStringLiteral("Coordinate"));
    QCOMPARE(Find<QLabel>("m_pXT")->text(), QStringLiteral("X"));
    auto *pick = Find<QPushButton>("m_pPickB");
    QVERIFY(pick->isFlat());
    QCOMPARE(pick->maximumSize(), QSize(22, 22));
    QVERIFY(pick->text().isEmpty());
    QCOMPARE(Find<QPushButton>("m_pCloseB")->text(), QStringLiteral("Close"));
}

void TestVertexDataDock::moduleMakesTheDock()
{
    // Made by the module's factory without a window; the pointer owns the dock and deletes it when
    // the test ends.
    const std::unique_ptr<CDockWidget> made = MakeKelvoDock(KelvoDock_Vertex);
    QVERIFY(dynamic_cast<CVertexDataDock *>(made.get()));
    // The object name has to match the class name the module reports for this dock.
    QCOMPARE(made->objectName(), QLatin1String(KelvoDockClassName(KelvoDock_Vertex)));
    QVERIFY(made->HandlesSelectables());
}

void TestVertexDataDock::doubleClickShowsTheVertex()
{
    // Chosen to show the display format, which has six significant digits: 1.23456789 becomes
    // "1.23457" and 3e-9 becomes "3e-09".
    Vertex()->SetXYZ(DVector3D(1.23456789, -2.5, 3e-9));
    Vertex()->SetPosition(QStringLiteral("Nose"));
    CDockWidget &surfaces = *m_bench->Window().GetMainDock(CMainWindow::Dock_Surface);
    // Shown first, so that the check below proves that opening the vertex dock hides this one.
    surfaces.show();
    QVERIFY(Open());
    QVERIFY(!surfaces.isVisible());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Vertex: ") + Vertex()->GetFullName());
    QCOMPARE(Find<QLineEdit>("m_pNameE")->text(), QStringLiteral("Tip"));
    QCOMPARE(Find<QLineEdit>("m_pPositionE")->text(), QStringLiteral("Nose"));
    QCOMPARE(Find<QLineEdit>("m_pXE")->text(), QStringLiteral("1.23457"));
    QCOMPARE(Find<QLineEdit>("m_pYE")->text(), QStringLiteral("-2.5"));
    QCOMPARE(Find<QLineEdit>("m_pZE")->text(), QStringLiteral("3e-09"));
    QVERIFY(Find<QLineEdit>("m_pNameE")->isEnabled());
    QCOMPARE(m_dock->GetVertexId(), m_bench->Items().vertex);
    // Neither the direct calls on the vertex above nor filling the form may count as an edit.
    QCOMPARE(m_bench->UndoCount(), 0);
}

// In this mode the vertex can still be looked at, but the name, position, coordinate and pick
// widgets are off. Close stays usable.
void TestVertexDataDock::runDirectoryVertexIsShownDisabled()
{
    m_bench->Simulation()->SetMode(CKelvoSimulation::kAnalysisMode);
    QVERIFY(Open());
    QCOMPARE(Find<QLineEdit>("m_pNameE")->text(), QStringLiteral("Tip"));
    for (const char *name : {"m_pNameE", "m_pPositionE", "m_pXE", "m_pPickB"})
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), name);
    QVERIFY(Find<QPushButton>("m_pCloseB")->isEnabled());
}

void TestVertexDataDock::othersAreIgnored()
{
    // The double-clicks are delivered, but the items are not vertices, so the dock stays hidden.
    QVERIFY(m_bench->DoubleClick(m_bench->Items().body));
    QVERIFY(m_bench->DoubleClick(m_bench->Items().phantoms[0]));
    QVERIFY(!m_dock->isVisible());

    // A vertex-kind selectable of a simulation of another module.
    const qint64 plot3dId = m_bench->AddSimulation(new CPlot3DSimulation, {CKelvoDocksBench::kSecondViewer});
    // Has the vertex type and the id of a real vertex and differs only in its simulation, so that
    // is the one thing the dock can refuse it for.
    auto *foreign = new CItemSelectable(CKelvoItem::kVertexType, plot3dId, CKelvoDocksBench::kSecondViewer,
                                        Vertex()->GetItemId(), true);
    foreign->NotifyDoubleClicked();
    QVERIFY(!m_dock->isVisible());
    QCOMPARE(m_dock->GetVertexId(), qint64(-1));

    // Shown on another module's simulation, the dock takes no vertex.
    m_bench->Activate(1, plot3dId);
    QVERIFY(!m_dock->IsSimulationAvailable());
    // This time it is a proper Kelvo vertex; it is refused because of the simulation the dock is
    // now on.
    QVERIFY(m_bench->DoubleClick(Vertex()->GetItemId()));
    QVERIFY(!m_dock->isVisible());
}

void TestVertexDataDock::sameVertexAgainKeepsTheFields()
{
    QVERIFY(Open());
    QLineEdit *name = Find<QLineEdit>("m_pNameE");
    QLineEdit *x = Find<QLineEdit>("m_pXE");
    // Typed, not yet finished: a refresh would put the stored values back.
    name->setText(QStringLiteral("Half typed"));
    x->setText(QStringLiteral("4"));
    // The dock is hidden so that Open() has to show it again. Double-clicking the vertex already
    // noted must do that without refreshing the fields.
    m_dock->hide();
    QVERIFY(Open());
    QCOMPARE(name->text(), QStringLiteral("Half typed"));
    QCOMPARE(x->text(), QStringLiteral("4"));
    QCOMPARE(Vertex()->GetNamePart(0), QStringLiteral("Tip"));
    // The "4" was never finished, so the vertex still has no point stored at all.
    QVERIFY(!VertexHoldsXYZ(*Vertex()));
    QCOMPARE(m_dock->focusWidget(), name);

    // Another vertex of the same simulation refreshes.
    CKelvoSimulation *simulation = m_bench->Simulation();
    const qint64 other = simulation->CreateItem(CKelvoItem::kVertexKind, -1, true, -1, -1, 0);
    simulation->GetItem(other, -1)->SetNamePart(QStringLiteral("Root"), 0);
    QVERIFY(m_bench->DoubleClick(other));
    QCOMPARE(name->text(), QStringLiteral("Root"));
    // A vertex without a stored point shows "0", not an empty field. The change also shows that
    // the half typed texts were replaced.
    QCOMPARE(x->text(), QStringLiteral("0"));
}

void TestVertexDataDock::followsTheActiveSimulation()
{
    SKelvoBenchItems second;
    const qint64 secondId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &second);
    // Both vertices would otherwise be called "Tip", and the field could not tell which one is
    // shown.
    m_bench->Item<CItem>(second.vertex, secondId)->SetNamePart(QStringLiteral("TipB"), 0);
    QLineEdit *name = Find<QLineEdit>("m_pNameE");

    // Makes the first simulation active explicitly, so the test does not depend on what adding the
    // second one did.
    m_bench->Activate(0, m_bench->SimulationId());
    QVERIFY(Open());
    m_bench->Activate(1, secondId);
    // Nothing noted there yet: an empty, disabled form.
    QVERIFY(name->text().isEmpty());
    QVERIFY(!name->isEnabled());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Vertex: Not Selected"));
    QVERIFY(Open(secondId));
    QCOMPARE(name->text(), QStringLiteral("TipB"));

    // Switching back brings up each simulation's noted vertex without another double-click.
    m_bench->Activate(0, m_bench->SimulationId());
    QCOMPARE(name->text(), QStringLiteral("Tip"));
    QVERIFY(name->isEnabled());
    m_bench->Activate(1, secondId);
    QCOMPARE(name->text(), QStringLiteral("TipB"));

    // Closing forgets the pair of the simulation shown, only that one.
    QTest::mouseClick(Find<QPushButton>("m_pCloseB"), Qt::LeftButton);
    QVERIFY(!m_dock->isVisible());
    m_bench->Activate(0, m_bench->SimulationId());
    QCOMPARE(name->text(), QStringLiteral("Tip"));
    m_bench->Activate(1, secondId);
    QVERIFY(name->text().isEmpty());
    QCOMPARE(m_dock->GetVertexId(), qint64(-1));
    // Switching, showing and closing are not edits in either simulation.
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(m_bench->UndoCount(secondId), 0);
}

void TestVertexDataDock::deletedVertexIsForgotten()
{
    SKelvoBenchItems second;
    const qint64 secondId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &second);
    QVERIFY(Open(secondId));
    m_bench->Activate(0, m_bench->SimulationId());
    QVERIFY(Open());
    // Set behind the dock's back, after the form was filled, so the X field still shows "0". If a
    // deletion elsewhere refreshed the form, X would turn into "7" and the check below would fail.
    Vertex()->SetXYZ(DVector3D(7, 8, 9));

    // Noted for the other simulation: forgotten, the display untouched.
    CKelvoSimulation *other = m_bench->Simulation(secondId);
    // The dock is on the first simulation while the noted vertex of the second is removed. It must
    // forget that vertex although it is not displayed, so switching there later finds none.
    other->RemoveItem(second.vertex, -1);
    QCOMPARE(Find<QLineEdit>("m_pNameE")->text(), QStringLiteral("Tip"));
    QCOMPARE(Find<QLineEdit>("m_pXE")->text(), QStringLiteral("0"));
    QCOMPARE(m_dock->GetVertexId(), m_bench->Items().vertex);
    m_bench->Activate(1, secondId);
    QCOMPARE(m_dock->GetVertexId(), qint64(-1));
    m_bench->Activate(0, m_bench->SimulationId());
    QCOMPARE(m_dock->GetVertexId(), m_bench->Items().vertex);

    // Another vertex of the shown simulation leaves it shown.
    CKelvoSimulation *simulation = m_bench->Simulation();
    // A vertex the dock never showed; removing it must not disturb the one it does show.
    const qint64 spare = simulation->CreateItem(CKelvoItem::kVertexKind, -1, true, -1, -1, 0);
    simulation->RemoveItem(spare, -1);
    QCOMPARE(m_dock->GetVertexId(), m_bench->Items().vertex);

    // The shown one: the dock empties and disables.
    simulation->RemoveItem(m_bench->Items().vertex, -1);
    QCOMPARE(m_dock->GetVertexId(), qint64(-1));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Vertex: Not Selected"));
    QVERIFY(Find<QLineEdit>("m_pNameE")->text().isEmpty());
    QVERIFY(!Find<QLineEdit>("m_pNameE")->isEnabled());
    // Only the contents go; the dock itself stays open.
    QVERIFY(m_dock->isVisible());
}

// The column "stored" says whether the edit counts as a change, and "fullName" what the vertex is
// called afterwards. An empty name is refused, but an empty position is accepted and drops the " @
// " part from the full name.
void TestVertexDataDock::names_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("fullName");

    QTest::newRow("name") << QStringLiteral("m_pNameE") << QStringLiteral("Apex") << true
                          << QStringLiteral("Apex @ Nose");
    QTest::newRow("empty name refused") << QStringLiteral("m_pNameE") << QString() << false
                                        << QStringLiteral("Tip @ Nose");
    QTest::newRow("same name") << QStringLiteral("m_pNameE") << QStringLiteral("Tip") << false
                               << QStringLiteral("Tip @ Nose");
    QTest::newRow("position") << QStringLiteral("m_pPositionE") << QStringLiteral("Aft") << true
                              << QStringLiteral("Tip @ Aft");
    QTest::newRow("empty position") << QStringLiteral("m_pPositionE") << QString() << true << QStringLiteral("Tip");
}

void TestVertexDataDock::names()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(QString, fullName);

    // Set before opening, so that the title has both parts from the start and the edits can be
    // seen in it.
    Vertex()->SetPosition(QStringLiteral("Nose"));
    QVERIFY(Open());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Vertex: Tip @ Nose"));
    // Compared after the edit: the bytes must differ exactly if the text was stored, so a refused
    // or equal text may not leave any trace in the saved simulation.
    const QByteArray bytes = m_bench->SavedBytes();
    auto *line = Find<QLineEdit>(qPrintable(edit));
    line->setText(text);
    // setText does not send this signal, and the dock takes a name or position only when an edit
    // is finished.
    emit line->editingFinished();
    QCOMPARE(m_bench->UndoCount(), stored ? 1 : 0);
    QCOMPARE(m_bench->SavedBytes() == bytes, !stored);
    QCOMPARE(Vertex()->GetFullName(), fullName);
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Vertex: ") + fullName);
    // A refused text stays until the next refresh.
    QCOMPARE(line->text(), text);
}

// The column "keyKept" says whether "1D.XYZ" is still present after the edit. Rows with equal
// start and stored points are refused texts, which must leave the vertex as it was.
void TestVertexDataDock::coordinates_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DVector3D>("start");
    QTest::addColumn<DVector3D>("stored");
    QTest::addColumn<bool>("keyKept");

    const DVector3D start(1.5, 2.25, -3.0);
    QTest::newRow("x") << QStringLiteral("m_pXE") << QStringLiteral("4") << start << DVector3D(4, 2.25, -3) << true;
    QTest::newRow("exponent") << QStringLiteral("m_pZE") << QStringLiteral("2.5e1") << start
                              << DVector3D(1.5, 2.25, 25) << true;
    QTest::newRow("blanks around") << QStringLiteral("m_pYE") << QStringLiteral(" 7 ") << start
                                   << DVector3D(1.5, 7, -3) << true;
    // An emptied field counts as 0, unlike letters, which are refused.
    QTest::newRow("emptied x") << QStringLiteral("m_pXE") << QString() << start << DVector3D(0, 2.25, -3) << true;
    // From (5, 0, 0) the emptied x gives (0, 0, 0), and a point of all zeros is stored by removing
    // the key.
    QTest::newRow("emptied x, rest 0") << QStringLiteral("m_pXE") << QString() << DVector3D(5, 0, 0)
                                       << DVector3D(0, 0, 0) << false;
    QTest::newRow("letters keep y") << QStringLiteral("m_pYE") << QStringLiteral("abc") << start << start << true;
    // A comma is not taken as a decimal point, so "2,5" becomes neither 2.5 nor 2.
    QTest::newRow("comma keeps y") << QStringLiteral("m_pYE") << QStringLiteral("2,5") << start << start << true;
    // "nan" is a text that number parsers such as C's strtod accept, so it has to be refused
    // separately from plain letters.
    QTest::newRow("nan keeps z") << QStringLiteral("m_pZE") << QStringLiteral("nan") << start << start << true;
}

void TestVertexDataDock::coordinates()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(DVector3D, start);
    QFETCH(DVector3D, stored);
    QFETCH(bool, keyKept);

    Vertex()->SetXYZ(start);
    QVERIFY(Open());
    // Derived from the row itself: a refused text has equal points and must then add no undo step.
    const bool changes = !(stored == start);
    VertexDockType(Find<QLineEdit>(qPrintable(edit)), text);
    // Compares exactly, which works because the values used here come through text without loss.
    QVERIFY(Vertex()->GetXYZ() == stored);
    QCOMPARE(VertexHoldsXYZ(*Vertex()), keyKept);
    QCOMPARE(m_bench->UndoCount(), changes ? 1 : 0);
    // One step, undone at once.
    if (changes) {
        // One undo must restore the whole start point, also in the row where the edit removed the
        // key.
        m_bench->Simulation()->Undo();
        QVERIFY(Vertex()->GetXYZ() == start);
    }
}

void TestVertexDataDock::untouchedCoordinatesKeepTheirBits()
{
    // Each number has more digits than the field shows; 2.00000001 even looks like a plain "2".
    // Reading a coordinate back from its text would change the stored value.
    const DVector3D start(1.23456789, 2.00000001, 3.14159265358979);
    Vertex()->SetXYZ(start);
    QVERIFY(Open());
    QCOMPARE(Find<QLineEdit>("m_pYE")->text(), QStringLiteral("2"));

    // Return in an untouched field: nothing changes, no step.
    const QByteArray bytes = m_bench->SavedBytes();
    // The helper deletes the text and types the same one again. As it equals what was shown, it
    // does not count as an edit, and the stored 3.14159265358979 is not cut down to 3.14159.
    VertexDockType(Find<QLineEdit>("m_pZE"), QStringLiteral("3.14159"));
    QVERIFY(SameBits(Vertex()->GetXYZ().z, start.z));
    QCOMPARE(m_bench->SavedBytes(), bytes);
    QCOMPARE(m_bench->UndoCount(), 0);

    // X edited: y and z stay as stored, bit for bit.
    VertexDockType(Find<QLineEdit>("m_pXE"), QStringLiteral("7"));
    const DVector3D after = Vertex()->GetXYZ();
    QVERIFY(SameBits(after.x, 7.0));
    QVERIFY(SameBits(after.y, start.y));
    QVERIFY(SameBits(after.z, start.z));
    QCOMPARE(m_bench->UndoCount(), 1);

    // Y edited next: the x the user typed is read again as typed.
    VertexDockType(Find<QLineEdit>("m_pYE"), QStringLiteral("-1"));
    // This edit must keep the 7 typed before and the z that was never touched.
    QVERIFY(Vertex()->GetXYZ() == DVector3D(7.0, -1.0, start.z));
    // X typed back to the text the dock once showed is an edit like any.
    VertexDockType(Find<QLineEdit>("m_pXE"), QStringLiteral("1.23457"));
    // The field showed "7" in between, so this is a real edit and stores exactly 1.23457. Taking
    // it for the text first shown would bring back 1.23456789.
    QVERIFY(SameBits(Vertex()->GetXYZ().x, 1.23457));
    // One step each for x, y and x again; the retyped z added none.
    QCOMPARE(m_bench->UndoCount(), 3);
}

void TestVertexDataDock::coordinatesMoveTheSelectables()
{
    QVERIFY(Open());
    VertexDockType(Find<QLineEdit>("m_pYE"), QStringLiteral("6.5"));
    // The same vertex has a selectable of its own in each viewer of the simulation, and both have
    // to follow the edit. Looking at one alone would miss a viewer that was not updated.
    for (qint64 viewer : {CKelvoDocksBench::kFirstViewer, CKelvoDocksBench::kSecondViewer}) {
        auto *selectable = dynamic_cast<CVertexSelectable *>(Vertex()->GetSelectable(viewer));
        QVERIFY(selectable);
        // The vertex had no stored point, so the untouched x and z are 0.
        QVERIFY(selectable->GetPosition() == DVector3D(0, 6.5, 0));
    }
}

void TestVertexDataDock::picksThroughTheWindow()
{
    Vertex()->SetXYZ(DVector3D(1, 2, 3));
    QVERIFY(Open());
    CMainWindow &window = m_bench->Window();
    // The button makes the dock the receiver of the window's picks; the pick state goes from -1 to
    // 0.
    QTest::mouseClick(Find<QPushButton>("m_pPickB"), Qt::LeftButton);
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(m_dock));
    QCOMPARE(m_dock->GetPickState(), qint64(0));

    // One third cannot be written in six digits, so the stored value tells whether the picked
    // number or its shown text was used.
    const DVector3D picked(1.0 / 3.0, 2.0, -4.0e-7);
    // Called on the window, which passes the point on to its current receiver.
    window.SlotPointSelected(picked, IVector3D(1, 2, 3));
    QCOMPARE(Find<QLineEdit>("m_pXE")->text(), QStringLiteral("0.333333"));
    QCOMPARE(Find<QLineEdit>("m_pZE")->text(), QStringLiteral("-4e-07"));
    // As picked, not as shown.
    QVERIFY(SameBits(Vertex()->GetXYZ().x, picked.x));
    QVERIFY(Vertex()->GetXYZ() == picked);
    QCOMPARE(m_bench->UndoCount(), 1);
    auto *selectable = dynamic_cast<CVertexSelectable *>(Vertex()->GetSelectable(CKelvoDocksBench::kFirstViewer));
    QVERIFY(selectable && selectable->GetPosition() == picked);

    // The dock keeps taking points, and an edit of one field keeps the
    // picked others exactly.
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(m_dock));
    // Again fractions that the fields can only show shortened. After z is typed, x and y must
    // still be exactly 2/3 and -1/7.
    const DVector3D next(2.0 / 3.0, -1.0 / 7.0, 5.0);
    window.SlotPointSelected(next, IVector3D());
    VertexDockType(Find<QLineEdit>("m_pZE"), QStringLiteral("6"));
    QVERIFY(Vertex()->GetXYZ() == DVector3D(next.x, next.y, 6.0));
    // First pick, second pick and the typed z are one step each.
    QCOMPARE(m_bench->UndoCount(), 3);
}

void TestVertexDataDock::closeReleasesThePick()
{
    QVERIFY(Open());
    CMainWindow &window = m_bench->Window();
    QTest::mouseClick(Find<QPushButton>("m_pPickB"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("m_pCloseB"), Qt::LeftButton);
    // Closing has to give up the window's picks, or later clicks would still go to a hidden dock.
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(nullptr));
    QCOMPARE(m_dock->GetPickState(), qint64(-1));

    // A point no pick asked for changes nothing.
    const QByteArray bytes = m_bench->SavedBytes();
    // Called on the dock itself, past the window, to show that the dock ignores points while its
    // pick state is -1.
    m_dock->PointPicked(DVector3D(9, 9, 9), IVector3D());
    QCOMPARE(m_bench->SavedBytes(), bytes);
    QCOMPARE(m_bench->UndoCount(), 0);

    // Another receiver that took the picks keeps them when the dock closes.
    QVERIFY(Open());
    QTest::mouseClick(Find<QPushButton>("m_pPickB"), Qt::LeftButton);
    CDockWidget other;
    // Another dock takes over the picks while the vertex dock still considers itself picking.
    window.SlotMouseClickReceiver(&other);
    m_dock->CloseDock();
    // Closing may clear the receiver only if it is the dock itself; clearing it regardless would
    // end the other dock's pick.
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(&other));
    // The other dock is a local object, so the window must let go of it before it is destroyed at
    // the end of the test.
    window.SlotMouseClickReceiver(nullptr);
}

QTEST_MAIN(TestVertexDataDock)
#include "tst_vertexdatadock.moc"
