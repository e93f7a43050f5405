// The rotate and scale docks in the real main window, opened by its actions
// on the selectables of two PLOT3D blocks: keystrokes, clicks and picks, the
// preview read back from the blocks' drawables, OK and the forms kept in the
// byte-array store between openings.
#include "docksfixture.h"

#include "core/bytearraystore.h"
#include "drawables/drawable.h"
#include "ui/docks/rotatedatadock.h"
#include "ui/docks/scaledatadock.h"
#include "ui/widgets/lineedit.h"

#include <QComboBox>
#include <QLabel>
#include <QMatrix4x4>
#include <QPushButton>
#include <QRadioButton>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace
{
const IVector3D kTurnBlock(3, 3, 3);

// The store is one object for the whole process and outlives each bench. Without this, a form
// saved by one test would fill the docks of the next.
void ForgetTurnForms()
{
    for (qint64 key = 0; key < 4; ++key)
        CByteArrayStore::Instance()->Insert(key, QByteArray());
}

// Leaves out drawables of other classes, since the preview state is read from CDrawable.
QList<const CDrawable *> TurnDrawablesOf(const ISelectable *selectable)
{
    QList<const CDrawable *> drawables;
    for (IDrawable *d : selectable->GetDrawables(false)) {
        if (const auto *drawable = dynamic_cast<const CDrawable *>(d))
            drawables.append(drawable);
    }
    return drawables;
}

// The preview matrix every drawable of the selectable shows; false when one
// shows none or they differ.
bool PreviewMatrix(const ISelectable *selectable, DMatrix4x4 &matrix)
{
    const QList<const CDrawable *> drawables = TurnDrawablesOf(selectable);
    // Without drawables there is nothing to compare, and the answer must be false so that a test
    // cannot pass on an empty list.
    if (drawables.isEmpty())
        return false;
    // The first drawable's matrix is the reference for the rest. It is written to the caller's
    // variable before the check, so the value is meaningful only when the function returns true.
    matrix = drawables.first()->GetPreviewTransform().matrix;
    for (const CDrawable *d : drawables) {
        if (!d->IsPreviewVisible() || d->GetPreviewTransform().matrix != matrix)
            return false;
    }
    return true;
}

// True when there are no drawables at all. It is not the opposite of PreviewMatrix: if one
// drawable shows a preview and another does not, both return false.
bool ShowsNoTurnPreview(const ISelectable *selectable)
{
    const QList<const CDrawable *> drawables = TurnDrawablesOf(selectable);
    return std::none_of(drawables.begin(), drawables.end(),
                        [](const CDrawable *d) { return d->IsPreviewVisible(); });
}

// Compares each component by absolute difference. A component that is not a number makes its
// comparison false, so a broken matrix cannot pass.
bool Near(const DVector3D &a, const DVector3D &b, double tolerance)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

// Writes the bytes with the highest first, whatever the machine's order. On a little-endian
// machine the 4-byte number 6 lies in raw as 06 00 00 00, and walking n from 3 down to 0 appends
// 00 00 00 06. On a big-endian one the index is turned round, so the bytes go out as they lie.
// size must not exceed the 8 bytes of raw.
void AppendBigEndian(QByteArray &bytes, const void *value, int size)
{
    char raw[8];
    std::memcpy(raw, value, size);
    for (int n = size - 1; n >= 0; --n)
        bytes.append(raw[QSysInfo::ByteOrder == QSysInfo::BigEndian ? size - 1 - n : n]);
}

void AppendNumber(QByteArray &bytes, double value)
{
    AppendBigEndian(bytes, &value, 8);
}

void AppendInteger(QByteArray &bytes, qint64 value)
{
    AppendBigEndian(bytes, &value, 8);
}

void AppendFlag(QByteArray &bytes, bool value)
{
    bytes.append(char(value ? 1 : 0));
}

// Writes the length in bytes, then the characters as two bytes each. "3e1" gives the length 6 and
// six bytes, ten in total; an empty text gives just the four length bytes, all zero.
void AppendString(QByteArray &bytes, const QString &text)
{
    const quint32 size = quint32(text.size() * 2);
    AppendBigEndian(bytes, &size, 4);
    for (const QChar c : text) {
        const quint16 unit = c.unicode();
        AppendBigEndian(bytes, &unit, 2);
    }
}

// The expected content of a saved rotate form. Numbers and texts are separate fields because the
// form saves both, and a text need not match its number: savedFormRead pairs 90.0 with "ninety".
struct SRotateForm
{
    double angle;
    QString angleText;
    bool axisMode;
    bool comboEnabled;
    // The index in the direction box: 0 for x, 1 for y and 2 for z. It is saved in two-point mode
    // too, where the box is disabled.
    qint64 direction;
    DVector3D start;
    QStringList startTexts;
    DVector3D end;
    QStringList endTexts;
};

// The fields follow each other without separators, so their order and widths are the format. The
// form in savedFormBytes comes to 124 bytes: 8 for the angle, 10 for "3e1", 2 flags, 8 for the
// direction, 24 and 22 for the start's numbers and texts, 24 and 26 for the end's.
QByteArray RotateFormBytes(const SRotateForm &form)
{
    QByteArray bytes;
    AppendNumber(bytes, form.angle);
    AppendString(bytes, form.angleText);
    AppendFlag(bytes, form.axisMode);
    AppendFlag(bytes, form.comboEnabled);
    AppendInteger(bytes, form.direction);
    for (double v : {form.start.x, form.start.y, form.start.z})
        AppendNumber(bytes, v);
    for (const QString &t : form.startTexts)
        AppendString(bytes, t);
    for (double v : {form.end.x, form.end.y, form.end.z})
        AppendNumber(bytes, v);
    for (const QString &t : form.endTexts)
        AppendString(bytes, t);
    return bytes;
}

// Takes no anchor point, because the form has just the anchor's text. With factor 1, an empty
// factor text and "1 2 3" it is 8 + 4 + 4 + 10 = 26 bytes.
QByteArray ScaleFormBytes(double factor, const QString &factorText, const QString &anchorText)
{
    QByteArray bytes;
    AppendNumber(bytes, factor);
    AppendString(bytes, factorText);
    AppendString(bytes, anchorText);
    return bytes;
}

// The main window with two 3 x 3 x 3 blocks, the second at (5, 0, 0).
class CTurnBench
{
public:
    // Clears the saved forms before a dock can be opened, so each test starts from the first
    // opening's defaults. m_second stays or becomes negative when the second block is missing,
    // which IsValid reports.
    CTurnBench() : m_bench(kTurnBlock)
    {
        ForgetTurnForms();
        m_second = m_bench.Fixture().AddBlock(kTurnBlock, DVector3D(5, 0, 0));
    }

    bool IsValid() const { return m_bench.IsValid() && m_second >= 0; }
    CMainWindow &Window() { return m_bench.Window(); }
    CBlock &First() const { return m_bench.Block(); }
    CBlock &Second() const { return *m_bench.Fixture().Block(m_second); }
    // Looked up through the first viewer on each call. The previews are read from the drawables of
    // these selectables.
    ISelectable *FirstMain() const { return m_bench.Fixture().Main(CDocksBench::kFirstViewer, First().GetItemId()); }
    ISelectable *SecondMain() const { return m_bench.Fixture().Main(CDocksBench::kFirstViewer, m_second); }
    // Called before a dock is opened in the tests, so the opening already finds the blocks it will
    // preview and change.
    void SelectBoth() { m_bench.Fixture().Select(CDocksBench::kFirstViewer, {FirstMain(), SecondMain()}); }
    void SelectNone() { m_bench.Fixture().Select(CDocksBench::kFirstViewer, {}); }

    // The cast relies on the main window keeping a CRotateDataDock under Dock_Rotate. The dock
    // belongs to the window and is reached again after closing, so the tests can still read its
    // values while it is hidden.
    CRotateDataDock &Rotate() const
    {
        return *static_cast<CRotateDataDock *>(&m_bench.MainDock(CMainWindow::Dock_Rotate));
    }
    CScaleDataDock &Scale() const
    {
        return *static_cast<CScaleDataDock *>(&m_bench.MainDock(CMainWindow::Dock_Scale));
    }
    void OpenRotate() { Window().SlotRotate(); }
    void OpenScale() { Window().SlotScale(); }

    // Gives null when no child has both this name and this type.
    template <class T> T *Widget(const QWidget &dock, const char *name) const
    {
        return dock.findChild<T *>(QLatin1String(name));
    }
    QLineEdit *RotateEdit(const char *name) const { return Widget<QLineEdit>(Rotate(), name); }
    QLineEdit *ScaleEdit(const char *name) const { return Widget<QLineEdit>(Scale(), name); }
    QComboBox *Direction() const { return Widget<QComboBox>(Rotate(), "m_pRotationAxisE"); }
    QRadioButton *AxisMode() const { return Widget<QRadioButton>(Rotate(), "m_pRotationAxisCB"); }
    QRadioButton *TwoPointMode() const { return Widget<QRadioButton>(Rotate(), "m_pPointRotationCB"); }
    void Click(const QWidget &dock, const char *button)
    {
        auto *b = Widget<QAbstractButton>(dock, button);
        // QVERIFY leaves just this helper. The test is marked as failed, but the caller goes on
        // with its next statement.
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Replaces the edit's text key by key.
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // Sending an empty text would press no key and leave the old text standing. Backspace
        // deletes the selected text instead.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    // Types and commits with Return.
    static void Commit(QLineEdit *edit, const QString &text)
    {
        // The Return matters for the scale dock, whose factor and anchor are taken when the edit
        // is finished. The rotate dock already follows the single keys, so its tests use Type
        // alone.
        Type(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QStringList Texts(const QWidget &dock, const QList<const char *> &names) const
    {
        QStringList texts;
        for (const char *name : names)
            texts.append(Widget<QLineEdit>(dock, name)->text());
        return texts;
    }
    QStringList StartTexts() const { return Texts(Rotate(), {"m_pXStartE", "m_pYStartE", "m_pZStartE"}); }
    QStringList EndTexts() const { return Texts(Rotate(), {"m_pXEndE", "m_pYEndE", "m_pZEndE"}); }
    // Whether every end-point widget is enabled (true) or every one disabled
    // (false); a mixture fails the test.
    bool EndWidgetsEnabled() const
    {
        int enabled = 0;
        const QList<const char *> names{"m_pEndPointT", "m_pEndPointB", "m_pXEndT", "m_pYEndT",
                                        "m_pZEndT",     "m_pXEndE",     "m_pYEndE", "m_pZEndE"};
        for (const char *name : names)
            enabled += Widget<QWidget>(Rotate(), name)->isEnabled() ? 1 : 0;
        if (enabled != 0 && enabled != names.size())
            qWarning("end-point widgets partly enabled");
        return enabled == names.size();
    }
    IMouseClickReceiver *PickReceiver() const { return m_bench.Window().GetMouseClickReceiver(); }
    // Goes through the window's slot, so the point reaches a dock only while that dock is the
    // click receiver. Tests of an unarmed dock call its PointPicked directly.
    void Pick(const DVector3D &point) { Window().SlotPointSelected(point, IVector3D(-1, -1, -1)); }
    int UndoCount() const { return m_bench.UndoCount(); }
    CScriptedPromptService &Prompts() { return m_bench.Prompts(); }

private:
    CDocksBench m_bench;
    qint64 m_second = -1;
};
} // namespace

// Each test makes its own CTurnBench, and with it a new window and an emptied form store. The
// order of the tests therefore does not matter.
class TestRotateScaleDocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rotateFirstOpening();
    void rotatePreview_data();
    void rotatePreview();
    void rotateAngleFollowsKeys();
    void rotateRefusedText_data();
    void rotateRefusedText();
    void rotateAxisFollowsStart();
    void rotateTwoPointMode();
    void rotatePicks();
    void rotatePickReadsAsShown();
    void rotateNothingToTurn_data();
    void rotateNothingToTurn();
    void rotateApply();
    void rotateTwoPointKept();

    void scaleFirstOpening();
    void scalePreview_data();
    void scalePreview();
    void scaleFactorRefused_data();
    void scaleFactorRefused();
    void scaleApplyAndReopen();
    void scaleEmptySelection();
    void scaleAnchorCarriesOver();
    void scaleAnchorTyped_data();
    void scaleAnchorTyped();

    void savedFormBytes();
    void savedFormRead();

private:
    QTemporaryDir m_settingsDir;
};

void TestRotateScaleDocks::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
}

void TestRotateScaleDocks::rotateFirstOpening()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    CRotateDataDock &dock = bench.Rotate();
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), QStringLiteral("Rotate Items"));
    QCOMPARE(bench.RotateEdit("m_pRotateAngleE")->text(), QStringLiteral("0"));
    QVERIFY(bench.AxisMode()->isChecked());
    QVERIFY(!bench.TwoPointMode()->isChecked());
    QCOMPARE(bench.Direction()->currentText(), QStringLiteral("X Direction"));
    QVERIFY(bench.Direction()->isEnabled());
    QCOMPARE(bench.StartTexts(), QStringList({"0", "0", "0"}));
    // In axis mode the end is the start plus one unit along the chosen direction, here (0, 0, 0) +
    // (1, 0, 0).
    QCOMPARE(bench.EndTexts(), QStringList({"1", "0", "0"}));
    QVERIFY(!bench.EndWidgetsEnabled());
    QCOMPARE(dock.GetEndPoint(), DVector3D(1, 0, 0));
    // The angle is 0, so there is nothing to show although two blocks are selected.
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    QVERIFY(ShowsNoTurnPreview(bench.SecondMain()));
    QVERIFY(!bench.PickReceiver());
}

void TestRotateScaleDocks::rotatePreview_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("twoPoint");
    QTest::addColumn<QString>("startX");
    QTest::addColumn<DVector3D>("pickedEnd");
    QTest::addColumn<QString>("angle");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<DVector3D>("expected");
    QTest::addColumn<DVector3D>("axis");

    // direction counts in axis mode and pickedEnd in two-point mode; the other one is ignored.
    // Here +90 degrees about x carries +y to +z, which fixes the sense of rotation as
    // right-handed.
    QTest::newRow("quarter turn about x") << 0 << false << "0" << DVector3D() << "90" << DVector3D(0, 1, 0)
                                          << DVector3D(0, 0, 1) << DVector3D(1, 0, 0);
    // The point lies at (1, 0, 0) from the axis. A quarter turn about z makes that (0, 1, 0), and
    // adding the start gives (5, 1, 0).
    QTest::newRow("about z through (5, 0, 0)") << 2 << false << "5" << DVector3D() << "90" << DVector3D(6, 0, 0)
                                               << DVector3D(5, 1, 0) << DVector3D(0, 0, 1);
    // The picked end is two units away, but the axis is +z all the same: the distance between the
    // two points must not scale the result.
    QTest::newRow("two points, end picked") << 0 << true << "0" << DVector3D(0, 0, 2) << "90" << DVector3D(1, 0, 0)
                                            << DVector3D(0, 1, 0) << DVector3D(0, 0, 1);
    // +90 degrees about y would carry +x to -z, so -90 carries it to +z.
    QTest::newRow("negative about y") << 1 << false << "0" << DVector3D() << "-90" << DVector3D(1, 0, 0)
                                      << DVector3D(0, 0, 1) << DVector3D(0, 1, 0);
    // 360 degrees brings the points back but is not treated as angle 0: a preview must still be
    // shown.
    QTest::newRow("full turn") << 0 << false << "0" << DVector3D() << "360" << DVector3D(1, 2, 3)
                               << DVector3D(1, 2, 3) << DVector3D(1, 0, 0);
    // From the start (1, 0, 0) to the end (2, 1, 1) the axis is (1, 1, 1), and 120 degrees about
    // it carries x to y. The point's offset (1, 0, 0) becomes (0, 1, 0), which gives (1, 1, 0).
    QTest::newRow("oblique two points") << 0 << true << "1" << DVector3D(2, 1, 1) << "120" << DVector3D(2, 0, 0)
                                        << DVector3D(1, 1, 0) << DVector3D(1, 1, 1);
}

void TestRotateScaleDocks::rotatePreview()
{
    QFETCH(int, direction);
    QFETCH(bool, twoPoint);
    QFETCH(QString, startX);
    QFETCH(DVector3D, pickedEnd);
    QFETCH(QString, angle);
    QFETCH(DVector3D, point);
    QFETCH(DVector3D, expected);
    QFETCH(DVector3D, axis);

    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    bench.Direction()->setCurrentIndex(direction);
    CTurnBench::Type(bench.RotateEdit("m_pXStartE"), startX);
    // The mode comes before the pick, because choosing two-point mode sets the end anew and would
    // discard a point picked earlier.
    if (twoPoint) {
        bench.Click(bench.Rotate(), "m_pPointRotationCB");
        bench.Click(bench.Rotate(), "m_pEndPointB");
        bench.Pick(pickedEnd);
    }
    CTurnBench::Type(bench.RotateEdit("m_pRotateAngleE"), angle);

    DMatrix4x4 first;
    DMatrix4x4 second;
    QVERIFY(PreviewMatrix(bench.FirstMain(), first));
    QVERIFY(PreviewMatrix(bench.SecondMain(), second));
    // Both blocks get the same matrix although the second lies at (5, 0, 0): they turn together
    // about one axis and not each about its own centre.
    QCOMPARE(first, second);
    QVERIFY2(Near(first.Map(point), expected, 1e-12), qPrintable(QStringLiteral("%1 %2 %3")
                                                                       .arg(first.Map(point).x)
                                                                       .arg(first.Map(point).y)
                                                                       .arg(first.Map(point).z)));
    // Points on the axis line stay.
    const DVector3D start = bench.Rotate().GetStartPoint();
    QVERIFY(Near(first.Map(start + axis), start + axis, 1e-12));

    // Qt's single-precision matrix, composed the other way round.
    QMatrix4x4 reference;
    // QMatrix4x4 multiplies each step on the right, so the last call acts on a point first: move
    // the start to the origin, turn, move back. The axis may be given unnormalised, as rotate
    // normalises it.
    reference.translate(float(start.x), float(start.y), float(start.z));
    reference.rotate(angle.toFloat(), float(axis.x), float(axis.y), float(axis.z));
    reference.translate(float(-start.x), float(-start.y), float(-start.z));
    for (int row = 0; row < 4; ++row) {
        // m holds the rows one after another, so row 1, column 3 is m[7]. The tolerance is wider
        // than the 1e-12 above because the reference is computed in float.
        for (int col = 0; col < 4; ++col)
            QVERIFY(std::abs(first.m[4 * row + col] - double(reference(row, col))) < 1e-5);
    }
    // The preview changes no model data.
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
}

void TestRotateScaleDocks::rotateAngleFollowsKeys()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    QLineEdit *edit = bench.RotateEdit("m_pRotateAngleE");
    edit->setFocus();
    edit->selectAll();
    // The first key alone already gives an angle of 9 degrees, which is pi/20, and a preview to
    // match.
    QTest::keyClick(edit, Qt::Key_9);
    QCOMPARE(bench.Rotate().GetAngle(), 9.0);
    DMatrix4x4 m;
    QVERIFY(PreviewMatrix(bench.FirstMain(), m));
    QVERIFY(Near(m.Map(DVector3D(0, 1, 0)), DVector3D(0, std::cos(M_PI / 20), std::sin(M_PI / 20)), 1e-12));
    // Appended to the 9, this makes 90: the preview must follow from the one angle to the next
    // without Return.
    QTest::keyClick(edit, Qt::Key_0);
    QCOMPARE(bench.Rotate().GetAngle(), 90.0);
    QVERIFY(PreviewMatrix(bench.FirstMain(), m));
    QVERIFY(Near(m.Map(DVector3D(0, 1, 0)), DVector3D(0, 0, 1), 1e-12));
    // Back to 0: the preview goes.
    CTurnBench::Type(edit, QStringLiteral("0"));
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
}

void TestRotateScaleDocks::rotateRefusedText_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::newRow("angle, a word") << "m_pRotateAngleE" << "abc";
    QTest::newRow("angle, empty") << "m_pRotateAngleE" << "";
    // Qt's number conversion accepts "nan" and "inf", so these rows check a refusal beyond "is it
    // a number".
    QTest::newRow("angle, not a number") << "m_pRotateAngleE" << "nan";
    QTest::newRow("angle, infinite") << "m_pRotateAngleE" << "inf";
    QTest::newRow("angle, decimal comma") << "m_pRotateAngleE" << ",5";
    QTest::newRow("start y, not a number") << "m_pYStartE" << "nan";
    QTest::newRow("start z, a word") << "m_pZStartE" << "x";
}

void TestRotateScaleDocks::rotateRefusedText()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    // A valid angle first, so there is a preview and a value that a refused text could spoil.
    CTurnBench::Type(bench.RotateEdit("m_pRotateAngleE"), QStringLiteral("90"));
    DMatrix4x4 before;
    QVERIFY(PreviewMatrix(bench.FirstMain(), before));

    CTurnBench::Type(bench.RotateEdit(qPrintable(edit)), text);
    // The refused text stays in the edit for the user to correct, while the values behind it keep
    // their last accepted state.
    QCOMPARE(bench.RotateEdit(qPrintable(edit))->text(), text);
    QCOMPARE(bench.Rotate().GetAngle(), 90.0);
    QCOMPARE(bench.Rotate().GetStartPoint(), DVector3D());
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(1, 0, 0));
    DMatrix4x4 after;
    QVERIFY(PreviewMatrix(bench.FirstMain(), after));
    QCOMPARE(after, before);

    // OK applies the last accepted values. The block's transform was the identity, so afterwards
    // it equals the preview's matrix.
    bench.Click(bench.Rotate(), "m_pApplyB");
    QCOMPARE(bench.First().GetGridTransform(), before);
}

void TestRotateScaleDocks::rotateAxisFollowsStart()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    CTurnBench::Type(bench.RotateEdit("m_pXStartE"), QStringLiteral("5"));
    QCOMPARE(bench.Rotate().GetStartPoint(), DVector3D(5, 0, 0));
    // The end moves along with the start: (5, 0, 0) plus the unit x gives (6, 0, 0).
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(6, 0, 0));
    QCOMPARE(bench.EndTexts(), QStringList({"6", "0", "0"}));

    bench.Direction()->setCurrentIndex(1);
    // A new direction replaces the offset and keeps the start: (5, 0, 0) + (0, 1, 0).
    QCOMPARE(bench.EndTexts(), QStringList({"5", "1", "0"}));
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(5, 1, 0));

    // The start moves on: the axis keeps its direction.
    CTurnBench::Type(bench.RotateEdit("m_pZStartE"), QStringLiteral("-2.5"));
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(5, 1, -2.5));
    QCOMPARE(bench.StartTexts(), QStringList({"5", "0", "-2.5"}));
}

void TestRotateScaleDocks::rotateTwoPointMode()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    bench.Direction()->setCurrentIndex(2);
    CTurnBench::Type(bench.RotateEdit("m_pYStartE"), QStringLiteral("3"));
    bench.Click(bench.Rotate(), "m_pPointRotationCB");
    QVERIFY(bench.TwoPointMode()->isChecked());
    QVERIFY(!bench.AxisMode()->isChecked());
    QVERIFY(bench.EndWidgetsEnabled());
    QVERIFY(!bench.Direction()->isEnabled());
    // Two-point mode takes over the end that axis mode had worked out: the start (0, 3, 0) plus
    // one unit along z.
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(0, 3, 1));
    QCOMPARE(bench.EndTexts(), QStringList({"0", "3", "1"}));

    // The end is free now: a start edit leaves it where it is.
    CTurnBench::Type(bench.RotateEdit("m_pXEndE"), QStringLiteral("4"));
    CTurnBench::Type(bench.RotateEdit("m_pXStartE"), QStringLiteral("1"));
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(4, 3, 1));

    // Choosing two-point mode again discards the typed end ...
    bench.Click(bench.Rotate(), "m_pPointRotationCB");
    // The end is worked out again from the present start (1, 3, 0) and the z direction, which is
    // still chosen although its box is disabled.
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(1, 3, 1));
    QCOMPARE(bench.EndTexts(), QStringList({"1", "3", "1"}));
    // ... and a picked one.
    bench.Click(bench.Rotate(), "m_pEndPointB");
    bench.Pick(DVector3D(9, 9, 9));
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(9, 9, 9));
    bench.Click(bench.Rotate(), "m_pPointRotationCB");
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(1, 3, 1));

    // Back to axis mode.
    bench.Click(bench.Rotate(), "m_pRotationAxisCB");
    QVERIFY(bench.AxisMode()->isChecked());
    QVERIFY(!bench.EndWidgetsEnabled());
    QVERIFY(bench.Direction()->isEnabled());
    // Axis mode ties the end to the start again; with start and direction unchanged it comes to
    // the same point.
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(1, 3, 1));
}

// A picked point carries the noise of the depth read and the unprojection;
// the fields show it as the user reads it, the rotation uses it exactly.
void TestRotateScaleDocks::rotatePickReadsAsShown()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    CRotateDataDock &dock = bench.Rotate();
    // 0.1 + 0.2 is slightly more than 0.3 in double, and the other two lie just beside 0 and -3.
    // The edits must show the plain numbers.
    const DVector3D picked(0.1 + 0.2, 2.220446049250313e-16, -3.0000000000000004);
    bench.Click(dock, "m_pStartPointB");
    bench.Pick(picked);
    QCOMPARE(bench.StartTexts(), QStringList({"0.3", "0", "-3"}));
    QCOMPARE(bench.EndTexts(), QStringList({"1.3", "0", "-3"}));
    QCOMPARE(dock.GetStartPoint(), picked);
    // The end is worked out from the exact start and not from the shown 0.3, so the axis keeps its
    // exact direction.
    QCOMPARE(dock.GetEndPoint(), picked + DVector3D(1.0, 0.0, 0.0));
}

void TestRotateScaleDocks::rotatePicks()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    CRotateDataDock &dock = bench.Rotate();
    // Unarmed, a pick does nothing.
    dock.PointPicked(DVector3D(7, 7, 7), IVector3D());
    QCOMPARE(dock.GetStartPoint(), DVector3D());

    bench.Click(dock, "m_pStartPointB");
    // The button makes the dock the window's click receiver, so the next picked point goes to it.
    QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&dock));
    bench.Pick(DVector3D(0.1, 2, -3));
    QCOMPARE(bench.StartTexts(), QStringList({"0.1", "2", "-3"}));
    QCOMPARE(dock.GetStartPoint(), DVector3D(0.1, 2, -3));
    // Axis mode: the end follows the picked start.
    QCOMPARE(dock.GetEndPoint(), DVector3D(0.1 + 1.0, 2, -3));
    QCOMPARE(bench.EndTexts(), QStringList({"1.1", "2", "-3"}));
    // One pick per press.
    QVERIFY(!bench.PickReceiver());
    // Called directly, past the window, to show that the dock itself ignores a point once its pick
    // is used up.
    dock.PointPicked(DVector3D(7, 7, 7), IVector3D());
    QCOMPARE(dock.GetStartPoint(), DVector3D(0.1, 2, -3));

    // Choosing axis mode gives an armed pick back.
    bench.Click(dock, "m_pStartPointB");
    QVERIFY(bench.PickReceiver());
    bench.Click(dock, "m_pRotationAxisCB");
    QVERIFY(!bench.PickReceiver());
    dock.PointPicked(DVector3D(7, 7, 7), IVector3D());
    QCOMPARE(dock.GetStartPoint(), DVector3D(0.1, 2, -3));

    // Two-point mode keeps an armed pick; a start pick leaves the free end.
    bench.Click(dock, "m_pStartPointB");
    bench.Click(dock, "m_pPointRotationCB");
    QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&dock));
    QCOMPARE(dock.GetEndPoint(), DVector3D(1.1, 2, -3));
    bench.Pick(DVector3D(0.1, 2, 0));
    QCOMPARE(dock.GetStartPoint(), DVector3D(0.1, 2, 0));
    // The same start pick in axis mode would have moved the end. Here the end keeps the x = 1.1
    // and z = -3 it had when the mode was chosen.
    QCOMPARE(dock.GetEndPoint(), DVector3D(1.1, 2, -3));
    QVERIFY(!bench.PickReceiver());
    bench.Click(dock, "m_pEndPointB");
    QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&dock));
    bench.Pick(DVector3D(0.1, 2, 5));
    QCOMPARE(dock.GetStartPoint(), DVector3D(0.1, 2, 0));
    QCOMPARE(dock.GetEndPoint(), DVector3D(0.1, 2, 5));
    QCOMPARE(bench.EndTexts(), QStringList({"0.1", "2", "5"}));
    QVERIFY(!bench.PickReceiver());
    // The axis is +z through the start.
    CTurnBench::Type(bench.RotateEdit("m_pRotateAngleE"), QStringLiteral("90"));
    DMatrix4x4 m;
    QVERIFY(PreviewMatrix(bench.FirstMain(), m));
    // The axis runs from (0.1, 2, 0) to (0.1, 2, 5). The point's offset (1, 0, 7) becomes (0, 1,
    // 7), which gives (0.1, 3, 7).
    QVERIFY(Near(m.Map(DVector3D(1.1, 2, 7)), DVector3D(0.1, 3, 7), 1e-12));

    // Closing while armed gives the picks back.
    bench.Click(dock, "m_pStartPointB");
    bench.Click(dock, "m_pCancelB");
    QVERIFY(dock.isHidden());
    QVERIFY(!bench.PickReceiver());
    // The closed dock must ignore a point as well: its start is still the one picked before.
    dock.PointPicked(DVector3D(7, 7, 7), IVector3D());
    QCOMPARE(dock.GetStartPoint(), DVector3D(0.1, 2, 0));
}

void TestRotateScaleDocks::rotateNothingToTurn_data()
{
    QTest::addColumn<QString>("angle");
    QTest::addColumn<bool>("zeroAxis");
    QTest::newRow("zero angle") << "0" << false;
    // "-0" is read as negative zero, which compares equal to 0 and so counts as no rotation.
    QTest::newRow("negative zero angle") << "-0" << false;
    // Start and end in one place give an axis without a direction, so even 90 degrees turns
    // nothing.
    QTest::newRow("end on the start") << "90" << true;
}

void TestRotateScaleDocks::rotateNothingToTurn()
{
    QFETCH(QString, angle);
    QFETCH(bool, zeroAxis);
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    // Brings up a preview first, so the checks below show that it is taken away and not merely
    // that none ever appeared.
    CTurnBench::Type(bench.RotateEdit("m_pRotateAngleE"), QStringLiteral("45"));
    QVERIFY(!ShowsNoTurnPreview(bench.FirstMain()));
    if (zeroAxis) {
        bench.Click(bench.Rotate(), "m_pPointRotationCB");
        // The end was (1, 0, 0), so setting its x to 0 puts it exactly on the start at the origin.
        CTurnBench::Type(bench.RotateEdit("m_pXEndE"), QStringLiteral("0"));
        QCOMPARE(bench.Rotate().GetEndPoint(), bench.Rotate().GetStartPoint());
    }
    CTurnBench::Type(bench.RotateEdit("m_pRotateAngleE"), angle);
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    QVERIFY(ShowsNoTurnPreview(bench.SecondMain()));

    bench.Click(bench.Rotate(), "m_pApplyB");
    QVERIFY(bench.Rotate().isHidden());
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
    QVERIFY(bench.Second().GetGridTransform().IsIdentity());
    // OK closes the dock even with nothing to turn, but must not leave an empty undo step behind.
    QCOMPARE(bench.UndoCount(), 0);
    // overrideCursor is null when no override is set. A busy cursor set during OK and not restored
    // would be found here.
    QVERIFY(!QApplication::overrideCursor());
}

void TestRotateScaleDocks::rotateApply()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    bench.Direction()->setCurrentIndex(2);
    CTurnBench::Type(bench.RotateEdit("m_pXStartE"), QStringLiteral("5"));
    CTurnBench::Type(bench.RotateEdit("m_pRotateAngleE"), QStringLiteral("90"));
    DMatrix4x4 previewed;
    QVERIFY(PreviewMatrix(bench.FirstMain(), previewed));
    // Arms a pick on purpose, so that OK has one to give back.
    bench.Click(bench.Rotate(), "m_pStartPointB");

    bench.Click(bench.Rotate(), "m_pApplyB");
    QVERIFY(bench.Rotate().isHidden());
    QVERIFY(!bench.PickReceiver());
    // OK stores exactly the matrix that was previewed; on blocks not moved before, it becomes
    // their whole transform.
    QCOMPARE(bench.First().GetGridTransform(), previewed);
    QCOMPARE(bench.Second().GetGridTransform(), previewed);
    QVERIFY(Near(bench.Second().GetGridTransform().Map(DVector3D(6, 0, 0)), DVector3D(5, 1, 0), 1e-12));
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    QVERIFY(ShowsNoTurnPreview(bench.SecondMain()));
    QVERIFY(!QApplication::overrideCursor());

    // The next opening shows the same form and preview; a second OK turns
    // on from where the first left the blocks.
    bench.OpenRotate();
    QCOMPARE(bench.RotateEdit("m_pRotateAngleE")->text(), QStringLiteral("90"));
    QCOMPARE(bench.Direction()->currentText(), QStringLiteral("Z Direction"));
    QCOMPARE(bench.StartTexts(), QStringList({"5", "0", "0"}));
    QCOMPARE(bench.EndTexts(), QStringList({"5", "0", "1"}));
    DMatrix4x4 again;
    QVERIFY(PreviewMatrix(bench.FirstMain(), again));
    // The preview holds the next turn alone, not the one already applied, so it equals the first
    // preview although the blocks have moved.
    QCOMPARE(again, previewed);
    bench.Click(bench.Rotate(), "m_pApplyB");
    // The two turns add up. (6, 0, 0) went to (5, 1, 0) the first time; its offset (0, 1, 0) from
    // the axis now becomes (-1, 0, 0), which gives (4, 0, 0).
    QVERIFY(Near(bench.Second().GetGridTransform().Map(DVector3D(6, 0, 0)), DVector3D(4, 0, 0), 1e-12));
}

void TestRotateScaleDocks::rotateTwoPointKept()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    bench.Direction()->setCurrentIndex(1);
    bench.Click(bench.Rotate(), "m_pPointRotationCB");
    bench.Click(bench.Rotate(), "m_pEndPointB");
    bench.Pick(DVector3D(0, 0, 2));
    CTurnBench::Type(bench.RotateEdit("m_pRotateAngleE"), QStringLiteral("45"));
    DMatrix4x4 previewed;
    QVERIFY(PreviewMatrix(bench.FirstMain(), previewed));
    // Cancel drops the preview and leaves the blocks alone, but it still saves the form, which the
    // next opening reads.
    bench.Click(bench.Rotate(), "m_pCancelB");
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    QVERIFY(bench.First().GetGridTransform().IsIdentity());

    bench.OpenRotate();
    QVERIFY(bench.TwoPointMode()->isChecked());
    QVERIFY(!bench.AxisMode()->isChecked());
    QVERIFY(!bench.Direction()->isEnabled());
    QCOMPARE(bench.Direction()->currentText(), QStringLiteral("Y Direction"));
    QVERIFY(bench.EndWidgetsEnabled());
    // The end is free in this mode, so it must come back as picked and not as start plus the y
    // direction.
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(0, 0, 2));
    QCOMPARE(bench.EndTexts(), QStringList({"0", "0", "2"}));
    DMatrix4x4 restored;
    QVERIFY(PreviewMatrix(bench.FirstMain(), restored));
    QCOMPARE(restored, previewed);

    // A fresh store: the first opening's form again.
    bench.Click(bench.Rotate(), "m_pCancelB");
    // Done after the dock is closed. Closing saves the form, so clearing the store earlier would
    // be undone by it.
    ForgetTurnForms();
    bench.OpenRotate();
    QVERIFY(bench.AxisMode()->isChecked());
    QVERIFY(!bench.EndWidgetsEnabled());
    QCOMPARE(bench.Direction()->currentText(), QStringLiteral("X Direction"));
    QCOMPARE(bench.EndTexts(), QStringList({"1", "0", "0"}));
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
}

void TestRotateScaleDocks::scaleFirstOpening()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenScale();
    CScaleDataDock &dock = bench.Scale();
    QVERIFY(dock.isVisible());
    QCOMPARE(dock.windowTitle(), QStringLiteral("Scale Items"));
    // The edits start empty and show their defaults as placeholders; the values behind them are
    // factor 1 and the origin.
    QVERIFY(bench.ScaleEdit("m_pScaleFactorE")->text().isEmpty());
    QVERIFY(bench.ScaleEdit("m_pAnchorPointE")->text().isEmpty());
    QCOMPARE(bench.ScaleEdit("m_pScaleFactorE")->placeholderText(), QStringLiteral("1"));
    QCOMPARE(bench.ScaleEdit("m_pAnchorPointE")->placeholderText(), QStringLiteral("0 0 0"));
    QCOMPARE(dock.GetFactor(), 1.0);
    QCOMPARE(dock.GetAnchorPoint(), DVector3D());
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    QVERIFY(!bench.PickReceiver());
}

void TestRotateScaleDocks::scalePreview_data()
{
    QTest::addColumn<QString>("factor");
    // Typed into the anchor edit; "pick" picks (1, 1, 1) instead.
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<DVector3D>("expected");
    // Scaling moves a point p to anchor + factor * (p - anchor). With the origin as anchor, (1, 1,
    // 1) simply doubles.
    QTest::newRow("2 about the origin") << "2" << "" << DVector3D(1, 1, 1) << DVector3D(2, 2, 2);
    QTest::newRow("2 about a picked anchor, the anchor stays")
        << "2" << "pick" << DVector3D(1, 1, 1) << DVector3D(1, 1, 1);
    // One unit from the anchor in x becomes two: 1 + 2 * (2 - 1) = 3, while y and z lie on the
    // anchor's and stay.
    QTest::newRow("2 about a picked anchor") << "2" << "pick" << DVector3D(2, 1, 1) << DVector3D(3, 1, 1);
    QTest::newRow("2 about a typed anchor") << "2" << "1 1 1" << DVector3D(2, 1, 1) << DVector3D(3, 1, 1);
    // A single number sets x and leaves y and z at 0, so the anchor is (4, 0, 0): x is 4 + 0.5 *
    // (0 - 4) = 2 and y is 0.5 * 2 = 1.
    QTest::newRow("0.5 about a typed x") << "0.5" << "4" << DVector3D(0, 2, 0) << DVector3D(2, 1, 0);
}

void TestRotateScaleDocks::scalePreview()
{
    QFETCH(QString, factor);
    QFETCH(QString, anchor);
    QFETCH(DVector3D, point);
    QFETCH(DVector3D, expected);
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenScale();
    // The factor waits for the edit to be left.
    CTurnBench::Type(bench.ScaleEdit("m_pScaleFactorE"), factor);
    // Typed but not finished, the factor is still 1 and no preview shows, unlike the angle in the
    // rotate dock.
    QCOMPARE(bench.Scale().GetFactor(), 1.0);
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    QTest::keyClick(bench.ScaleEdit("m_pScaleFactorE"), Qt::Key_Return);
    QCOMPARE(bench.Scale().GetFactor(), factor.toDouble());
    if (anchor == QLatin1String("pick")) {
        bench.Click(bench.Scale(), "m_pAnchorPointB");
        QCOMPARE(bench.PickReceiver(), static_cast<IMouseClickReceiver *>(&bench.Scale()));
        bench.Pick(DVector3D(1, 1, 1));
        QVERIFY(!bench.PickReceiver());
        // The pick also writes the point into the edit, so a typed and a picked anchor read alike.
        QCOMPARE(bench.ScaleEdit("m_pAnchorPointE")->text(), QStringLiteral("1 1 1"));
    } else if (!anchor.isEmpty()) {
        CTurnBench::Commit(bench.ScaleEdit("m_pAnchorPointE"), anchor);
    }
    DMatrix4x4 first;
    DMatrix4x4 second;
    QVERIFY(PreviewMatrix(bench.FirstMain(), first));
    QVERIFY(PreviewMatrix(bench.SecondMain(), second));
    QCOMPARE(first, second);
    QVERIFY(Near(first.Map(point), expected, 1e-12));

    // Emptying the factor edit: factor 1, no preview.
    CTurnBench::Commit(bench.ScaleEdit("m_pScaleFactorE"), QString());
    QCOMPARE(bench.Scale().GetFactor(), 1.0);
    // With factor 1 scaling changes nothing, so the preview goes although the anchor is still set.
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    QVERIFY(ShowsNoTurnPreview(bench.SecondMain()));
}

void TestRotateScaleDocks::scaleFactorRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << "-2";
    // Zero would squeeze the blocks into the anchor point, which no later scaling could undo, so
    // it is refused like the negative factor.
    QTest::newRow("zero") << "0";
    QTest::newRow("a word") << "two";
    QTest::newRow("infinite") << "inf";
    QTest::newRow("not a number") << "nan";
}

void TestRotateScaleDocks::scaleFactorRefused()
{
    QFETCH(QString, text);
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenScale();
    // An accepted factor first; the refused text must leave both this 2 and its preview in place.
    CTurnBench::Commit(bench.ScaleEdit("m_pScaleFactorE"), QStringLiteral("2"));
    DMatrix4x4 before;
    QVERIFY(PreviewMatrix(bench.FirstMain(), before));

    CTurnBench::Commit(bench.ScaleEdit("m_pScaleFactorE"), text);
    QCOMPARE(bench.ScaleEdit("m_pScaleFactorE")->text(), text);
    QCOMPARE(bench.Scale().GetFactor(), 2.0);
    DMatrix4x4 after;
    QVERIFY(PreviewMatrix(bench.FirstMain(), after));
    QCOMPARE(after, before);

    // A refused anchor text changes nothing either.
    CTurnBench::Commit(bench.ScaleEdit("m_pAnchorPointE"), QStringLiteral("1;1;1"));
    // The anchor keeps its last accepted value, here the origin it started with.
    QCOMPARE(bench.Scale().GetAnchorPoint(), DVector3D());
    QVERIFY(PreviewMatrix(bench.FirstMain(), after));
    QCOMPARE(after, before);
}

void TestRotateScaleDocks::scaleApplyAndReopen()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenScale();
    bench.Click(bench.Scale(), "m_pAnchorPointB");
    bench.Pick(DVector3D(1, 1, 1));
    CTurnBench::Commit(bench.ScaleEdit("m_pScaleFactorE"), QStringLiteral("0.5"));
    DMatrix4x4 previewed;
    QVERIFY(PreviewMatrix(bench.FirstMain(), previewed));
    // The pick is armed again before OK, which has to give it back.
    bench.Click(bench.Scale(), "m_pAnchorPointB");

    bench.Click(bench.Scale(), "m_pApplyB");
    QVERIFY(bench.Scale().isHidden());
    QVERIFY(!bench.PickReceiver());
    QCOMPARE(bench.First().GetGridTransform(), previewed);
    QCOMPARE(bench.Second().GetGridTransform(), previewed);
    // Two units from the anchor become one: 1 + 0.5 * (3 - 1) = 2. The next check shows that the
    // anchor itself stays.
    QVERIFY(Near(previewed.Map(DVector3D(3, 1, 1)), DVector3D(2, 1, 1), 1e-12));
    QVERIFY(Near(previewed.Map(DVector3D(1, 1, 1)), DVector3D(1, 1, 1), 1e-12));
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    QVERIFY(!QApplication::overrideCursor());

    bench.OpenScale();
    QCOMPARE(bench.ScaleEdit("m_pScaleFactorE")->text(), QStringLiteral("0.5"));
    QCOMPARE(bench.ScaleEdit("m_pAnchorPointE")->text(), QStringLiteral("1 1 1"));
    QCOMPARE(bench.Scale().GetFactor(), 0.5);
    DMatrix4x4 again;
    QVERIFY(PreviewMatrix(bench.FirstMain(), again));
    // As in the rotate dock, the preview is the next step alone and does not contain the scaling
    // just applied.
    QCOMPARE(again, previewed);
}

void TestRotateScaleDocks::scaleEmptySelection()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectNone();
    bench.OpenScale();
    // Without a selection the factor is still taken, so OK runs with a real scaling and no block
    // to use it on.
    CTurnBench::Commit(bench.ScaleEdit("m_pScaleFactorE"), QStringLiteral("3"));
    bench.Click(bench.Scale(), "m_pApplyB");
    QVERIFY(bench.Scale().isHidden());
    QVERIFY(bench.First().GetGridTransform().IsIdentity());
    QVERIFY(bench.Second().GetGridTransform().IsIdentity());
    QCOMPARE(bench.UndoCount(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

void TestRotateScaleDocks::scaleAnchorCarriesOver()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenScale();
    CTurnBench::Commit(bench.ScaleEdit("m_pAnchorPointE"), QStringLiteral("1 2 3"));
    QCOMPARE(bench.Scale().GetAnchorPoint(), DVector3D(1, 2, 3));
    bench.Click(bench.Scale(), "m_pCancelB");
    // The saved form holds the texts, not the point.
    QCOMPARE(CByteArrayStore::Instance()->Find(CTransformDataDock::FormKey_Scale),
             ScaleFormBytes(1.0, QString(), QStringLiteral("1 2 3")));

    ForgetTurnForms();
    bench.OpenScale();
    QVERIFY(bench.ScaleEdit("m_pAnchorPointE")->text().isEmpty());
    // The edit is empty, yet the point is still (1, 2, 3): it lives in the dock, which outlasts
    // its closing, and not in the saved form.
    QCOMPARE(bench.Scale().GetAnchorPoint(), DVector3D(1, 2, 3));
    CTurnBench::Commit(bench.ScaleEdit("m_pScaleFactorE"), QStringLiteral("2"));
    DMatrix4x4 m;
    QVERIFY(PreviewMatrix(bench.FirstMain(), m));
    QVERIFY(Near(m.Map(DVector3D(1, 2, 3)), DVector3D(1, 2, 3), 1e-12));
    // The carried-over anchor is really used: 1 + 2 * (2 - 1) = 3 in x, while y and z lie on the
    // anchor's.
    QVERIFY(Near(m.Map(DVector3D(2, 2, 3)), DVector3D(3, 2, 3), 1e-12));
}

void TestRotateScaleDocks::scaleAnchorTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("commas and blanks") << "0, 0.5, 0" << true;
    QTest::newRow("blanks") << "0 0.5 0" << true;
    QTest::newRow("semicolons") << "0;0.5;0" << false;
}

void TestRotateScaleDocks::scaleAnchorTyped()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenScale();
    // A known anchor first, so a refused text can be told from one that was taken as the origin.
    CTurnBench::Commit(bench.ScaleEdit("m_pAnchorPointE"), QStringLiteral("7 7 7"));
    bench.Prompts().ClearTranscript();
    CTurnBench::Commit(bench.ScaleEdit("m_pAnchorPointE"), text);
    if (taken) {
        QCOMPARE(bench.Scale().GetAnchorPoint(), DVector3D(0, 0.5, 0));
        QVERIFY(bench.Prompts().Transcript().isEmpty());
        return;
    }
    QCOMPARE(bench.Scale().GetAnchorPoint(), DVector3D(7, 7, 7));
    // The accepted texts ask nothing; the refused one brings up one prompt that names the field
    // and the text.
    QCOMPARE(bench.Prompts().Transcript().size(), 1);
    // The same text stands twice because a semicolon does not separate numbers: the whole text is
    // one piece, and that piece is not a number.
    QCOMPARE(bench.Prompts().Transcript().first().text,
             QStringLiteral("Anchor Point: \"0;0.5;0\" is not a vector: \"0;0.5;0\" is not a number."));
}

void TestRotateScaleDocks::savedFormBytes()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    bench.SelectBoth();
    bench.OpenRotate();
    bench.Direction()->setCurrentIndex(1);
    CTurnBench::Type(bench.RotateEdit("m_pXStartE"), QStringLiteral("0.5"));
    // Comes before the end is typed, because choosing the mode sets the end anew, here to (0.5, 1,
    // 0). Only z is then changed, to 2.
    bench.Click(bench.Rotate(), "m_pPointRotationCB");
    CTurnBench::Type(bench.RotateEdit("m_pZEndE"), QStringLiteral("2e0"));
    CTurnBench::Type(bench.RotateEdit("m_pRotateAngleE"), QStringLiteral("3e1"));
    bench.Click(bench.Rotate(), "m_pCancelB");
    // The texts are saved as typed, so "3e1" stands beside 30 and "2e0" beside 2. Both flags are
    // false: two-point mode, with the direction box disabled but its index 1 still saved.
    const SRotateForm rotate{30.0, "3e1",         false, false, 1, DVector3D(0.5, 0, 0), {"0.5", "0", "0"},
                             DVector3D(0.5, 1, 2), {"0.5", "1", "2e0"}};
    QCOMPARE(CByteArrayStore::Instance()->Find(CTransformDataDock::FormKey_Rotate), RotateFormBytes(rotate));

    bench.OpenScale();
    CTurnBench::Commit(bench.ScaleEdit("m_pScaleFactorE"), QStringLiteral("0.25"));
    bench.Click(bench.Scale(), "m_pAnchorPointB");
    bench.Pick(DVector3D(1.0 / 3.0, -4, 0));
    // Closes with OK where the rotate form above was closed with Cancel, so saving is checked on
    // both ways out.
    bench.Click(bench.Scale(), "m_pApplyB");
    // The picked 1/3 is saved as the eight digits the edit shows, since this form has no number
    // for the anchor.
    QCOMPARE(CByteArrayStore::Instance()->Find(CTransformDataDock::FormKey_Scale),
             ScaleFormBytes(0.25, "0.25", "0.33333333 -4 0"));
}

void TestRotateScaleDocks::savedFormRead()
{
    CTurnBench bench;
    QVERIFY(bench.IsValid());
    // Axis mode with a saved end that does not follow the start: it comes
    // back as saved.
    const SRotateForm rotate{90.0, "ninety", true, true, 2, DVector3D(1, 0, 0), {"a", "b", "c"},
                             DVector3D(1, 0, 5), {"d", "e", "f"}};
    // Stored before the dock is opened, since the opening is what reads the form.
    CByteArrayStore::Instance()->Insert(CTransformDataDock::FormKey_Rotate, RotateFormBytes(rotate));
    CByteArrayStore::Instance()->Insert(CTransformDataDock::FormKey_Scale, ScaleFormBytes(2.0, "two", "anchor"));
    bench.SelectBoth();

    bench.OpenRotate();
    QCOMPARE(bench.RotateEdit("m_pRotateAngleE")->text(), QStringLiteral("ninety"));
    // The text "ninety" cannot be read as a number, so the 90 must come from the saved number and
    // not from the text.
    QCOMPARE(bench.Rotate().GetAngle(), 90.0);
    QVERIFY(bench.AxisMode()->isChecked());
    QVERIFY(!bench.EndWidgetsEnabled());
    QCOMPARE(bench.Direction()->currentText(), QStringLiteral("Z Direction"));
    QCOMPARE(bench.StartTexts(), QStringList({"a", "b", "c"}));
    QCOMPARE(bench.EndTexts(), QStringList({"d", "e", "f"}));
    QCOMPARE(bench.Rotate().GetEndPoint(), DVector3D(1, 0, 5));
    DMatrix4x4 m;
    QVERIFY(PreviewMatrix(bench.FirstMain(), m));
    // The axis runs from (1, 0, 0) to (1, 0, 5), so the offset (1, 0, 0) becomes (0, 1, 0), which
    // gives (1, 1, 0).
    QVERIFY(Near(m.Map(DVector3D(2, 0, 0)), DVector3D(1, 1, 0), 1e-12));

    bench.OpenScale();
    QCOMPARE(bench.ScaleEdit("m_pScaleFactorE")->text(), QStringLiteral("two"));
    QCOMPARE(bench.ScaleEdit("m_pAnchorPointE")->text(), QStringLiteral("anchor"));
    QCOMPARE(bench.Scale().GetFactor(), 2.0);
    QVERIFY(PreviewMatrix(bench.FirstMain(), m));
    // The saved anchor text is no vector, so the anchor is still the origin and factor 2 doubles
    // the point.
    QVERIFY(Near(m.Map(DVector3D(1, 1, 1)), DVector3D(2, 2, 2), 1e-12));

    // Cut-off forms are not put back: the first opening's defaults stay.
    // (Closing saves the open dock's form: close it first.)
    bench.Click(bench.Scale(), "m_pCancelB");
    // The last text "f" takes six bytes, four for the length and two for the character. Without
    // three of them even the length is incomplete. In the scale form below, "anchor" announces 12
    // bytes and has 11.
    CByteArrayStore::Instance()->Insert(CTransformDataDock::FormKey_Rotate, RotateFormBytes(rotate).chopped(3));
    CByteArrayStore::Instance()->Insert(CTransformDataDock::FormKey_Scale,
                                        ScaleFormBytes(2.0, "two", "anchor").chopped(1));
    bench.OpenRotate();
    // The angle and the points stand before the cut and could have been read, yet the defaults
    // show: a form is put back as a whole or not at all.
    QCOMPARE(bench.RotateEdit("m_pRotateAngleE")->text(), QStringLiteral("0"));
    QCOMPARE(bench.EndTexts(), QStringList({"1", "0", "0"}));
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
    bench.OpenScale();
    QVERIFY(bench.ScaleEdit("m_pScaleFactorE")->text().isEmpty());
    // The dock had factor 2 a moment ago. After the refused form it is back at 1, so nothing of
    // the earlier opening remains in the factor.
    QCOMPARE(bench.Scale().GetFactor(), 1.0);
    QVERIFY(ShowsNoTurnPreview(bench.FirstMain()));
}

QTEST_MAIN(TestRotateScaleDocks)
#include "tst_rotatescaledocks.moc"
