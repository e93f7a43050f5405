// The fan dock: the points file imported through the scripted file question,
// its refusals, adding and removing points, the current point typed or
// picked, the span, and the marker that shows the current point.

#include "kelvodocksfixture.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "drawables/pointdrawable.h"
#include "frame/drawablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/docks/fandatadock.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <utility>

namespace
{
// Five points in the plane z = 0, set on the fan before each test. The tests lean on the numbers:
// point 1 is the origin, point 2 is (2, 0, 0), and five points leave two removals before the dock
// stops at three. The dock's box counts from 1 while GetPoint() counts from 0, so box value 4 is
// GetPoint(3).
const QVector<DVector3D> kFanFive{DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(2, 2, 0), DVector3D(1, 3, 0),
                                  DVector3D(0, 2, 0)};

// The count must be exactly 1, so a marker that is missing and a marker listed twice both fail.
bool FanDockMarkerIn(const CFanDataDock &dock, qint64 viewerId, qint64 simulationId)
{
    return CDrawableManager::Instance()->GetDrawables(viewerId, simulationId).count(dock.GetMarker()) == 1;
}

// Closes the simulation in every viewer while the file question is open, as
// a user may from the window behind a non-modal file dialog's loop, then
// answers with the path.
class CFanClosingFilePrompts : public CScriptedPromptService
{
public:
    CFanClosingFilePrompts(qint64 simulationId, QList<qint64> viewers, QString path)
        : m_simulationId(simulationId), m_viewers(std::move(viewers)), m_path(std::move(path))
    {
    }

    QStringList AskFiles(const SPromptFiles &request) override
    {
        // The base call puts the question into the transcript, which the test counts later. Its
        // scripted answer is dropped in favour of m_path.
        CScriptedPromptService::AskFiles(request);
        // The simulation has to go from each viewer listed, since the test then expects the bench
        // to have no simulation left.
        for (qint64 viewer : m_viewers)
            CSimulationManager::Instance()->CloseSimulationInViewer(m_simulationId, viewer);
        // A normal answer with one path: the dock carries on with its import although the
        // simulation it asked for is gone.
        return {m_path};
    }

private:
    qint64 m_simulationId;
    QList<qint64> m_viewers;
    QString m_path;
};
} // namespace

// Each test runs on a new bench whose fan holds kFanFive. Open() double-clicks that fan so the
// dock takes it as its item, then the test drives the dock's widgets by mouse and keys, with file
// answers queued beforehand. The results are read in three places: the fan's record, the widgets
// with the marker, and the undo count, which tells an edit from mere showing.
class TestFanDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importReplacesPoints();
    void importRefusals_data();
    void importRefusals();
    void importWithoutFanOpensNothing();
    void simulationClosedDuringTheQuestion();
    void nonPlanarPointsAreProjected();
    void addAndRemove();
    void pointText();
    void pickTakesTheCurrentPoint();
    void steppingOnlyShows();
    void span_data();
    void span();
    void spanBeyondTheFormsRange();
    void marker();
    void movedFan();
    void refreshWritesNothing();

private:
    bool Open();
    // The name must equal the widget's objectName and T must be its class. findChild() gives null
    // otherwise, and the callers use the pointer directly.
    template <typename T>
    T *Find(const char *name) const
    {
        return m_dock->findChild<T *>(QLatin1String(name));
    }
    // Looked up again on each call, so no test holds a fan pointer across an import or a removal.
    // The cast gives null for a phantom of another class.
    CFanPhantom *Fan() const { return dynamic_cast<CFanPhantom *>(m_bench->Phantom(CPhantom::kFanShape)); }
    // Writes the bytes to a new file in m_files and returns its path, or an empty string when
    // opening or writing fails.
    QString WriteFile(const QByteArray &bytes)
    {
        const QString path = m_files.filePath(QStringLiteral("fan%1.dat").arg(++m_fileCount));
        QFile file(path);
        // A short write counts as a failure; empty bytes pass, since 0 written equals size 0. The
        // file is closed when it leaves scope on return, so the data is on disk before the dock
        // reads it.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    QTemporaryDir m_settingsDir;
    QTemporaryDir m_files;
    // Not reset between tests, so a later test or data row gets a new file name instead of
    // overwriting an earlier file.
    int m_fileCount = 0;
    std::unique_ptr<CKelvoDocksBench> m_bench;
    // Made by the bench's AddDock() and not deleted here; valid only while m_bench lives.
    CFanDataDock *m_dock = nullptr;
};

void TestFanDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
    QVERIFY(m_files.isValid());
}

// A check that fails here makes QtTest skip the test function, which is why the tests use m_dock
// without testing it again.
void TestFanDataDock::init()
{
    m_bench = std::make_unique<CKelvoDocksBench>();
    QVERIFY(m_bench->IsValid());
    m_dock = m_bench->AddDock<CFanDataDock>();
    QVERIFY(m_dock);
    // Set on the fan itself, not through the dock, so the undo count is still 0 when a test starts
    // and the tests can compare with plain 0 or 1.
    Fan()->SetPoints(kFanFive);
}

void TestFanDataDock::cleanup()
{
    // Dropped before the bench, so the pointer does not outlive the dock.
    m_dock = nullptr;
    m_bench.reset();
}

bool TestFanDataDock::Open()
{
    return m_bench->DoubleClick(Fan()->GetItemId()) && m_dock->isVisible();
}

void TestFanDataDock::importReplacesPoints()
{
    QVERIFY(Open());
    // Moved off point 1 first, so the value 1 expected after the import proves that the dock went
    // back to the first point.
    Find<QSpinBox>("m_pPointSB")->setValue(3);
    // The first line is the number of points, then comes one point per line.
    const QString path = WriteFile("4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n");
    // Puts the flag into a known state whatever ran earlier, so that finding it cleared below is
    // the work of this click.
    FileQuestion::ResetFirstQuestion();
    // Queued before the click, because the whole import, question included, runs inside
    // mouseClick().
    m_bench->Prompts().QueueFiles({path});
    QTest::mouseClick(Find<QPushButton>("m_pImportB"), Qt::LeftButton);
    const QList<CScriptedPromptService::SAsked> &asked = m_bench->Prompts().Transcript();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, QStringLiteral("files"));
    QCOMPARE(asked.first().title, QStringLiteral("Choose fan points file name"));
    QVERIFY(!FileQuestion::IsFirstQuestionPending());

    QCOMPARE(Fan()->GetPointCount(), qint64(4));
    QVERIFY(Fan()->GetPoint(3) == DVector3D(0, 1, 0));
    // Replacing the whole list of points is one undo step, not one per point.
    QCOMPARE(m_bench->UndoCount(), 1);
    QCOMPARE(Find<QSpinBox>("m_pPointSB")->value(), 1);
    QCOMPARE(Find<QSpinBox>("m_pPointSB")->maximum(), 4);
    QCOMPARE(Find<QLineEdit>("m_pXYZE")->text(), QStringLiteral("0 0 0"));
    QVERIFY(m_dock->GetMarker()->GetPoint() == DVector3D(0, 0, 0));
    QVERIFY(m_dock->GetMarker()->IsVisible());
}

// An empty message means that no error box may appear. A message with %1 makes the test use a
// missing path and fill that path in. The bytes "cancel" are not file content but select an empty
// answer to the question.
void TestFanDataDock::importRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("count 3") << QByteArray("3\n0 0 0\n1 0 0\n1 1 0\n") << QStringLiteral("Unknown points file type");
    QTest::newRow("too many lines") << QByteArray("4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 2 0\n")
                                    << QStringLiteral("Unknown points file type");
    QTest::newRow("two points") << QByteArray("4\n0 0 0\n1 0 0\n") << QStringLiteral("Unknown points file type");
    // A file without a single point is passed over silently: no error box and no change, unlike a
    // wrong number of points.
    QTest::newRow("only comments") << QByteArray("4\n# there are no points\n") << QString();
    QTest::newRow("unopenable") << QByteArray() << QStringLiteral("Failed to open file %1");
    QTest::newRow("cancelled") << QByteArray("cancel") << QString();
}

void TestFanDataDock::importRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QVERIFY(Open());
    QString path = WriteFile(bytes);
    if (message.contains(QLatin1String("%1"))) {
        path = m_files.filePath(QStringLiteral("missing.dat"));
        message = message.arg(path);
    }
    // An empty list is what the question returns when the user cancels.
    m_bench->Prompts().QueueFiles(bytes == "cancel" ? QStringList() : QStringList{path});
    // Taken after Open() and right before the click, so that the comparison covers the import
    // alone.
    const QByteArray before = m_bench->SavedBytes();
    QTest::mouseClick(Find<QPushButton>("m_pImportB"), Qt::LeftButton);
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
    QCOMPARE(Fan()->GetPointCount(), qint64(5));
    const QList<CScriptedPromptService::SAsked> &asked = m_bench->Prompts().Transcript();
    // One entry is the file question itself; the second is the error box.
    QCOMPARE(asked.size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty()) {
        QCOMPARE(asked.last().icon, PromptIcon_Critical);
        QCOMPARE(asked.last().title, QStringLiteral("Read Error"));
        QCOMPARE(asked.last().text, message);
    }
}

// The dock is shown without a double-click, so it has no fan. The import button stays enabled even
// then, and the click has to end before the file question is asked.
void TestFanDataDock::importWithoutFanOpensNothing()
{
    m_dock->show();
    m_dock->SlotRefreshAll();
    auto *import = Find<QPushButton>("m_pImportB");
    QVERIFY(import->isEnabled());
    QVERIFY(!Find<QLineEdit>("m_pXYZE")->isEnabled());
    QTest::mouseClick(import, Qt::LeftButton);
    QVERIFY(m_bench->Prompts().Transcript().isEmpty());
}

void TestFanDataDock::simulationClosedDuringTheQuestion()
{
    QVERIFY(Open());
    CFanClosingFilePrompts prompts(m_bench->SimulationId(),
                                   {CKelvoDocksBench::kFirstViewer, CKelvoDocksBench::kSecondViewer},
                                   m_files.filePath(QStringLiteral("missing.dat")));
    // Install() hands back the service it replaces. The old one is put back before any check,
    // because a failing check returns at once and would leave a pointer to the destroyed local
    // prompts installed.
    IPromptService *previous = Prompt::Install(&prompts);
    QTest::mouseClick(Find<QPushButton>("m_pImportB"), Qt::LeftButton);
    Prompt::Install(previous);
    QVERIFY(!m_bench->Simulation());
    // The refusal is still reported, without the closed simulation's record.
    QCOMPARE(prompts.Transcript().size(), 2);
    QCOMPARE(prompts.Transcript().last().title, QStringLiteral("Read Error"));
    // -1 is the dock's value for having no simulation.
    QCOMPARE(m_dock->GetSimulationId(), qint64(-1));
}

// The first three points lie in z = 0 and set the plane, so the fourth, (1, 1, 5), is stored as
// (1, 1, 0) and the dock shows the stored value.
void TestFanDataDock::nonPlanarPointsAreProjected()
{
    QVERIFY(Open());
    m_bench->Prompts().QueueFiles({WriteFile("4\n0 0 0\n1 0 0\n0 1 0\n1 1 5\n")});
    QTest::mouseClick(Find<QPushButton>("m_pImportB"), Qt::LeftButton);
    QVERIFY(Fan()->GetPoint(3) == DVector3D(1, 1, 0));
    Find<QSpinBox>("m_pPointSB")->setValue(4);
    QCOMPARE(Find<QLineEdit>("m_pXYZE")->text(), QStringLiteral("1 1 0"));
}

void TestFanDataDock::addAndRemove()
{
    QVERIFY(Open());
    auto *current = Find<QSpinBox>("m_pPointSB");
    QTest::mouseClick(Find<QPushButton>("m_pPointAddB"), Qt::LeftButton);
    QCOMPARE(Fan()->GetPointCount(), qint64(6));
    // The box stood on point 1, yet the new point 6 repeats the last point, (0, 2, 0): points are
    // appended, not inserted after the current one.
    QVERIFY(Fan()->GetPoint(5) == Fan()->GetPoint(4));
    QCOMPARE(current->value(), 6);
    QCOMPARE(current->maximum(), 6);
    QCOMPARE(m_bench->UndoCount(), 1);

    // Point k > 1 removed: k - 1 current.
    current->setValue(4);
    QTest::mouseClick(Find<QPushButton>("m_pPointRemoveB"), Qt::LeftButton);
    QCOMPARE(Fan()->GetPointCount(), qint64(5));
    QCOMPARE(current->value(), 3);
    QCOMPARE(current->maximum(), 5);
    // Point 1 removed: the former second is point 1, current.
    current->setValue(1);
    QTest::mouseClick(Find<QPushButton>("m_pPointRemoveB"), Qt::LeftButton);
    QCOMPARE(current->value(), 1);
    QVERIFY(Fan()->GetPoint(0) == DVector3D(2, 0, 0));
    QCOMPARE(Find<QLineEdit>("m_pXYZE")->text(), QStringLiteral("2 0 0"));
    QTest::mouseClick(Find<QPushButton>("m_pPointRemoveB"), Qt::LeftButton);
    // Six points less three removals gives three, the fewest the dock leaves.
    QCOMPARE(Fan()->GetPointCount(), qint64(3));
    const int steps = m_bench->UndoCount();
    // Three points: the dock keeps them.
    QTest::mouseClick(Find<QPushButton>("m_pPointRemoveB"), Qt::LeftButton);
    QCOMPARE(Fan()->GetPointCount(), qint64(3));
    QCOMPARE(m_bench->UndoCount(), steps);
}

void TestFanDataDock::pointText()
{
    QVERIFY(Open());
    Find<QSpinBox>("m_pPointSB")->setValue(2);
    QLineEdit *xyz = Find<QLineEdit>("m_pXYZE");
    xyz->setText(QStringLiteral("2,0,0.5"));
    QTest::keyClick(xyz, Qt::Key_Return);
    // The fan keeps itself planar; point 2 is one of the first three.
    QVERIFY(Fan()->GetPoint(1) == DVector3D(2, 0, 0.5));
    QCOMPARE(m_bench->UndoCount(), 1);
    // Commas are accepted on input, but the field is rewritten from the stored point with spaces.
    QCOMPARE(xyz->text(), QStringLiteral("2 0 0.5"));

    // An empty entry changes nothing; the stored value again ends a pick
    // without a step.
    xyz->clear();
    QTest::keyClick(xyz, Qt::Key_Return);
    QTest::mouseClick(Find<QPushButton>("m_pXYZB"), Qt::LeftButton);
    // Pressing the pick button makes the dock the window's click receiver, which is the state the
    // next entry must end.
    QCOMPARE(m_bench->Window().GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(m_dock));
    xyz->setText(QStringLiteral("2 0 0.5"));
    QTest::keyClick(xyz, Qt::Key_Return);
    QVERIFY(!m_bench->Window().GetMouseClickReceiver());
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestFanDataDock::pickTakesTheCurrentPoint()
{
    QVERIFY(Open());
    Find<QSpinBox>("m_pPointSB")->setValue(5);
    QTest::mouseClick(Find<QPushButton>("m_pXYZB"), Qt::LeftButton);
    // Beyond the plane of the first three: stored projected.
    m_bench->Window().SlotPointSelected(DVector3D(1.0 / 3.0, 2.0, 0.0), IVector3D());
    QVERIFY(Fan()->GetPoint(4) == DVector3D(1.0 / 3.0, 2.0, 0.0));
    QVERIFY(Fan()->GetPoint(3) == DVector3D(1, 3, 0));
    // The record keeps the full 1/3; only the text is cut to six digits.
    QCOMPARE(Find<QLineEdit>("m_pXYZE")->text(), QStringLiteral("0.333333 2 0"));
    QVERIFY(m_dock->GetMarker()->GetPoint() == DVector3D(1.0 / 3.0, 2.0, 0.0));
    QVERIFY(!m_bench->Window().GetMouseClickReceiver());
    // A second point needs a second press.
    m_dock->PointPicked(DVector3D(7, 7, 0), IVector3D());
    // No pick is under way, so even a direct call of PointPicked() must leave the point alone.
    QVERIFY(Fan()->GetPoint(4) == DVector3D(1.0 / 3.0, 2.0, 0.0));
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestFanDataDock::steppingOnlyShows()
{
    QVERIFY(Open());
    auto *current = Find<QSpinBox>("m_pPointSB");
    const int redraws = m_bench->UndoCount();
    QTest::keyClick(current, Qt::Key_Up);
    QCOMPARE(current->value(), 2);
    QCOMPARE(Find<QLineEdit>("m_pXYZE")->text(), QStringLiteral("2 0 0"));
    QVERIFY(m_dock->GetMarker()->GetPoint() == DVector3D(2, 0, 0));
    current->setValue(5);
    // The box wraps.
    QTest::keyClick(current, Qt::Key_Up);
    QCOMPARE(current->value(), 1);
    QCOMPARE(m_bench->UndoCount(), redraws);
    QCOMPARE(m_bench->UndoCount(), 0);
}

// The step becomes a tenth of the span's size: -20 gives 2.0 and 3 gives 0.3. A span of 0 would
// give a step of 0 and freeze the arrows, so the earlier 0.1 stays.
void TestFanDataDock::span_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("step");
    QTest::newRow("zero keeps the step") << QStringLiteral("0") << 0.0 << 0.1;
    QTest::newRow("negative") << QStringLiteral("-20") << -20.0 << 2.0;
    QTest::newRow("positive") << QStringLiteral("3") << 3.0 << 0.3;
}

void TestFanDataDock::span()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(double, step);
    QVERIFY(Open());
    auto *box = Find<QDoubleSpinBox>("m_pSpanE");
    QCOMPARE(box->singleStep(), 0.1);
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    // Return has already finished the edit. A second signal with the same value must not add
    // another step, hence the undo count of 1 below.
    emit box->editingFinished();
    QCOMPARE(Fan()->GetSpan(), stored);
    QCOMPARE(box->singleStep(), step);
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestFanDataDock::spanBeyondTheFormsRange()
{
    Fan()->SetSpan(5000.0);
    QVERIFY(Open());
    auto *box = Find<QDoubleSpinBox>("m_pSpanE");
    // The box must show the stored span in full. Were it cut to a smaller range, the focus-out
    // below could store the cut number.
    QCOMPARE(box->value(), 5000.0);
    // A focus-out writes nothing back.
    emit box->editingFinished();
    QCOMPARE(Fan()->GetSpan(), 5000.0);
    QCOMPARE(m_bench->UndoCount(), 0);
}

void TestFanDataDock::marker()
{
    const qint64 simulationId = m_bench->SimulationId();
    CPointDrawable *marker = m_dock->GetMarker();
    QVERIFY(!marker->IsVisible());
    QVERIFY(m_bench->DoubleClick(Fan()->GetItemId(), CKelvoDocksBench::kSecondViewer));
    QVERIFY(FanDockMarkerIn(*m_dock, CKelvoDocksBench::kSecondViewer, simulationId));
    QVERIFY(!FanDockMarkerIn(*m_dock, CKelvoDocksBench::kFirstViewer, simulationId));
    QVERIFY(marker->IsVisible());
    // Registered again, never twice.
    QVERIFY(m_bench->DoubleClick(Fan()->GetItemId(), CKelvoDocksBench::kSecondViewer));
    QVERIFY(FanDockMarkerIn(*m_dock, CKelvoDocksBench::kSecondViewer, simulationId));

    // Activating the simulation in the first viewer moves the marker there; it must leave the
    // second viewer, not appear in both.
    m_bench->Activate(0, simulationId);
    QVERIFY(FanDockMarkerIn(*m_dock, CKelvoDocksBench::kFirstViewer, simulationId));
    QVERIFY(!FanDockMarkerIn(*m_dock, CKelvoDocksBench::kSecondViewer, simulationId));
    QVERIFY(marker->IsVisible());

    // No fan: cleared and hidden; closed: hidden.
    m_bench->Simulation()->RemoveItem(Fan()->GetItemId(), -1);
    QVERIFY(!marker->IsVisible());
    m_dock->CloseDock();
    QVERIFY(!marker->IsVisible());
}

void TestFanDataDock::movedFan()
{
    DMatrix4x4 move;
    move.Translate(DVector3D(10.0, 0.0, 0.0));
    // Shifts the fan by 10 along x before the dock opens, so that stored and world coordinates can
    // be told apart.
    Fan()->ApplyToTree(STransform(move), false);
    QVERIFY(Open());
    QCOMPARE(Find<QLineEdit>("m_pXYZE")->text(), QStringLiteral("10 0 0"));
    Find<QSpinBox>("m_pPointSB")->setValue(4);
    QLineEdit *xyz = Find<QLineEdit>("m_pXYZE");
    xyz->setText(QStringLiteral("11 4 0"));
    QTest::keyClick(xyz, Qt::Key_Return);
    // Point 4 was (1, 3, 0) and stands at (11, 3, 0) after the move. The typed text is taken as a
    // world position, so only its y changes here.
    QVERIFY(Fan()->GetPoint(3) == DVector3D(11, 4, 0));
    // The others stay where they are in the world.
    QVERIFY(Fan()->GetPoint(0) == DVector3D(10, 0, 0));
    QVERIFY(Fan()->GetPoint(4) == DVector3D(10, 2, 0));
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestFanDataDock::refreshWritesNothing()
{
    Fan()->SetSpan(-3000.0);
    // Gives the record a count of 0 and a large negative span before the snapshot. Opening and
    // refreshing have to show such a record as it is, without correcting it.
    Fan()->SetInt64(QStringLiteral("PointCount"), 0, -1);
    const QByteArray before = m_bench->SavedBytes();
    QVERIFY(Open());
    m_dock->SlotRefreshAll();
    QCOMPARE(m_bench->SavedBytes(), before);
    QCOMPARE(m_bench->UndoCount(), 0);
}

QTEST_MAIN(TestFanDataDock)
#include "tst_fandatadock.moc"
