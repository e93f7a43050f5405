// The forcing dock on the Kelvo bench: the record values of several items
// with their "-Multiple-" states, each side's face directions and ranges
// shown clamped without a write, zone choice, swap, the look of each side in
// the active view, the results-only state and the range edits, each one undo
// step.

#include "kelvodocksfixture.h"

#include "drawables/surfacedrawable.h"
#include "modules/kelvo/docks/forcingdatadock.h"
#include "modules/kelvo/selectables/kelvoforcingselectable.h"
#include "ui/widgets/rangesliders.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace
{
// The bench with the forcing dock, a block zone of (10, 20, 30) points and a
// second forcing; the bench's forcing keeps the block on its Imax face.
struct SForcingDockScene
{
    // Builds the scene on the bench in a fixed order: the dock, the block zone, the second
    // forcing, then both sides of the first forcing. If the zone cannot be made, block and other
    // stay -1.
    SForcingDockScene()
    {
        dock = bench.AddDock<CForcingDataDock>();
        CKelvoSimulation *simulation = bench.Simulation();
        CZone *made = KelvoFixture::AddGridZone(*simulation, QStringLiteral("Block"), IVector3D(10, 20, 30),
                                                QString(), 0);
        if (!made)
            return;
        // The block needs a selectable of its own, since a later test puts it among the
        // double-clicked items.
        made->CreateSelectables(-1);
        block = made->GetItemId();
        other = simulation->CreateItem(CKelvoItem::kForcingKind, -1, true, -1, -1, 0);
        if (CItem *item = simulation->GetItem(other, -1))
            item->SetNamePart(QStringLiteral("Gap2"), 0);
        CForcing *first = Forcing();
        // Side 0 lies on face 1, Imax, of the block, with the range running over all of its 10 x
        // 20 x 30 points.
        first->SetZone(0, block, 1, IVector3D(1, 1, 1), IVector3D(10, 20, 30));
        first->SetZone(1, bench.Items().flap, 4, IVector3D(1, 1, 1), IVector3D(2, 3, 2));
    }

    // -1 stands for the bench's own forcing, so the loops over {-1, other} reach both. Looked up
    // on each call, because an undo or a removal may end the life of an earlier pointer.
    CForcing *Forcing(qint64 id = -1) const { return bench.Item<CForcing>(id == -1 ? bench.Items().forcing : id); }
    // Gives the selectable in the first viewer, or null when the forcing is gone.
    ISelectable *SelectableOf(qint64 id) const
    {
        const CForcing *forcing = Forcing(id);
        return forcing ? forcing->GetSelectable(CKelvoDocksBench::kFirstViewer) : nullptr;
    }
    bool ShowFirst() const { return bench.DoubleClick(bench.Items().forcing); }
    // Calls the dock's slot directly with both selectables in one list, whereas ShowFirst() goes
    // through the bench's double-click on one item. False when either selectable is missing.
    bool ShowBoth() const
    {
        ISelectable *a = SelectableOf(-1);
        ISelectable *b = SelectableOf(other);
        if (!a || !b)
            return false;
        dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{a, b});
        return true;
    }
    // Null for an unknown object name or another widget class; the callers use the result
    // directly.
    template <typename T>
    T *Get(const char *name) const
    {
        return dock->findChild<T *>(QLatin1String(name));
    }
    QSpinBox *Box(const char *name) const { return Get<QSpinBox>(name); }
    // Replaces the whole content of a spin box or line edit as a user would and commits it with
    // Return. The Backspace comes first so that an empty text works too: with "" no key is typed,
    // and the selected old content is still removed.
    void TypeInto(QWidget *widget, const QString &text) const
    {
        widget->setFocus();
        if (auto *box = qobject_cast<QAbstractSpinBox *>(widget))
            box->selectAll();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->selectAll();
        QTest::keyClick(widget, Qt::Key_Backspace);
        QTest::keyClicks(widget, text);
        QTest::keyClick(widget, Qt::Key_Return);
    }

    // Declared first and so destroyed last, after the members that refer to it.
    CKelvoDocksBench bench;
    CForcingDataDock *dock = nullptr;
    qint64 block = -1;
    qint64 other = -1;
};
} // namespace

// Each test builds its own scene, sets up the records, then opens the dock with ShowFirst() or
// ShowBoth(). Edits go through the widgets and are checked in the record, in the widgets and by
// the undo count. Tests of mere showing also compare the saved bytes, which would reveal a write
// even if it made no undo step.
class TestForcingDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void severalItems();
    void commonValues_data();
    void commonValues();
    void differingPrioritiesWriteNothing();
    void faceDirections_data();
    void faceDirections();
    void showingClampsWithoutWriting_data();
    void showingClampsWithoutWriting();
    void rangeEdits();
    void chooseZone();
    void swapSides();
    void sideLook();
    void resultsOnly();
    void deletionAndMixedClicks();

private:
    QTemporaryDir m_settingsDir;
};

void TestForcingDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestForcingDataDock::severalItems()
{
    SForcingDockScene s;
    QVERIFY(s.bench.IsValid());
    QVERIFY(s.dock);
    QCOMPARE(s.dock->windowTitle(), QStringLiteral("Force Overlap"));
    QVERIFY(s.ShowBoth());
    QVERIFY(s.dock->isVisible());
    QCOMPARE(s.dock->GetItemIds().size(), 2);
    // With two items the dock does not pick one of them: both sides read as empty and are
    // disabled, even where a single forcing has a zone.
    for (const char *name : {"m_pName1TB", "m_pName2TB"}) {
        QCOMPARE(s.Get<QToolButton>(name)->text(), QStringLiteral("None"));
        QVERIFY(!s.Get<QToolButton>(name)->isEnabled());
    }
    for (const char *name : {"m_pFace1CB", "m_pFace2CB"}) {
        QCOMPARE(s.Get<QComboBox>(name)->currentIndex(), -1);
        QVERIFY(!s.Get<QComboBox>(name)->isEnabled());
    }
    for (const char *name : {"m_pMDirectionStart1E", "m_pMDirectionEnd1E", "m_pNDirectionEnd2E"}) {
        QCOMPARE(s.Box(name)->value(), 1);
        QVERIFY(!s.Box(name)->isEnabled());
    }
    QVERIFY(!s.Get<CRangeSlider>("m_pMDirection1Slider")->isEnabled());
    // The button stays enabled with two items; the click itself has to do nothing, as checked at
    // the end.
    QVERIFY(s.Get<QPushButton>("m_pSwapB")->isEnabled());

    // The four values edit every item, one step each.
    const int undo = s.bench.UndoCount();
    s.TypeInto(s.Box("m_pPriorityE"), QStringLiteral("5"));
    s.Box("m_pLogiE")->setValue(3);
    s.Get<QComboBox>("m_pOverlapMethodCB")->setCurrentIndex(3);
    s.TypeInto(s.Get<QLineEdit>("m_pLmaxE"), QStringLiteral("0.25"));
    // Both records must carry the new values, yet the count rises by 4 and not by 8: one step per
    // edit, whatever the number of items.
    for (const qint64 id : {qint64(-1), s.other}) {
        QCOMPARE(s.Forcing(id)->GetPriority(), qint64(5));
        QCOMPARE(s.Forcing(id)->GetLogi(), qint64(3));
        QCOMPARE(s.Forcing(id)->GetOverlapMethod(), qint64(3));
        QCOMPARE(s.Forcing(id)->GetLmax(), 0.25);
    }
    QCOMPARE(s.bench.UndoCount(), undo + 4);
    // Swap needs a single item.
    QTest::mouseClick(s.Get<QPushButton>("m_pSwapB"), Qt::LeftButton);
    QCOMPARE(s.Forcing()->GetZoneId(0), s.block);
    QCOMPARE(s.bench.UndoCount(), undo + 4);
}

// Differing values show up in two ways: the Lmax field reads "-Multiple-", while the method and
// Logi fall back to "None". An unset Lmax beside 0.5 counts as a difference; two unset ones agree
// and leave the field empty.
void TestForcingDataDock::commonValues_data()
{
    QTest::addColumn<double>("firstLmax");
    QTest::addColumn<double>("secondLmax");
    QTest::addColumn<QString>("lmaxText");
    QTest::addColumn<qint64>("secondMethod");
    QTest::addColumn<QString>("methodText");
    QTest::addColumn<qint64>("secondLogi");
    QTest::addColumn<QString>("logiText");
    const double unset = CForcing::kLmaxUnset;
    QTest::newRow("all agree") << 0.5 << 0.5 << "0.5" << qint64(1) << "Overlap" << qint64(4) << "4";
    QTest::newRow("one unset") << 0.5 << unset << "-Multiple-" << qint64(3) << "None" << qint64(7) << "None";
    QTest::newRow("both unset") << unset << unset << "" << qint64(1) << "Overlap" << qint64(4) << "4";
    // NaN compares unequal to everything, itself included, so this row must end up as a
    // difference.
    QTest::newRow("not a number") << double(NAN) << 0.5 << "-Multiple-" << qint64(1) << "Overlap" << qint64(4)
                                  << "4";
}

void TestForcingDataDock::commonValues()
{
    QFETCH(double, firstLmax);
    QFETCH(double, secondLmax);
    QFETCH(QString, lmaxText);
    QFETCH(qint64, secondMethod);
    QFETCH(QString, methodText);
    QFETCH(qint64, secondLogi);
    QFETCH(QString, logiText);
    SForcingDockScene s;
    QVERIFY(s.dock);
    // The values go straight into the records before the dock opens, so the dock has to read them
    // when it is shown.
    s.Forcing()->SetLmax(firstLmax);
    s.Forcing(s.other)->SetLmax(secondLmax);
    s.Forcing()->SetOverlapMethod(1);
    s.Forcing(s.other)->SetOverlapMethod(secondMethod);
    s.Forcing()->SetLogi(4);
    s.Forcing(s.other)->SetLogi(secondLogi);
    QVERIFY(s.ShowBoth());
    auto *lmax = s.Get<QLineEdit>("m_pLmaxE");
    QCOMPARE(lmax->text(), lmaxText);
    // The placeholder tells an unset Lmax, shown as empty text, from the text "-Multiple-".
    QCOMPARE(lmax->placeholderText(), QStringLiteral("Default"));
    QCOMPARE(s.Get<QComboBox>("m_pOverlapMethodCB")->currentText(), methodText);
    QCOMPARE(s.Box("m_pLogiE")->text(), logiText);

    // "-Multiple-" is no number: leaving the field writes nothing.
    const int undo = s.bench.UndoCount();
    if (lmaxText == QStringLiteral("-Multiple-")) {
        lmax->setFocus();
        QTest::keyClick(lmax, Qt::Key_Return);
        QCOMPARE(s.bench.UndoCount(), undo);
    }
    // An empty field unsets both, which removes the key.
    s.TypeInto(lmax, QString());
    // The fallback -7.0 comes back only if the key is absent. Reading through GetLmax() could not
    // tell a removed key from a stored unset value.
    QCOMPARE(s.Forcing()->GetDouble(QStringLiteral("Lmax"), -7.0), -7.0);
    QCOMPARE(s.Forcing(s.other)->GetDouble(QStringLiteral("Lmax"), -7.0), -7.0);
    // Clearing the field costs one step for both records, except when both were unset already:
    // then there is nothing to remove and no step.
    QCOMPARE(s.bench.UndoCount(), undo + (firstLmax == CForcing::kLmaxUnset && secondLmax == firstLmax ? 0 : 1));
}

void TestForcingDataDock::differingPrioritiesWriteNothing()
{
    SForcingDockScene s;
    QVERIFY(s.dock);
    s.Forcing()->SetPriority(2);
    s.Forcing(s.other)->SetPriority(7);
    QVERIFY(s.ShowBoth());
    QSpinBox *priority = s.Box("m_pPriorityE");
    QCOMPARE(priority->text(), QStringLiteral("-Multiple-"));
    const QByteArray bytes = s.bench.SavedBytes();
    const int undo = s.bench.UndoCount();
    // Passing through the box writes nothing.
    QSignalSpy finished(priority, &QSpinBox::editingFinished);
    priority->setFocus();
    QTest::keyClick(priority, Qt::Key_Return);
    // Proves that Return did emit the signal, so the unchanged count and bytes come from the
    // dock's handling and not from a key that went nowhere.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(s.bench.UndoCount(), undo);
    QCOMPARE(s.bench.SavedBytes(), bytes);
    QCOMPARE(s.Forcing()->GetPriority(), qint64(2));
    // A value typed in is written to both; 0 removes the key.
    s.TypeInto(priority, QStringLiteral("0"));
    QCOMPARE(s.Forcing()->GetPriority(), qint64(0));
    QCOMPARE(s.Forcing(s.other)->GetPriority(), qint64(0));
    // Both records, 2 and 7, go to 0 in a single step.
    QCOMPARE(s.bench.UndoCount(), undo + 1);
    QCOMPARE(priority->text(), QStringLiteral("0"));
}

// The two directions follow the face's axis in the cycle I, J, K: a J face has M = K and N = I.
// With the block's 10 x 20 x 30 points that gives sizes of 30 and 10. The min and max faces of an
// axis share their directions.
void TestForcingDataDock::faceDirections_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("n");
    QTest::addColumn<int>("mSize");
    QTest::addColumn<int>("nSize");
    QTest::newRow("Imin") << 0 << "J" << "K" << 20 << 30;
    QTest::newRow("Imax") << 1 << "J" << "K" << 20 << 30;
    QTest::newRow("Jmin") << 2 << "K" << "I" << 30 << 10;
    QTest::newRow("Jmax") << 3 << "K" << "I" << 30 << 10;
    QTest::newRow("Kmin") << 4 << "I" << "J" << 10 << 20;
    QTest::newRow("Kmax") << 5 << "I" << "J" << 10 << 20;
}

void TestForcingDataDock::faceDirections()
{
    QFETCH(int, face);
    QFETCH(QString, m);
    QFETCH(QString, n);
    QFETCH(int, mSize);
    QFETCH(int, nSize);
    SForcingDockScene s;
    QVERIFY(s.dock && s.ShowFirst());
    const int undo = s.bench.UndoCount();
    s.Get<QComboBox>("m_pFace1CB")->setCurrentIndex(face);
    QCOMPARE(s.Forcing()->GetZoneFace(0), qint64(face));
    // The scene starts on Imax, so choosing face 1 again changes nothing and must not cost a step.
    QCOMPARE(s.bench.UndoCount(), undo + (face == 1 ? 0 : 1));
    QCOMPARE(s.Get<QLabel>("m_pMDirection1T")->text(), m);
    QCOMPARE(s.Get<QLabel>("m_pNDirection1T")->text(), n);
    QCOMPARE(s.Box("m_pMDirectionEnd1E")->maximum(), mSize);
    // The range covers the full face after each choice, so the end box shows the size of the new N
    // direction.
    QCOMPARE(s.Box("m_pNDirectionEnd1E")->value(), nSize);
    QCOMPARE(s.Get<CRangeSlider>("m_pMDirection1Slider")->GetHandleValue(2), double(mSize));
    QCOMPARE(s.Get<CRangeSlider>("m_pNDirection1Slider")->GetHandleValue(1), double(nSize));
    QCOMPARE(s.Get<QToolButton>("m_pName1TB")->text(), QStringLiteral("Block"));
    QCOMPARE(s.Get<QToolButton>("m_pName2TB")->text(), QStringLiteral("Flap"));
}

// The M range is J, as the face is Imax. In the first row J runs from 22 to 25 on a zone with 20
// points, so both ends show 20. A zone without grid shows an end of 0, and a missing zone shows 1
// with the boxes disabled.
void TestForcingDataDock::showingClampsWithoutWriting_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<IVector3D>("minimum");
    QTest::addColumn<IVector3D>("maximum");
    QTest::addColumn<int>("shownJEnd");
    QTest::addColumn<int>("shownJStart");
    QTest::newRow("end beyond the zone") << "block" << IVector3D(1, 22, 1) << IVector3D(10, 25, 30) << 20 << 20;
    QTest::newRow("zone without grid") << "empty" << IVector3D(1, 3, 2) << IVector3D(10, 5, 6) << 0 << 0;
    QTest::newRow("missing zone") << "missing" << IVector3D(1, 3, 2) << IVector3D(10, 5, 6) << 1 << 1;
}

void TestForcingDataDock::showingClampsWithoutWriting()
{
    QFETCH(QString, zone);
    QFETCH(IVector3D, minimum);
    QFETCH(IVector3D, maximum);
    QFETCH(int, shownJEnd);
    QFETCH(int, shownJStart);
    SForcingDockScene s;
    QVERIFY(s.dock);
    CForcing *forcing = s.Forcing();
    qint64 zoneId = s.block;
    if (zone == QStringLiteral("empty")) {
        CZone *empty = KelvoFixture::AddGridZone(*s.bench.Simulation(), QStringLiteral("Empty"), IVector3D(0, 0, 0),
                                                 QString(), 0);
        QVERIFY(empty);
        zoneId = empty->GetItemId();
    } else if (zone == QStringLiteral("missing")) {
        // An id that no item in the scene has, so the forcing refers to a zone that cannot be
        // found.
        zoneId = 4242;
    }
    forcing->SetZoneKeepFace(0, s.bench.Items().wing);
    forcing->SetZone(0, zoneId, 1, minimum, maximum);
    forcing->SetZoneRange(0, minimum, maximum);
    QCOMPARE(forcing->GetZoneId(0), zoneId);
    // The out-of-range record is complete by now. The snapshot has to follow the last setter and
    // precede the showing.
    const QByteArray bytes = s.bench.SavedBytes();
    const int undo = s.bench.UndoCount();
    QVERIFY(s.ShowFirst());
    // Opening and the two refresh slots are separate ways to fill the widgets, and none of them
    // may write the clamped numbers back.
    s.dock->SlotRefreshAll();
    s.dock->SlotRefreshZones();
    // Shown clamped (M is J on face Imax), stored as it was.
    QCOMPARE(s.Box("m_pMDirectionEnd1E")->value(), shownJEnd);
    // The start box does not go below 1, so the expected 0 of the gridless zone is shown as 1
    // while its end box shows 0.
    QCOMPARE(s.Box("m_pMDirectionStart1E")->value(), qMax(1, shownJStart));
    QCOMPARE(forcing->GetZoneIJKMin(0), minimum);
    QCOMPARE(forcing->GetZoneIJKMax(0), maximum);
    QCOMPARE(s.bench.SavedBytes(), bytes);
    QCOMPARE(s.bench.UndoCount(), undo);
    // Only a missing zone locks the range boxes; a zone without grid keeps them enabled.
    QCOMPARE(s.Box("m_pMDirectionEnd1E")->isEnabled(), zone != QStringLiteral("missing"));
}

void TestForcingDataDock::rangeEdits()
{
    SForcingDockScene s;
    QVERIFY(s.dock && s.ShowFirst());
    const int undo = s.bench.UndoCount();
    // Face Imax: M is J, N is K.
    emit s.Get<CRangeSlider>("m_pMDirection1Slider")->MinValueChanged(3.7);
    // The slider's 3.7 is cut to 3, not rounded to 4, and lands in J, the second index.
    QCOMPARE(s.Forcing()->GetZoneIJKMin(0), IVector3D(1, 3, 1));
    QCOMPARE(s.Box("m_pMDirectionStart1E")->value(), 3);
    // The handle is put back on the stored whole number instead of staying at 3.7.
    QCOMPARE(s.Get<CRangeSlider>("m_pMDirection1Slider")->GetHandleValue(0), 3.0);
    // The end box takes the start as its lower limit, so a typed range cannot turn round.
    QCOMPARE(s.Box("m_pMDirectionEnd1E")->minimum(), 3);
    QCOMPARE(s.bench.UndoCount(), undo + 1);
    // The selectable follows.
    auto *selectable = dynamic_cast<CKelvoForcingSelectable *>(s.SelectableOf(-1));
    QVERIFY(selectable);
    QCOMPARE(selectable->GetIJKMin(0), IVector3D(1, 3, 1));

    // Keys: one step per key.
    QSpinBox *nEnd = s.Box("m_pNDirectionEnd1E");
    nEnd->setFocus();
    QTest::keyClick(nEnd, Qt::Key_Down);
    QTest::keyClick(nEnd, Qt::Key_Down);
    // N is K here: two presses take its end from 30 to 28 and leave J alone.
    QCOMPARE(s.Forcing()->GetZoneIJKMax(0), IVector3D(10, 20, 28));
    // One step from the slider and two from the keys.
    QCOMPARE(s.bench.UndoCount(), undo + 3);
    QCOMPARE(s.Get<CRangeSlider>("m_pNDirection1Slider")->GetHandleValue(1), 28.0);
    // A start handle dragged past its end stops at the end.
    emit s.Get<CRangeSlider>("m_pNDirection1Slider")->MinValueChanged(29.0);
    // The drag asks for 29 but the end is 28 by now, so 28 is stored and the range is a single
    // index.
    QCOMPARE(s.Forcing()->GetZoneIJKMin(0).z, qint64(28));
    // Side 1 on Kmin: M is I.
    emit s.Get<CRangeSlider>("m_pMDirection2Slider")->MaxValueChanged(1.9);
    QCOMPARE(s.Forcing()->GetZoneIJKMax(1), IVector3D(1, 3, 2));

    // A refresh of this state writes nothing.
    const QByteArray bytes = s.bench.SavedBytes();
    const int after = s.bench.UndoCount();
    s.bench.Window().EmitRefreshDockWidgets();
    s.dock->SlotRefreshZones();
    QCOMPARE(s.bench.SavedBytes(), bytes);
    QCOMPARE(s.bench.UndoCount(), after);
}

void TestForcingDataDock::chooseZone()
{
    SForcingDockScene s;
    QVERIFY(s.dock && s.ShowFirst());
    // Scripts one run of the zone dialog for side 2 and returns its title. The handler is queued
    // before the action is triggered and runs inside trigger(), which is why it may write to the
    // local title by reference.
    const auto choose = [&s](const QString &name, bool accept) {
        QString title;
        s.bench.Runner().QueueDialog([&title, name, accept](QDialog &dialog) {
            title = dialog.windowTitle();
            auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
            for (int row = 0; table && row < table->rowCount(); ++row) {
                // Rows are found by the zone name in column 0, so the order of the table does not
                // matter.
                if (table->item(row, 0)->text() == name)
                    table->selectRow(row);
            }
            const char *button = accept ? "m_pOKB" : "m_pCancelB";
            QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        s.Get<QAction>("actionChoose2")->trigger();
        return title;
    };
    const int undo = s.bench.UndoCount();
    const QByteArray bytes = s.bench.SavedBytes();
    // The side's own zone: nothing but the names.
    QCOMPARE(choose(QStringLiteral("Flap"), true), QStringLiteral("Choose zone to remove"));
    QCOMPARE(s.bench.UndoCount(), undo);
    QCOMPARE(s.bench.SavedBytes(), bytes);
    // Cancelled: nothing.
    choose(QStringLiteral("Wing"), false);
    // The cancelled run had selected the Wing row, so an unchanged id shows that the selection
    // alone is not taken.
    QCOMPARE(s.Forcing()->GetZoneId(1), s.bench.Items().flap);

    // Narrows the range first. After the undo the test can then tell the earlier range from a full
    // one that was merely set anew.
    s.Forcing()->SetZoneRange(1, IVector3D(1, 2, 2), IVector3D(2, 3, 2));
    // Counted again here, so the narrowing above does not enter into the one step expected of the
    // choice.
    const int before = s.bench.UndoCount();
    choose(QStringLiteral("Wing"), true);
    QCOMPARE(s.Forcing()->GetZoneId(1), s.bench.Items().wing);
    QCOMPARE(s.Forcing()->GetZoneFace(1), qint64(4));
    // The narrowed range belonged to the flap and is not carried over: it is replaced by one for
    // the new zone, while the face stays at Kmin.
    QCOMPARE(s.Forcing()->GetZoneIJKMin(1), IVector3D(1, 1, 1));
    QCOMPARE(s.Forcing()->GetZoneIJKMax(1), IVector3D(3, 4, 2));
    QCOMPARE(s.Get<QToolButton>("m_pName2TB")->text(), QStringLiteral("Wing"));
    // On Kmin the N direction is J, so the end box shows the 4 of (3, 4, 2).
    QCOMPARE(s.Box("m_pNDirectionEnd2E")->value(), 4);
    QCOMPARE(s.bench.UndoCount(), before + 1);
    // One undo brings back zone and range together.
    s.bench.Simulation()->Undo();
    // Fetched again instead of reusing an earlier pointer, as the undo may have replaced the item.
    const CForcing *restored = s.Forcing();
    QVERIFY(restored);
    QCOMPARE(restored->GetZoneId(1), s.bench.Items().flap);
    QCOMPARE(restored->GetZoneIJKMin(1), IVector3D(1, 2, 2));
    QCOMPARE(restored->GetZoneIJKMax(1), IVector3D(2, 3, 2));
}

// Zone and face move together: the block takes its Imax face from side 0 to side 1, and the dock
// shows the new sides at once. The exchange is one undo step.
void TestForcingDataDock::swapSides()
{
    SForcingDockScene s;
    QVERIFY(s.dock && s.ShowFirst());
    const int undo = s.bench.UndoCount();
    QTest::mouseClick(s.Get<QPushButton>("m_pSwapB"), Qt::LeftButton);
    QCOMPARE(s.Forcing()->GetZoneId(0), s.bench.Items().flap);
    QCOMPARE(s.Forcing()->GetZoneId(1), s.block);
    QCOMPARE(s.Forcing()->GetZoneFace(1), qint64(1));
    QCOMPARE(s.Get<QToolButton>("m_pName1TB")->text(), QStringLiteral("Flap"));
    QCOMPARE(s.Get<QComboBox>("m_pFace2CB")->currentIndex(), 1);
    QCOMPARE(s.bench.UndoCount(), undo + 1);
}

void TestForcingDataDock::sideLook()
{
    SForcingDockScene s;
    QVERIFY(s.dock && s.ShowFirst());
    auto *selectable = dynamic_cast<CKelvoForcingSelectable *>(s.SelectableOf(-1));
    QVERIFY(selectable);
    // Set inside the dialog handler, because the dialog exists only while the click below is
    // running.
    bool nativeOff = false;
    s.bench.Runner().QueueDialog([&nativeOff](QDialog &dialog) {
        auto *colours = qobject_cast<QColorDialog *>(&dialog);
        // Any other dialog is rejected, which leaves nativeOff false and lets the check after the
        // click fail.
        if (!colours)
            return int(QDialog::Rejected);
        nativeOff = colours->testOption(QColorDialog::DontUseNativeDialog);
        colours->setCurrentColor(QColor(10, 200, 30));
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(s.Get<QPushButton>("m_pColor1B"), Qt::LeftButton);
    // No step left in the queue proves that the dialog was opened; without it the handler would
    // not have run.
    QCOMPARE(s.bench.Runner().PendingSteps(), 0);
    QVERIFY(nativeOff);
    // A side is drawn with six surfaces. The colour must reach every one of them on side 0 and
    // none on side 1.
    for (int surface = 0; surface < 6; ++surface) {
        QCOMPARE(selectable->GetSideSurface(0, surface)->GetShadeColor(), QColor(10, 200, 30));
        QVERIFY(selectable->GetSideSurface(1, surface)->GetShadeColor() != QColor(10, 200, 30));
    }
    // Cancelled: the colour stays.
    s.bench.Runner().QueueDialog([](QDialog &dialog) {
        if (auto *colours = qobject_cast<QColorDialog *>(&dialog))
            colours->setCurrentColor(QColor(1, 2, 3));
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(s.Get<QPushButton>("m_pColor1B"), Qt::LeftButton);
    // The handler did set another colour before rejecting, so this shows that a colour tried out
    // in the dialog is not applied.
    QCOMPARE(selectable->GetSideSurface(0, 0)->GetShadeColor(), QColor(10, 200, 30));

    // A mode from side 1's menu reaches its six surfaces, and the button
    // repeats it.
    auto *display = s.Get<QToolButton>("m_pDisplay2B");
    s.Get<QAction>("actionShaded2")->trigger();
    for (int surface = 0; surface < 6; ++surface) {
        QCOMPARE(selectable->GetSideSurface(1, surface)->GetDisplayType(), int(DisplayType_Shaded));
        QVERIFY(selectable->GetSideSurface(0, surface)->GetDisplayType() != int(DisplayType_Shaded));
    }
    // The mode chosen last becomes the button's default action, which is what a plain click on the
    // button triggers.
    QCOMPARE(display->defaultAction(), s.Get<QAction>("actionShaded2"));
    // Changes the mode behind the dock's back; otherwise the click below would find the side
    // shaded already and prove nothing.
    selectable->SetSideDisplayType(1, DisplayType_Outline);
    const int undo = s.bench.UndoCount();
    display->click();
    QCOMPARE(selectable->GetSideSurface(1, 3)->GetDisplayType(), int(DisplayType_Shaded));
    // The repeated mode may cost one step or none; the test accepts both but not more.
    QVERIFY(s.bench.UndoCount() <= undo + 1);
}

void TestForcingDataDock::resultsOnly()
{
    SForcingDockScene s;
    QVERIFY(s.dock);
    // The mode is set before the dock is shown, so the dock has to take it into account while
    // filling its widgets.
    s.bench.Simulation()->SetMode(CKelvoSimulation::kAnalysisMode);
    QVERIFY(s.ShowFirst());
    // What would change the forcing's values or a side's colour is locked. The widget's name is
    // passed on so that a failure tells which one it was.
    for (const char *name : {"m_pPriorityE", "m_pOverlapMethodCB", "m_pLogiE", "m_pLmaxE", "m_pColor1B", "m_pColor2B",
                             "m_pName1T", "m_pName2T"})
        QVERIFY2(!s.Get<QWidget>(name)->isEnabled(), name);
    // Zone, face, range and swap stay open in this mode, as do Close and the display button.
    for (const char *name : {"m_pName1TB", "m_pFace1CB", "m_pMDirectionStart1E", "m_pNDirectionEnd2E", "m_pSwapB",
                             "m_pCloseB", "m_pDisplay1B"})
        QVERIFY2(s.Get<QWidget>(name)->isEnabled(), name);
    QCOMPARE(s.Get<QToolButton>("m_pName1TB")->text(), QStringLiteral("Block"));
}

void TestForcingDataDock::deletionAndMixedClicks()
{
    SForcingDockScene s;
    QVERIFY(s.dock);
    // A forcing with a zone among the double-clicked changes nothing.
    ISelectable *zone = s.bench.Item<CZone>(s.block)->GetSelectable(CKelvoDocksBench::kFirstViewer);
    QVERIFY(zone);
    s.dock->SlotSelectableDoubleClicked(QVector<ISelectable *>{s.SelectableOf(-1), zone});
    // The mixed list is refused as a whole: the dock does not pick out the forcing, and it stays
    // hidden.
    QVERIFY(s.dock->GetItemIds().isEmpty());
    QVERIFY(!s.dock->isVisible());

    // Equal priorities make the box show 4 for both, so the same 4 must still be there once one of
    // the two is gone.
    s.Forcing()->SetPriority(4);
    s.Forcing(s.other)->SetPriority(4);
    QVERIFY(s.ShowBoth());
    s.bench.Simulation()->RemoveItem(s.other, -1);
    // A removed item leaves the list by itself. With one forcing left the dock acts as for a
    // single item and shows its zones again.
    QCOMPARE(s.dock->GetItemIds(), QVector<qint64>{s.bench.Items().forcing});
    QCOMPARE(s.Box("m_pPriorityE")->value(), 4);
    QCOMPARE(s.Get<QToolButton>("m_pName1TB")->text(), QStringLiteral("Block"));

    s.bench.Simulation()->RemoveItem(s.bench.Items().forcing, -1);
    // With the last forcing gone the dock lets go of the simulation and its widgets fall back to
    // their empty values, although the simulation itself is still open.
    QCOMPARE(s.dock->GetSimulationId(), qint64(-1));
    QCOMPARE(s.Box("m_pPriorityE")->text(), QStringLiteral("0"));
    QCOMPARE(s.Get<QComboBox>("m_pOverlapMethodCB")->currentText(), QStringLiteral("None"));
    QVERIFY(s.Get<QLineEdit>("m_pLmaxE")->text().isEmpty());
    QCOMPARE(s.Get<QToolButton>("m_pName1TB")->text(), QStringLiteral("None"));
    const int undo = s.bench.UndoCount();
    s.TypeInto(s.Box("m_pPriorityE"), QStringLiteral("9"));
    // The dock has no item to write to, so the typed 9 must not create a step.
    QCOMPARE(s.bench.UndoCount(), undo);

    // The Close button forgets the simulation's items.
    QTest::mouseClick(s.Get<QPushButton>("m_pCloseB"), Qt::LeftButton);
    QVERIFY(!s.dock->isVisible());
}

QTEST_MAIN(TestForcingDataDock)
#include "tst_forcingdatadock.moc"
