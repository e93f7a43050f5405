// The integrator dock in the real main window on the Kelvo docks bench: the
// form, the subject table in words, range, face, name and type edits as undo
// steps, "Add Zones" through the check list, Delete, double-clicks, deletions
// and the active simulation.

#include "../../../ui/docks/kelvodocksfixture.h"

#include "modules/kelvo/docks/integratordatadock.h"
#include "ui/widgets/rangesliders.h"
#include "ui/widgets/tablewidget.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// Which range widget an edit goes through.
enum IntegratorRangeWidget_e
{
    // With this one the test's name column is the object name of a spin box, whose value is set.
    IntegratorRange_Spin,
    // Here the name column is a slot of the dock, called directly with a double; no handle is
    // dragged.
    IntegratorRange_Slider
};

// The old text is selected and deleted before typing, so an empty text really empties the field;
// sending no keys would otherwise leave the old name in place. Return then makes the line edit
// emit editingFinished.
void IntegratorType(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QStringList IntegratorComboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int n = 0; n < combo->count(); ++n)
        texts.append(combo->itemText(n));
    return texts;
}
} // namespace

// Each data row gets a new bench with one dock and one integrator named Lift, kept in
// m_integrator. Items are prepared through their own setters, which add no undo step, and the dock
// is then opened by a double click and edited through its widgets, so UndoCount tells what the
// dock itself recorded.
class TestIntegratorDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form();
    void emptyState();

    void faceCell_data();
    void faceCell();
    void missingZoneLeavesEmptyRow();
    void refreshWritesNothing();

    void rangeEdits_data();
    void rangeEdits();
    void faceEdit();
    void nameEdits_data();
    void nameEdits();
    void typeHidesSubType();

    void addZones_data();
    void addZones();
    void deleteRows_data();
    void deleteRows();

    void doubleClicks_data();
    void doubleClicks();
    void sameListAgainKeepsTheForm();
    void deletions_data();
    void deletions();
    void runDirectorySimulationIsReadOnly();
    void followsTheActiveSimulation();
    void anotherModuleCloses();

private:
    // An integrator with the given name in the simulation (the bench's by
    // default), with its selectables.
    qint64 AddIntegrator(const QString &name, qint64 simulationId = -1) const;
    CIntegrator *Integrator(qint64 id, qint64 simulationId = -1) const
    {
        return m_bench->Item<CIntegrator>(id, simulationId);
    }
    // A subject on the zone with the given face and range.
    qint64 AddSubject(qint64 integratorId, qint64 zoneId, qint64 face, const IVector3D &minimum,
                      const IVector3D &maximum) const;
    bool Open(qint64 integratorId, qint64 simulationId = -1);
    // Makes the row current as a click would; false when it shows no subject.
    bool ChooseRow(int row);
    template <typename T>
    T *Find(const char *name) const
    {
        return m_dock->findChild<T *>(QLatin1String(name));
    }
    CTableWidget *Table() const { return Find<CTableWidget>("m_pSubjectTable"); }
    // A cell that was never filled has no item and reads here as empty text;
    // missingZoneLeavesEmptyRow asks the table itself to tell the two apart.
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem *cell = Table()->item(row, column);
        return cell ? cell->text() : QString();
    }
    // The wing made 30 x 20 x 10, as a user's zone would be.
    void EnlargeWing() const;

    QTemporaryDir m_settingsDir;
    std::unique_ptr<CKelvoDocksBench> m_bench;
    // Not owned here: the dock lives with the bench, so init sets the pointer anew and cleanup
    // clears it before the bench goes.
    CIntegratorDataDock *m_dock = nullptr;
    qint64 m_integrator = -1;
};

void TestIntegratorDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestIntegratorDataDock::init()
{
    m_bench = std::make_unique<CKelvoDocksBench>();
    QVERIFY(m_bench->IsValid());
    m_dock = m_bench->AddDock<CIntegratorDataDock>();
    QVERIFY(m_dock);
    m_integrator = AddIntegrator(QStringLiteral("Lift"));
    QVERIFY(Integrator(m_integrator));
}

void TestIntegratorDataDock::cleanup()
{
    m_dock = nullptr;
    m_bench.reset();
}

// Gives -1 for an unknown simulation. If the item cannot be found after its creation, the id is
// still returned, without a name; init looks the item up again to catch that.
qint64 TestIntegratorDataDock::AddIntegrator(const QString &name, qint64 simulationId) const
{
    CKelvoSimulation *simulation = m_bench->Simulation(simulationId);
    if (!simulation)
        return -1;
    const qint64 id = simulation->CreateItem(CKelvoItem::kIntegratorKind, -1, true, -1, -1, 0);
    if (CItem *item = simulation->GetItem(id, -1))
        item->SetNamePart(name, 0);
    return id;
}

// Works on the bench's own simulation only, as it takes no simulation id. Face and range are
// handed on as given, with no check here that they fit the zone or each other.
qint64 TestIntegratorDataDock::AddSubject(qint64 integratorId, qint64 zoneId, qint64 face,
                                          const IVector3D &minimum, const IVector3D &maximum) const
{
    CIntegrator *integrator = Integrator(integratorId);
    if (!integrator)
        return -1;
    const qint64 subject = integrator->AddSubject();
    integrator->SetSubject(subject, zoneId, face, minimum, maximum);
    return subject;
}

// The bench's own simulation is opened in the first viewer and any other in the second, so a test
// with another simulation has to add it to the second viewer. The result is true only when the
// double click worked and the dock is on screen.
bool TestIntegratorDataDock::Open(qint64 integratorId, qint64 simulationId)
{
    const qint64 id = simulationId == -1 ? m_bench->SimulationId() : simulationId;
    const qint64 viewer =
        id == m_bench->SimulationId() ? CKelvoDocksBench::kFirstViewer : CKelvoDocksBench::kSecondViewer;
    return m_bench->DoubleClick(integratorId, viewer, id) && m_dock->isVisible();
}

// The face box and the range widgets are shown only while the current row has a subject, so their
// visibility tells whether the choice worked. The dock must be open first, since widgets in a
// hidden dock never count as visible.
bool TestIntegratorDataDock::ChooseRow(int row)
{
    Table()->setCurrentCell(row, 0);
    return Find<QComboBox>("m_pFaceCB")->isVisible() && Find<QWidget>("m_pLimitW")->isVisible();
}

// Three different sizes make a mix-up of the I, J and K directions show as a wrong number. It is
// called before the subject is added, because ranges such as 2 to 25 need the room.
void TestIntegratorDataDock::EnlargeWing() const
{
    m_bench->Item<CZone>(m_bench->Items().wing)->SetDimensions(IVector3D(30, 20, 10));
}

void TestIntegratorDataDock::form()
{
    // Made outside the main window because the window's layout resizes the docks it holds, which
    // would spoil the check of the size.
    CIntegratorDataDock alone;
    QCOMPARE(alone.objectName(), QStringLiteral("CIntegratorDataDock"));
    QCOMPARE(alone.size(), QSize(288, 450));
    QCOMPARE(alone.features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QCOMPARE(alone.GetDockArea(), int(Qt::RightDockWidgetArea));

    const auto *table = m_dock->findChild<CTableWidget *>(QStringLiteral("m_pSubjectTable"));
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Zone"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Face"));
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The order of the entries is part of the check because the index is what gets stored:
    // choosing index 1 stores integrator type 1, and faceCell expects face 4 at index 4 of the
    // face box.
    QCOMPARE(IntegratorComboTexts(Find<QComboBox>("m_pTypeCB")),
             (QStringList{"Force", "Mass Flow", "Heat Flux"}));
    QCOMPARE(IntegratorComboTexts(Find<QComboBox>("m_pSubTypeCB")),
             (QStringList{"Impermeable", "No Slip", "Default"}));
    QCOMPARE(IntegratorComboTexts(Find<QComboBox>("m_pFaceCB")),
             (QStringList{"Imin", "Imax", "Jmin", "Jmax", "Kmin", "Kmax"}));
    for (const char *name : {"m_pMDirectionSlider", "m_pNDirectionSlider"}) {
        const auto *slider = Find<CRangeSlider>(name);
        QVERIFY(slider->HasIntegerValues());
        QVERIFY(!slider->IsInverted());
        QVERIFY(slider->IsFixedRange());
    }
    const auto *action = m_dock->findChild<QAction *>(QStringLiteral("actionAdd_Zones"));
    QCOMPARE(action->text(), QStringLiteral("Add Zones"));
    QCOMPARE(action->toolTip(), QStringLiteral("Add zones to the integrator"));
    QVERIFY(m_bench->SlotWarnings().isEmpty());
}

void TestIntegratorDataDock::emptyState()
{
    // Widgets in a hidden dock are not visible either, so without this the last loop would pass
    // whatever the dock did.
    m_dock->show();
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Integrator: Not Selected"));
    QCOMPARE(Find<QLineEdit>("m_pNameE")->text(), QStringLiteral("None"));
    for (const char *name : {"m_pNameE", "m_pTypeCB", "m_pSubTypeCB", "m_pSubjectTable", "m_pMDirectionStartE",
                             "m_pNDirectionSlider"})
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), name);
    for (const char *name : {"m_pFaceCB", "m_pFaceT", "m_pLimitW"})
        QVERIFY2(!Find<QWidget>(name)->isVisible(), name);
}

// The cell is the face name followed by each range within the face that does not cover the zone,
// which is 30 x 20 x 10 here; each part ends in a blank, even the last. The labels name the two
// directions of the face with the zone's size along them.
void TestIntegratorDataDock::faceCell_data()
{
    QTest::addColumn<qint64>("face");
    QTest::addColumn<IVector3D>("minimum");
    QTest::addColumn<IVector3D>("maximum");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("mLabel");
    QTest::addColumn<QString>("nLabel");

    QTest::newRow("whole K face") << qint64(4) << IVector3D(1, 1, 1) << IVector3D(30, 20, 1) << "Kmin "
                                  << "I [30]" << "J [20]";
    QTest::newRow("part of I") << qint64(4) << IVector3D(2, 1, 1) << IVector3D(30, 20, 1) << "Kmin i = 2, 30 "
                               << "I [30]" << "J [20]";
    // A K face has no extent along K, so the stored 3 to 7 must not appear in the cell.
    QTest::newRow("K range never on a K face") << qint64(5) << IVector3D(1, 1, 3) << IVector3D(30, 20, 7)
                                               << "Kmax " << "I [30]" << "J [20]";
    // K ends at the zone's last index, 10, but starts at 3; one end off the full range is enough
    // for both numbers to be shown.
    QTest::newRow("I face with J and K ranges") << qint64(1) << IVector3D(30, 2, 3) << IVector3D(30, 5, 10)
                                                << "Imax j = 2, 5 k = 3, 10 " << "J [20]" << "K [10]";
    // On a J face the first direction is K and the second is I, not the other way round: the
    // labels read K [10] and then I [30].
    QTest::newRow("J face") << qint64(2) << IVector3D(1, 1, 1) << IVector3D(29, 1, 10) << "Jmin i = 1, 29 "
                            << "K [10]" << "I [30]";
}

void TestIntegratorDataDock::faceCell()
{
    QFETCH(qint64, face);
    QFETCH(IVector3D, minimum);
    QFETCH(IVector3D, maximum);
    QFETCH(QString, cell);
    QFETCH(QString, mLabel);
    QFETCH(QString, nLabel);

    EnlargeWing();
    AddSubject(m_integrator, m_bench->Items().wing, face, minimum, maximum);
    QVERIFY(Open(m_integrator));
    QCOMPARE(Table()->rowCount(), 1);
    QCOMPARE(Cell(0, 0), QStringLiteral("Wing"));
    QCOMPARE(Cell(0, 1), cell);
    QVERIFY(ChooseRow(0));
    QCOMPARE(Find<QComboBox>("m_pFaceCB")->currentIndex(), int(face));
    QCOMPARE(Find<QLabel>("m_pMDirectionT")->text(), mLabel);
    QCOMPARE(Find<QLabel>("m_pNDirectionT")->text(), nLabel);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// A subject whose zone cannot be found still counts as a row but gets no cells. The missing one
// was added first, yet Flap stands in row 0 and the empty row comes last, so table rows need not
// follow the order of the subjects.
void TestIntegratorDataDock::missingZoneLeavesEmptyRow()
{
    const SKelvoBenchItems &items = m_bench->Items();
    const qint64 gone = AddSubject(m_integrator, items.wing, 4, IVector3D(1, 1, 1), IVector3D(3, 4, 1));
    const qint64 kept = AddSubject(m_integrator, items.flap, 4, IVector3D(1, 1, 1), IVector3D(2, 3, 1));
    // The zone id stays as stored on a zone the dock did not see go.
    Integrator(m_integrator)->SetSubject(gone, 9999, 4, IVector3D(1, 1, 1), IVector3D(3, 4, 1));
    QVERIFY(Open(m_integrator));
    QCOMPARE(Table()->rowCount(), 2);
    QCOMPARE(Cell(0, 0), QStringLiteral("Flap"));
    QVERIFY(!Table()->item(1, 0));
    // The list has one entry for each filled cell, two to a row, and nothing for the empty row, so
    // the one zone found gives its subject id twice.
    QCOMPARE(m_dock->GetTableSubjects(), (QVector<qint64>{kept, kept}));
    // The empty row shows no subject: no face or range widgets.
    QVERIFY(!ChooseRow(1));
    QVERIFY(ChooseRow(0));
}

// Face 2 takes its first direction from K and its second from I, so the range (3, 1, 2) to (9, 1,
// 8) shows as 2 to 8 and 3 to 9. Filling spin boxes, sliders and combo boxes can set off their
// change signals; none of that may be stored as an edit.
void TestIntegratorDataDock::refreshWritesNothing()
{
    EnlargeWing();
    // The calls below address subject 1, so they rely on the first subject of a new integrator
    // getting that id.
    AddSubject(m_integrator, m_bench->Items().wing, 2, IVector3D(3, 1, 2), IVector3D(9, 1, 8));
    Integrator(m_integrator)->SetIntegratorSubType(1);
    const QByteArray before = m_bench->SavedBytes();
    QVERIFY(Open(m_integrator));
    QVERIFY(ChooseRow(0));
    // Another row layout and a second refresh write every widget again.
    Integrator(m_integrator)->SetSubjectFace(1, 5);
    m_dock->SlotRefreshAll();
    QVERIFY(ChooseRow(0));
    Integrator(m_integrator)->SetSubjectFace(1, 2);
    m_dock->SlotRefreshAll();
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(Find<QSpinBox>("m_pMDirectionStartE")->value(), 2);
    QCOMPARE(Find<QSpinBox>("m_pMDirectionEndE")->value(), 8);
    QCOMPARE(Find<QSpinBox>("m_pNDirectionStartE")->value(), 3);
    QCOMPARE(Find<QSpinBox>("m_pNDirectionEndE")->value(), 9);
    QCOMPARE(Find<CRangeSlider>("m_pNDirectionSlider")->GetHandleValue(1), 9.0);
    QCOMPARE(Find<QComboBox>("m_pSubTypeCB")->currentIndex(), 1);
}

// The minimum and maximum columns are whole stored triples, so each row also checks that the end
// not edited and the other direction are left alone.
void TestIntegratorDataDock::rangeEdits_data()
{
    QTest::addColumn<int>("widget");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::addColumn<IVector3D>("minimum");
    QTest::addColumn<IVector3D>("maximum");
    QTest::addColumn<QString>("cell");

    // Face 4 (Kmin) of the 30 x 20 x 10 wing, range (2, 3, 1) to (25, 18, 1).
    QTest::newRow("I start spin box") << int(IntegratorRange_Spin) << "m_pMDirectionStartE" << 5.0
                                      << IVector3D(5, 3, 1) << IVector3D(25, 18, 1) << "Kmin i = 5, 25 j = 3, 18 ";
    QTest::newRow("I end spin box") << int(IntegratorRange_Spin) << "m_pMDirectionEndE" << 30.0
                                    << IVector3D(2, 3, 1) << IVector3D(30, 18, 1) << "Kmin i = 2, 30 j = 3, 18 ";
    QTest::newRow("J start spin box") << int(IntegratorRange_Spin) << "m_pNDirectionStartE" << 1.0
                                      << IVector3D(2, 1, 1) << IVector3D(25, 18, 1) << "Kmin i = 2, 25 j = 1, 18 ";
    QTest::newRow("J end spin box") << int(IntegratorRange_Spin) << "m_pNDirectionEndE" << 20.0
                                    << IVector3D(2, 3, 1) << IVector3D(25, 20, 1) << "Kmin i = 2, 25 j = 3, 20 ";
    // Slider values may lie between two indices and are cut, not rounded: 7.6 gives 7 here, and
    // 19.99 gives 19 in the J end row.
    QTest::newRow("I start slider truncated") << int(IntegratorRange_Slider) << "SlotMMinChanged" << 7.6
                                              << IVector3D(7, 3, 1) << IVector3D(25, 18, 1)
                                              << "Kmin i = 7, 25 j = 3, 18 ";
    QTest::newRow("I end slider") << int(IntegratorRange_Slider) << "SlotMMaxChanged" << 12.0
                                  << IVector3D(2, 3, 1) << IVector3D(12, 18, 1) << "Kmin i = 2, 12 j = 3, 18 ";
    QTest::newRow("J start slider") << int(IntegratorRange_Slider) << "SlotNMinChanged" << 4.2
                                    << IVector3D(2, 4, 1) << IVector3D(25, 18, 1) << "Kmin i = 2, 25 j = 4, 18 ";
    QTest::newRow("J end slider") << int(IntegratorRange_Slider) << "SlotNMaxChanged" << 19.99
                                  << IVector3D(2, 3, 1) << IVector3D(25, 19, 1) << "Kmin i = 2, 25 j = 3, 19 ";
    // A start handle dragged past the end stops at the end.
    QTest::newRow("start slider past the end") << int(IntegratorRange_Slider) << "SlotMMinChanged" << 28.0
                                               << IVector3D(25, 3, 1) << IVector3D(25, 18, 1)
                                               << "Kmin i = 25, 25 j = 3, 18 ";
    // The spin box stops 40 at its own maximum, the zone's 20 along J, so the edit that is stored
    // runs from 18 to 20.
    QTest::newRow("end spin box past the zone") << int(IntegratorRange_Spin) << "m_pNDirectionEndE" << 40.0
                                                << IVector3D(2, 3, 1) << IVector3D(25, 20, 1) << "Kmin i = 2, 25 j = 3, 20 ";
}

void TestIntegratorDataDock::rangeEdits()
{
    QFETCH(int, widget);
    QFETCH(QString, name);
    QFETCH(double, value);
    QFETCH(IVector3D, minimum);
    QFETCH(IVector3D, maximum);
    QFETCH(QString, cell);

    EnlargeWing();
    const qint64 subject =
        AddSubject(m_integrator, m_bench->Items().wing, 4, IVector3D(2, 3, 1), IVector3D(25, 18, 1));
    // A second row, so that the check of the current row can fail if the table loses its place
    // when it is filled again.
    AddSubject(m_integrator, m_bench->Items().flap, 4, IVector3D(1, 1, 1), IVector3D(2, 3, 1));
    QVERIFY(Open(m_integrator));
    QVERIFY(ChooseRow(0));

    if (widget == IntegratorRange_Spin) {
        auto *spin = Find<QSpinBox>(name.toLatin1().constData());
        spin->setValue(int(value));
    } else {
        // invokeMethod gives false when the dock has no such slot, so a renamed slot fails here
        // and does not look like an edit that went missing.
        QVERIFY(QMetaObject::invokeMethod(m_dock, name.toLatin1().constData(), Q_ARG(double, value)));
    }
    const CIntegrator *integrator = Integrator(m_integrator);
    QCOMPARE(integrator->GetSubjectIJKMin(subject), minimum);
    QCOMPARE(integrator->GetSubjectIJKMax(subject), maximum);
    // One edit also moves the other widget of the same end and changes the limits of the spin
    // boxes; the signals from that must not add steps.
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(Cell(0, 1), cell);
    // The row stays current and the widgets show the stored range, each end
    // bounding the other.
    QVERIFY(Find<QWidget>("m_pLimitW")->isVisible());
    QCOMPARE(Table()->currentRow(), 0);
    const auto *mStart = Find<QSpinBox>("m_pMDirectionStartE");
    const auto *mEnd = Find<QSpinBox>("m_pMDirectionEndE");
    const auto *nStart = Find<QSpinBox>("m_pNDirectionStartE");
    const auto *nEnd = Find<QSpinBox>("m_pNDirectionEndE");
    QCOMPARE(mStart->value(), int(minimum.x));
    QCOMPARE(mEnd->value(), int(maximum.x));
    QCOMPARE(nStart->value(), int(minimum.y));
    QCOMPARE(nEnd->value(), int(maximum.y));
    QVERIFY(mEnd->minimum() <= minimum.x && mStart->maximum() >= minimum.x);
    QCOMPARE(Find<CRangeSlider>("m_pMDirectionSlider")->GetHandleValue(0), double(minimum.x));
    QCOMPARE(Find<CRangeSlider>("m_pNDirectionSlider")->GetHandleValue(1), double(maximum.y));

    // The integrator is looked up again after the undo, so the checks do not depend on the earlier
    // pointer still being good.
    m_bench->Simulation()->Undo();
    QCOMPARE(Integrator(m_integrator)->GetSubjectIJKMin(subject), IVector3D(2, 3, 1));
    QCOMPARE(Integrator(m_integrator)->GetSubjectIJKMax(subject), IVector3D(25, 18, 1));
}

// Choosing Imax keeps the J and K parts of the range stored for Kmin: J is 1 to 20 and so whole, K
// is 1 to 1 out of 10, so the cell shows only k = 1, 1. Labels and spin box limits follow the new
// face at once.
void TestIntegratorDataDock::faceEdit()
{
    EnlargeWing();
    const qint64 subject =
        AddSubject(m_integrator, m_bench->Items().wing, 4, IVector3D(1, 1, 1), IVector3D(30, 20, 1));
    QVERIFY(Open(m_integrator));
    QVERIFY(ChooseRow(0));
    auto *face = Find<QComboBox>("m_pFaceCB");
    face->setCurrentIndex(1);
    QCOMPARE(Integrator(m_integrator)->GetSubjectFace(subject), qint64(1));
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(Cell(0, 1), QStringLiteral("Imax k = 1, 1 "));
    QCOMPARE(Find<QLabel>("m_pMDirectionT")->text(), QStringLiteral("J [20]"));
    QCOMPARE(Find<QLabel>("m_pNDirectionT")->text(), QStringLiteral("K [10]"));
    QCOMPARE(Find<QSpinBox>("m_pNDirectionEndE")->maximum(), 10);
    // The same face again is no edit.
    face->setCurrentIndex(1);
    QCOMPARE(m_bench->UndoCount(), 1);
}

// The steps column is the number of undo steps. An unchanged name is no edit, and an empty one is
// refused, with the title still showing Lift.
void TestIntegratorDataDock::nameEdits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("title");

    QTest::newRow("new name") << "Drag" << "Drag" << 1 << "Integrator: Drag";
    QTest::newRow("same name") << "Lift" << "Lift" << 0 << "Integrator: Lift";
    QTest::newRow("empty") << QString() << "Lift" << 0 << "Integrator: Lift";
}

void TestIntegratorDataDock::nameEdits()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(int, steps);
    QFETCH(QString, title);

    QVERIFY(Open(m_integrator));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Integrator: Lift"));
    IntegratorType(Find<QLineEdit>("m_pNameE"), text);
    QCOMPARE(Integrator(m_integrator)->GetNamePart(0), name);
    QCOMPARE(m_bench->UndoCount(), steps);
    QCOMPARE(m_dock->windowTitle(), title);
}

// Choosing type 1 hides and disables the sub-type box but leaves the stored sub-type, so going
// back to type 0 shows it as it was. Only the four choices made here count as steps, two of the
// sub-type and two of the type.
void TestIntegratorDataDock::typeHidesSubType()
{
    QVERIFY(Open(m_integrator));
    auto *type = Find<QComboBox>("m_pTypeCB");
    auto *subType = Find<QComboBox>("m_pSubTypeCB");
    QVERIFY(subType->isVisible());
    QCOMPARE(subType->currentText(), QStringLiteral("Default"));

    subType->setCurrentIndex(0);
    QCOMPARE(Integrator(m_integrator)->GetIntegratorSubType(), qint64(0));
    subType->setCurrentIndex(2);
    QCOMPARE(m_bench->UndoCount(), 2);

    type->setCurrentIndex(1);
    QCOMPARE(Integrator(m_integrator)->GetIntegratorType(), qint64(1));
    QCOMPARE(m_bench->UndoCount(), 3);
    QVERIFY(!subType->isVisible());
    QVERIFY(!subType->isEnabled());
    QVERIFY(!Find<QLabel>("m_pSubTypeT")->isVisible());

    type->setCurrentIndex(0);
    QCOMPARE(m_bench->UndoCount(), 4);
    QVERIFY(subType->isVisible());
    QVERIFY(subType->isEnabled());
    QCOMPARE(subType->currentIndex(), 2);
    // Showing the sub-type again stores nothing of its own.
    QCOMPARE(Integrator(m_integrator)->GetIntegratorSubType(), qint64(2));
}

void TestIntegratorDataDock::addZones_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestIntegratorDataDock::addZones()
{
    QFETCH(bool, accept);
    const SKelvoBenchItems &items = m_bench->Items();
    // The wing already has a subject, on another face and with a part range. The list must offer
    // the zone all the same, and the new subject must not touch this one.
    const qint64 first = AddSubject(m_integrator, items.wing, 0, IVector3D(1, 2, 1), IVector3D(1, 3, 2));
    QVERIFY(Open(m_integrator));

    CScriptedDialogRunner &runner = m_bench->Runner();
    runner.QueueMenuEntry(QStringLiteral("Add Zones"));
    QStringList listed;
    bool headline = false;
    // Runs while the dialog is open and only gathers what it sees. The checks come after the
    // click, because QVERIFY returns without a value and so cannot be used in a function that
    // gives an int.
    runner.QueueDialog([&listed, &headline, accept](QDialog &dialog) {
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            headline = headline || label->text() == QStringLiteral("Check zones to add to integrator");
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->childCount() == 0) {
                listed.append((*it)->text(0));
                (*it)->setCheckState(0, Qt::Checked);
            }
        }
        // The zones are ticked in both cases, so the cancelled one shows that ticks alone add
        // nothing.
        const char *button = accept ? "m_pOKB" : "m_pCancelB";
        QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QWidget *viewport = Table()->viewport();
    // Only the release of the right button is sent, since that is what opens the menu.
    QTest::mouseRelease(viewport, Qt::RightButton, {}, viewport->rect().center());
    QCOMPARE(runner.PendingSteps(), 0);
    QCOMPARE(runner.Transcript().value(0), QStringLiteral("menu: Add Zones"));
    QVERIFY(headline);
    // Zones only, each once.
    listed.sort();
    QCOMPARE(listed, (QStringList{"Flap", "Wing"}));

    const CIntegrator *integrator = Integrator(m_integrator);
    const QVector<qint64> subjects = integrator->GetSubjectIds();
    if (!accept) {
        QCOMPARE(subjects, QVector<qint64>{first});
        QCOMPARE(m_bench->UndoCount(), 0);
        return;
    }
    // The wing counts twice now: the old subject and one new one for each of the two ticked zones
    // make three, all added in one step.
    QCOMPARE(subjects.size(), 3);
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(Table()->rowCount(), 3);
    QVector<qint64> zones;
    for (int n = 1; n < 3; ++n) {
        const qint64 subject = subjects.at(n);
        const qint64 zone = integrator->GetSubjectZoneId(subject);
        zones.append(zone);
        // A new subject starts on face 4, Kmin, with a range from 1 up to the full size of the
        // zone in all three directions, K included.
        QCOMPARE(integrator->GetSubjectFace(subject), qint64(4));
        QCOMPARE(integrator->GetSubjectIJKMin(subject), IVector3D(1, 1, 1));
        QCOMPARE(integrator->GetSubjectIJKMax(subject), m_bench->Item<CZone>(zone)->GetDimensions());
    }
    // The order in which the zones are added is not part of the check, so both sides are sorted.
    std::sort(zones.begin(), zones.end());
    QVector<qint64> expected{items.wing, items.flap};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(zones, expected);
    // The first subject keeps what it had.
    QCOMPARE(integrator->GetSubjectFace(first), qint64(0));
    QCOMPARE(integrator->GetSubjectIJKMax(first), IVector3D(1, 3, 2));
}

// The left column holds places in the list of subjects as created, not table rows after the
// deletion: deleting row 1 leaves subjects 0 and 2.
void TestIntegratorDataDock::deleteRows_data()
{
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<bool>("bothCells");
    QTest::addColumn<int>("key");
    QTest::addColumn<QVector<int>>("left");

    QTest::newRow("one row, both cells") << QVector<int>{1} << true << int(Qt::Key_Delete) << QVector<int>{0, 2};
    // One selected cell stands for its whole row, while two selected cells in one row must still
    // delete one subject and not two.
    QTest::newRow("one face cell") << QVector<int>{0} << false << int(Qt::Key_Backspace) << QVector<int>{1, 2};
    QTest::newRow("two rows") << QVector<int>{0, 2} << true << int(Qt::Key_Delete) << QVector<int>{1};
}

void TestIntegratorDataDock::deleteRows()
{
    QFETCH(QVector<int>, rows);
    QFETCH(bool, bothCells);
    QFETCH(int, key);
    QFETCH(QVector<int>, left);

    const SKelvoBenchItems &items = m_bench->Items();
    // The wing is used twice, so a deletion by zone instead of by subject would take one row too
    // many.
    QVector<qint64> subjects;
    for (qint64 zone : {items.wing, items.flap, items.wing})
        subjects.append(AddSubject(m_integrator, zone, 4, IVector3D(1, 1, 1), IVector3D(2, 2, 1)));
    QVERIFY(Open(m_integrator));
    CTableWidget *table = Table();
    table->clearSelection();
    for (int row : rows) {
        table->item(row, 1)->setSelected(true);
        if (bothCells)
            table->item(row, 0)->setSelected(true);
    }
    table->setFocus();
    QTest::keyClick(table, Qt::Key(key));

    QVector<qint64> expected;
    for (int row : left)
        expected.append(subjects.at(row));
    QCOMPARE(Integrator(m_integrator)->GetSubjectIds(), expected);
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(table->rowCount(), left.size());
    QCOMPARE(m_dock->GetTableSubjects().size(), 2 * left.size());
    QVERIFY(table->selectedItems().isEmpty());
}

void TestIntegratorDataDock::doubleClicks_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<bool>("zone");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("title");

    QTest::newRow("one integrator") << false << false << true << true << "Integrator: Lift";
    // Two integrators open the dock but cannot be edited together: the form is disabled and has no
    // rows, and the title names the first one.
    QTest::newRow("two integrators") << true << false << true << false << "Integrator: Lift";
    // A list with another kind of item in it is not taken up at all: the dock stays hidden and
    // shows nothing.
    QTest::newRow("integrator and zone") << false << true << false << false << "Integrator: Not Selected";
}

void TestIntegratorDataDock::doubleClicks()
{
    QFETCH(bool, second);
    QFETCH(bool, zone);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QFETCH(QString, title);

    // Gives the enabled form a row to show, so that an empty table in the other cases means
    // something.
    AddSubject(m_integrator, m_bench->Items().wing, 4, IVector3D(1, 1, 1), IVector3D(3, 4, 1));
    const qint64 other = AddIntegrator(QStringLiteral("Drag"));
    QVector<ISelectable *> selectables{
        Integrator(m_integrator)->GetSelectable(CKelvoDocksBench::kFirstViewer)};
    if (second)
        selectables.append(Integrator(other)->GetSelectable(CKelvoDocksBench::kFirstViewer));
    if (zone)
        selectables.append(m_bench->Item<CZone>(m_bench->Items().wing)->GetSelectable(CKelvoDocksBench::kFirstViewer));
    for (const ISelectable *selectable : selectables)
        QVERIFY(selectable);
    m_dock->SlotSelectableDoubleClicked(selectables);

    QCOMPARE(m_dock->isVisible(), shown);
    QCOMPARE(m_dock->windowTitle(), title);
    QCOMPARE(Find<QWidget>("m_pNameE")->isEnabled(), enabled);
    QCOMPARE(Find<QWidget>("m_pSubjectTable")->isEnabled(), enabled);
    QCOMPARE(Find<QWidget>("m_pMDirectionSlider")->isEnabled(), enabled);
    QCOMPARE(Table()->rowCount(), enabled ? 1 : 0);
}

// Text put in by setText is not stored, as no editingFinished follows. Opening the same integrator
// again must not fill the form afresh and lose that text, while opening another one must.
void TestIntegratorDataDock::sameListAgainKeepsTheForm()
{
    QVERIFY(Open(m_integrator));
    auto *name = Find<QLineEdit>("m_pNameE");
    QCOMPARE(name->text(), QStringLiteral("Lift"));
    name->setText(QStringLiteral("Typed"));
    QVERIFY(Open(m_integrator));
    QCOMPARE(name->text(), QStringLiteral("Typed"));
    // Another integrator is shown afresh.
    const qint64 other = AddIntegrator(QStringLiteral("Drag"));
    QVERIFY(Open(other));
    QCOMPARE(name->text(), QStringLiteral("Drag"));
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestIntegratorDataDock::deletions_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("subjectsLeft");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("the integrator") << "integrator" << 3 << true;
    // The wing carries two of the three subjects, so removing it leaves only the flap's.
    QTest::newRow("a zone") << "zone" << 1 << false;
    // The boundary condition and the envelope belong to the wing but are not the zone itself, so
    // removing them must leave the wing's subjects alone.
    QTest::newRow("a boundary condition") << "bc" << 3 << false;
    QTest::newRow("an envelope") << "envelope" << 3 << false;
    QTest::newRow("another integrator") << "other" << 3 << false;
}

void TestIntegratorDataDock::deletions()
{
    QFETCH(QString, what);
    QFETCH(int, subjectsLeft);
    QFETCH(bool, cleared);

    const SKelvoBenchItems &items = m_bench->Items();
    for (qint64 zone : {items.wing, items.flap, items.wing})
        AddSubject(m_integrator, zone, 4, IVector3D(1, 1, 1), IVector3D(2, 2, 1));
    const qint64 other = AddIntegrator(QStringLiteral("Drag"));
    QVERIFY(Open(m_integrator));
    // Row 1 is the flap. When the wing goes, rows 0 and 2 go with it and the flap moves up to row
    // 0, so the dock has to keep the subject current and not the row number.
    QVERIFY(ChooseRow(1));

    CKelvoSimulation *simulation = m_bench->Simulation();
    // BeginChange and EndChange make the removal one undo step. The dock reacts to the removal but
    // must not record a step of its own.
    simulation->BeginChange();
    if (what == QLatin1String("integrator"))
        simulation->RemoveItem(m_integrator, -1);
    else if (what == QLatin1String("zone"))
        simulation->RemoveItem(items.wing, -1);
    else if (what == QLatin1String("bc"))
        m_bench->Item<CZone>(items.wing)->RemoveBC(items.bc);
    else if (what == QLatin1String("envelope"))
        m_bench->Item<CZone>(items.wing)->RemoveEnvelope(items.envelope);
    else
        simulation->RemoveItem(other, -1);
    simulation->EndChange(false);
    // The deleting command's own step, and no other.
    QCOMPARE(m_bench->UndoCount(), 1);

    if (cleared) {
        QCOMPARE(m_dock->windowTitle(), QStringLiteral("Integrator: Not Selected"));
        QCOMPARE(Table()->rowCount(), 0);
        QVERIFY(m_dock->GetIntegratorIds().isEmpty());
        QVERIFY(!Find<QWidget>("m_pNameE")->isEnabled());
        return;
    }
    QCOMPARE(Integrator(m_integrator)->GetSubjectIds().size(), subjectsLeft);
    QCOMPARE(Table()->rowCount(), subjectsLeft);
    QCOMPARE(m_dock->GetTableSubjects().size(), 2 * subjectsLeft);
    // The flap's row stays current.
    QCOMPARE(Cell(Table()->currentRow(), 0), QStringLiteral("Flap"));

    // Undo brings the zone and its subjects back together.
    simulation->Undo();
    // The zone case gets its two subjects back; the other cases that reach this line never lost
    // one.
    QCOMPARE(Integrator(m_integrator)->GetSubjectIds().size(), 3);
}

void TestIntegratorDataDock::runDirectorySimulationIsReadOnly()
{
    SKelvoBenchItems second;
    const qint64 secondId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer, &second);
    // Mode 2 makes the dock show the simulation without letting it be edited: the title and the
    // row are filled in, but the widgets are disabled.
    m_bench->Simulation(secondId)->SetMode(2);
    const qint64 integrator = AddIntegrator(QStringLiteral("Seen"), secondId);
    CIntegrator *item = Integrator(integrator, secondId);
    QVERIFY(item);
    // The subject is added on the item itself, as the AddSubject helper reaches only the bench's
    // own simulation.
    const qint64 subject = item->AddSubject();
    item->SetSubjectZone(subject, second.wing);
    m_bench->Activate(1, secondId);
    QVERIFY(Open(integrator, secondId));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Integrator: Seen"));
    QCOMPARE(Table()->rowCount(), 1);
    for (const char *name : {"m_pNameE", "m_pTypeCB", "m_pSubjectTable", "m_pNDirectionEndE"})
        QVERIFY2(!Find<QWidget>(name)->isEnabled(), name);

    // Delete reaching the dock anyway changes nothing.
    m_dock->SlotDeleteItem({Table()->item(0, 0), Table()->item(0, 1)}, 0);
    // The slot was called directly with both cells of the row, past the disabled table, so the
    // dock has to refuse the deletion on its own account.
    QCOMPARE(item->GetSubjectIds(), QVector<qint64>{subject});
    QCOMPARE(m_bench->UndoCount(secondId), 0);
}

// The dock notes for each simulation which integrator it showed there. Switching to a simulation
// brings back the noted one without a double click, or an empty form when there is none.
void TestIntegratorDataDock::followsTheActiveSimulation()
{
    const qint64 secondId = m_bench->AddKelvoSimulation(CKelvoDocksBench::kSecondViewer);
    const qint64 seen = AddIntegrator(QStringLiteral("Seen"), secondId);
    auto *name = Find<QLineEdit>("m_pNameE");

    m_bench->Activate(0, m_bench->SimulationId());
    QVERIFY(Open(m_integrator));
    m_bench->Activate(1, secondId);
    // Nothing noted there: an empty, disabled form.
    QCOMPARE(name->text(), QStringLiteral("None"));
    QVERIFY(!name->isEnabled());
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Integrator: Not Selected"));
    QVERIFY(Open(seen, secondId));
    QCOMPARE(name->text(), QStringLiteral("Seen"));

    m_bench->Activate(0, m_bench->SimulationId());
    QCOMPARE(name->text(), QStringLiteral("Lift"));
    QVERIFY(name->isEnabled());
    m_bench->Activate(1, secondId);
    QCOMPARE(name->text(), QStringLiteral("Seen"));

    // Closing forgets what the simulation showed.
    QTest::mouseClick(Find<QPushButton>("m_pCloseB"), Qt::LeftButton);
    // Close forgets only the simulation that was active, here the second: going back to the first
    // still shows Lift, and the second then comes up empty with the simulation id at -1.
    QVERIFY(!m_dock->isVisible());
    m_bench->Activate(0, m_bench->SimulationId());
    QCOMPARE(name->text(), QStringLiteral("Lift"));
    m_bench->Activate(1, secondId);
    QCOMPARE(name->text(), QStringLiteral("None"));
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestIntegratorDataDock::anotherModuleCloses()
{
    QVERIFY(Open(m_integrator));
    // What the dock goes by is the module id alone.
    auto *foreign = new CTestKelvoSimulation;
    // Only the module id is changed; a dock that went by the class of the simulation would stay
    // open here.
    foreign->SetModuleId(3);
    const qint64 foreignId = m_bench->AddSimulation(foreign, {CKelvoDocksBench::kSecondViewer});
    m_bench->Activate(1, foreignId);
    QVERIFY(!m_dock->isVisible());
    QVERIFY(!m_dock->IsSimulationAvailable());
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
}

// Defines a main of its own, so this test has to be built as a separate program from the other
// dock tests.
QTEST_MAIN(TestIntegratorDataDock)
#include "tst_integratordatadock.moc"
