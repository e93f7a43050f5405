// The envelope dock on the Kelvo bench: the index box shown without a write,
// handle drags and typed indices stored whole and in order, the kill and
// revive pair, the cut list filled by drops and by the check list, the
// results-only and empty states, and the deletion of the shown envelope.

#include "kelvodocksfixture.h"

#include "modules/kelvo/docks/envelopedatadock.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "ui/dialogs/checklist.h"
#include "ui/widgets/rangesliders.h"
#include "ui/widgets/tablewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// The bench with the envelope dock registered, a plate zone of 10 x 20 x 1
// points holding an envelope with no stored bounds, and that envelope shown.
struct SEnvelopeDockScene
{
    // Builds the dock before the zone. If no zone is made, it returns with both ids still at -1,
    // so each test checks ShowPlate() before it goes through Plate().
    SEnvelopeDockScene()
    {
        dock = bench.AddDock<CEnvelopeDataDock>();
        CKelvoSimulation *simulation = bench.Simulation();
        CZone *made = KelvoFixture::AddGridZone(*simulation, QStringLiteral("Plate"), IVector3D(10, 20, 1),
                                                QString(), 0);
        if (!made)
            return;
        made->CreateSelectables(-1);
        // The scene keeps ids, not pointers; the zone is looked up again through the bench on each
        // use.
        plate = made->GetItemId();
        envelope = made->AddEnvelope(IVector3D(1, 1, 1), IVector3D(10, 20, 1), true);
    }

    // Start(), End() and Listed() use the looked-up zone without a null check, so call them only
    // once the scene is known to be complete.
    CZone *Plate() const { return bench.Item<CZone>(plate); }
    // Takes the first selectable the envelope has in the first viewer. A zone that isn't found and
    // an empty list both give null.
    CKelvoEnvelopeSelectable *EnvelopeSelectable(qint64 zoneId, qint64 envelopeId) const
    {
        const CZone *zone = bench.Item<CZone>(zoneId);
        const auto found = zone ? zone->GetEnvelopeSelectables(CKelvoDocksBench::kFirstViewer, envelopeId)
                                : QList<CKelvoEnvelopeSelectable *>();
        return found.isEmpty() ? nullptr : found.first();
    }
    // Takes the user's route to the dock: the selectable is told of a double click. True means
    // only that the notice was sent, so callers still check what the dock shows.
    bool Show(qint64 zoneId, qint64 envelopeId) const
    {
        CKelvoEnvelopeSelectable *selectable = EnvelopeSelectable(zoneId, envelopeId);
        if (!selectable)
            return false;
        selectable->NotifyDoubleClicked();
        return true;
    }
    bool ShowPlate() const { return Show(plate, envelope); }

    // Finds a widget by object name and type. findChild() gives null if either doesn't match, and
    // most callers use the result unchecked, so a widget renamed in the dock must be renamed here
    // too.
    template <typename T>
    T *Get(const char *name) const
    {
        return dock->findChild<T *>(QLatin1String(name));
    }
    QSpinBox *Box(const char *name) const { return Get<QSpinBox>(name); }
    CRangeSlider *Slider(const char *name) const { return Get<CRangeSlider>(name); }
    // Read from the zone's record, not from the widgets, so comparing these with a box or a handle
    // checks both sides of an edit.
    IVector3D Start() const { return Plate()->GetEnvelopeStart(envelope); }
    IVector3D End() const { return Plate()->GetEnvelopeEnd(envelope); }
    // Each listed item is a sub-record named by its id under the envelope's list key, so the
    // sub-record ids are the cut list as stored.
    QVector<qint64> Listed(qint64 zoneId, qint64 envelopeId) const
    {
        return bench.Item<CZone>(zoneId)->GetSubPackIds(QStringLiteral("Envelope.%1.SubjectIdList").arg(envelopeId));
    }
    // The user types a value into the spin box, as keys.
    void Type(const char *name, int value) const
    {
        QSpinBox *box = Box(name);
        box->setFocus();
        // With the old text selected, the typed digits replace it; otherwise typing 7 into a box
        // showing 10 would edit the number 10.
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        // Tab moves the focus away, which ends the edit and makes the box settle on a valid value.
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // Declared first, so the bench is built before the constructor body uses it. The scene doesn't
    // delete the dock it gets from AddDock().
    CKelvoDocksBench bench;
    CEnvelopeDataDock *dock = nullptr;
    qint64 plate = -1;
    qint64 envelope = -1;
};
} // namespace

// Each test builds its own scene, so edits, undo counts and queued answers don't carry over; the
// settings directory is what they share.
class TestEnvelopeDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void showsBoxWithoutWriting();
    void handleValuesAreTruncated();
    void handleDragThroughWindow();
    void startStopsAtEnd();
    void killAndReviveExclude();
    void drops_data();
    void drops();
    void deleteKeyRemovesCutItem();
    void modifyCutItems();
    void resultsOnlyAndEmptyKeepClose();
    void deletedEnvelopeClears();

private:
    // A member, so that the directory outlives all the tests; QTemporaryDir removes it when this
    // object is destroyed.
    QTemporaryDir m_settingsDir;
};

void TestEnvelopeDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestEnvelopeDataDock::showsBoxWithoutWriting()
{
    SEnvelopeDockScene s;
    QVERIFY(s.bench.IsValid());
    QVERIFY(s.dock);
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Envelope: Not Selected"));
    // Handles have index 0 and 1; -1 and 2 read the ends of the slider's range. The K values are
    // taken before the envelope is shown, to compare with afterwards.
    const double kMinimumBefore = s.Slider("m_pKSlider")->GetHandleValue(-1);
    const double kMaximumBefore = s.Slider("m_pKSlider")->GetHandleValue(2);
    // The saved bytes would also reveal a write that adds no undo entry, which the undo count
    // alone would miss.
    const QByteArray bytes = s.bench.SavedBytes();
    const int undo = s.bench.UndoCount();

    QVERIFY(s.ShowPlate());
    QVERIFY(s.dock->isVisible());
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Envelope: [Zone Plate]"));
    QCOMPARE(s.Get<QLabel>("m_pDimensionE")->text(), QStringLiteral("10 x 20 x 1"));
    const char *const starts[3] = {"m_pISE", "m_pJSE", "m_pKSE"};
    const char *const ends[3] = {"m_pIEE", "m_pJEE", "m_pKEE"};
    const int dims[3] = {10, 20, 1};
    // The envelope covers the whole zone, so on each axis the start is 1 and the end equals the
    // dimension, which is also the upper limit of both boxes.
    for (int axis = 0; axis < 3; ++axis) {
        QCOMPARE(s.Box(starts[axis])->value(), 1);
        QCOMPARE(s.Box(ends[axis])->value(), dims[axis]);
        QCOMPARE(s.Box(starts[axis])->maximum(), dims[axis]);
        QCOMPARE(s.Box(ends[axis])->maximum(), dims[axis]);
    }
    QCOMPARE(s.Slider("m_pISlider")->GetHandleValue(-1), 1.0);
    QCOMPARE(s.Slider("m_pISlider")->GetHandleValue(2), 10.0);
    QCOMPARE(s.Slider("m_pJSlider")->GetHandleValue(1), 20.0);
    QVERIFY(!s.Slider("m_pISlider")->IsInverted());
    // A range of 1 to 1 is no range: the K slider keeps the one it had.
    QCOMPARE(s.Slider("m_pKSlider")->GetHandleValue(-1), kMinimumBefore);
    QCOMPARE(s.Slider("m_pKSlider")->GetHandleValue(2), kMaximumBefore);
    QVERIFY(!s.Get<QCheckBox>("m_pKillRegionCB")->isChecked());
    QVERIFY(!s.Get<QCheckBox>("m_pReviveRegionCB")->isChecked());

    // Showing and refreshing write nothing.
    s.dock->SlotRefreshAll();
    // The refresh is run both ways: by calling the slot directly and through the window's signal.
    s.bench.Window().EmitRefreshDockWidgets();
    QCOMPARE(s.bench.SavedBytes(), bytes);
    QCOMPARE(s.bench.UndoCount(), undo);

    // The same envelope again only shows the dock.
    s.Box("m_pISE")->blockSignals(true);
    // With signals blocked, the 4 reaches the box but not the record, which still starts at 1.
    // Reloading the fields would put the 1 back.
    s.Box("m_pISE")->setValue(4);
    s.Box("m_pISE")->blockSignals(false);
    QVERIFY(s.ShowPlate());
    QCOMPARE(s.Box("m_pISE")->value(), 4);
}

// Emits the slider's signals directly, to hand the dock exact fractions that a mouse drag could
// not be relied on to give.
void TestEnvelopeDataDock::handleValuesAreTruncated()
{
    SEnvelopeDockScene s;
    QVERIFY(s.dock && s.ShowPlate());
    const int undo = s.bench.UndoCount();
    CRangeSlider *slider = s.Slider("m_pISlider");
    emit slider->MinValueChanged(3.7);
    QCOMPARE(s.Start().x, qint64(3));
    QCOMPARE(s.Box("m_pISE")->value(), 3);
    // The handle is put back on the whole index, 3.7 becoming 3.0, so it doesn't rest between two
    // stored values.
    QCOMPARE(slider->GetHandleValue(0), 3.0);
    // The start becomes the lower limit of the end box, which keeps the end from being typed below
    // it.
    QCOMPARE(s.Box("m_pIEE")->minimum(), 3);
    QCOMPARE(s.bench.UndoCount(), undo + 1);

    // A value that truncates to the stored one is no edit.
    emit slider->MinValueChanged(3.2);
    QCOMPARE(s.bench.UndoCount(), undo + 1);

    // Truncated, 12.9 gives 12; rounding would give 13.
    emit s.Slider("m_pJSlider")->MaxValueChanged(12.9);
    QCOMPARE(s.End().y, qint64(12));
    QCOMPARE(s.Slider("m_pJSlider")->GetHandleValue(1), 12.0);
    QCOMPARE(s.bench.UndoCount(), undo + 2);
    // The envelope's selectable follows the record.
    QCOMPARE(s.EnvelopeSelectable(s.plate, s.envelope)->GetIJKMin(), IVector3D(3, 1, 1));
    QCOMPARE(s.EnvelopeSelectable(s.plate, s.envelope)->GetIJKMax(), IVector3D(10, 12, 1));
}

// Sends real mouse events to the top-level window, so the press has to land on the handle and the
// slider works out the values itself.
void TestEnvelopeDataDock::handleDragThroughWindow()
{
    SEnvelopeDockScene s;
    QVERIFY(s.dock && s.ShowPlate());
    QWidget *top = s.dock->window();
    top->activateWindow();
    // The drag waits for an active window, and the events still pending are processed before
    // positions are read.
    QVERIFY(QTest::qWaitForWindowActive(top, 60000));
    QCoreApplication::processEvents();
    CRangeSlider *slider = s.Slider("m_pISlider");
    QList<CSliderHandle *> handles = slider->findChildren<CSliderHandle *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(handles.size(), 2);
    // Sorted by index, so that at(1) is the upper handle whatever order the children were found
    // in.
    std::sort(handles.begin(), handles.end(),
              [](const CSliderHandle *a, const CSliderHandle *b) { return a->GetIndex() < b->GetIndex(); });
    const int undo = s.bench.UndoCount();
    // The spy must exist before the press, or steps of the drag could go uncounted.
    QSignalSpy steps(slider, &CRangeSlider::MaxValueChanged);
    // The events go to the window's handle, so the grip point is mapped from the handle's
    // coordinates to the window's.
    const QPoint grip = handles.at(1)->mapTo(top, QPoint(CMultipleHandleSlider::HandleSize / 2, 8));
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, grip);
    QPoint at = grip;
    for (int step = 0; step < 6; ++step) {
        // Moves are cumulative: six steps of 9 pixels end 54 pixels left of the grip, and the
        // button is released there.
        at -= QPoint(9, 0);
        QTest::mouseMove(top->windowHandle(), at);
    }
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(!steps.isEmpty());
    // Each step stores at most one entry; record, box and handle agree.
    QVERIFY(s.bench.UndoCount() - undo <= steps.size());
    QVERIFY(s.bench.UndoCount() > undo);
    QVERIFY(s.End().x < 10);
    QVERIFY(s.End().x >= s.Start().x);
    QCOMPARE(qint64(s.Box("m_pIEE")->value()), s.End().x);
    QCOMPARE(slider->GetHandleValue(1), double(s.End().x));
    // The limit works in this direction too: a lower end lowers the highest start that can be
    // entered.
    QCOMPARE(s.Box("m_pISE")->maximum(), int(s.End().x));
}

void TestEnvelopeDataDock::startStopsAtEnd()
{
    SEnvelopeDockScene s;
    QVERIFY(s.dock && s.ShowPlate());
    const int undo = s.bench.UndoCount();
    s.Type("m_pIEE", 7);
    QCOMPARE(s.End().x, qint64(7));
    QCOMPARE(s.bench.UndoCount(), undo + 1);
    QCOMPARE(s.Box("m_pISE")->maximum(), 7);
    // Stepped up, the start box stops at the end.
    s.Type("m_pISE", 6);
    QCOMPARE(s.Start().x, qint64(6));
    QSpinBox *start = s.Box("m_pISE");
    start->setFocus();
    // The first key goes from 6 to 7; the second finds the box at its maximum and changes nothing.
    QTest::keyClick(start, Qt::Key_Up);
    QTest::keyClick(start, Qt::Key_Up);
    QCOMPARE(start->value(), 7);
    QCOMPARE(s.Start().x, qint64(7));
    // Three entries since the start: the end typed as 7, the start typed as 6, and the one
    // effective step up to 7.
    QCOMPARE(s.bench.UndoCount(), undo + 3);
    // Typed past the end, the start is refused.
    s.Type("m_pISE", 9);
    QCOMPARE(s.Start().x, qint64(7));
    // A handle dragged past the end is held there too.
    emit s.Slider("m_pISlider")->MinValueChanged(8.5);
    // 8.5 truncates to 8, still above the end at 7, so the start stays at 7 and the handle is set
    // back to it.
    QCOMPARE(s.Start().x, qint64(7));
    QCOMPARE(s.Slider("m_pISlider")->GetHandleValue(0), 7.0);
    // An end below the start is refused in the box.
    s.Type("m_pIEE", 5);
    QCOMPARE(s.End().x, qint64(7));

    // Raising the end first makes room: with the end at 9, the start of 9 refused above is
    // accepted, since start and end may be equal.
    s.Type("m_pIEE", 9);
    QCOMPARE(s.End().x, qint64(9));
    s.Type("m_pISE", 9);
    QCOMPARE(s.Start().x, qint64(9));
    QCOMPARE(s.Box("m_pIEE")->minimum(), 9);
    QVERIFY(s.Start().x <= s.End().x);
}

void TestEnvelopeDataDock::killAndReviveExclude()
{
    SEnvelopeDockScene s;
    QVERIFY(s.dock && s.ShowPlate());
    auto *kill = s.Get<QCheckBox>("m_pKillRegionCB");
    auto *revive = s.Get<QCheckBox>("m_pReviveRegionCB");
    const QString key = QStringLiteral("Envelope.%1.Usage").arg(s.envelope);
    const int undo = s.bench.UndoCount();
    QTest::mouseClick(revive, Qt::LeftButton);
    QCOMPARE(s.Plate()->GetEnvelopeUsage(s.envelope), qint64(2));
    // Kill is clicked while revive is still checked. The switch from 2 to 1 has to be a single
    // entry, so two clicks give two entries, without a separate one for clearing revive.
    QTest::mouseClick(kill, Qt::LeftButton);
    QCOMPARE(s.Plate()->GetEnvelopeUsage(s.envelope), qint64(1));
    QVERIFY(kill->isChecked());
    QVERIFY(!revive->isChecked());
    QCOMPARE(s.bench.UndoCount(), undo + 2);
    QTest::mouseClick(kill, Qt::LeftButton);
    QVERIFY(!kill->isChecked() && !revive->isChecked());
    QCOMPARE(s.Plate()->GetEnvelopeUsage(s.envelope), qint64(0));
    // 0 stays in the record.
    QCOMPARE(s.Plate()->GetInt64(key, 999999), qint64(0));
    QCOMPARE(s.bench.UndoCount(), undo + 3);
}

void TestEnvelopeDataDock::drops_data()
{
    // Items are named by the keys of the id map in drops(), separated by spaces. The undo steps
    // count the tested drop alone.
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<int>("undoSteps");
    QTest::newRow("own zone") << "plate" << "" << 0;
    QTest::newRow("phantom") << "phantom" << "" << 0;
    QTest::newRow("body and formation") << "body formation" << "body formation" << 1;
    // The envelope's own zone is left out, but the rest of the same drop is still listed, in one
    // entry.
    QTest::newRow("zone among others") << "plate wing body" << "wing body" << 1;
    QTest::newRow("already listed") << "body" << "body" << 0;
}

void TestEnvelopeDataDock::drops()
{
    QFETCH(QString, dropped);
    QFETCH(QString, listed);
    QFETCH(int, undoSteps);
    SEnvelopeDockScene s;
    QVERIFY(s.dock && s.ShowPlate());
    const SKelvoBenchItems &items = s.bench.Items();
    // value() returns 0 for an unknown key, so a name misspelt in the data rows would become id 0
    // without an error here.
    const QMap<QString, qint64> ids{{QStringLiteral("plate"), s.plate},
                                    {QStringLiteral("wing"), items.wing},
                                    {QStringLiteral("body"), items.body},
                                    {QStringLiteral("formation"), items.formation},
                                    {QStringLiteral("phantom"), items.phantoms[0]}};
    auto *table = s.Get<CTableWidget>("m_pCutHolesTable");
    // The first drop is made before the undo count is read, so only the repeated one is measured.
    // The tag must match the row's name in drops_data(), or this setup is skipped.
    if (QTest::currentDataTag() == QByteArray("already listed"))
        QVERIFY(CKelvoDocksBench::Drop(*table, s.bench.ItemPanelBytes({items.body})));
    const int undo = s.bench.UndoCount();
    QVector<qint64> droppedIds;
    for (const QString &name : dropped.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        droppedIds.append(ids.value(name));
    CKelvoDocksBench::Drop(*table, s.bench.ItemPanelBytes(droppedIds));
    QVector<qint64> expected;
    for (const QString &name : listed.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected.append(ids.value(name));
    QVector<qint64> stored = s.Listed(s.plate, s.envelope);
    // Both sides are sorted because the order of the list isn't part of this check, only its
    // contents.
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(stored, expected);
    QCOMPARE(s.bench.UndoCount(), undo + undoSteps);
    QCOMPARE(table->rowCount(), expected.size());
    // The dock's own ids are compared as well, so the table and the record can't drift apart
    // unnoticed.
    QVector<qint64> shown = s.dock->GetCutIds();
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, expected);
}

void TestEnvelopeDataDock::deleteKeyRemovesCutItem()
{
    SEnvelopeDockScene s;
    QVERIFY(s.dock && s.ShowPlate());
    const SKelvoBenchItems &items = s.bench.Items();
    auto *table = s.Get<CTableWidget>("m_pCutHolesTable");
    QVERIFY(CKelvoDocksBench::Drop(*table, s.bench.ItemPanelBytes({items.body, items.formation})));
    QCOMPARE(table->rowCount(), 2);
    const int undo = s.bench.UndoCount();
    // The row is found through its cell: sorting may have moved it.
    const int row = table->item(0, 0)->text() == QStringLiteral("Fuselage") ? 0 : 1;
    table->setFocus();
    // Focus, current cell and selection are all set first, so that the Delete key acts on this
    // row.
    table->setCurrentCell(row, 0);
    table->item(row, 0)->setSelected(true);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(s.Listed(s.plate, s.envelope), QVector<qint64>{items.formation});
    // The removed entry leaves no empty sub-record behind.
    QVERIFY(!s.Plate()->GetSubPackIds(QStringLiteral("Envelope.%1.SubjectIdList").arg(s.envelope)).contains(items.body));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(s.bench.UndoCount(), undo + 1);
}

// The menu and dialog answers are queued first, because the runner uses them up while
// SlotMouseRelease() is still running.
void TestEnvelopeDataDock::modifyCutItems()
{
    SEnvelopeDockScene s;
    QVERIFY(s.dock && s.ShowPlate());
    const SKelvoBenchItems &items = s.bench.Items();
    auto *table = s.Get<CTableWidget>("m_pCutHolesTable");
    QVERIFY(CKelvoDocksBench::Drop(*table, s.bench.ItemPanelBytes({items.formation})));
    const int undo = s.bench.UndoCount();

    QStringList kinds;
    bool plateDisabled = false;
    bool formationChecked = false;
    s.bench.Runner().QueueMenuEntry(QStringLiteral("Modify Cut Items"));
    // Captures by reference, which holds because the dialog runs inside this function, while the
    // locals still exist.
    s.bench.Runner().QueueDialog([&](QDialog &dialog) {
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        // Without a tree the dialog is rejected and no kinds are collected, so the size check
        // below fails instead of a null pointer being used.
        if (!tree)
            return int(QDialog::Rejected);
        for (int n = 0; n < tree->topLevelItemCount(); ++n) {
            QTreeWidgetItem *kind = tree->topLevelItem(n);
            kinds.append(kind->text(0));
            for (int c = 0; c < kind->childCount(); ++c) {
                QTreeWidgetItem *row = kind->child(c);
                // Only the text up to the first space is compared, so whatever follows the name in
                // a row doesn't matter.
                if (row->text(0).section(QLatin1Char(' '), 0, 0) == QStringLiteral("Plate"))
                    plateDisabled = !row->flags().testFlag(Qt::ItemIsEnabled);
                // The check state has to be read before the same row is unticked further down, or
                // it would always be seen as unchecked.
                if (row->text(0).section(QLatin1Char(' '), 0, 0) == QStringLiteral("Group"))
                    formationChecked = row->checkState(0) == Qt::Checked;
                // The user ticks the wing and unticks the formation.
                if (row->text(0).section(QLatin1Char(' '), 0, 0) == QStringLiteral("Wing"))
                    row->setCheckState(0, Qt::Checked);
                if (row->text(0).section(QLatin1Char(' '), 0, 0) == QStringLiteral("Group"))
                    row->setCheckState(0, Qt::Unchecked);
            }
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    s.dock->SlotMouseRelease(Qt::RightButton, 0);
    // No pending steps means that both the menu and the dialog really opened.
    QCOMPARE(s.bench.Runner().PendingSteps(), 0);
    QCOMPARE(kinds.size(), 3);
    QVERIFY(plateDisabled);
    QVERIFY(formationChecked);
    // Ticking the wing and unticking the formation swap the list's contents in one edit, so a
    // single undo entry is expected.
    QCOMPARE(s.Listed(s.plate, s.envelope), QVector<qint64>{items.wing});
    QCOMPARE(s.bench.UndoCount(), undo + 1);
    QCOMPARE(s.dock->GetCutIds(), QVector<qint64>{items.wing});

    // Cancelled, nothing changes.
    s.bench.Runner().QueueMenuEntry(QStringLiteral("Modify Cut Items"));
    s.bench.Runner().QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    s.dock->SlotMouseRelease(Qt::RightButton, 0);
    QCOMPARE(s.Listed(s.plate, s.envelope), QVector<qint64>{items.wing});
    QCOMPARE(s.bench.UndoCount(), undo + 1);
    // The menu offers both; "Select Items" waits for a selected cell.
    QVERIFY(s.bench.Runner().Transcript().contains(QStringLiteral("menu: Select Items|Modify Cut Items")));
    QVERIFY(!s.dock->findChild<QAction *>(QStringLiteral("actionSelect_Items"))->isEnabled());
}

void TestEnvelopeDataDock::resultsOnlyAndEmptyKeepClose()
{
    SEnvelopeDockScene s;
    QVERIFY(s.dock);
    // No envelope has been shown yet, so the test opens the dock itself.
    s.dock->show();
    auto *close = s.Get<QPushButton>("m_pCloseB");
    // Empty: nothing to edit, but the dock can be closed.
    QVERIFY(!s.Box("m_pISE")->isEnabled());
    QVERIFY(close->isEnabled());

    // In this mode the dock still fills its fields from the envelope, but the editing widgets are
    // disabled.
    s.bench.Simulation()->SetMode(CKelvoSimulation::kAnalysisMode);
    QVERIFY(s.ShowPlate());
    QCOMPARE(s.Get<QLabel>("m_pDimensionE")->text(), QStringLiteral("10 x 20 x 1"));
    QCOMPARE(s.Box("m_pJEE")->value(), 20);
    for (const char *name : {"m_pISE", "m_pJEE", "m_pKillRegionCB", "m_pCutHolesTable", "m_pISlider"})
        QVERIFY2(!s.Get<QWidget>(name)->isEnabled(), name);
    QVERIFY(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!s.dock->isVisible());
    // Closing also lets go of the simulation, not just the window.
    QCOMPARE(s.dock->GetSimulationId(), qint64(-1));
}

void TestEnvelopeDataDock::deletedEnvelopeClears()
{
    SEnvelopeDockScene s;
    QVERIFY(s.dock && s.ShowPlate());
    QVERIFY(s.Get<CTableWidget>("m_pCutHolesTable")->isEnabled());
    // Removed through the zone, not the dock, so the dock has to notice by itself. From here on
    // the scene's envelope id names nothing.
    s.Plate()->RemoveEnvelope(s.envelope);
    QCOMPARE(s.dock->GetEnvelopeId(), qint64(-1));
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Envelope: Not Selected"));
    QVERIFY(s.Get<QLabel>("m_pDimensionE")->text().isEmpty());
    QVERIFY(!s.Box("m_pISE")->isEnabled());
    // Back in the simulation later, the dock remembers nothing there.
    s.dock->SetActiveSimulation(CKelvoDocksBench::kFirstViewer, s.bench.SimulationId());
    QCOMPARE(s.dock->GetEnvelopeId(), qint64(-1));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class.
QTEST_MAIN(TestEnvelopeDataDock)
#include "tst_envelopedatadock.moc"
