// The vector dialog on the real simulation and selectable managers: it shows
// the first set values of the selection, applies each edit to every selected
// selectable still there, redraws every view, and run from the main window
// makes one undo step whatever the button.

#include "tst_mainwindowdoubles.h"

#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/vectordialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QComboBox>
#include <QDataStream>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// The doubles, the simulation's registration and the dialogs all use this one viewer id, because
// the selection is looked up by viewer and simulation together.
constexpr qint64 kVectorViewer = 1;

// Keeps its vector settings and logs every set ("<item> <what> <value> <children>").
class CVectorSelectable : public CFakeSelectable
{
public:
    // The log is held by reference, not copied: the list belongs to the test object and has to
    // outlive the selectable.
    CVectorSelectable(QStringList &log, qint64 simulationId, qint64 itemId)
        : CFakeSelectable(kVectorViewer, simulationId, itemId), m_log(log)
    {
    }
    void SetVectorPlane(qint64 value, bool children) override
    {
        plane = value;
        // The value is stored before it is logged, so a test may check either the field or the log
        // after an edit.
        Note(QStringLiteral("plane %1").arg(value), children);
    }
    qint64 GetVectorPlane() const override { return plane; }
    void SetVectorSkip(qint64 value, bool children) override
    {
        skip = value;
        Note(QStringLiteral("skip %1").arg(value), children);
    }
    qint64 GetVectorSkip() const override { return skip; }
    void SetVectorHeadScale(double value, bool children) override
    {
        head = value;
        // QString::arg writes a double in its shortest general form, so 0.8 is logged as "0.8" and
        // not as "0.800" as the spin box shows it.
        Note(QStringLiteral("head %1").arg(value), children);
    }
    double GetVectorHeadScale() const override { return head; }
    void SetVectorBodyScale(double value, bool children) override
    {
        body = value;
        Note(QStringLiteral("body %1").arg(value), children);
    }
    double GetVectorBodyScale() const override { return body; }

    // As one without a drawable answers.
    qint64 plane = -1;
    qint64 skip = -1;
    double head = -1.0;
    double body = -1.0;

private:
    void Note(const QString &what, bool children)
    {
        // Item 41 given a head scale of 0.8 without children yields "41 head 0.8 0". The item id
        // comes first, so sorting the log groups it by selectable.
        m_log.append(QStringLiteral("%1 %2 %3").arg(GetItemId()).arg(what).arg(children ? 1 : 0));
    }
    QStringList &m_log;
};

// Its display state is its vector selectables' settings, so that a change
// leaves an undo step and undoing it puts them back.
class CVectorSimulation : public CFakeSimulation
{
public:
    CVectorSimulation() : CFakeSimulation(QStringLiteral("arrows")) {}

    // The bytes hold only the four values of each listed selectable, with no count and no ids.
    // They can be read back correctly only while the same selectables are listed in the same
    // order.
    QByteArray WriteDisplayState(qint64 viewerId) override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (CVectorSelectable *s : Listed(viewerId))
            out << s->plane << s->skip << s->head << s->body;
        return bytes;
    }
    // Assigns the fields directly instead of calling the setters, so an undo adds nothing to the
    // log. The field order has to match WriteDisplayState. The result is false when the bytes run
    // out before every listed selectable has been filled.
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double) override
    {
        QDataStream in(bytes);
        for (CVectorSelectable *s : Listed(viewerId))
            in >> s->plane >> s->skip >> s->head >> s->body;
        return in.status() == QDataStream::Ok;
    }

private:
    // Asks the selectable manager afresh at each call, so a selectable deleted in between is not
    // touched. Selectables of other classes in the list are passed over, since they have no fields
    // to save.
    QList<CVectorSelectable *> Listed(qint64 viewerId) const
    {
        QList<CVectorSelectable *> listed;
        for (ISelectable *s : CSelectableManager::Instance()->GetSelectableList(viewerId, GetSimulationId())) {
            if (auto *vector = dynamic_cast<CVectorSelectable *>(s))
                listed.append(vector);
        }
        return listed;
    }
};

// The rows of firstSetValues_data fill this by position: plane, skip, head, body. The expected
// texts in the same rows run the other way round, body first, so take care when adding a row.
struct SVectorValues
{
    qint64 plane;
    qint64 skip;
    double head;
    double body;
};
} // namespace

// QTest::addColumn and QFETCH need the type known to QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(SVectorValues)

class TestVectorDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nothingSelected();
    void firstSetValues_data();
    void firstSetValues();
    void editsSetEverySelected_data();
    void editsSetEverySelected();
    void deletedMeanwhileIsSkipped();
    void unknownSimulationKeepsForm();
    void commandIsOneUndoStep_data();
    void commandIsOneUndoStep();
    void commandInBatchMode();

private:
    CVectorSelectable *AddSelectable(qint64 itemId, bool selected);
    int Redraws() const;

    QTemporaryDir m_settingsDir;
    // One runner serves all tests and is not replaced between them, so a test should read its
    // transcript from the end.
    CScriptedDialogRunner m_runner;
    // Undo snapshots find the views of a simulation through it.
    CFrameDocumentHost m_host;
    // Filled by init and installed again by cleanup, so that m_host is in place only while a test
    // runs.
    IDocumentHost *m_previousHost = nullptr;
    std::unique_ptr<CMainWindow> m_window;
    // Handed to the simulation manager in init and not deleted by the test. Use it only between
    // init and cleanup, which removes the viewers it is registered under.
    CVectorSimulation *m_simulation = nullptr;
    QStringList m_log;
    // The test owns these. One that is deleted early has to be taken out of the list as well, or
    // cleanup deletes it a second time.
    QList<CVectorSelectable *> m_selectables;
};

void TestVectorDialog::initTestCase()
{
    qRegisterMetaType<SVectorValues>();
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // QSettings::setPath affects only settings objects created afterwards, so it has to run before
    // the first window or dialog. It keeps the run away from the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    UiDialogRegistration::RegisterDialogs();
}

void TestVectorDialog::init()
{
    m_log.clear();
    m_previousHost = DocumentHost::Install(&m_host);
    DialogRunner::Install(&m_runner);
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    // A second view: every view redraws, not only the dialog's.
    m_window->SlotViewerSplit(m_window->GetActivePaneId(), Qt::Horizontal, ViewSplit_Empty, 0);
    // The redraw counts expected below, two for each edit, rest on there being exactly two panes.
    QCOMPARE(m_window->GetOglViewers().size(), 2);
    // Makes the first pane the active one whatever the split did, so each test starts from the
    // same view.
    m_window->SlotViewerActivated(m_window->GetOglViewers().first()->GetPaneId(), true);
    m_simulation = new CVectorSimulation;
    CSimulationManager::Instance()->AddSimulation(m_simulation, kVectorViewer);
    // SlotVectorDialog is called without any ids, so the simulation it works on has to be made the
    // active one beforehand.
    CSimulationManager::Instance()->SetActiveSimulation(kVectorViewer, m_simulation->GetSimulationId());
}

// Takes things down in dependent order: first the installed runner and host, then the selectables
// while their simulation is still registered, then the simulations, and the window last.
void TestVectorDialog::cleanup()
{
    DialogRunner::Install(nullptr);
    DocumentHost::Install(m_previousHost);
    qDeleteAll(m_selectables);
    m_selectables.clear();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    // No event loop runs between the tests, so objects released with deleteLater would live on
    // into the next one. This destroys them now; a null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns the selectable so that a test can set its fields directly, which leaves the log empty.
// The values have to be set before SetSimulation, which is when the dialog reads them.
CVectorSelectable *TestVectorDialog::AddSelectable(qint64 itemId, bool selected)
{
    auto *selectable = new CVectorSelectable(m_log, m_simulation->GetSimulationId(), itemId);
    selectable->SetSelected(selected);
    m_selectables.append(selectable);
    return selectable;
}

// Adds immediate and scheduled redraws, so a test does not depend on which kind an edit causes.
// The counts go back to the creation of the panes; compare with a value taken just before the
// edit.
int TestVectorDialog::Redraws() const
{
    int redraws = 0;
    for (IOglPane *pane : m_window->GetOglViewers())
        redraws += AsRecording(pane)->immediateRedraws + AsRecording(pane)->scheduledRedraws;
    return redraws;
}

void TestVectorDialog::nothingSelected()
{
    // The head scale of 3.0 is there to be ignored: the item is not selected, so the box has to
    // show the default 1.000.
    AddSelectable(20, false)->head = 3.0;
    CVectorDialog dialog;
    dialog.SetSimulation(kVectorViewer, m_simulation->GetSimulationId());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Vector Dialog"));
    QCOMPARE(dialog.BodyScaleBox()->text(), QStringLiteral("1.000"));
    QCOMPARE(dialog.HeadScaleBox()->text(), QStringLiteral("1.000"));
    QCOMPARE(dialog.SkipBox()->text(), QStringLiteral("None"));
    QCOMPARE(dialog.PlaneBox()->currentText(), QStringLiteral("None"));

    const int before = Redraws();
    // A spin box signals only a real change. Going from 1.0 to 2.0 counts as an edit, while
    // setting 1.0 again would do nothing.
    dialog.HeadScaleBox()->setValue(2.0);
    dialog.PlaneBox()->setCurrentIndex(3);
    QVERIFY(m_log.isEmpty());
    QCOMPARE(m_selectables.first()->head, 3.0);
    // Both views redraw at each edit.
    QCOMPARE(Redraws(), before + 4);
}

void TestVectorDialog::firstSetValues_data()
{
    QTest::addColumn<SVectorValues>("first");
    QTest::addColumn<SVectorValues>("second");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("plane");

    // The first selectable wins for all four values although the second is set too: plane 2 shows
    // as XZ, skip as 5, head 0.5 as 0.500 and body 1.25 as 1.250.
    QTest::newRow("both set") << SVectorValues{2, 5, 0.5, 1.25} << SVectorValues{4, 7, 2.0, 3.0} << "1.250"
                              << "0.500" << "5" << "XZ";
    // A value of -1 means unset and is passed over, so all four values come from the second
    // selectable. Plane 4 shows as Surface.
    QTest::newRow("first has no drawable") << SVectorValues{-1, -1, -1.0, -1.0} << SVectorValues{4, 7, 2.0, 3.0}
                                           << "3.000" << "2.000" << "7" << "Surface";
    QTest::newRow("999999 counts as unset")
        << SVectorValues{999999, 999999, 999999.0, 999999.0} << SVectorValues{1, 3, 0.25, 0.75} << "0.750" << "0.250"
        << "3" << "XY";
    // Mixes both unset marks within each selectable. With no set value to find, the form shows the
    // same defaults as with nothing selected.
    QTest::newRow("neither set") << SVectorValues{-1, 999999, -1.0, 999999.0}
                                 << SVectorValues{999999, -1, 999999.0, -1.0} << "1.000" << "1.000" << "None"
                                 << "None";
}

void TestVectorDialog::firstSetValues()
{
    QFETCH(SVectorValues, first);
    QFETCH(SVectorValues, second);
    QFETCH(QString, body);
    QFETCH(QString, head);
    QFETCH(QString, skip);
    QFETCH(QString, plane);

    for (const SVectorValues &values : {first, second}) {
        // The size is taken before the new entry is appended, so the two get ids 30 and 31.
        CVectorSelectable *s = AddSelectable(30 + m_selectables.size(), true);
        s->plane = values.plane;
        s->skip = values.skip;
        s->head = values.head;
        s->body = values.body;
    }
    CVectorDialog dialog;
    // Fills the form, and by setting the boxes could set off their change signals. The empty log
    // at the end shows that these do not reach the selectables.
    dialog.SetSimulation(kVectorViewer, m_simulation->GetSimulationId());
    QCOMPARE(dialog.BodyScaleBox()->text(), body);
    QCOMPARE(dialog.HeadScaleBox()->text(), head);
    QCOMPARE(dialog.SkipBox()->text(), skip);
    QCOMPARE(dialog.PlaneBox()->currentText(), plane);
    // Filling writes nothing.
    QVERIFY2(m_log.isEmpty(), qPrintable(m_log.join(QLatin1Char(','))));
}

void TestVectorDialog::editsSetEverySelected_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("head 0.8") << "head" << QStringList({"41 head 0.8 0", "42 head 0.8 0"});
    QTest::newRow("body 2.5") << "body" << QStringList({"41 body 2.5 0", "42 body 2.5 0"});
    QTest::newRow("skip 3") << "skip" << QStringList({"41 skip 3 0", "42 skip 3 0"});
    // The edit column doubles as the text to pick in the plane box. Surface is stored as 4, and
    // None as 0 rather than as the unset mark -1.
    QTest::newRow("plane Surface") << "Surface" << QStringList({"41 plane 4 0", "42 plane 4 0"});
    QTest::newRow("plane None") << "None" << QStringList({"41 plane 0 0", "42 plane 0 0"});
}

void TestVectorDialog::editsSetEverySelected()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, log);

    CVectorSelectable *first = AddSelectable(41, true);
    first->head = 0.5;
    // Starts the plane box at XZ. If it already showed None, choosing None would be no change and
    // the "plane None" row would log nothing.
    first->plane = 2;
    AddSelectable(42, true)->head = 2.0;
    // Not selected, so the expected logs hold no entry for 43.
    AddSelectable(43, false);
    CVectorDialog dialog;
    dialog.SetSimulation(kVectorViewer, m_simulation->GetSimulationId());
    QCOMPARE(dialog.HeadScaleBox()->text(), QStringLiteral("0.500"));
    const int before = Redraws();

    if (edit == QLatin1String("head"))
        dialog.HeadScaleBox()->setValue(0.8);
    else if (edit == QLatin1String("body"))
        dialog.BodyScaleBox()->setValue(2.5);
    else if (edit == QLatin1String("skip"))
        dialog.SkipBox()->setValue(3);
    else
        dialog.PlaneBox()->setCurrentText(edit);
    // Sorting makes the comparison independent of the order in which the dialog visits the
    // selectables.
    m_log.sort();
    QCOMPARE(m_log, log);
    // One edit redraws each of the two views once, however many selectables it was applied to.
    QCOMPARE(Redraws(), before + 2);

    // Cancel keeps the edit.
    dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // An unchanged log size shows that closing neither sets the old values again nor applies the
    // edit twice.
    QCOMPARE(m_log.size(), log.size());
}

void TestVectorDialog::deletedMeanwhileIsSkipped()
{
    AddSelectable(51, true);
    AddSelectable(52, true);
    CVectorDialog dialog;
    dialog.SetSimulation(kVectorViewer, m_simulation->GetSimulationId());
    // Item 51 goes away after the form was filled from it. The dialog therefore has to look the
    // selection up again at each edit; a pointer kept from SetSimulation would now dangle.
    // takeFirst also keeps cleanup from deleting it again.
    delete m_selectables.takeFirst();
    dialog.SkipBox()->setValue(9);
    QCOMPARE(m_log, QStringList({"52 skip 9 0"}));
}

void TestVectorDialog::unknownSimulationKeepsForm()
{
    AddSelectable(61, true)->head = 4.0;
    CVectorDialog dialog;
    // No simulation was added under this id. The selected item's 4.0 must not show up, and a later
    // edit must not reach it.
    dialog.SetSimulation(kVectorViewer, m_simulation->GetSimulationId() + 100);
    QCOMPARE(dialog.HeadScaleBox()->value(), 1.0);
    dialog.HeadScaleBox()->setValue(2.0);
    QVERIFY(m_log.isEmpty());
}

void TestVectorDialog::commandIsOneUndoStep_data()
{
    QTest::addColumn<QString>("button");

    QTest::newRow("OK") << "m_pOKB";
    QTest::newRow("Cancel") << "m_pCancelB";
}

void TestVectorDialog::commandIsOneUndoStep()
{
    QFETCH(QString, button);

    CVectorSelectable *s = AddSelectable(71, true);
    s->head = 1.5;
    s->skip = 2;
    // The step runs while SlotVectorDialog has the dialog open, so capturing the local by
    // reference is fine. The cast to a reference throws if some other dialog is shown.
    m_runner.QueueDialog([&button](QDialog &dialog) {
        auto &vectors = dynamic_cast<CVectorDialog &>(dialog);
        vectors.HeadScaleBox()->setValue(0.25);
        vectors.SkipBox()->setValue(6);
        vectors.PlaneBox()->setCurrentIndex(1);
        vectors.findChild<QPushButton *>(button)->click();
        return vectors.result();
    });
    m_window->SlotVectorDialog();
    QCOMPARE(m_runner.Transcript().last(), QStringLiteral("dialog: Vector Dialog"));
    QCOMPARE(s->head, 0.25);
    QCOMPARE(s->skip, qint64(6));
    QCOMPARE(s->plane, qint64(1));
    // Three edits inside one run of the dialog, yet a single undo step, for Cancel as well as for
    // OK.
    QCOMPARE(m_simulation->GetUndoCount(), 1);

    m_simulation->Undo();
    QCOMPARE(s->head, 1.5);
    QCOMPARE(s->skip, qint64(2));
    // The plane was unset before the command, and undo brings back exactly that -1, not the 0 that
    // stands for None.
    QCOMPARE(s->plane, qint64(-1));
}

void TestVectorDialog::commandInBatchMode()
{
    AddSelectable(81, true);
    // Without a runner there is nobody to show the dialog to, as in a batch run. It has to be
    // taken away here because init installs one for every test.
    DialogRunner::Install(nullptr);
    m_window->SlotVectorDialog();
    QVERIFY(m_log.isEmpty());
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    // A depth of 0 means that the command left no change open; an open one would swallow later
    // changes into the same step.
    QCOMPARE(m_simulation->GetChangeDepth(), qint64(0));
}

QTEST_MAIN(TestVectorDialog)
#include "tst_vectordialog.moc"
