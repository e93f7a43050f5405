/*
 * Drives the streamline dock's seed generators through its widgets and slots and compares the
 * seeds and the preview outline with values worked out beforehand. Each test builds its own bench,
 * binds a streamline (or leaves it unbound on purpose), chooses a method, fills the edits and
 * clicks or calls the slot. Scripted prompts stand in for the user: an answer has to be queued
 * before the action, and the transcript afterwards tells what was asked. Coordinates are compared
 * exactly, so the expected values repeat the single-precision steps of the generators. The refresh
 * tests read a grid's use stamp to tell whether a grid was touched at all.
 */
#include "streamlinedockfixture.h"

#include "core/numbertext.h"
#include "core/services/memorymanager.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/block.h"
#include "selectables/planeintersectorgrid.h"
#include "ui/widgets/rangesliders.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QVector3D>
#include <QtTest>

#include <cmath>

namespace
{
using SeedingPoints = QVector<DVector3D>;

// The tests tell the guard's question from its refusal by these titles, so they must match the
// prompts' titles to the letter.
const QString kManySeedsTitle = QStringLiteral("Many seeds");
const QString kTooManySeedsTitle = QStringLiteral("Too many seeds");

// Every debug message "range should be 0" while installed.
int g_degenerateMessages = 0;
// flatZones stores here what qInstallMessageHandler returned, both to pass other messages on and
// to put the handler back afterwards.
QtMessageHandler g_previousSeedingHandler = nullptr;

// Only a debug message with exactly this text is counted, and it is swallowed; a longer text that
// merely contains it goes on to the previous handler.
void CountDegenerateMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && message == QLatin1String("range should be 0")) {
        ++g_degenerateMessages;
        return;
    }
    // The pointer stays null until the installing call has returned and its result is stored, so a
    // message arriving before that is dropped.
    if (g_previousSeedingHandler)
        g_previousSeedingHandler(type, context, message);
}

// 17 significant digits tell any two different doubles apart, so a mismatch in the last bit is
// visible in the failure text, where the usual 6 digits would print both lists alike.
QString SeedingPointsText(const SeedingPoints &points)
{
    QStringList texts;
    for (const DVector3D &p : points)
        texts << QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);
    return texts.join(QLatin1Char(' '));
}

// Exact comparison of point lists (-0 equals 0), both shown on failure.
#define SEEDING_COMPARE(actual, expected)                                                                              \
    do {                                                                                                               \
        const SeedingPoints seedingActual = (actual);                                                                  \
        const SeedingPoints seedingExpected = (expected);                                                              \
        QVERIFY2(seedingActual == seedingExpected,                                                                     \
                 qPrintable(SeedingPointsText(seedingActual) + QStringLiteral(" instead of ") +                        \
                            SeedingPointsText(seedingExpected)));                                                      \
    } while (false)

// The seeds a generator appended after the first `before` ones.
SeedingPoints SeedsAfter(const CStreamlineSelectable &streamline, int before)
{
    // Seeds are appended, so skipping the first ones leaves the generator's own. Bind plants one
    // seed, hence the usual 1. If nothing was appended the result is empty, and the comparison
    // reports that instead of crashing.
    return streamline.GetSeeds().mid(before);
}

// A ring seed as single-precision arithmetic gives it: c + r (u cos a + w sin
// a).
DVector3D FloatRingPoint(const DVector3D &centre, double radius, const QVector3D &u, const QVector3D &w, double angle)
{
    // The order of rounding matters for the exact comparison: the centre is narrowed first, the
    // cosine and sine are taken in double and then narrowed, and the products and sums run in
    // float. Widening happens only at the end.
    const QVector3D c(float(centre.x), float(centre.y), float(centre.z));
    const QVector3D p = c + float(radius) * (u * float(std::cos(angle)) + w * float(std::sin(angle)));
    return DVector3D::FromFloats(p.x(), p.y(), p.z());
}

// How many connections reach a signal of an object.
class SeedingReceiverPeek : public QObject
{
public:
    static int Receivers(const QObject *object, const char *signal)
    {
        // QObject::receivers is protected. Naming it through the derived class is allowed and
        // still yields a pointer to a member of QObject, which can then be applied to an object
        // that is no SeedingReceiverPeek.
        return (object->*(&SeedingReceiverPeek::receivers))(signal);
    }
};

// The streamline dock with a streamline bound and its method chosen.
class CSeedingBench : public CStreamlineBench
{
public:
    // The size counts nodes, not cells: with a spacing of 1 the default block spans 0..9, 0..19
    // and 0..29. Tests that check ranges pass small blocks to get round numbers.
    explicit CSeedingBench(const IVector3D &blockNodes = IVector3D(10, 20, 30)) : CStreamlineBench(blockNodes) {}

    // Binds a streamline carrying one seed, so that generated seeds append.
    CStreamlineSelectable *Bind()
    {
        // The double click is what binds the streamline to the dock; making it alone does not,
        // which nothingWithoutAStreamline relies on.
        m_streamline = MakeStreamline(kFirstViewer, {DVector3D(1.5, 2.5, 3.5)});
        if (m_streamline)
            m_streamline->NotifyDoubleClicked();
        // The seed may lie outside the bench's zones: its warning is not ours.
        Prompts().ClearTranscript();
        // Null when the streamline could not be made, so callers wrap the call in QVERIFY before
        // they use Streamline().
        return m_streamline;
    }
    // Valid only after Bind has returned a streamline; the pointer is dereferenced without a
    // check.
    CStreamlineSelectable &Streamline() const { return *m_streamline; }
    // A combo box signals a change only when the index differs from the current one. Choosing the
    // method already shown therefore runs no set-up, and tests that need the set-up start from
    // another method.
    void ChooseMethod(int method) const { Find<QComboBox>("m_pSeedMethodCB")->setCurrentIndex(method); }
    // The same holds for the plane: flatZones goes to plane 1 first so that choosing plane 0 is a
    // real change.
    void ChoosePlane(int plane) const { Find<QComboBox>("m_pChoosePlaneCB")->setCurrentIndex(plane); }
    QLineEdit *Edit(const char *name) const { return Find<QLineEdit>(name); }
    QString Text(const char *name) const { return Edit(name)->text(); }
    // Sets the text without editingFinished, so whatever the dock does when a field is left does
    // not run. Values outside a range stay as written this way, as rectangleSeeds needs.
    void SetText(const char *name, const QString &text) const { Edit(name)->setText(text); }
    // The user types text and leaves the field.
    void Type(const char *name, const QString &text) const
    {
        // QLineEdit::setText does not emit editingFinished, so it is emitted by hand to reach the
        // slots that clamp the value and redraw the outline.
        QLineEdit *edit = Edit(name);
        edit->setText(text);
        emit edit->editingFinished();
    }
    // QPushButton::click does nothing on a disabled button, so a test using it also depends on the
    // button being enabled.
    void Click(const char *name) const { Find<QPushButton>(name)->click(); }
    // The page index equals the method's number, which methodChoice checks for the six methods.
    int Page() const { return Find<QStackedWidget>("stackedWidget")->currentIndex(); }
    SeedingPoints Preview() const { return StreamlineDock().GetSeedingPreviewCurve()->GetPoints(); }

private:
    // Null until Bind. The bench only points to the streamline and does not delete it here.
    CStreamlineSelectable *m_streamline = nullptr;
};
} // namespace

// Qt Test runs the private slots as tests, initTestCase first. A slot whose name ends in _data
// fills a table, and the slot of the same name without the ending runs once for each row with a
// fresh bench.
class TestStreamlineSeeding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void seedCountGuard_data();
    void seedCountGuard();
    void declinedOrBatchAddsNothing_data();
    void declinedOrBatchAddsNothing();
    void hugeCountsAreRefused_data();
    void hugeCountsAreRefused();
    void pasteGoesThroughTheGuard_data();
    void pasteGoesThroughTheGuard();
    void methodChoice_data();
    void methodChoice();
    void seedingSurfaceBoxKeepsItsState();
    void choosingClaimsPicksOnlyWhileChoosingPoints();
    void nothingWithoutAStreamline();

    void segment_data();
    void segment();
    void segmentTwiceAppendsWithoutUndo();
    void segmentPreview();
    void tube_data();
    void tube();
    void tubeTextThatDoesNotRead();
    void tubePreview();

    void rectangleSetUp_data();
    void rectangleSetUp();
    void typedSpans_data();
    void typedSpans();
    void slidSpans();
    void rectanglePreviewCorners();
    void rectangleSeeds();
    void rectangleWithoutRows_data();
    void rectangleWithoutRows();
    void returnSeedsTheTypedRectangle();
    void flatZones();
    void refreshPutsTheRectangleBack();
    void refreshReadsNoGridAgain();
    void refreshSearchesAnOutsideSeedOnce();
    void rectangleWithoutZones();

private:
    // Handed to PrepareProcess for the whole run; the directory is removed together with the test
    // object.
    QTemporaryDir m_settingsDir;
};

// A failure here makes Qt Test skip the remaining tests, so the process set-up is checked first.
void TestStreamlineSeeding::initTestCase()
{
    QVERIFY(CDocksBench::PrepareProcess(m_settingsDir));
    CBlock::RegisterZoneSearch();
    // QSignalSpy keeps signal arguments as QVariant. Without the registration the receiver pointer
    // could not be stored and read back in choosingClaimsPicksOnlyWhileChoosingPoints.
    qRegisterMetaType<IMouseClickReceiver *>();
}

// ---------------------------------------------------------------- the guard

void TestStreamlineSeeding::seedCountGuard_data()
{
    // The count goes straight to ConfirmSeedCount. An empty title means that no prompt may appear,
    // and accepted is the value the guard must return.
    QTest::addColumn<qint64>("count");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("accepted");

    // Stands for an empty answer queue: the test then queues no button at all.
    const int none = PromptButton_None;
    // Zero and negative counts pass silently, so the guard alone does not keep a generator's loops
    // from running on them; rectangleWithoutRows covers that side.
    QTest::newRow("none") << qint64(0) << none << QString() << true;
    QTest::newRow("negative") << qint64(-7) << none << QString() << true;
    // The bounds are inclusive: 62500 passes without a question, 62501 to 250000 need a Yes, and
    // from 250001 on the request is refused.
    QTest::newRow("silent limit") << qint64(62500) << none << QString() << true;
    QTest::newRow("just above, yes") << qint64(62501) << int(PromptButton_Yes) << kManySeedsTitle << true;
    QTest::newRow("just above, no") << qint64(62501) << int(PromptButton_No) << kManySeedsTitle << false;
    QTest::newRow("just above, closed") << qint64(62501) << int(PromptButton_Cancel) << kManySeedsTitle << false;
    // A prompt that gets no answer counts as declined, the same as No or closing it.
    QTest::newRow("just above, unanswered") << qint64(62501) << none << kManySeedsTitle << false;
    QTest::newRow("limit, yes") << qint64(250000) << int(PromptButton_Yes) << kManySeedsTitle << true;
    QTest::newRow("limit, no") << qint64(250000) << int(PromptButton_No) << kManySeedsTitle << false;
    // Yes is queued on purpose: above the limit the prompt only informs, so the answer must not
    // let the count through.
    QTest::newRow("beyond, yes") << qint64(250001) << int(PromptButton_Yes) << kTooManySeedsTitle << false;
}

void TestStreamlineSeeding::seedCountGuard()
{
    QFETCH(qint64, count);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(bool, accepted);

    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    if (answer != PromptButton_None)
        bench.Prompts().QueueButton(PromptButton_e(answer));
    QCOMPARE(bench.StreamlineDock().ConfirmSeedCount(count), accepted);
    // Comparing the whole list also proves that there was no second prompt. It makes taking the
    // transcript's first entry below sound, since a row with a title has reached exactly one.
    QCOMPARE(bench.AskedTitles(), title.isEmpty() ? QStringList() : QStringList(title));
    if (title == kTooManySeedsTitle) {
        const CScriptedPromptService::SAsked &asked = bench.Prompts().Transcript().first();
        QCOMPARE(asked.icon, PromptIcon_Warning);
        QCOMPARE(asked.text, QStringLiteral("Refusing to create 250001 seeds \u2014 exceeds "
                                            "the per-operation limit "
                                            "of 250000. Reduce the count and try again."));
    } else if (title == kManySeedsTitle) {
        // The question must state the count it was given, so the row's number is filled in: 62501
        // or 250000.
        QCOMPARE(bench.Prompts().Transcript().first().text,
                 QStringLiteral("You are about to create %1 seeds. This may take a "
                                "while and could slow the "
                                "application. Continue?")
                     .arg(count));
    }
}

void TestStreamlineSeeding::declinedOrBatchAddsNothing_data()
{
    // batch turns on the simulation's IsBatchMode. The batch row queues a Yes to show that it is
    // never asked for: above the silent limit, batch mode declines without a prompt.
    QTest::addColumn<bool>("batch");
    QTest::addColumn<int>("answer");

    QTest::newRow("no") << false << int(PromptButton_No);
    QTest::newRow("closed") << false << int(PromptButton_Cancel);
    QTest::newRow("batch") << true << int(PromptButton_Yes);
}

void TestStreamlineSeeding::declinedOrBatchAddsNothing()
{
    QFETCH(bool, batch);
    QFETCH(int, answer);

    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Tube);
    // The mode is set before the fields and the slot, because the guard has to find it when the
    // count is confirmed.
    bench.Simulation().SetBool(QStringLiteral("IsBatchMode"), batch, false);
    // 250 rings of 250 seeds and the centre: one above the silent limit.
    bench.SetText("m_pTubeSubTubesE", QStringLiteral("250"));
    bench.SetText("m_pSeedsPerTubeE", QStringLiteral("250"));
    bench.Prompts().QueueButton(PromptButton_e(answer));
    bench.StreamlineDock().on_m_pTubeAddSeedsB_clicked();
    // A failing QCOMPARE leaves the function at once, so the mode is cleared before the first
    // check.
    bench.Simulation().SetBool(QStringLiteral("IsBatchMode"), false, false);

    QCOMPARE(bench.AskedTitles(), batch ? QStringList() : QStringList(kManySeedsTitle));
    // The one seed is Bind's. The table must agree with the streamline, which shows that no row
    // was added ahead of the guard's answer.
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
    QCOMPARE(bench.Table().rowCount(), 1);
    // After a refusal the fields and the page stay, so the user can lower the numbers and try
    // again. A seeding that goes through returns to the table page instead, as segment checks.
    QCOMPARE(bench.Text("m_pTubeSubTubesE"), QStringLiteral("250"));
    QCOMPARE(bench.Text("m_pSeedsPerTubeE"), QStringLiteral("250"));
    QCOMPARE(bench.Page(), int(CStreamlineDataDock::Seeding_Tube));
}

void TestStreamlineSeeding::hugeCountsAreRefused_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("count");

    // The largest signed 64-bit value. Counts too large to represent are expected to stop there
    // instead of wrapping round to a small or negative number.
    const QString saturated = QStringLiteral("9223372036854775807");
    // 500 x 500 is 250000, which a Yes would still allow; the seed at the centre brings it to
    // 250001 and over the limit.
    QTest::newRow("tube 500 x 500 + 1") << int(CStreamlineDataDock::Seeding_Tube)
                                        << QStringList{"m_pTubeSubTubesE", "m_pSeedsPerTubeE"}
                                        << QStringList{"500", "500"} << QStringLiteral("250001");
    // 2^32 x 2^32 wraps to 0 in 64 bits, and 0 + 1 would pass silently.
    QTest::newRow("tube product wraps to 1")
        << int(CStreamlineDataDock::Seeding_Tube) << QStringList{"m_pTubeSubTubesE", "m_pSeedsPerTubeE"}
        << QStringList{"4294967296", "4294967296"} << saturated;
    // 3037000500 squared is 9223372037000250000, just above the 64-bit maximum of
    // 9223372036854775807. Wrapped it would be negative, and the guard accepts negative counts
    // silently.
    QTest::newRow("tube product wraps negative")
        << int(CStreamlineDataDock::Seeding_Tube) << QStringList{"m_pTubeSubTubesE", "m_pSeedsPerTubeE"}
        << QStringList{"3037000500", "3037000500"} << saturated;
    // Here the product still fits, being the maximum times 1. Only adding the centre seed
    // overflows, so the sum needs the same care as the product.
    QTest::newRow("tube sum wraps") << int(CStreamlineDataDock::Seeding_Tube)
                                    << QStringList{"m_pTubeSubTubesE", "m_pSeedsPerTubeE"}
                                    << QStringList{"9223372036854775807", "1"} << saturated;
    // A rectangle has no centre seed, so 2^32 x 2^32 would wrap to exactly 0 and pass as an empty
    // request.
    QTest::newRow("rectangle product wraps to 0")
        << int(CStreamlineDataDock::Seeding_Rectangle) << QStringList{"m_pRectangleNRowsE", "m_pRectangleNColsE"}
        << QStringList{"4294967296", "4294967296"} << saturated;
    QTest::newRow("rectangle product wraps negative")
        << int(CStreamlineDataDock::Seeding_Rectangle) << QStringList{"m_pRectangleNRowsE", "m_pRectangleNColsE"}
        << QStringList{"3037000500", "3037000500"} << saturated;
    // 501 x 500 is 250500, a product that fits easily: the ordinary refusal must report the true
    // count, not the saturated one.
    QTest::newRow("rectangle 501 x 500") << int(CStreamlineDataDock::Seeding_Rectangle)
                                         << QStringList{"m_pRectangleNRowsE", "m_pRectangleNColsE"}
                                         << QStringList{"501", "500"} << QStringLiteral("250500");
    // The segment's count is read as a floating-point number. 1e30 has no 64-bit integer value, so
    // it must be limited before it is converted.
    QTest::newRow("segment beyond 64 bits")
        << int(CStreamlineDataDock::Seeding_Segment) << QStringList{"m_pSegment_SeedingCountE"} << QStringList{"1e30"}
        << saturated;
    QTest::newRow("segment infinite") << int(CStreamlineDataDock::Seeding_Segment)
                                      << QStringList{"m_pSegment_SeedingCountE"} << QStringList{"inf"} << saturated;
    // The fraction is cut off, not rounded: 250001.7 is reported as 250001, one above the limit.
    QTest::newRow("segment limit + 1") << int(CStreamlineDataDock::Seeding_Segment)
                                       << QStringList{"m_pSegment_SeedingCountE"} << QStringList{"250001.7"}
                                       << QStringLiteral("250001");
}

void TestStreamlineSeeding::hugeCountsAreRefused()
{
    QFETCH(int, method);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, texts);
    QFETCH(QString, count);

    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(method);
    // fields and texts run in parallel. The byte array made from a name is a temporary that lives
    // until the call ends, which is long enough for the pointer passed in.
    for (int n = 0; n < fields.size(); ++n)
        bench.SetText(fields.at(n).toLatin1().constData(), texts.at(n));
    // The queued Yes shows that a refusal cannot be answered away.
    bench.Prompts().QueueButton(PromptButton_Yes);
    // Whatever is neither tube nor segment falls through to the rectangle's button. The names must
    // match the widgets' object names exactly, as Find looks them up by name.
    const char *button = method == CStreamlineDataDock::Seeding_Tube      ? "m_pTubeAddSeedsB"
                         : method == CStreamlineDataDock::Seeding_Segment ? "m_pSegmentAddSeeds"
                                                                          : "m_pRectangeAddSeedsB";
    bench.Click(button);

    QCOMPARE(bench.AskedTitles(), QStringList(kTooManySeedsTitle));
    // Only the number matters here; seedCountGuard compares the full sentence.
    QVERIFY(
        bench.Prompts().Transcript().first().text.startsWith(QStringLiteral("Refusing to create %1 seeds").arg(count)));
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
    // The refused texts must stay in the edits as typed.
    for (int n = 0; n < fields.size(); ++n)
        QCOMPARE(bench.Text(fields.at(n).toLatin1().constData()), texts.at(n));
}

void TestStreamlineSeeding::pasteGoesThroughTheGuard_data()
{
    // lines is the number of points put on the clipboard, and added is how many of them must reach
    // the streamline.
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("added");

    QTest::newRow("asked, no") << 62501 << int(PromptButton_No) << kManySeedsTitle << 0;
    // The pasted lines fall under the same limits as generated seeds, so 250001 lines are refused
    // although a Yes is waiting.
    QTest::newRow("refused") << 250001 << int(PromptButton_Yes) << kTooManySeedsTitle << 0;
    QTest::newRow("silent") << 3 << int(PromptButton_None) << QString() << 3;
}

void TestStreamlineSeeding::pasteGoesThroughTheGuard()
{
    QFETCH(int, lines);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(int, added);

    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    QString text;
    // A line such as "0.5 1.5 1.5" with its line break is 12 characters, so the text for 250001
    // lines is built without growing the string again and again.
    text.reserve(lines * 12);
    // x runs from 0.5 to 8.5 and then repeats, which stays inside the default block's 0..9.
    // Repeated points count as seeds of their own.
    for (int n = 0; n < lines; ++n)
        text += QStringLiteral("%1.5 1.5 1.5\n").arg(n % 9);
    // The dock reads the system clipboard, so the text must be there before the paste.
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    if (answer != PromptButton_None)
        bench.Prompts().QueueButton(PromptButton_e(answer));
    bench.StreamlineDock().pasteSeedsFromClipboard();

    QCOMPARE(bench.AskedTitles(), title.isEmpty() ? QStringList() : QStringList(title));
    // One seed was there from Bind. A declined paste adds nothing at all, not a first part up to
    // the limit.
    QCOMPARE(bench.Streamline().GetSeedCount(), 1 + added);
}

// ---------------------------------------------------------------- the method

void TestStreamlineSeeding::methodChoice_data()
{
    // surfaceBox says that the method is one of the two working on a surface: the surface box is
    // then enabled, and both boxes end up checked. previewShown is the expected visibility of the
    // outline.
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("surfaceBox");
    QTest::addColumn<bool>("previewShown");

    QTest::newRow("table") << 0 << false << false;
    QTest::newRow("segment") << 1 << false << true;
    QTest::newRow("tube") << 2 << false << true;
    QTest::newRow("rectangle") << 3 << false << true;
    QTest::newRow("computational plane") << 4 << true << false;
    QTest::newRow("coordinate surface") << 5 << true << false;
}

void TestStreamlineSeeding::methodChoice()
{
    QFETCH(int, method);
    QFETCH(bool, surfaceBox);
    QFETCH(bool, previewShown);

    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    auto *showSurface = bench.Find<QCheckBox>("m_pShowSeedingSurfaceCB");
    auto *choosePoints = bench.Find<QCheckBox>("m_pChoosePointsB");
    // Start away from the method, both boxes cleared.
    bench.ChooseMethod(method == 1 ? 2 : 1);
    // The boxes are cleared before the spies exist, so these changes are not counted below.
    showSurface->setChecked(false);
    choosePoints->setChecked(false);
    // The spies show that the dock sets the boxes with their signals held back: the state changes,
    // but nobody is notified.
    QSignalSpy surfaceToggles(showSurface, &QCheckBox::toggled);
    QSignalSpy pointsChanges(choosePoints, &QCheckBox::stateChanged);

    bench.ChooseMethod(method);
    QCOMPARE(bench.Page(), method);
    QCOMPARE(showSurface->isEnabled(), surfaceBox);
    // The plane methods check both boxes without a word; the others keep them.
    QCOMPARE(showSurface->isChecked(), surfaceBox);
    QCOMPARE(choosePoints->isChecked(), surfaceBox);
    QCOMPARE(surfaceToggles.count(), 0);
    QCOMPARE(pointsChanges.count(), 0);
    QCOMPARE(bench.StreamlineDock().GetSeedingPreviewCurve()->IsVisible(), previewShown);
    // Choosing a method leaves no step on the undo stack.
    QCOMPARE(bench.UndoCount(), 0);
}

// Leaving a surface method disables the box but keeps its check mark, and a method without a
// surface must not set a cleared box again.
void TestStreamlineSeeding::seedingSurfaceBoxKeepsItsState()
{
    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    auto *showSurface = bench.Find<QCheckBox>("m_pShowSeedingSurfaceCB");
    bench.ChooseMethod(CStreamlineDataDock::Seeding_CoordinateSurface);
    QVERIFY(showSurface->isEnabled() && showSurface->isChecked());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Segment);
    QVERIFY(!showSurface->isEnabled());
    QVERIFY(showSurface->isChecked());
    // setChecked works on a disabled box too, so the cleared state can be prepared while the
    // segment method is shown.
    showSurface->setChecked(false);
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    QVERIFY(!showSurface->isChecked());
}

void TestStreamlineSeeding::choosingClaimsPicksOnlyWhileChoosingPoints()
{
    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    CStreamlineDataDock &dock = bench.StreamlineDock();
    auto *choosePoints = bench.Find<QCheckBox>("m_pChoosePointsB");
    // Spies on the signal with which the dock announces who receives mouse clicks.
    QSignalSpy claims(&dock, &CDockWidget::SignalMouseClickReceiver);

    choosePoints->setChecked(true);
    // Neighbouring entries differ, so each step is a real change of the combo box. Ending on 0
    // lets the second loop start with a change to 1 as well.
    for (int method : {1, 2, 3, 0}) {
        claims.clear();
        bench.ChooseMethod(method);
        QCOMPARE(claims.count(), 1);
        // The cast turns the dock's address into that of its click-receiver base, which need not
        // be the same address, so that like is compared with like.
        QCOMPARE(claims.first().first().value<IMouseClickReceiver *>(), static_cast<IMouseClickReceiver *>(&dock));
        QCOMPARE(dock.GetPickState(), CStreamlineDataDock::kPicking);
    }
    // Cleared after unchecking, so a claim made by the box itself is not counted against the
    // method changes that follow.
    choosePoints->setChecked(false);
    claims.clear();
    for (int method : {1, 2, 3, 0})
        bench.ChooseMethod(method);
    QCOMPARE(claims.count(), 0);
}

void TestStreamlineSeeding::nothingWithoutAStreamline()
{
    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    // The streamline exists in the viewer but is not double-clicked, so the dock has none bound.
    // Bind was not called either, which is why this test must not use bench.Streamline().
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(1, 1, 1)});
    QVERIFY(streamline);
    // 100000 lies above the silent limit and would raise a question. That none is asked shows that
    // a missing streamline ends the slot before the guard speaks.
    bench.SetText("m_pSegment_SeedingCountE", QStringLiteral("100000"));
    bench.SetText("m_pRectangleNRowsE", QStringLiteral("2"));
    bench.SetText("m_pRectangleNColsE", QStringLiteral("2"));
    for (const char *button : {"m_pSegmentAddSeeds", "m_pTubeAddSeedsB", "m_pRectangeAddSeedsB"})
        bench.Click(button);
    QVERIFY(bench.AskedTitles().isEmpty());
    QCOMPARE(streamline->GetSeedCount(), 1);
}

// ---------------------------------------------------------------- segment

void TestStreamlineSeeding::segment_data()
{
    // The count is kept as text because the rows also test how odd input is read.
    QTest::addColumn<QString>("count");
    QTest::addColumn<SeedingPoints>("points");

    // These are the ends the dock's edits hold from the start; the test does not set them.
    const DVector3D start(-100, 0, 0);
    const DVector3D end(100, 0, 0);
    const SeedingPoints ends{start, end};
    // n seeds include both ends and leave n - 1 steps: 200 / 4 = 50 for five seeds.
    QTest::newRow("five") << "5"
                          << SeedingPoints{start, DVector3D(-50, 0, 0), DVector3D(0, 0, 0), DVector3D(50, 0, 0), end};
    QTest::newRow("three") << "3" << SeedingPoints{start, DVector3D(0, 0, 0), end};
    QTest::newRow("two") << "2" << ends;
    // A count below 2, an empty field and text that is no number still give the two ends, so the
    // segment method adds at least two seeds.
    QTest::newRow("one") << "1" << ends;
    QTest::newRow("zero") << "0" << ends;
    QTest::newRow("negative") << "-3" << ends;
    QTest::newRow("empty") << "" << ends;
    QTest::newRow("a word") << "many" << ends;
    QTest::newRow("2.9 counts as 2") << "2.9" << ends;
    // Truncated to 3, not rounded to 4: the step is 200 / 2 = 100.
    QTest::newRow("3.9 counts as 3") << "3.9" << SeedingPoints{start, DVector3D(0, 0, 0), end};
}

void TestStreamlineSeeding::segment()
{
    QFETCH(QString, count);
    QFETCH(SeedingPoints, points);

    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Segment);
    bench.SetText("m_pSegment_SeedingCountE", count);
    bench.Click("m_pSegmentAddSeeds");

    SEEDING_COMPARE(SeedsAfter(bench.Streamline(), 1), SeedingPoints(points));
    // The seed from Bind keeps the first place and its value; generated seeds are added behind it.
    QCOMPARE(bench.Streamline().GetSeedPoint(bench.Streamline().GetSeedId(0)), DVector3D(1.5, 2.5, 3.5));
    QCOMPARE(bench.Table().rowCount(), 1 + points.size());
    QVERIFY(bench.AskedTitles().isEmpty());
    // The button goes back to the table.
    QCOMPARE(bench.Page(), int(CStreamlineDataDock::Seeding_Table));
}

void TestStreamlineSeeding::segmentTwiceAppendsWithoutUndo()
{
    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    CStreamlineDataDock &dock = bench.StreamlineDock();
    // Y and Z keep their starting value 0, so the seeds lie at X = 1, 2 and 3.
    bench.SetText("m_pXStartE", QStringLiteral("1"));
    bench.SetText("m_pXEndE", QStringLiteral("3"));
    bench.SetText("m_pSegment_SeedingCountE", QStringLiteral("3"));
    // The slot is called directly and without choosing the method first, since it reads the edits
    // whatever page is shown.
    dock.on_m_pSegmentAddSeeds_clicked();
    dock.on_m_pSegmentAddSeeds_clicked();

    const SeedingPoints once{DVector3D(1, 0, 0), DVector3D(2, 0, 0), DVector3D(3, 0, 0)};
    // Equal points are not merged: the second run repeats the first three.
    SEEDING_COMPARE(SeedsAfter(bench.Streamline(), 1), SeedingPoints(once + once));
    // Ids run on without a gap: 1 for Bind's seed, 2 to 4 for the first run and 5 to 7 for the
    // second.
    QCOMPARE(bench.Streamline().GetSeedIds(), QVector<qint64>({1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(bench.UndoCount(), 0);
}

void TestStreamlineSeeding::segmentPreview()
{
    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Segment);
    SEEDING_COMPARE(bench.Preview(), SeedingPoints({DVector3D(-100, 0, 0), DVector3D(100, 0, 0)}));
    // The length of a field's name serves as its value: "m_pXStartE" has 10 characters and
    // "m_pXEndE" has 8, giving the ends (10, 10, 10) and (8, 8, 8). Type is needed because the
    // outline follows editingFinished.
    for (const char *field : {"m_pXStartE", "m_pYStartE", "m_pZStartE", "m_pXEndE", "m_pYEndE", "m_pZEndE"})
        bench.Type(field, QString::number(qstrlen(field)));
    SEEDING_COMPARE(bench.Preview(), SeedingPoints({DVector3D(10, 10, 10), DVector3D(8, 8, 8)}));
    // The outline is a preview only and adds no seed to the streamline.
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
}

// ---------------------------------------------------------------- tube

void TestStreamlineSeeding::tube_data()
{
    // Axis and centre are text, as both separators and the reading itself are tested.
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("subTubes");
    QTest::addColumn<int>("seedsPerTube");
    // The ring frame worked out by hand: angle 0 along u, 90 degrees along w.
    QTest::addColumn<QVector3D>("u");
    QTest::addColumn<QVector3D>("w");

    // With one ring of four and radius 1, the seeds are the centre, then (0, 0, -1), (0, 1, 0) and
    // their opposites, up to single-precision rounding of the cosine and sine.
    QTest::newRow("defaults") << "1 0 0"
                              << "0 0 0" << 1.0 << 1 << 4 << QVector3D(0, 0, -1) << QVector3D(0, 1, 0);
    QTest::newRow("commas") << "1, 0, 0"
                            << "0,0,0" << 1.0 << 1 << 4 << QVector3D(0, 0, -1) << QVector3D(0, 1, 0);
    QTest::newRow("along z starts on +x") << "0 0 1"
                                          << "0 0 0" << 1.0 << 1 << 4 << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
    // The axis gives only a direction, so its length 5 has no effect. The rings lie at radius 0.5
    // and 1, making 1 + 2 x 3 = 7 seeds.
    QTest::newRow("two rings of three") << "0 0 5"
                                        << "1 2 3" << 1.0 << 2 << 3 << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
    // Turning the axis round turns the frame too. Two seeds per ring lie opposite each other, half
    // a turn apart along z.
    QTest::newRow("along -y") << "0 -2 0"
                              << "0 0 0" << 2.0 << 1 << 2 << QVector3D(0, 0, 1) << QVector3D(-1, 0, 0);
    // With no rings or no seeds per ring the centre alone is seeded, and neither zero may end up
    // as a divisor.
    QTest::newRow("no rings") << "1 0 0"
                              << "4 5 6" << 1.0 << 0 << 4 << QVector3D(0, 0, -1) << QVector3D(0, 1, 0);
    QTest::newRow("no seeds per ring") << "1 0 0"
                                       << "4 5 6" << 1.0 << 3 << 0 << QVector3D(0, 0, -1) << QVector3D(0, 1, 0);
}

void TestStreamlineSeeding::tube()
{
    QFETCH(QString, axis);
    QFETCH(QString, centre);
    QFETCH(double, radius);
    QFETCH(int, subTubes);
    QFETCH(int, seedsPerTube);
    QFETCH(QVector3D, u);
    QFETCH(QVector3D, w);

    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Tube);
    bench.SetText("m_pTubePlaneNormalE", axis);
    bench.SetText("m_pTubeCenterPointE", centre);
    bench.SetText("m_pTubeRadiusE", QString::number(radius));
    bench.SetText("m_pTubeSubTubesE", QString::number(subTubes));
    bench.SetText("m_pSeedsPerTubeE", QString::number(seedsPerTube));
    bench.Click("m_pTubeAddSeedsB");

    // The centre is read with the same text reader as elsewhere in the program, so the comma and
    // the space form give the same point. An unreadable row would stop the test here.
    const SVectorText read = ReadVectorText(centre);
    QCOMPARE(read.status, SVectorText::Status_Read);
    const DVector3D c = read.vector;
    // The centre comes first and once, then the rings from the inside outwards.
    SeedingPoints expected{c};
    for (int ring = 1; ring <= subTubes; ++ring) {
        // The ring radius is computed in double and then narrowed: for radius 1 and two rings the
        // step is 0.5, giving 0.5 and 1. With no rings the loop does not run, so nothing is
        // divided by zero.
        const double r = double(float(ring * (radius / subTubes)));
        for (int j = 0; j < seedsPerTube; ++j)
            expected.append(FloatRingPoint(c, r, u, w, j * (6.283185307179586 / seedsPerTube)));
    }
    SEEDING_COMPARE(SeedsAfter(bench.Streamline(), 1), SeedingPoints(expected));
    QVERIFY(bench.AskedTitles().isEmpty());
}

void TestStreamlineSeeding::tubeTextThatDoesNotRead()
{
    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Tube);
    // The outline before any bad text, which must survive unchanged because input that cannot be
    // used does not replace the last good outline.
    const SeedingPoints before = bench.Preview();
    QCOMPARE(before.size(), 360);
    // A zero axis reads but spans no ring: nothing to say about the text.
    for (const QString &axis : {QStringLiteral("1;0;0"), QStringLiteral("0 0 0")}) {
        // Both leaving the field and the click read the text. The transcript check at the end
        // proves that this gives one message for a text, not two.
        bench.Type("m_pTubePlaneNormalE", axis);
        bench.Click("m_pTubeAddSeedsB");
        QCOMPARE(bench.Streamline().GetSeedCount(), 1);
        SEEDING_COMPARE(bench.Preview(), SeedingPoints(before));
    }
    // A good axis goes back without editingFinished, so the failure that follows can come only
    // from the centre.
    bench.SetText("m_pTubePlaneNormalE", QStringLiteral("1 0 0"));
    // Four numbers are no vector, although the first three would read.
    bench.Type("m_pTubeCenterPointE", QStringLiteral("1 2 3 4"));
    bench.Click("m_pTubeAddSeedsB");
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
    SEEDING_COMPARE(bench.Preview(), SeedingPoints(before));
    // Each refused text is told once, naming its field.
    QStringList told;
    // The part before the first colon is the field's name; the rest of the message is left out of
    // the comparison.
    for (const CScriptedPromptService::SAsked &asked : bench.Prompts().Transcript())
        told.append(asked.text.section(QLatin1Char(':'), 0, 0));
    // Three bad inputs but two messages: the zero axis is passed over in silence.
    QCOMPARE(told, QStringList({QStringLiteral("Plane Nomal"), QStringLiteral("Center Point")}));
}

void TestStreamlineSeeding::tubePreview()
{
    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Tube);
    // These two are set quietly; leaving the radius field afterwards rebuilds the outline from all
    // the edits together.
    bench.SetText("m_pTubePlaneNormalE", QStringLiteral("0 0 1"));
    bench.SetText("m_pTubeCenterPointE", QStringLiteral("1 2 3"));
    bench.Type("m_pTubeRadiusE", QStringLiteral("2"));

    const SeedingPoints outline = bench.Preview();
    QCOMPARE(outline.size(), 360);
    const DVector3D c(1, 2, 3);
    const QVector3D u(1, 0, 0);
    const QVector3D w(0, 1, 0);
    // The factor is one degree in radians, so the index into the outline is the angle in degrees.
    // 359 is the last point, as the first is not repeated at the end.
    for (int degree : {0, 1, 90, 180, 359})
        SEEDING_COMPARE(SeedingPoints({outline.at(degree)}),
                        SeedingPoints({FloatRingPoint(c, 2.0, u, w, degree * 0.017453292519943295)}));
    // Centre (1, 2, 3) plus 2 along +x gives (3, 2, 3).
    QCOMPARE(outline.first(), DVector3D(3, 2, 3));
    // The sub-tube count does not change the outline.
    bench.Type("m_pTubeSubTubesE", QStringLiteral("7"));
    SEEDING_COMPARE(bench.Preview(), SeedingPoints(outline));
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
}

// ---------------------------------------------------------------- rectangle

namespace
{
// Zones spanning X -2..6, Y -1..1 and Z 0..4: the bench's block of 2 x 2 x 2
// nodes at the origin and two blocks beside each other.
void AddRectangleZones(CSeedingBench &bench)
{
    // Five nodes span four units, so the blocks cover X -2..2 and 2..6 and meet at X = 2. The
    // bench's own block, 0..1 on each axis, lies within them and does not widen the extent.
    bench.Fixture().AddBlock(IVector3D(5, 3, 5), DVector3D(-2, -1, 0));
    bench.Fixture().AddBlock(IVector3D(5, 3, 5), DVector3D(2, -1, 0));
}
} // namespace

void TestStreamlineSeeding::rectangleSetUp_data()
{
    QTest::addColumn<int>("plane");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("texts"); // M start, end, N start, end, range start, end, value

    // Spans start as the middle half of the range: X from -2 to 6 has length 8, so the edits show
    // -2 + 2 = 0 and 6 - 2 = 4. The value sits in the middle, here 2 for Z from 0 to 4.
    QTest::newRow("XY") << 0 << QStringList{"X", "Y", "Z"} << QStringList{"0", "4", "-0.5", "0.5", "0", "4", "2"};
    // M takes X and N takes Z here, which leaves Y as the constant direction. The first plane
    // direction always comes before the second in the order X, Y, Z.
    QTest::newRow("XZ") << 1 << QStringList{"X", "Z", "Y"} << QStringList{"0", "4", "1", "3", "-1", "1", "0"};
    QTest::newRow("YZ") << 2 << QStringList{"Y", "Z", "X"} << QStringList{"-0.5", "0.5", "1", "3", "-2", "6", "2"};
}

void TestStreamlineSeeding::rectangleSetUp()
{
    QFETCH(int, plane);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, texts);

    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    AddRectangleZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    bench.ChoosePlane(plane);

    QStringList shownLabels;
    // The labels hold rich text, so they are reduced to plain letters before the comparison.
    for (const char *label : {"m_pMDirectionT_2", "m_pNDirectionT_2", "m_pRectConstantT"})
        shownLabels << QTextDocumentFragment::fromHtml(bench.Find<QLabel>(label)->text()).toPlainText();
    QCOMPARE(shownLabels, labels);
    QStringList shown;
    // The order of the names must follow the columns of texts, which are addressed by position
    // below.
    for (const char *edit :
         {"m_pMDirectionStartE_2", "m_pMDirectionEndE_2", "m_pNDirectionStartE_2", "m_pNDirectionEndE_2",
          "m_pConstDirectionStartE", "m_pConstDirectionEndE", "m_pConstantDirE"})
        shown << bench.Text(edit);
    QCOMPARE(shown, texts);
    // The handles sit on the edits' values, inside the zones' extent.
    auto *m = bench.Find<CRangeSlider>("m_pMDirectionRSlider");
    auto *n = bench.Find<CRangeSlider>("m_pNDirectionRSlider");
    auto *constant = bench.Find<CSingleSlider>("m_pRectConstRSlider");
    QCOMPARE(m->GetHandleValue(0), texts.at(0).toDouble());
    QCOMPARE(m->GetHandleValue(1), texts.at(1).toDouble());
    QCOMPARE(n->GetHandleValue(0), texts.at(2).toDouble());
    QCOMPARE(n->GetHandleValue(1), texts.at(3).toDouble());
    QCOMPARE(constant->GetHandleValue(0), texts.at(6).toDouble());
    // On the single slider, index 0 is the handle, while -1 and 1 give the lower and upper end of
    // its range.
    QCOMPARE(constant->GetHandleValue(-1), texts.at(4).toDouble());
    QCOMPARE(constant->GetHandleValue(1), texts.at(5).toDouble());
    // The two span sliders keep a fixed range; the constant direction's slider does not, since its
    // range has edits of its own.
    QVERIFY(m->IsFixedRange() && n->IsFixedRange() && !constant->IsFixedRange());
    QVERIFY(!m->IsInverted() && !n->IsInverted() && !constant->IsInverted());
}

void TestStreamlineSeeding::typedSpans_data()
{
    // Rows start from the XY plane's first values: M 0..4 within -2..6, N -0.5..0.5 within -1..1,
    // and the value 2 within 0..4.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The handle takes the clamped value, not its rounded text.
    QTest::addColumn<double>("handle");

    // 5 is inside the range but above the span's end at 4, so the start stops there: a span may
    // shrink to nothing but not turn round.
    QTest::newRow("M start above the end") << "m_pMDirectionStartE_2"
                                           << "5"
                                           << "4.00" << 4.0;
    QTest::newRow("M start below the range") << "m_pMDirectionStartE_2"
                                             << "-9"
                                             << "-2.00" << -2.0;
    QTest::newRow("M start inside") << "m_pMDirectionStartE_2"
                                    << "1.234"
                                    << "1.23" << 1.234;
    QTest::newRow("M end beyond the range") << "m_pMDirectionEndE_2"
                                            << "10"
                                            << "6.00" << 6.0;
    // -1 lies inside the range, yet the end cannot pass the start, which is at 0.
    QTest::newRow("M end below the start") << "m_pMDirectionEndE_2"
                                           << "-1"
                                           << "0.00" << 0.0;
    QTest::newRow("N start above the end") << "m_pNDirectionStartE_2"
                                           << "0.9"
                                           << "0.50" << 0.5;
    QTest::newRow("N end below the start") << "m_pNDirectionEndE_2"
                                           << "-0.75"
                                           << "-0.50" << -0.5;
    // Text that is no number reads as 0. That lies between the start at -0.5 and the range's end
    // at 1, so it is kept.
    QTest::newRow("N end not a number") << "m_pNDirectionEndE_2"
                                        << "far"
                                        << "0.00" << 0.0;
    QTest::newRow("value above the range") << "m_pConstantDirE"
                                           << "9"
                                           << "4.0000" << 4.0;
    QTest::newRow("value below the range") << "m_pConstantDirE"
                                           << "-1"
                                           << "0.0000" << 0.0;
    // The constant direction shows four decimals where the spans show two.
    QTest::newRow("value inside") << "m_pConstantDirE"
                                  << "1.23456"
                                  << "1.2346" << 1.23456;
}

void TestStreamlineSeeding::typedSpans()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, handle);

    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    AddRectangleZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    const QByteArray name = edit.toLatin1();
    bench.Type(name.constData(), typed);
    QCOMPARE(bench.Text(name.constData()), shown);

    // The slider's handle and the outline follow the value.
    auto *m = bench.Find<CRangeSlider>("m_pMDirectionRSlider");
    auto *n = bench.Find<CRangeSlider>("m_pNDirectionRSlider");
    auto *constant = bench.Find<CSingleSlider>("m_pRectConstRSlider");
    // Picks the handle that belongs to the edit; whatever is not one of the four span edits is the
    // constant value.
    const double moved = edit == QLatin1String("m_pMDirectionStartE_2")   ? m->GetHandleValue(0)
                         : edit == QLatin1String("m_pMDirectionEndE_2")   ? m->GetHandleValue(1)
                         : edit == QLatin1String("m_pNDirectionStartE_2") ? n->GetHandleValue(0)
                         : edit == QLatin1String("m_pNDirectionEndE_2")   ? n->GetHandleValue(1)
                                                                          : constant->GetHandleValue(0);
    QCOMPARE(moved, handle);
    // The outline runs round the rectangle from M end, N start. It is built from the handles and
    // not the texts, so 1.234 must appear in it even though the edit shows 1.23.
    const SeedingPoints outline{DVector3D(m->GetHandleValue(1), n->GetHandleValue(0), constant->GetHandleValue(0)),
                                DVector3D(m->GetHandleValue(1), n->GetHandleValue(1), constant->GetHandleValue(0)),
                                DVector3D(m->GetHandleValue(0), n->GetHandleValue(1), constant->GetHandleValue(0)),
                                DVector3D(m->GetHandleValue(0), n->GetHandleValue(0), constant->GetHandleValue(0))};
    SEEDING_COMPARE(bench.Preview(), SeedingPoints(outline));
}

void TestStreamlineSeeding::slidSpans()
{
    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    AddRectangleZones(bench);
    QVERIFY(bench.Bind());
    // Chosen again and again: each slider still reaches its slot once.
    for (int round = 0; round < 3; ++round) {
        bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
        bench.ChoosePlane(round % 3);
        bench.ChooseMethod(CStreamlineDataDock::Seeding_Segment);
    }
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    bench.ChoosePlane(0);

    auto *m = bench.Find<CRangeSlider>("m_pMDirectionRSlider");
    auto *n = bench.Find<CRangeSlider>("m_pNDirectionRSlider");
    auto *constant = bench.Find<CSingleSlider>("m_pRectConstRSlider");
    // Each move emits a slider's signal by hand, so the edit has to take its text from the
    // signal's value, not from the handle. -1.256 shows as -1.26, and a slid constant gets two
    // decimals where a typed one gets four.
    const struct
    {
        std::function<void()> slide;
        const char *edit;
        QString shown;
    } moves[] = {{[m] { emit m->MinValueChanged(-1.256); }, "m_pMDirectionStartE_2", "-1.26"},
                 {[m] { emit m->MaxValueChanged(5.5); }, "m_pMDirectionEndE_2", "5.50"},
                 {[n] { emit n->MinValueChanged(-0.333); }, "m_pNDirectionStartE_2", "-0.33"},
                 {[n] { emit n->MaxValueChanged(0.875); }, "m_pNDirectionEndE_2", "0.88"},
                 {[constant] { emit constant->Changed(3.14159); }, "m_pConstantDirE", "3.14"}};
    for (const auto &move : moves) {
        // A second run of the slot would set the same text and stay unseen here, as textChanged
        // reports real changes only. The receivers are therefore counted as well.
        QSignalSpy edits(bench.Edit(move.edit), &QLineEdit::textChanged);
        move.slide();
        QCOMPARE(bench.Text(move.edit), move.shown);
        QCOMPARE(edits.count(), 1);
    }
    // Each slot runs once: a second connection would be a second receiver.
    const auto receivers = [](const QObject *slider, const char *signal) {
        return SeedingReceiverPeek::Receivers(slider, signal);
    };
    // The SIGNAL text must match the signature exactly. No spy is attached to the sliders, as a
    // spy would count as a receiver itself.
    QCOMPARE(receivers(m, SIGNAL(MinValueChanged(double))), 1);
    QCOMPARE(receivers(m, SIGNAL(MaxValueChanged(double))), 1);
    QCOMPARE(receivers(n, SIGNAL(MinValueChanged(double))), 1);
    QCOMPARE(receivers(n, SIGNAL(MaxValueChanged(double))), 1);
    QCOMPARE(receivers(constant, SIGNAL(Changed(double))), 1);
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
}

void TestStreamlineSeeding::rectanglePreviewCorners()
{
    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    AddRectangleZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    // Straight from the first spans, M 0..4, N -0.5..0.5 and the value 2, beginning at M end and N
    // start.
    SEEDING_COMPARE(bench.Preview(), SeedingPoints({DVector3D(4, -0.5, 2), DVector3D(4, 0.5, 2), DVector3D(0, 0.5, 2),
                                                    DVector3D(0, -0.5, 2)}));
    QVERIFY(bench.StreamlineDock().GetSeedingPreviewCurve()->IsVisible());
    bench.ChoosePlane(2);
    // In the YZ plane M runs along Y and N along Z, while X holds the value 2. The same corner
    // order thus gives (2, 0.5, 1) first.
    SEEDING_COMPARE(bench.Preview(), SeedingPoints({DVector3D(2, 0.5, 1), DVector3D(2, 0.5, 3), DVector3D(2, -0.5, 3),
                                                    DVector3D(2, -0.5, 1)}));
}

void TestStreamlineSeeding::rectangleSeeds()
{
    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    AddRectangleZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    bench.ChoosePlane(1);
    // Set without leaving the fields, so nothing is clamped: Y = 5 stays although the zones end at
    // Y = 1.
    bench.SetText("m_pMDirectionStartE_2", QStringLiteral("0"));
    bench.SetText("m_pMDirectionEndE_2", QStringLiteral("3"));
    bench.SetText("m_pNDirectionStartE_2", QStringLiteral("0"));
    bench.SetText("m_pNDirectionEndE_2", QStringLiteral("2"));
    bench.SetText("m_pConstantDirE", QStringLiteral("5"));
    bench.SetText("m_pRectangleNRowsE", QStringLiteral("2"));
    bench.SetText("m_pRectangleNColsE", QStringLiteral("3"));
    bench.Click("m_pRectangeAddSeedsB");

    // Spans are divided by the count, so the far edge is not seeded: 3 / 3 gives X = 0, 1, 2 and 2
    // / 2 gives Z = 0, 1. Columns run fastest, one row after the other.
    SEEDING_COMPARE(SeedsAfter(bench.Streamline(), 1),
                    SeedingPoints({DVector3D(0, 5, 0), DVector3D(1, 5, 0), DVector3D(2, 5, 0), DVector3D(0, 5, 1),
                                   DVector3D(1, 5, 1), DVector3D(2, 5, 1)}));
    QVERIFY(bench.AskedTitles().isEmpty());
    QCOMPARE(bench.UndoCount(), 0);
    QCOMPARE(bench.Page(), int(CStreamlineDataDock::Seeding_Table));

    // Single precision: 0.1 steps from 0.1 are the floats' sums, not the
    // doubles'.
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    // Back to the XY plane, where N is Y and the constant is Z.
    bench.ChoosePlane(0);
    bench.SetText("m_pMDirectionStartE_2", QStringLiteral("0.1"));
    bench.SetText("m_pMDirectionEndE_2", QStringLiteral("0.4"));
    bench.SetText("m_pNDirectionStartE_2", QStringLiteral("0.7"));
    bench.SetText("m_pNDirectionEndE_2", QStringLiteral("0.9"));
    bench.SetText("m_pConstantDirE", QStringLiteral("0.3"));
    bench.SetText("m_pRectangleNRowsE", QStringLiteral("1"));
    bench.SetText("m_pRectangleNColsE", QStringLiteral("3"));
    bench.Click("m_pRectangeAddSeedsB");
    SeedingPoints expected;
    for (int k = 0; k < 3; ++k) {
        // The offset is computed in double and narrowed, and then added to the narrowed start.
        // Another order of rounding could differ in the last bit and fail the exact comparison.
        const float m = float(k * ((0.4 - 0.1) / 3)) + float(0.1);
        expected.append(DVector3D::FromFloats(m, float(0.7), float(0.3)));
    }
    // Seven seeds came before: Bind's one and the six of the first rectangle.
    SEEDING_COMPARE(SeedsAfter(bench.Streamline(), 7), SeedingPoints(expected));
    // Makes sure that the case tells the two precisions apart; if the middle X were the double
    // 0.2, the comparison above would prove nothing.
    QVERIFY(expected.at(1).x != 0.2);
}

void TestStreamlineSeeding::rectangleWithoutRows_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("cols");

    // With a zero, a missing number or a word that reads as 0, the product is 0. The guard passes
    // that in silence and no seed may follow.
    QTest::newRow("no rows") << "0"
                             << "3";
    QTest::newRow("empty rows") << ""
                                << "3";
    QTest::newRow("no columns") << "2"
                                << "0";
    QTest::newRow("rows not a number") << "two"
                                       << "3";
    // -2 x 3 is -6, which the guard accepts as well, so the loops themselves must do nothing.
    QTest::newRow("negative rows") << "-2"
                                   << "3";
    // A negative product passes the guard; no loop may run on it.
    QTest::newRow("negative columns, many rows") << "1000000000000"
                                                 << "-1";
}

void TestStreamlineSeeding::rectangleWithoutRows()
{
    QFETCH(QString, rows);
    QFETCH(QString, cols);

    CSeedingBench bench;
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    bench.SetText("m_pRectangleNRowsE", rows);
    bench.SetText("m_pRectangleNColsE", cols);
    bench.Click("m_pRectangeAddSeedsB");
    // Unlike the segment, which falls back to its two ends, an empty rectangle adds nothing.
    QCOMPARE(bench.Streamline().GetSeedCount(), 1);
    QVERIFY(bench.AskedTitles().isEmpty());
}

void TestStreamlineSeeding::returnSeedsTheTypedRectangle()
{
    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    AddRectangleZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    // The order of typing counts, since each value is clamped against the other end as it stands:
    // -2 is checked against the end at 4, then 1 against the start at -2.
    bench.Type("m_pMDirectionStartE_2", QStringLiteral("-2"));
    bench.Type("m_pMDirectionEndE_2", QStringLiteral("1"));
    bench.Type("m_pNDirectionStartE_2", QStringLiteral("-1"));
    bench.Type("m_pNDirectionEndE_2", QStringLiteral("1"));
    bench.Type("m_pConstantDirE", QStringLiteral("3"));
    bench.SetText("m_pRectangleNRowsE", QStringLiteral("2"));
    bench.SetText("m_pRectangleNColsE", QStringLiteral("3"));
    // Return in the column field starts the seeding, with no click on the button.
    QTest::keyClick(bench.Edit("m_pRectangleNColsE"), Qt::Key_Return);

    // M from -2 to 1 in three columns steps by 1, and N from -1 to 1 in two rows steps by 1. The
    // far edges X = 1 and Y = 1 get no seeds.
    SEEDING_COMPARE(SeedsAfter(bench.Streamline(), 1),
                    SeedingPoints({DVector3D(-2, -1, 3), DVector3D(-1, -1, 3), DVector3D(0, -1, 3), DVector3D(-2, 0, 3),
                                   DVector3D(-1, 0, 3), DVector3D(0, 0, 3)}));
    QCOMPARE(bench.Page(), int(CStreamlineDataDock::Seeding_Table));
    QCOMPARE(bench.Find<QComboBox>("m_pSeedMethodCB")->currentIndex(), int(CStreamlineDataDock::Seeding_Table));
}

void TestStreamlineSeeding::flatZones()
{
    // One block of 3 x 3 x 1 nodes: X and Y from 0 to 2, flat at Z = 0.
    CSeedingBench bench(IVector3D(3, 3, 1));
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);

    // Collects the states in the order of the names, so a failed comparison covers the slider and
    // both edits together.
    const auto enabled = [&bench](std::initializer_list<const char *> names) {
        QList<bool> states;
        for (const char *name : names)
            states << bench.Find<QWidget>(name)->isEnabled();
        return states;
    };
    // With auto and braces this is an initializer_list of name pointers; its array lives as long
    // as the variable, so it can be passed to the lambda repeatedly.
    const auto mWidgets = {"m_pMDirectionRSlider", "m_pMDirectionStartE_2", "m_pMDirectionEndE_2"};
    const auto nWidgets = {"m_pNDirectionRSlider", "m_pNDirectionStartE_2", "m_pNDirectionEndE_2"};
    const auto constantWidgets = {"m_pRectConstRSlider", "m_pConstDirectionStartE", "m_pConstDirectionEndE"};
    const QList<bool> on{true, true, true};
    const QList<bool> off{false, false, false};

    // Leaves plane 0 first: only a real change of the plane runs the set-up whose messages are
    // counted.
    bench.ChoosePlane(1);
    g_degenerateMessages = 0;
    // The counting handler is in place for this one change, so messages from other set-ups do not
    // enter the count.
    g_previousSeedingHandler = qInstallMessageHandler(CountDegenerateMessages);
    bench.ChoosePlane(0);
    // The count is saved and the old handler put back before the first check, because a failing
    // check returns at once and would leave the counter installed.
    const int messages = g_degenerateMessages;
    qInstallMessageHandler(g_previousSeedingHandler);
    // The plane's set-up runs once with the plane's change.
    QCOMPARE(messages, 1);
    QCOMPARE(enabled(constantWidgets), off);
    QCOMPARE(enabled(mWidgets), on);
    QCOMPARE(enabled(nWidgets), on);
    // The flat direction still has a value to seed at, its one coordinate 0.
    QCOMPARE(bench.Text("m_pConstantDirE"), QStringLiteral("0"));

    bench.ChoosePlane(1);
    // In the XZ plane N is Z, so now the N widgets are off and the constant ones, for Y from 0 to
    // 2, are on again.
    QCOMPARE(enabled(nWidgets), off);
    QCOMPARE(enabled(constantWidgets), on);
    QCOMPARE(enabled(mWidgets), on);
    // The flat axis shows its one value at both ends.
    QCOMPARE(bench.Text("m_pNDirectionStartE_2"), QStringLiteral("0"));
    QCOMPARE(bench.Text("m_pNDirectionEndE_2"), QStringLiteral("0"));

    // Returning to the first plane checks that widgets switched off for a flat axis come back when
    // their axis has a length.
    bench.ChoosePlane(0);
    QCOMPARE(enabled(nWidgets), on);
    QCOMPARE(enabled(constantWidgets), off);
}

void TestStreamlineSeeding::refreshPutsTheRectangleBack()
{
    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    AddRectangleZones(bench);
    QVERIFY(bench.Bind());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    bench.Type("m_pMDirectionStartE_2", QStringLiteral("-1"));
    bench.Type("m_pConstantDirE", QStringLiteral("1"));
    // Both typed values were valid, yet Refresh sets the spans up anew from the zones: 0 and 2 as
    // on first choosing the method, and the slider follows.
    bench.StreamlineDock().Refresh();
    QCOMPARE(bench.Text("m_pMDirectionStartE_2"), QStringLiteral("0"));
    QCOMPARE(bench.Text("m_pConstantDirE"), QStringLiteral("2"));
    QCOMPARE(bench.Find<CRangeSlider>("m_pMDirectionRSlider")->GetHandleValue(0), 0.0);
}

void TestStreamlineSeeding::refreshReadsNoGridAgain()
{
    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    // Without seeds: the seed table locates each seed in the grids.
    CStreamlineSelectable *streamline = bench.MakeStreamline(CDocksBench::kFirstViewer);
    QVERIFY(streamline);
    streamline->NotifyDoubleClicked();
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);
    // The block spans 0..1, so the middle half starts at 0.25.
    QCOMPARE(bench.Text("m_pMDirectionStartE_2"), QStringLiteral("0.25"));

    // Every use of the block's grid stamps it: a refresh of the same zones
    // takes the ranges it measured before and touches no grid.
    qint64 gridId = -1;
    {
        // The grid is held just long enough to learn its memory id. The hold ends with the block,
        // before the stamp is read, so it cannot disturb the comparison.
        const HeldGrid grid(
            CGridManager::Instance()->GetItemGrid(bench.SimulationId(), bench.Block().GetItemId(), 0.0));
        QVERIFY(grid);
        gridId = grid->GetMemoryItemId();
    }
    const IMemoryItem *stamped = CMemoryManager::Instance()->GetItem(gridId, false);
    QVERIFY(stamped);
    const qint64 stamp = stamped->GetUseStamp();
    // Refreshing twice also covers the case where the first refresh would drop the remembered
    // ranges.
    bench.StreamlineDock().Refresh();
    bench.StreamlineDock().Refresh();
    QCOMPARE(stamped->GetUseStamp(), stamp);
    QCOMPARE(bench.Text("m_pMDirectionStartE_2"), QStringLiteral("0.25"));
    QCOMPARE(bench.Text("m_pConstDirectionEndE"), QStringLiteral("1"));
    // Another plane is measured: that reads the grid.
    bench.ChoosePlane(1);
    // Shows that the stamp does react to a read, without which the equality above would say
    // nothing.
    QVERIFY(stamped->GetUseStamp() != stamp);

    // A block moved since is measured again.
    DMatrix4x4 moved;
    // Element 3 is the shift along X. The X range becomes 5..6 and its quarter point 5.25, while
    // Y, the constant direction in this plane, still ends at 1.
    moved.m[3] = 5.0;
    CGridManager::Instance()->SetItemTransform(bench.SimulationId(), bench.Block().GetItemId(), STransform(moved));
    bench.StreamlineDock().Refresh();
    QCOMPARE(bench.Text("m_pMDirectionStartE_2"), QStringLiteral("5.25"));
    QCOMPARE(bench.Text("m_pConstDirectionEndE"), QStringLiteral("1"));

    // The block's grid read again with other coordinates under the same ids
    // (a file rewritten by the solver): measured again.
    SP3dBlock bigger = bench.Fixture().Grid(bench.Block().GetItemId());
    for (std::vector<double> &coordinates : bigger.xyz) {
        for (double &value : coordinates)
            value *= 4.0;
    }
    const QString rewritten = bench.Fixture().FilePath(QStringLiteral("rewritten.x"));
    SP3dVariant variant;
    variant.marker = 4;
    WriteBytes(rewritten, BuildPlot3D(variant, {bigger}));
    CGridManager *grids = CGridManager::Instance();
    // The shift by 5 is saved before the grid is removed and set again after the new one is added,
    // so the refresh meets the same placement and different coordinates.
    const STransform placement = grids->GetItemTransform(bench.SimulationId(), bench.Block().GetItemId(), 0.0);
    grids->RemoveItemGrids(bench.SimulationId(), bench.Block().GetItemId(), 0);
    grids->AddStructuredGridFile(bench.SimulationId(), bench.Block().GetItemId(), 0, rewritten, 0, -1.0,
                                 IVector3D(2, 2, 2), IVector3D(1, 1, 1));
    grids->SetItemTransform(bench.SimulationId(), bench.Block().GetItemId(), placement);
    bench.StreamlineDock().Refresh();
    // Scaled, the block is 0..4, its quarter point 1, and the shift of 5 brings it to 6. Y ends at
    // 4.
    QCOMPARE(bench.Text("m_pMDirectionStartE_2"), QStringLiteral("6"));
    QCOMPARE(bench.Text("m_pConstDirectionEndE"), QStringLiteral("4"));
}

void TestStreamlineSeeding::refreshSearchesAnOutsideSeedOnce()
{
    // Four nodes span 0..3, so X = 6.5 lies outside. The seed at (1.5, 2.5, 0.5) falls in the cell
    // (2, 3, 1), as cells are counted from 1.
    CSeedingBench bench(IVector3D(4, 4, 4));
    QVERIFY(bench.IsValid());
    CStreamlineSelectable *streamline =
        bench.MakeStreamline(CDocksBench::kFirstViewer, {DVector3D(6.5, 1.5, 1.5), DVector3D(1.5, 2.5, 0.5)});
    QVERIFY(streamline);
    streamline->NotifyDoubleClicked();
    // The table shows a dash for a seed that lies in no zone.
    const QString outside = QStringLiteral("\u2014");
    QCOMPARE(bench.Column(1), QStringList({outside, "(2, 3, 1)"}));

    qint64 gridId = -1;
    {
        const HeldGrid grid(
            CGridManager::Instance()->GetItemGrid(bench.SimulationId(), bench.Block().GetItemId(), 0.0));
        QVERIFY(grid);
        gridId = grid->GetMemoryItemId();
    }
    const IMemoryItem *stamped = CMemoryManager::Instance()->GetItem(gridId, false);
    QVERIFY(stamped);
    // The seed outside every zone was searched once; refreshes of the same
    // seeds and grids take that answer and touch no grid.
    const qint64 stamp = stamped->GetUseStamp();
    bench.StreamlineDock().Refresh();
    bench.StreamlineDock().Refresh();
    // An outside seed is the costly one to ask about again, since no zone is stored for it. The
    // unchanged stamp shows that the negative answer is remembered too.
    QCOMPARE(stamped->GetUseStamp(), stamp);
    QCOMPARE(bench.Column(1), QStringList({outside, "(2, 3, 1)"}));

    // The seed moved is searched again.
    const qint64 seedId = streamline->GetSeedId(0);
    // X = 60 is outside as well, so the table looks the same and only the stamp can show that a
    // new search took place.
    streamline->MoveSeed(seedId, DVector3D(60.0, 1.5, 1.5));
    bench.StreamlineDock().Refresh();
    QVERIFY(stamped->GetUseStamp() != stamp);
    QCOMPARE(bench.Column(1), QStringList({outside, "(2, 3, 1)"}));

    // So is every outside seed once the block's grid is read again with
    // other coordinates under the same ids (a file rewritten by the solver).
    streamline->MoveSeed(seedId, DVector3D(6.5, 1.5, 1.5));
    // The seed is back at 6.5 and found outside once more, so a negative answer for this very
    // position is on record before the grid changes.
    bench.StreamlineDock().Refresh();
    SP3dBlock bigger = bench.Fixture().Grid(bench.Block().GetItemId());
    for (std::vector<double> &coordinates : bigger.xyz) {
        for (double &value : coordinates)
            value *= 4.0;
    }
    const QString rewritten = bench.Fixture().FilePath(QStringLiteral("rewritten.x"));
    SP3dVariant variant;
    variant.marker = 4;
    WriteBytes(rewritten, BuildPlot3D(variant, {bigger}));
    CGridManager *grids = CGridManager::Instance();
    // Item id and dimensions stay the same as before, so the remembered answer has to be dropped
    // because of the grid's new contents.
    grids->RemoveItemGrids(bench.SimulationId(), bench.Block().GetItemId(), 0);
    grids->AddStructuredGridFile(bench.SimulationId(), bench.Block().GetItemId(), 0, rewritten, 0, -1.0,
                                 IVector3D(4, 4, 4), IVector3D(1, 1, 1));
    bench.StreamlineDock().Refresh();
    // Cells are now 4 wide: 6.5 / 4 is 1.625, the second cell, and 1.5 / 4 falls in the first,
    // giving (2, 1, 1). The seed found earlier keeps the cell it was listed with.
    QCOMPARE(bench.Column(1), QStringList({"(2, 1, 1)", "(2, 3, 1)"}));
    // The streamline itself must learn the zone, not just the table's text.
    QCOMPARE(streamline->GetSeedZoneId(seedId), bench.Block().GetItemId());
}

void TestStreamlineSeeding::rectangleWithoutZones()
{
    CSeedingBench bench(IVector3D(2, 2, 2));
    QVERIFY(bench.IsValid());
    QVERIFY(bench.Bind());
    // The block's selectables leave the view: no zone gives a range.
    bench.Block().DeleteSelectables(CDocksBench::kFirstViewer);
    // Taking the block out of the view must not unbind the streamline, otherwise the method would
    // have nothing to work on.
    QCOMPARE(bench.StreamlineDock().GetCurrentStreamline(), &bench.Streamline());
    bench.ChooseMethod(CStreamlineDataDock::Seeding_Rectangle);

    QStringList shown;
    for (const char *edit :
         {"m_pMDirectionStartE_2", "m_pMDirectionEndE_2", "m_pNDirectionStartE_2", "m_pNDirectionEndE_2",
          "m_pConstDirectionStartE", "m_pConstDirectionEndE", "m_pConstantDirE"})
        shown << bench.Text(edit);
    // With no zone the range reads 1 to 0. The numbers follow the usual pattern with a length of
    // 1: 1 + 0.25 and 0 - 0.25 for the spans, and 1 + 0.5 for the value.
    QCOMPARE(shown, QStringList({"1.25", "-0.25", "1.25", "-0.25", "1", "0", "1.5"}));
    // Seeding uses whatever the edits hold.
    bench.SetText("m_pRectangleNRowsE", QStringLiteral("1"));
    bench.SetText("m_pRectangleNColsE", QStringLiteral("1"));
    bench.Click("m_pRectangeAddSeedsB");
    // One row and one column give the corner at both starts, so the span's reversed ends do not
    // matter.
    SEEDING_COMPARE(SeedsAfter(bench.Streamline(), 1), SeedingPoints({DVector3D(1.25, 1.25, 1.5)}));
}

#undef SEEDING_COMPARE

// Provides main with the application object the widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestStreamlineSeeding)
#include "tst_streamlineseeding.moc"
