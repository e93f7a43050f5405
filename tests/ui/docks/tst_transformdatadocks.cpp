// The translate and mirror docks in the real main window, opened by its
// actions on the selectables of two PLOT3D blocks: the preview on the
// blocks' drawables, OK as one undo step, the form kept between openings in
// the byte-array store, picks, typed offsets and the plane choice.
#include "docksfixture.h"

#include "core/bytearraystore.h"
#include "drawables/drawable.h"
#include "selectables/surfaceselectable.h"
#include "ui/docks/mirrordatadock.h"
#include "ui/docks/translatedatadock.h"
#include "ui/widgets/lineedit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace
{
// 3 x 3 x 3 nodes one apart: the first block spans 0..2 on each axis.
const IVector3D kTransformBlock(3, 3, 3);

// The values travel through the test tables as plain ints and pick the dock in the helpers below,
// so one test body can serve both docks.
enum TransformDock_e
{
    TransformDock_Translate,
    TransformDock_Mirror
};

DMatrix4x4 MovedBy(const DVector3D &offset)
{
    DMatrix4x4 m;
    m.Translate(offset);
    return m;
}

// The 16 numbers hold the diagonal at 0, 5, 10 and 15, so 5 * axis is the scale of that axis: axis
// 1 sets m[5] to -1 and flips y. This relies on a new DMatrix4x4 being the identity, and axis must
// be 0, 1 or 2, as 3 would hit the last diagonal element.
DMatrix4x4 MirroredIn(int axis)
{
    DMatrix4x4 m;
    m.m[5 * axis] = -1.0;
    return m;
}

// What each dock's test action does: the offset (1, 2, 0) typed, or "X Plane".
DMatrix4x4 EditedTransform(int dock)
{
    return dock == TransformDock_Translate ? MovedBy(DVector3D(1, 2, 0)) : MirroredIn(0);
}

// The store holds no form: empty bytes stand for none.
void ForgetSavedForms()
{
    // The store is one object for the whole process, so a form saved by one test would otherwise
    // show up in the next. The keys cleared include 0 for the translate form and 2 for the mirror
    // form.
    for (qint64 key = 0; key < 4; ++key)
        CByteArrayStore::Instance()->Insert(key, QByteArray());
}

QList<const CDrawable *> DrawablesOf(const ISelectable *selectable)
{
    QList<const CDrawable *> drawables;
    // Entries that are not a CDrawable are passed over, because the preview state is read through
    // that class.
    for (IDrawable *d : selectable->GetDrawables(false)) {
        if (const auto *drawable = dynamic_cast<const CDrawable *>(d))
            drawables.append(drawable);
    }
    return drawables;
}

bool ShowsPreview(const ISelectable *selectable, const DMatrix4x4 &expected)
{
    const QList<const CDrawable *> drawables = DrawablesOf(selectable);
    // A selectable without drawables must not count as showing a preview. Without this check the
    // loop would have nothing to object to, and the test would pass on an empty view.
    if (drawables.isEmpty())
        return false;
    for (const CDrawable *d : drawables) {
        // The drawables must agree without exception, and the matrix is compared as it stands with
        // no tolerance. A preview on part of the drawables therefore counts as a failure.
        if (!d->IsPreviewVisible() || d->GetPreviewTransform().matrix != expected)
            return false;
    }
    return true;
}

// Unlike ShowsPreview this is true for a selectable with no drawables, since nothing is shown
// then. One drawable with a visible preview is enough to make it false.
bool ShowsNoPreview(const ISelectable *selectable)
{
    const QList<const CDrawable *> drawables = DrawablesOf(selectable);
    return std::none_of(drawables.begin(), drawables.end(),
                        [](const CDrawable *d) { return d->IsPreviewVisible(); });
}

// Bytes laid by hand, big-endian, as the store's forms are read.
void AppendDouble(QByteArray &bytes, double value)
{
    // The bit pattern is copied into an integer first, since the byte order is turned on integers.
    // 1.0 becomes the bytes 3F F0 followed by six zeros.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char raw[8];
    qToBigEndian(bits, raw);
    bytes.append(raw, 8);
}

// The length in front counts bytes and not characters: "1 2" gives 6, followed by three two-byte
// UTF-16 units, high byte first. An empty text is a length of 0 with nothing after it. QDataStream
// writes a non-null QString the same way.
void AppendText(QByteArray &bytes, const QString &text)
{
    char raw[4];
    qToBigEndian(quint32(text.size() * 2), raw);
    bytes.append(raw, 4);
    for (const QChar c : text) {
        char unit[2];
        qToBigEndian(c.unicode(), unit);
        bytes.append(unit, 2);
    }
}

// The mirror form is nothing but the index of the plane in the combo box, as a 64-bit integer.
// Plane 2 is seven zero bytes and a 02.
QByteArray MirrorFormBytes(qint64 plane)
{
    char raw[8];
    qToBigEndian(plane, raw);
    return QByteArray(raw, 8);
}

// The order is fixed: six doubles, 48 bytes, then the texts. The callers pass eight of them, the
// seven labels in the order of PointTexts and last the text of the offset edit.
QByteArray TranslateFormBytes(const DVector3D &start, const DVector3D &end, const QStringList &texts)
{
    QByteArray bytes;
    for (double v : {start.x, start.y, start.z, end.x, end.y, end.z})
        AppendDouble(bytes, v);
    for (const QString &text : texts)
        AppendText(bytes, text);
    return bytes;
}

// The main window with two blocks: the bench's at the origin and a second
// one beside it, both shown in the first pane.
class CTransformBench
{
public:
    CTransformBench() : m_bench(kTransformBlock)
    {
        // The forms are cleared before any dock is opened, so the tests begin with the default
        // values. A test that wants a saved form has to insert it after making the bench.
        ForgetSavedForms();
        // Placed at x = 5 the second block spans 5 to 7, clear of the first one's 0 to 2, so the
        // two are separate items in the same pane.
        m_second = m_bench.Fixture().AddBlock(kTransformBlock, DVector3D(5, 0, 0));
    }

    bool IsValid() const { return m_bench.IsValid() && m_second >= 0; }
    CDocksBench &Bench() { return m_bench; }
    CMainWindow &Window() { return m_bench.Window(); }
    qint64 FirstId() const { return m_bench.Block().GetItemId(); }
    qint64 SecondId() const { return m_second; }
    CBlock &First() const { return m_bench.Block(); }
    CBlock &Second() const { return *m_bench.Fixture().Block(m_second); }
    ISelectable *Main(qint64 blockId) const { return m_bench.Fixture().Main(CDocksBench::kFirstViewer, blockId); }

    // Takes block ids and selects each block's main selectable. An empty list selects nothing,
    // which nothingSelected uses.
    void Select(const QList<qint64> &blockIds)
    {
        SelectableList list;
        for (qint64 id : blockIds)
            list.append(Main(id));
        m_bench.Fixture().Select(CDocksBench::kFirstViewer, list);
    }

    // The cast is not checked at run time. It holds as long as the window builds a
    // CTranslateDataDock for Dock_Translate; Mirror() makes the same assumption for its dock.
    CTranslateDataDock &Translate() const
    {
        return *static_cast<CTranslateDataDock *>(&m_bench.MainDock(CMainWindow::Dock_Translate));
    }
    CMirrorDataDock &Mirror() const
    {
        return *static_cast<CMirrorDataDock *>(&m_bench.MainDock(CMainWindow::Dock_Mirror));
    }
    CTransformDataDock &Dock(int which) const
    {
        if (which == TransformDock_Translate)
            return Translate();
        return Mirror();
    }
    void Open(int which)
    {
        if (which == TransformDock_Translate)
            Window().SlotTranslate();
        else
            Window().SlotMirror();
    }
    // The user's edit of each dock: the offset "1 2" and Return, or "X Plane".
    void Edit(int which)
    {
        // Return makes the dock take the text. "1 2" leaves out the third number, which counts as
        // 0, so the offset is (1, 2, 0) as EditedTransform expects.
        if (which == TransformDock_Translate) {
            OffsetEdit()->setText(QStringLiteral("1 2"));
            QTest::keyClick(OffsetEdit(), Qt::Key_Return);
        } else {
            // The box emits a change when the index really changes. A newly opened mirror dock
            // stands on "Y Plane", index 1, so going to 0 has an effect.
            PlaneBox()->setCurrentIndex(0);
        }
    }
    void Press(int which, const char *button)
    {
        auto *b = Dock(which).findChild<QPushButton *>(QLatin1String(button));
        // QVERIFY leaves the function it stands in. With a wrong button name the test is marked as
        // failed and Press returns before the click, but the calling test carries on with its next
        // line.
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    CDVectorLineEdit *OffsetEdit() const { return Translate().findChild<CDVectorLineEdit *>("m_pOffsetE"); }
    QComboBox *PlaneBox() const { return Mirror().findChild<QComboBox *>("m_pMirrorPlaneCB"); }
    QString Label(const char *name) const { return Translate().findChild<QLabel *>(QLatin1String(name))->text(); }
    // Start x, y, z, end x, y, z and distance.
    QStringList PointTexts() const
    {
        QStringList texts;
        for (const char *name : {"m_pStartPointXE", "m_pStartPointYE", "m_pStartPointZE", "m_pEndPointXE",
                                 "m_pEndPointYE", "m_pEndPointZE", "m_pDistanceE"})
            texts.append(Label(name));
        return texts;
    }
    IMouseClickReceiver *PickReceiver() const { return m_bench.Window().GetMouseClickReceiver(); }
    // The pick enters at the window's slot and not at the dock, so the tests also cover the way
    // from the window to the dock that is waiting for a point.
    void Pick(const DVector3D &point) { Window().SlotPointSelected(point, IVector3D(-1, -1, -1)); }
    int UndoCount() const { return m_bench.UndoCount(); }

private:
    CDocksBench m_bench;
    qint64 m_second = -1;
};

// Gives a test one row per dock. The matching test fetches "dock" and passes it to Open, Edit and
// Press.
void AddDockRows()
{
    QTest::addColumn<int>("dock");
    QTest::newRow("translate") << int(TransformDock_Translate);
    QTest::newRow("mirror") << int(TransformDock_Mirror);
}
} // namespace

class TestTransformDataDocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void nothingSelected_data();
    void nothingSelected();
    void twoBlocksOneUndoStep_data();
    void twoBlocksOneUndoStep();
    void descendantMovesOnce_data();
    void descendantMovesOnce();
    void cancelKeepsForm_data();
    void cancelKeepsForm();
    void deletedSelectableDropped_data();
    void deletedSelectableDropped();
    void activePaneChangeCloses_data();
    void activePaneChangeCloses();
    void openingMirrorClosesTranslate();
    void mirrorTitleBarClose();
    void resetTransform();

    void vectorText_data();
    void vectorText();
    void translateOkTakesTypedOffset_data();
    void translateOkTakesTypedOffset();
    void translateSurfaceMovesItsBlock();
    void translateFirstOpening();
    void translateTypedOffset();
    void translateIdentityMakesNoStep();
    void translateReopenAfterOk();
    void translateFullDoubles();
    void mirrorPlanes();
    void mirrorPlaneKeptOverCancel();

    void savedFormBytes_data();
    void savedFormBytes();
    void savedFormRead();

private:
    QTemporaryDir m_settingsDir;
};

void TestTransformDataDocks::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

void TestTransformDataDocks::nothingSelected_data()
{
    AddDockRows();
}

// Opening a dock with nothing selected is allowed. OK must then leave the blocks and the undo
// stack alone, and must not leave an override cursor behind.
void TestTransformDataDocks::nothingSelected()
{
    QFETCH(int, dock);
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({});
    bench.Open(dock);
    QVERIFY(bench.Dock(dock).isVisible());
    QVERIFY(bench.Dock(dock).GetSelectableIds().isEmpty());
    QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
    QVERIFY(ShowsNoPreview(bench.Main(bench.SecondId())));

    bench.Edit(dock);
    bench.Press(dock, "m_pApplyB");
    // The mirror dock stays open when there is nothing to mirror.
    QCOMPARE(bench.Dock(dock).isVisible(), dock == TransformDock_Mirror);
    QCOMPARE(bench.UndoCount(), 0);
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
    QVERIFY(!QApplication::overrideCursor());
}

void TestTransformDataDocks::twoBlocksOneUndoStep_data()
{
    AddDockRows();
}

// Follows one edit from preview to OK. Before OK the offset or mirror exists on the drawables
// alone; OK moves it into the blocks, takes the preview off and gives up the pick receiver. If the
// preview stayed, the blocks would be drawn with the transform applied twice.
void TestTransformDataDocks::twoBlocksOneUndoStep()
{
    QFETCH(int, dock);
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId(), bench.SecondId()});
    bench.Open(dock);
    bench.Edit(dock);
    const DMatrix4x4 expected = EditedTransform(dock);
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), expected));
    QVERIFY(ShowsPreview(bench.Main(bench.SecondId()), expected));
    // The preview changes no model data.
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
    QCOMPARE(bench.UndoCount(), 0);

    bench.Press(dock, "m_pApplyB");
    QVERIFY(bench.Dock(dock).isHidden());
    // Both blocks move in one undo step.
    QCOMPARE(bench.UndoCount(), 1);
    QCOMPARE(bench.First().GetGridTransform(), expected);
    QCOMPARE(bench.Second().GetGridTransform(), expected);
    // The grid manager is asked as well, because its answer for the item must agree with the
    // transform held by the block itself.
    QCOMPARE(CGridManager::Instance()->GetItemTransform(bench.Bench().SimulationId(), bench.SecondId(), -1.0).matrix,
             expected);
    QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
    QVERIFY(ShowsNoPreview(bench.Main(bench.SecondId())));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!bench.PickReceiver());
}

void TestTransformDataDocks::descendantMovesOnce_data()
{
    AddDockRows();
}

void TestTransformDataDocks::descendantMovesOnce()
{
    QFETCH(int, dock);
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    // The second block becomes a child of the first.
    bench.First().AddChild(bench.SecondId(), true);
    // Both directions of the link are set by hand, the child in the parent's list and the parent's
    // id in the child.
    bench.Second().SetParent(bench.FirstId(), true);
    // The child's selectable first, and the parent's face too: one item each.
    const SelectableList selection{bench.Main(bench.SecondId()), bench.Main(bench.FirstId()),
                                   bench.Bench().Fixture().Face(CDocksBench::kFirstViewer, bench.FirstId(), 0)};
    // Moving a block moves its children too. If the three selectables were treated one by one, the
    // child would be moved again by its own entry: a translation would add up to (2, 4, 0) or
    // more, and two mirrorings would cancel out.
    bench.Bench().Fixture().Select(CDocksBench::kFirstViewer, selection);
    bench.Open(dock);
    // The dock still holds the three ids. They are brought down to the items to move at OK, not
    // when the dock opens.
    QCOMPARE(bench.Dock(dock).GetSelectableIds().size(), 3);
    bench.Edit(dock);
    bench.Press(dock, "m_pApplyB");

    const DMatrix4x4 expected = EditedTransform(dock);
    QCOMPARE(bench.First().GetGridTransform(), expected);
    QCOMPARE(bench.Second().GetGridTransform(), expected);
}

void TestTransformDataDocks::cancelKeepsForm_data()
{
    AddDockRows();
}

// Cancel drops the preview and changes no block, but it does save the form. The next opening
// therefore starts with the same values and shows their preview at once.
void TestTransformDataDocks::cancelKeepsForm()
{
    QFETCH(int, dock);
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(dock);
    bench.Edit(dock);
    // These labels belong to the translate dock. They are read for both rows but compared later
    // for the translate row.
    const QStringList texts = bench.PointTexts();
    bench.Press(dock, "m_pCancelB");
    QVERIFY(bench.Dock(dock).isHidden());
    QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
    QCOMPARE(bench.UndoCount(), 0);
    QVERIFY(bench.First().GetGridTransform().IsIdentity());

    bench.Open(dock);
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), EditedTransform(dock)));
    if (dock == TransformDock_Translate) {
        QCOMPARE(bench.PointTexts(), texts);
        QCOMPARE(bench.OffsetEdit()->text(), QStringLiteral("1 2"));
    } else {
        QCOMPARE(bench.PlaneBox()->currentText(), QStringLiteral("X Plane"));
    }

    // A fresh store: the defaults again.
    bench.Press(dock, "m_pCancelB");
    ForgetSavedForms();
    // With the form gone the two docks differ. Translate has no points and so no preview, while
    // mirror has a plane from the start, "Y Plane", and previews it immediately.
    bench.Open(dock);
    if (dock == TransformDock_Translate) {
        QCOMPARE(bench.PointTexts(), QStringList({"", "", "", "", "", "", "Not Set"}));
        QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
    } else {
        QCOMPARE(bench.PlaneBox()->currentText(), QStringLiteral("Y Plane"));
        QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MirroredIn(1)));
    }
}

void TestTransformDataDocks::deletedSelectableDropped_data()
{
    AddDockRows();
}

void TestTransformDataDocks::deletedSelectableDropped()
{
    QFETCH(int, dock);
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId(), bench.SecondId()});
    bench.Open(dock);
    bench.Edit(dock);
    const qint64 firstSelectableId = bench.Main(bench.FirstId())->GetSelectableId();

    // The selectable goes away while the dock still holds it. The dock must drop its id and keep
    // working with the other one, since going on with the old entry would mean using a deleted
    // object.
    ISelectable *second = bench.Main(bench.SecondId());
    second->DeleteLater();
    // DeleteLater waits for the event loop, which does not run inside a test function. Sending the
    // deferred delete events by hand makes the deletion happen here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!bench.Main(bench.SecondId()));
    QCOMPARE(bench.Dock(dock).GetSelectableIds(), QVector<qint64>{firstSelectableId});
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), EditedTransform(dock)));

    bench.Press(dock, "m_pApplyB");
    QVERIFY(bench.Dock(dock).isHidden());
    QCOMPARE(bench.First().GetGridTransform(), EditedTransform(dock));
    // The second block still exists; what was deleted is its selectable. It must not move, because
    // it was no longer part of the dock's selection at OK.
    QVERIFY(bench.Second().GetGridTransform().IsIdentity());
}

void TestTransformDataDocks::activePaneChangeCloses_data()
{
    AddDockRows();
}

// The dock works on the selection of one pane, so activating another closes it as a cancel would:
// no preview, no held ids, no pick receiver and no undo step.
void TestTransformDataDocks::activePaneChangeCloses()
{
    QFETCH(int, dock);
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(dock);
    bench.Edit(dock);
    bench.Bench().ActivatePane(1);
    QVERIFY(bench.Dock(dock).isHidden());
    QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
    QVERIFY(bench.Dock(dock).GetSelectableIds().isEmpty());
    QVERIFY(!bench.PickReceiver());
    QCOMPARE(bench.UndoCount(), 0);

    bench.Bench().ActivatePane(0);
    bench.Open(dock);
    // The edited transform comes back after the return to the first pane, so closing through a
    // pane change saves the form too.
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), EditedTransform(dock)));
}

// The two docks would fight over the preview of the same drawables, so opening one has to close
// the other first. The translation preview is replaced by the default mirror in y, and the pick
// receiver is released because the mirror dock takes no points.
void TestTransformDataDocks::openingMirrorClosesTranslate()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Translate);
    QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&bench.Translate()));
    bench.Edit(TransformDock_Translate);
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MovedBy(DVector3D(1, 2, 0))));

    bench.Open(TransformDock_Mirror);
    QVERIFY(bench.Translate().isHidden());
    QVERIFY(bench.Translate().GetSelectableIds().isEmpty());
    QVERIFY(bench.Mirror().isVisible());
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MirroredIn(1)));
    QVERIFY(!bench.PickReceiver());
}

void TestTransformDataDocks::mirrorTitleBarClose()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Mirror);
    bench.PlaneBox()->setCurrentIndex(2);
    // close() stands for the button in the title bar. It hides the dock without going through OK
    // or Cancel, which is why the selection and the preview are still there afterwards.
    QVERIFY(bench.Mirror().close());
    QVERIFY(bench.Mirror().isHidden());
    // The held selection keeps its preview; nothing is saved, and a later
    // close of the hidden dock does nothing.
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MirroredIn(2)));
    bench.Mirror().CloseDock();
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MirroredIn(2)));
    QVERIFY(CByteArrayStore::Instance()->Find(CTransformDataDock::FormKey_Mirror).isEmpty());

    // The next opening turns that preview off before its own.
    bench.Select({bench.SecondId()});
    bench.Open(TransformDock_Mirror);
    QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
    // The second block starts with "Y Plane" again, not with the plane chosen before, because the
    // title bar close saved no form.
    QVERIFY(ShowsPreview(bench.Main(bench.SecondId()), MirroredIn(1)));
}

// Both blocks are moved first, then the reset runs with one of them selected. The other block must
// keep its offset, so the reset follows the selection and not the last step.
void TestTransformDataDocks::resetTransform()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId(), bench.SecondId()});
    bench.Open(TransformDock_Translate);
    bench.Edit(TransformDock_Translate);
    bench.Press(TransformDock_Translate, "m_pApplyB");
    QCOMPARE(bench.First().GetGridTransform(), MovedBy(DVector3D(1, 2, 0)));

    bench.Select({bench.FirstId()});
    bench.Window().GetAction(CMainWindow::Action_ResetTransform)->trigger();
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
    QCOMPARE(bench.Second().GetGridTransform(), MovedBy(DVector3D(1, 2, 0)));
}

void TestTransformDataDocks::vectorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<DVector3D>("vector");
    QTest::addColumn<QString>("told");
    // An empty text in the "told" column means that no message may appear.
    const QString none;
    QTest::newRow("commas and blanks") << "0, 0.5, 0" << true << DVector3D(0, 0.5, 0) << none;
    QTest::newRow("blanks") << "0 0.5 0" << true << DVector3D(0, 0.5, 0) << none;
    // Commas and white space separate the numbers, semicolons do not. The whole text is then a
    // single word, which is why the message quotes it twice.
    QTest::newRow("semicolons") << "0;0.5;0" << false << DVector3D()
                                << "Offset Vector: \"0;0.5;0\" is not a vector: \"0;0.5;0\" is not a number.";
    // Blanks at the ends are ignored and a missing third number is taken as 0. The next row leaves
    // out two numbers in the same way.
    QTest::newRow("two, trimmed") << " 1 2 " << true << DVector3D(1, 2, 0) << none;
    QTest::newRow("one with exponent") << "-2.5e1" << true << DVector3D(-25, 0, 0) << none;
    QTest::newRow("two blanks") << "1  2" << true << DVector3D(1, 2, 0) << none;
    QTest::newRow("tab") << "1\t2" << true << DVector3D(1, 2, 0) << none;
    // Empty text is a case of its own: it gives no offset, yet the user is not told of an error,
    // as nothing was entered.
    QTest::newRow("empty") << "" << false << DVector3D() << none;
    QTest::newRow("four numbers") << "1 2 3 4" << false << DVector3D()
                                  << "Offset Vector: \"1 2 3 4\" is not a vector: it holds more than three numbers.";
    QTest::newRow("a word") << "a 1" << false << DVector3D()
                            << "Offset Vector: \"a 1\" is not a vector: \"a\" is not a number.";
    // "inf" can be read as a floating-point number but would move the block out of reach, so it is
    // refused with a wording of its own.
    QTest::newRow("infinite") << "1 inf 0" << false << DVector3D()
                              << "Offset Vector: \"1 inf 0\" is not a vector: \"inf\" is not a finite number.";
}

void TestTransformDataDocks::vectorText()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(DVector3D, vector);
    QFETCH(QString, told);

    // In the dock, after two picks: Return takes the typed offset; a refused
    // text changes nothing and says why.
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Translate);
    bench.Pick(DVector3D(1, 1, 1));
    bench.Pick(DVector3D(2, 3, 4));
    // The picks (1, 1, 1) and (2, 3, 4) give the offset (1, 2, 3). They put a known state in the
    // dock, so a refused text can be shown to leave points, labels and preview alone.
    const QStringList picked = bench.PointTexts();
    // Earlier messages are cleared, so what the transcript holds at the end came from this one
    // Return.
    bench.Bench().Prompts().ClearTranscript();
    bench.OffsetEdit()->setText(text);
    QTest::keyClick(bench.OffsetEdit(), Qt::Key_Return);
    if (accepted) {
        // A typed offset replaces both picked points: the start becomes the origin and the end
        // becomes the offset itself.
        QCOMPARE(bench.Translate().GetStartPoint(), DVector3D());
        QCOMPARE(bench.Translate().GetEndPoint(), vector);
        QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MovedBy(vector)));
    } else {
        QCOMPARE(bench.PointTexts(), picked);
        QCOMPARE(bench.Translate().GetStartPoint(), DVector3D(1, 1, 1));
        QCOMPARE(bench.Translate().GetEndPoint(), DVector3D(2, 3, 4));
        QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MovedBy(DVector3D(1, 2, 3))));
    }
    // The edit keeps the text exactly as typed, even when it was accepted. " 1 2 " is not
    // rewritten as "1 2 0", and a refused text stays there to be corrected.
    QCOMPARE(bench.OffsetEdit()->text(), text);
    const QList<CScriptedPromptService::SAsked> &asked = bench.Bench().Prompts().Transcript();
    if (told.isEmpty()) {
        QVERIFY(asked.isEmpty());
    } else {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("Input Error"));
        QCOMPARE(asked.first().text, told);
    }
}

void TestTransformDataDocks::translateOkTakesTypedOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("moved");
    QTest::newRow("commas and blanks") << "0, 0.5, 0" << true;
    QTest::newRow("blanks") << "0 0.5 0" << true;
    QTest::newRow("semicolons") << "0;0.5;0" << false;
}

void TestTransformDataDocks::translateOkTakesTypedOffset()
{
    QFETCH(QString, text);
    QFETCH(bool, moved);
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Translate);
    const int undo = bench.UndoCount();
    // Typed as a user types, then OK without Return.
    bench.OffsetEdit()->setFocus();
    QTest::keyClicks(bench.OffsetEdit(), text);
    // OK has to take what stands in the edit by itself. If it used the values of the last Return,
    // the dock would close and the typed offset would be lost without a word.
    bench.Press(TransformDock_Translate, "m_pApplyB");
    if (moved) {
        QCOMPARE(bench.First().GetGridTransform(), MovedBy(DVector3D(0, 0.5, 0)));
        QCOMPARE(bench.UndoCount(), undo + 1);
        QVERIFY(!bench.Translate().isVisible());
        QVERIFY(bench.Bench().Prompts().Transcript().isEmpty());
        return;
    }
    // Refused: nothing moves, the dock stays open and says which field.
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
    // The refused text must stop the whole OK and not just the offset: no undo step, and the dock
    // is still open for a correction.
    QCOMPARE(bench.UndoCount(), undo);
    QVERIFY(bench.Translate().isVisible());
    QCOMPARE(bench.Bench().Prompts().Transcript().size(), 1);
    QVERIFY(bench.Bench().Prompts().Transcript().first().text.startsWith(QLatin1String("Offset Vector:")));
}

// The selection is a surface and not a block. The dock has to find the block behind it, here by
// the id given to the surface, and move that one.
void TestTransformDataDocks::translateSurfaceMovesItsBlock()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    // A surface on the first block, the one thing selected in the view, as
    // a right-click on it leaves the selection.
    ISelectable *surface = new CSurfaceSelectable(CBlock::kSurfaceMask, bench.Bench().SimulationId(),
                                                  CDocksBench::kFirstViewer, bench.FirstId(), 3, true);
    bench.Bench().Fixture().Select(CDocksBench::kFirstViewer, {surface});
    bench.Window().UpdateViewer(CDocksBench::kFirstViewer, false, true);
    QAction *translate = bench.Window().GetAction(CMainWindow::Action_Translate);
    // The enabled state is checked first, because triggering a disabled action does nothing and
    // the later checks would then fail for a reason hard to see.
    QVERIFY(translate->isEnabled());
    translate->trigger();
    QVERIFY(bench.Translate().isVisible());
    bench.OffsetEdit()->setFocus();
    QTest::keyClicks(bench.OffsetEdit(), QStringLiteral("0, 0.5, 0"));
    bench.Press(TransformDock_Translate, "m_pApplyB");
    // The block behind the surface moved, the other did not.
    QCOMPARE(bench.First().GetGridTransform(), MovedBy(DVector3D(0, 0.5, 0)));
    QVERIFY(bench.Second().GetGridTransform().IsIdentity());
}

// Walks through a first use: no values, a start point, an end point, then a pick too many. The
// dock is the window's pick receiver until the second point has come.
void TestTransformDataDocks::translateFirstOpening()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Translate);
    CTranslateDataDock &dock = bench.Translate();
    QCOMPARE(dock.windowTitle(), QStringLiteral("Translate Items"));
    // The translate dock has no close button, unlike the mirror dock in mirrorPlanes, so the user
    // leaves it by OK or Cancel.
    QVERIFY(!(dock.features() & QDockWidget::DockWidgetClosable));
    QCOMPARE(bench.PointTexts(), QStringList({"", "", "", "", "", "", "Not Set"}));
    QVERIFY(bench.OffsetEdit()->text().isEmpty());
    QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
    QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&dock));

    const DVector3D start(1.23456789012, -0.5, 100.0);
    const DVector3D end(4.5, 6.0, 100.0);
    bench.Pick(start);
    // Labels show eight significant digits: 1.23456789012 is cut to 1.2345679. The point itself
    // keeps its full value, as the last checks of this test show.
    QCOMPARE(bench.PointTexts(), QStringList({"1.2345679", "-0.5", "100", "", "", "", "Not Set"}));
    // The preview waits for the end point.
    QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
    QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&dock));

    bench.Pick(end);
    // The expected offset is computed from the full points: 4.5 - 1.23456789012 = 3.26543210988,
    // which the edit shows as 3.2654321.
    const DVector3D offset = end - start;
    QCOMPARE(bench.PointTexts(), QStringList({"1.2345679", "-0.5", "100", "4.5", "6", "100",
                                              QString::number(offset.Length(), 'g', 8)}));
    QCOMPARE(bench.OffsetEdit()->text(), QStringLiteral("3.2654321 6.5 0"));
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MovedBy(offset)));
    QVERIFY(!bench.PickReceiver());

    // Later picks are ignored.
    dock.PointPicked(DVector3D(9, 9, 9), IVector3D());
    // The third point was handed to the dock directly, because it is no longer the receiver and
    // the window would not pass it on. The dock must hold on to its two points by itself.
    QCOMPARE(dock.GetStartPoint(), start);
    QCOMPARE(dock.GetEndPoint(), end);
}

void TestTransformDataDocks::translateTypedOffset()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Translate);
    bench.Edit(TransformDock_Translate);
    QCOMPARE(bench.Translate().GetStartPoint(), DVector3D());
    QCOMPARE(bench.Translate().GetEndPoint(), DVector3D(1, 2, 0));
    // The labels are filled as if the origin and (1, 2, 0) had been picked. The distance is the
    // square root of 5, 2.236068 in eight digits with the trailing zero dropped.
    QCOMPARE(bench.PointTexts(), QStringList({"0", "0", "0", "1", "2", "0", "2.236068"}));
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MovedBy(DVector3D(1, 2, 0))));
    QVERIFY(!bench.PickReceiver());
}

// With no points the transform is the identity. OK closes the dock as usual but must not leave an
// undo step that changes nothing.
void TestTransformDataDocks::translateIdentityMakesNoStep()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Translate);
    bench.Press(TransformDock_Translate, "m_pApplyB");
    QVERIFY(bench.Translate().isHidden());
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
    QCOMPARE(bench.UndoCount(), 0);
    QVERIFY(!bench.PickReceiver());
}

void TestTransformDataDocks::translateReopenAfterOk()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Translate);
    bench.Edit(TransformDock_Translate);
    bench.Press(TransformDock_Translate, "m_pApplyB");
    const QStringList saved({"0", "0", "0", "1", "2", "0", "2.236068"});

    // OK saves the form as Cancel does. The block already stands at (1, 2, 0), and the preview
    // offers the same offset once more on top of that.
    bench.Open(TransformDock_Translate);
    QCOMPARE(bench.PointTexts(), saved);
    QCOMPARE(bench.OffsetEdit()->text(), QStringLiteral("1 2"));
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MovedBy(DVector3D(1, 2, 0))));
    // A restored form does not end the picking. The dock waits for points again, whereas a typed
    // offset or a second pick would have released the receiver.
    QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&bench.Translate()));

    // The next pick is a new start point.
    bench.Pick(DVector3D(7, 8, 9));
    QCOMPARE(bench.Translate().GetStartPoint(), DVector3D(7, 8, 9));
    QCOMPARE(bench.PointTexts().mid(0, 3), QStringList({"7", "8", "9"}));

    // Clear: the saved values again, with their preview and picking anew.
    bench.Press(TransformDock_Translate, "m_pClearB");
    // Clear returns to the saved form, not to empty fields. The picked start (7, 8, 9) is thrown
    // away and the origin is back.
    QCOMPARE(bench.PointTexts(), saved);
    QCOMPARE(bench.Translate().GetStartPoint(), DVector3D());
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MovedBy(DVector3D(1, 2, 0))));
    QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&bench.Translate()));
}

// The points have more digits than the labels show. An offset rebuilt from the labels would be
// 1.9876543 - 0.12345679 = 1.86419751 in x instead of 1.8641975328642, so the block's transform
// must come from the points.
void TestTransformDataDocks::translateFullDoubles()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Translate);
    const DVector3D start(0.1234567891234, 0.0, 0.0);
    const DVector3D end(1.9876543219876, 0.3333333333333, 0.0);
    bench.Pick(start);
    bench.Pick(end);
    QCOMPARE(bench.PointTexts().at(3), QStringLiteral("1.9876543"));
    bench.Press(TransformDock_Translate, "m_pApplyB");
    QCOMPARE(bench.First().GetGridTransform(), MovedBy(end - start));
}

void TestTransformDataDocks::mirrorPlanes()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Mirror);
    CMirrorDataDock &dock = bench.Mirror();
    QCOMPARE(dock.windowTitle(), QStringLiteral("Mirror Items"));
    QVERIFY(dock.features() & QDockWidget::DockWidgetClosable);
    QCOMPARE(bench.PlaneBox()->currentText(), QStringLiteral("Y Plane"));
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MirroredIn(1)));
    QVERIFY(!bench.PickReceiver());

    bench.PlaneBox()->setCurrentIndex(0);
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MirroredIn(0)));

    bench.Press(TransformDock_Mirror, "m_pApplyB");
    QVERIFY(dock.isHidden());
    QCOMPARE(bench.First().GetGridTransform(), MirroredIn(0));

    // The same plane again: the first placement, as a second step.
    bench.Open(TransformDock_Mirror);
    QCOMPARE(bench.PlaneBox()->currentText(), QStringLiteral("X Plane"));
    // The mirror is combined with the transform the block already has. Mirroring twice in the same
    // plane gives -1 * -1 = 1, so the block is back at the identity.
    bench.Press(TransformDock_Mirror, "m_pApplyB");
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
}

// Cancel saves the plane chosen in the box. This uses the third plane, as going back to the
// default "Y Plane" would not show whether anything was kept.
void TestTransformDataDocks::mirrorPlaneKeptOverCancel()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(TransformDock_Mirror);
    bench.PlaneBox()->setCurrentIndex(2);
    bench.Press(TransformDock_Mirror, "m_pCancelB");
    QVERIFY(bench.Mirror().isHidden());
    bench.Open(TransformDock_Mirror);
    QCOMPARE(bench.PlaneBox()->currentText(), QStringLiteral("Z Plane"));
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MirroredIn(2)));
}

void TestTransformDataDocks::savedFormBytes_data()
{
    QTest::addColumn<int>("dock");
    QTest::addColumn<QByteArray>("expected");
    // This row fixes the layout byte by byte. The doubles take 48 bytes; the six one-letter texts
    // take 6 each, "2.236068" takes 20 and "1 2" takes 10, which makes 114 in all. Changing the
    // layout would make forms already in the store unreadable.
    QTest::newRow("translate")
        << int(TransformDock_Translate)
        << TranslateFormBytes(DVector3D(), DVector3D(1, 2, 0), {"0", "0", "0", "1", "2", "0", "2.236068", "1 2"});
    QTest::newRow("mirror") << int(TransformDock_Mirror) << MirrorFormBytes(0);
}

void TestTransformDataDocks::savedFormBytes()
{
    QFETCH(int, dock);
    QFETCH(QByteArray, expected);
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    bench.Select({bench.FirstId()});
    bench.Open(dock);
    bench.Edit(dock);
    bench.Press(dock, "m_pCancelB");
    // The keys are written as numbers and not taken from the dock's own constants, so a change of
    // those constants is noticed here.
    const qint64 key = dock == TransformDock_Translate ? 0 : 2;
    QCOMPARE(CByteArrayStore::Instance()->Find(key), expected);
}

void TestTransformDataDocks::savedFormRead()
{
    CTransformBench bench;
    QVERIFY(bench.IsValid());
    // The texts do not match the points on purpose. This separates the two sources: labels and
    // offset edit must show the saved texts, while the preview comes from the saved points, (4, 5,
    // 6) - (1, 1, 1) = (3, 4, 5).
    const QStringList texts({"a", "b", "c", "d", "e", "f", "Far", "typed"});
    CByteArrayStore::Instance()->Insert(0, TranslateFormBytes(DVector3D(1, 1, 1), DVector3D(4, 5, 6), texts));
    CByteArrayStore::Instance()->Insert(2, MirrorFormBytes(2));
    bench.Select({bench.FirstId()});

    bench.Open(TransformDock_Translate);
    QCOMPARE(bench.PointTexts(), texts.mid(0, 7));
    QCOMPARE(bench.OffsetEdit()->text(), QStringLiteral("typed"));
    QCOMPARE(bench.Translate().GetStartPoint(), DVector3D(1, 1, 1));
    QCOMPARE(bench.Translate().GetEndPoint(), DVector3D(4, 5, 6));
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MovedBy(DVector3D(3, 4, 5))));

    // Opening the mirror dock also closes the translate dock, so the next opening of translate
    // reads its form from the store anew.
    bench.Open(TransformDock_Mirror);
    QCOMPARE(bench.PlaneBox()->currentText(), QStringLiteral("Z Plane"));
    QVERIFY(ShowsPreview(bench.Main(bench.FirstId()), MirroredIn(2)));

    // A cut-off form is not put back: the reset's defaults stay.
    CByteArrayStore::Instance()->Insert(0, TranslateFormBytes(DVector3D(1, 1, 1), DVector3D(4, 5, 6), texts).left(60));
    bench.Open(TransformDock_Translate);
    QCOMPARE(bench.PointTexts(), QStringList({"", "", "", "", "", "", "Not Set"}));
    // The 60 bytes hold the six doubles whole and two of the eight texts. The end point could have
    // been read, yet it must stay at zero: a form is taken over completely or not at all.
    QCOMPARE(bench.Translate().GetEndPoint(), DVector3D());
    QVERIFY(ShowsNoPreview(bench.Main(bench.FirstId())));
}

// As in any test whose class stands in the .cpp file, the moc output is included after the class
// so that its slots can be run.
QTEST_MAIN(TestTransformDataDocks)
#include "tst_transformdatadocks.moc"
