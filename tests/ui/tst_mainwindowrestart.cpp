/*
 * Checks that the window's state survives a trip through its restart files: the complete one
 * (.crst) with pane tree, viewers, simulations and cameras, and the one for a single simulation
 * (.srst). Fake simulations, modules and stores write what they are asked into a shared journal,
 * and scripted prompts supply file names and answers. A typical test builds a state, exports it,
 * changes the window or the file, imports, and compares the tree, the journal and the messages.
 * The simulation manager, journal, stores, progress factory and module registry are global, so
 * what a test installs has to be undone.
 */
#include "tst_mainwindowdoubles.h"

#include "restartbytes.h"

#include "../analysis/analyzeitemdoubles.h"
#include "../analysis/datafilterdoubles.h"
#include "analysis/filters/datafiltermanager.h"

#include "core/analysisstate.h"
#include "core/datareferencehead.h"
#include "core/filequestion.h"
#include "core/prompt.h"
#include "core/services/progress.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/mainwindow/analyzeitemviewer.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QAbstractButton>
#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace
{
// Closed panes and simulations may be released with deleteLater(), which takes effect only when
// these events are delivered. Tests call this before they look at pointers or at the tree.
void Flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The two coordinates have opposite signs, so a swapped pair is noticed: Camera(7.0) has its
// centre at (7, -7).
SViewState Camera(double centre)
{
    SViewState state;
    state.centre = QPointF(centre, -centre);
    return state;
}

// The recording pane's camera bytes: the centre as two doubles.
QByteArray CameraBytes(double centre)
{
    // The order x then y has to match Camera(): 7.0 gives the doubles 7 and -7.
    return CBytes().F64(centre).F64(-centre).Bytes();
}

// A simulation that names itself after its reference and writes and reads
// its display state per viewer into the journal.
class CRestartSimulation : public CFakeSimulation
{
public:
    // A "timed" simulation has the steps 1, 2 and 3 however it is opened.
    CRestartSimulation(const QString &name, qint64 moduleId) : CFakeSimulation(name, moduleId)
    {
        // Done in the constructor, so a simulation reopened from its name alone has the same steps
        // as the exported one. Other names get no steps.
        if (name.startsWith(QLatin1String("timed"))) {
            for (int step = 1; step <= 3; ++step)
                InsertTimeStep(double(step), 100 * step, step, step);
        }
    }

    // Contains the name and the viewer, for example "disp s1 2", so a state handed to the wrong
    // simulation or viewer is visible in the journal.
    QByteArray WriteDisplayState(qint64 viewerId) override
    {
        return QStringLiteral("disp %1 %2").arg(m_name).arg(viewerId).toUtf8();
    }
    // The line ends with the version of the file being read, for example "read s1 1 'disp s1 1'
    // 1.7", which shows that the version is passed through.
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override
    {
        Journal().append(QStringLiteral("read %1 %2 '%3' %4")
                             .arg(m_name)
                             .arg(viewerId)
                             .arg(QString::fromUtf8(bytes))
                             .arg(version));
        return true;
    }
    QString ConfirmClose() const override { return question; }

    // Text to be confirmed before the simulation closes; refusedCloseChangesNothing() is the test
    // that sets it.
    QString question;
};

// Reopens a simulation from its reference in the viewer asked (viewer 1 for -1).
class CRestartModule : public CPlainModule
{
public:
    explicit CRestartModule(int id) : CPlainModule(id, QStringLiteral("M%1").arg(id)) {}

    // The reference bytes are simply the simulation's name. The call is written to the journal
    // before the refusal is looked at, so a refused attempt is counted too; -1 reports the
    // failure.
    qint64 OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId) override
    {
        Journal().append(QStringLiteral("reopen %1 %2").arg(QString::fromUtf8(bytes)).arg(viewerId));
        if (refuses)
            return -1;
        return CSimulationManager::Instance()->AddSimulation(new CRestartSimulation(QString::fromUtf8(bytes), GetId()),
                                                             viewerId == -1 ? 1 : viewerId);
    }

    // The modules live through all tests, so init() sets this back to false.
    bool refuses = false;
};

// A simulation of module 7 that stands for a data file: its reference is
// the head every module's reference starts with, naming that file.
class CFileRestartSimulation : public CRestartSimulation
{
public:
    // The name is the bare file name, while the full path is kept for the reference.
    explicit CFileRestartSimulation(const QString &file)
        : CRestartSimulation(QFileInfo(file).fileName(), 7), m_file(file)
    {
    }
    // Module id, file path and directory, in the order in which ReadDataReferenceHead() takes them
    // apart again in CFileRestartModule.
    QByteArray WriteDataReference() const override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint64(7) << m_file << QFileInfo(m_file).absolutePath();
        return bytes;
    }
    // Matches on equal bytes, so a simulation of the same file under another path does not match.
    bool MatchesDataReference(const QByteArray &bytes) const override { return bytes == WriteDataReference(); }

private:
    QString m_file;
};

// Reopens a file simulation when its file is there, and says so otherwise.
class CFileRestartModule : public CPlainModule
{
public:
    CFileRestartModule() : CPlainModule(7, QStringLiteral("M7")) {}

    // Fails in two ways: a head that cannot be read returns -1 silently, a missing file returns -1
    // after a critical message. The journal line stands between the two, so its absence shows that
    // the import never came as far as opening the file.
    qint64 OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId) override
    {
        QDataStream in(bytes);
        SDataReferenceHead head;
        if (!ReadDataReferenceHead(in, head))
            return -1;
        Journal().append(QStringLiteral("reopen %1 %2").arg(head.filePath).arg(viewerId));
        if (!QFileInfo(head.filePath).isFile()) {
            Prompt::Critical(nullptr, QStringLiteral("Open Simulation"), QStringLiteral("Failed to open the data file"));
            return -1;
        }
        // Uses the path from the reference as it was handed in, so a reference changed to a new
        // location opens the file there.
        return CSimulationManager::Instance()->AddSimulation(new CFileRestartSimulation(head.filePath),
                                                             viewerId == -1 ? 1 : viewerId);
    }
};

// Hands every call to a progress the test keeps.
class CForwardingProgress : public IProgress
{
public:
    // The progress factory has to hand over a unique_ptr, which its receiver destroys. This
    // wrapper can be destroyed while the target stays with the test, to be inspected afterwards.
    explicit CForwardingProgress(IProgress &target) : m_target(target) {}
    void SetLabelText(const QString &text) override { m_target.SetLabelText(text); }
    void SetMaximum(qint64 steps) override { m_target.SetMaximum(steps); }
    bool SetStep(qint64 step) override { return m_target.SetStep(step); }
    bool IsCanceled() const override { return m_target.IsCanceled(); }

private:
    // Not owned; the target must outlive every wrapper made for it.
    IProgress &m_target;
};

// Saves fixed bytes for the data filters and writes each restore into the
// journal, installed for as long as it lives.
class CJournalFilterStore : public IDataFilterStore
{
public:
    // Registers itself as the one global store, and the destructor clears that place. Of two
    // stores whose lifetimes overlap, the one destroyed first would therefore unregister the other
    // as well.
    explicit CJournalFilterStore(const QByteArray &bytes) : m_bytes(bytes) { SetDataFilterStore(this); }
    ~CJournalFilterStore() override { SetDataFilterStore(nullptr); }
    // A copy's destructor would clear the registration while the original is still in use.
    CJournalFilterStore(const CJournalFilterStore &) = delete;
    CJournalFilterStore &operator=(const CJournalFilterStore &) = delete;

    QByteArray SaveDataFilters() override { return m_bytes; }
    // Writes one line per restore with both id lists, for example "filters 'filter bytes' 1,2 1,2
    // 1.7".
    void LoadDataFilters(const QByteArray &bytes, const QList<qint64> &oldViewerIds,
                         const QList<qint64> &newViewerIds, double version) override
    {
        const auto text = [](const QList<qint64> &ids) {
            QStringList parts;
            for (const qint64 id : ids)
                parts << QString::number(id);
            return parts.join(QLatin1Char(','));
        };
        Journal().append(QStringLiteral("filters '%1' %2 %3 %4")
                             .arg(QString::fromUtf8(bytes), text(oldViewerIds), text(newViewerIds))
                             .arg(version));
    }

private:
    QByteArray m_bytes;
};

// Saves fixed bytes for the analysis items and writes each restore into the
// journal, installed for as long as it lives.
class CJournalItemStore : public IAnalyzeItemBytesStore
{
public:
    // Follows the same rule as the filter store: installed by the constructor, cleared by the
    // destructor.
    explicit CJournalItemStore(const QByteArray &bytes) : m_bytes(bytes) { SetAnalyzeItemBytesStore(this); }
    ~CJournalItemStore() override { SetAnalyzeItemBytesStore(nullptr); }
    CJournalItemStore(const CJournalItemStore &) = delete;
    CJournalItemStore &operator=(const CJournalItemStore &) = delete;

    QByteArray SaveAnalyzeItems() override { return m_bytes; }
    void LoadAnalyzeItems(const QByteArray &bytes, double version) override
    {
        Journal().append(QStringLiteral("items '%1' %2").arg(QString::fromUtf8(bytes)).arg(version));
    }

private:
    QByteArray m_bytes;
};

// The tree's shape with every pane as kind:pane:viewer:number.
QString Shape(QSplitter *splitter)
{
    // Walks the splitter tree recursively. Two children are taken as a split whose halves are
    // splitters themselves, any other count as a leaf holding panes, so a leaf must not hold
    // exactly two widgets. A vertical leaf with pane 1, viewer 4 and view number 3 reads
    // "V[0:1:4:3]".
    const QString orientation = splitter->orientation() == Qt::Horizontal ? QStringLiteral("H") : QStringLiteral("V");
    if (splitter->count() == 2)
        return QStringLiteral("%1(%2,%3)")
            .arg(orientation, Shape(qobject_cast<QSplitter *>(splitter->widget(0))),
                 Shape(qobject_cast<QSplitter *>(splitter->widget(1))));
    QStringList panes;
    for (int i = 0; i < splitter->count(); ++i) {
        // Kind 2 is an analysis pane and its last number is the analysis item, -1 for none. Kind 0
        // is a simulation pane with its view number. Other widgets are left out.
        if (auto *analysis = qobject_cast<CAnalyzeItemViewer *>(splitter->widget(i)))
            panes << QStringLiteral("2:%1:%2:%3")
                         .arg(analysis->GetPaneId())
                         .arg(analysis->GetViewerId())
                         .arg(analysis->GetAnalyzeItemId());
        else if (auto *pane = qobject_cast<CRecordingPane *>(splitter->widget(i)))
            panes << QStringLiteral("0:%1:%2:%3").arg(pane->GetPaneId()).arg(pane->GetViewerId()).arg(pane->GetViewNumber());
    }
    return QStringLiteral("%1[%2]").arg(orientation, panes.join(QLatin1Char(' ')));
}

// Splitter sizes depend on the layout on the machine, so the expected bytes take them from the
// live window instead of fixed numbers.
QVector<qint32> Sizes(QSplitter *splitter)
{
    QVector<qint32> sizes;
    for (const int size : splitter->sizes())
        sizes << size;
    return sizes;
}

// Gives a null pointer when the child is not a splitter.
QSplitter *MainWindowRestartChild(QSplitter *splitter, int index)
{
    return qobject_cast<QSplitter *>(splitter->widget(index));
}
} // namespace

// QtTest creates a new window for each test and each data row through init() and takes it down in
// cleanup(); the modules, prompts and temporary directories are shared by all of them.
class TestMainWindowRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportSinglePane();
    void exportThreePanes();
    void roundTrip();
    void dataFiltersTravelWithTheFile();
    void analysisItemsFollowTheFilters();
    void analysisItemKeepsItsSources();
    void names_data();
    void names();
    void timeStepComesBack_data();
    void timeStepComesBack();
    void versions_data();
    void versions();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void everyCutPointChangesNothing();
    void refusedCloseChangesNothing();
    void movedDataFileClosesNothing();
    void movedDataFileLocated();
    void maximisedPaneIsRestored();
    void cancelKeepsWhatWasRestored();
    void exportFailureKeepsOldFile();
    void exportSimulation();
    void importSimulation_data();
    void importSimulation();
    void simulationExportWithoutSimulation();

private:
    CRecordingPane *Pane(qint64 paneId) const { return AsRecording(m_window->GetOglViewer(paneId)); }
    QString Path(const QString &name) const { return QDir(m_files.path()).filePath(name); }
    // Gives the full path of the written file, or an empty string when it could not be opened or
    // written completely.
    QString WriteFile(const QString &name, const QByteArray &bytes) const;
    QByteArray ReadFile(const QString &path) const;
    // One simulation "s1" of module 5 in viewer 1, then an Instance split, a
    // Copy split of the new pane and an analysis pane beside the third.
    void BuildThreePanes();
    void ExportComplete(const QString &name);
    void ImportComplete(const QString &path);
    // A simulation of the module shown in viewer 1 and active there.
    static qint64 OpenActive(const QString &name, qint64 moduleId)
    {
        CSimulationManager *simulations = CSimulationManager::Instance();
        // Adding and activating are two steps, and the simulation export works on the active
        // simulation of viewer 1.
        const qint64 id = simulations->AddSimulation(new CRestartSimulation(name, moduleId), 1);
        simulations->SetActiveSimulation(1, id);
        return id;
    }
    // What a refused import must leave as it was.
    QString Snapshot() const;
    // The messages shown so far as "icon|title|text"; file dialogs in the transcript are left out.
    QStringList Messages() const;

    QTemporaryDir m_settingsDir;
    QTemporaryDir m_files;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CMainWindow> m_window;
    ModuleList m_modules;
};

void TestMainWindowRestart::initTestCase()
{
    InitializeUiResources();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    // Modules 5 and 6 reopen by name, module 7 by data file. Module 8 stays unregistered on
    // purpose: roundTrip() and importSimulation() use it for entries nobody can open.
    for (const int id : {5, 6})
        m_modules.append(new CRestartModule(id));
    m_modules.append(new CFileRestartModule);
    GetModuleRegistry().Modules() = m_modules;
}

void TestMainWindowRestart::init()
{
    Journal().clear();
    for (IModuleInterface *module : qAsConst(m_modules)) {
        // The file module has another type and no such flag, so the cast gives null and it is
        // skipped.
        if (auto *restart = dynamic_cast<CRestartModule *>(module))
            restart->refuses = false;
    }
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    m_window->ShowRestored();
    // Cleared last, so anything asked while the window was created and shown does not count for
    // the test.
    m_prompts.ClearTranscript();
}

void TestMainWindowRestart::cleanup()
{
    // Some tests install factories that capture local variables by reference. They must be gone
    // before anything asks for a progress again, as those variables no longer exist.
    Progress::InstallFactory(ProgressFactory());
    // The window goes first and is flushed, so no pane is left to react when the viewers are
    // removed from the manager.
    m_window.reset();
    Flush();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
}

QString TestMainWindowRestart::WriteFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(Path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

// A file that cannot be opened gives empty bytes, which then fail the comparison in the test.
QByteArray TestMainWindowRestart::ReadFile(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The result is pane 1 on the left, pane 2 at the top right, and below it pane 3 beside analysis
// pane 4. The Instance split shares viewer 1; the Copy split gets viewer 2 with the same
// simulation. The first argument of each split is the id of the pane to be split.
void TestMainWindowRestart::BuildThreePanes()
{
    OpenActive(QStringLiteral("s1"), 5);
    m_window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Instance, 0);
    m_window->SlotViewerSplit(2, Qt::Vertical, ViewSplit_Copy, 0);
    m_window->SlotViewerSplit(3, Qt::Horizontal, ViewSplit_Plotter, 0);
    Flush();
    // Pane n gets Camera(n), so a camera restored to the wrong pane is noticed.
    for (const qint64 paneId : {1, 2, 3})
        Pane(paneId)->SetCamera(Camera(double(paneId)));
    // Lets pending layout events run, so the splitter sizes have settled before a test exports or
    // compares them.
    QCoreApplication::processEvents();
}

// The file name has to be queued before the slot runs, because the slot asks for it at once.
// Without an extension the export adds ".crst".
void TestMainWindowRestart::ExportComplete(const QString &name)
{
    m_prompts.QueueFiles({Path(name)});
    m_window->SlotExportCompleteRestart();
}

// Takes a full path, unlike ExportComplete(). The flush destroys the panes and simulations that
// the import replaced, so their "destroy" lines are in the journal when this returns.
void TestMainWindowRestart::ImportComplete(const QString &path)
{
    m_prompts.QueueFiles({path});
    m_window->SlotImportCompleteRestart();
    Flush();
}

// Puts the pane tree, the next and the active pane id, each viewer's simulations with the active
// one, and each camera into one text, so a single comparison covers them. Splitter sizes are not
// part of it.
QString TestMainWindowRestart::Snapshot() const
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    QStringList parts{Shape(m_window->GetRootSplitter()), QString::number(m_window->GetNextPaneId()),
                      QString::number(m_window->GetActivePaneId())};
    for (const qint64 viewerId : simulations->GetViewerIds()) {
        QStringList ids;
        for (const qint64 id : simulations->GetSimulationsInViewer(viewerId))
            ids << QString::number(id);
        parts << QStringLiteral("viewer %1: %2 active %3")
                     .arg(viewerId)
                     .arg(ids.join(QLatin1Char(',')))
                     .arg(simulations->GetActiveSimulationId(viewerId));
    }
    // The x coordinate is enough, since Camera() derives y from it.
    for (const IOglPane *pane : m_window->GetOglViewers())
        parts << QStringLiteral("camera %1").arg(pane->GetViewState().centre.x());
    return parts.join(QLatin1Char('\n'));
}

QStringList TestMainWindowRestart::Messages() const
{
    QStringList messages;
    for (const CScriptedPromptService::SAsked &asked : m_prompts.Transcript()) {
        // Questions with buttons are of this kind as well, which refusedCloseChangesNothing()
        // relies on.
        if (asked.kind == QLatin1String("message"))
            messages << QStringLiteral("%1|%2|%3").arg(int(asked.icon)).arg(asked.title, asked.text);
    }
    return messages;
}

void TestMainWindowRestart::exportSinglePane()
{
    Pane(1)->SetCamera(Camera(7.0));
    ExportComplete(QStringLiteral("single"));
    QSplitter *root = m_window->GetRootSplitter();
    // The complete file in order: version, filter bytes, analysis item bytes, next pane id, pane
    // tree, viewer ids, one record per viewer, the number of cameras and the cameras, the number
    // of analysis panes and their bytes. Here the next pane id is 2 and the viewer has no
    // simulation.
    const QByteArray expected = CBytes()
                                    .F64(1.7)
                                    .Array("")
                                    .Array("")
                                    .I64(2)
                                    .Array(LeafBlob(1, Sizes(root), 0, 1, 1, 1))
                                    .Int64s({1})
                                    .Array(ViewerRecord({}))
                                    .I64(1)
                                    .Array(CameraBytes(7.0))
                                    .I64(0)
                                    .Bytes();
    QCOMPARE(root->sizes().size(), 1);
    QCOMPARE(ReadFile(Path(QStringLiteral("single.crst"))), expected);
    // The tree inside the file is the same blob that the window gives for its root splitter.
    QCOMPARE(m_window->SavePaneLayout(root), LeafBlob(1, Sizes(root), 0, 1, 1, 1));
}

// Spells out the bytes of the tree made by BuildThreePanes(), so a change of the format shows up
// even when export and import still agree with each other.
void TestMainWindowRestart::exportThreePanes()
{
    BuildThreePanes();
    ExportComplete(QStringLiteral("three"));

    QSplitter *root = m_window->GetRootSplitter();
    QSplitter *right = MainWindowRestartChild(root, 1);
    QSplitter *inner = MainWindowRestartChild(right, 1);
    // The tree is put together from the inside out, because each split contains the finished blobs
    // of its two halves.
    const QByteArray innerBlob = SplitBlob(1, Sizes(inner), LeafBlob(1, Sizes(MainWindowRestartChild(inner, 0)), 0, 3, 2, 2),
                                           LeafBlob(1, Sizes(MainWindowRestartChild(inner, 1)), 2, 4, 3, -1));
    // The first number is the orientation, 1 for horizontal and 2 for vertical; this split puts
    // pane 2 above the inner one.
    const QByteArray rightBlob = SplitBlob(2, Sizes(right), LeafBlob(1, Sizes(MainWindowRestartChild(right, 0)), 0, 2, 1, 1), innerBlob);
    const QByteArray blob = SplitBlob(1, Sizes(root), LeafBlob(1, Sizes(MainWindowRestartChild(root, 0)), 0, 1, 1, 1), rightBlob);
    // Three simulation panes share two viewers, so there are two viewer records but three cameras.
    // The simulation s1 appears in both records, each with the display state of its own viewer.
    // The analysis pane adds a count of 1 and null bytes.
    const QByteArray expected = CBytes()
                                    .F64(1.7)
                                    .Array("")
                                    .Array("")
                                    .I64(5)
                                    .Array(blob)
                                    .Int64s({1, 2})
                                    .Array(ViewerRecord({{5, "s1", "disp s1 1"}}))
                                    .Array(ViewerRecord({{5, "s1", "disp s1 2"}}))
                                    .I64(3)
                                    .Array(CameraBytes(1.0))
                                    .Array(CameraBytes(2.0))
                                    .Array(CameraBytes(3.0))
                                    .I64(1)
                                    .Null()
                                    .Bytes();
    QCOMPARE(ReadFile(Path(QStringLiteral("three.crst"))), expected);
}

void TestMainWindowRestart::roundTrip()
{
    BuildThreePanes();
    // An entry of a module nobody registered is skipped.
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Module 8 is not registered, so after the import there must be neither a "reopen" nor a
    // "read" line for "x".
    simulations->AddSimulation(new CRestartSimulation(QStringLiteral("x"), 8), 1);
    const QString shape = Shape(m_window->GetRootSplitter());
    ExportComplete(QStringLiteral("trip"));

    // Another window state: fewer panes, other cameras, another simulation.
    m_window->SlotViewerClose(4);
    m_window->SlotViewerClose(3);
    Flush();
    m_window->SlotViewerSplit(1, Qt::Vertical, ViewSplit_Empty, 0);
    Flush();
    Pane(1)->SetCamera(Camera(9.0));
    simulations->AddSimulation(new CRestartSimulation(QStringLiteral("other"), 6), 1);
    IOglPane *first = m_window->GetOglViewers().first();
    // A QPointer turns null when its widget is destroyed, which shows later that pane 2 was built
    // anew, while the first pane is kept as the same object.
    const QPointer<QWidget> second = Pane(2);
    // Leaves only the lines written by the import.
    Journal().clear();

    ImportComplete(Path(QStringLiteral("trip.crst")));

    QCOMPARE(Shape(m_window->GetRootSplitter()), shape);
    QCOMPARE(m_window->GetOglViewers().first(), first);
    QCOMPARE(first->GetPaneId(), qint64(1));
    QVERIFY(!second);
    // Comes from the file. The split made after the export had already used pane 5, so the
    // window's own counter stood higher.
    QCOMPARE(m_window->GetNextPaneId(), qint64(5));
    QCOMPARE(m_window->GetActivePaneId(), qint64(1));
    QVERIFY(first->IsActive());
    for (const qint64 paneId : {1, 2, 3})
        QCOMPARE(Pane(paneId)->GetViewState(), Camera(double(paneId)));
    QCOMPARE(m_window->GetAnalyzeItemViewer(4)->GetAnalyzeItemId(), qint64(-1));

    // Reopened once, by the first viewer's entry; the second finds it.
    QCOMPARE(Journal().filter(QStringLiteral("reopen")), QStringList({QStringLiteral("reopen s1 1")}));
    // The display state is read once per viewer, although the simulation is opened a single time.
    QCOMPARE(Journal().filter(QStringLiteral("read")),
             QStringList({QStringLiteral("read s1 1 'disp s1 1' 1.7"), QStringLiteral("read s1 2 'disp s1 2' 1.7")}));
    // Both viewers show the same reopened simulation; the old s1, "x" and "other" are gone.
    QCOMPARE(simulations->GetSimulationIds().size(), 1);
    const qint64 reopened = simulations->GetSimulationIds().first();
    QCOMPARE(simulations->GetSimulationsInViewer(1), QList<qint64>({reopened}));
    QCOMPARE(simulations->GetSimulationsInViewer(2), QList<qint64>({reopened}));
    QCOMPARE(simulations->GetActiveSimulationId(2), reopened);
    QVERIFY(Journal().contains(QStringLiteral("destroy other")));

    // The restored tree works as one built by hand.
    m_window->SlotViewerSplit(4, Qt::Vertical, ViewSplit_Empty, 0);
    // Splitting must go on from the restored counter: the new pane gets id 5 and the next id
    // becomes 6.
    Flush();
    QVERIFY(Pane(5));
    QCOMPARE(m_window->GetNextPaneId(), qint64(6));
}

void TestMainWindowRestart::dataFiltersTravelWithTheFile()
{
    BuildThreePanes();
    {
        // The inner block ends this store before the next one is created. If it lived on, its
        // destructor would unregister the second store.
        CJournalFilterStore store("filter bytes");
        ExportComplete(QStringLiteral("filters"));
    }
    const QByteArray file = ReadFile(Path(QStringLiteral("filters.crst")));
    // The filter bytes come right after the version, followed by the still empty analysis item
    // bytes.
    QVERIFY(file.startsWith(CBytes().F64(1.7).Array("filter bytes").Array("").Bytes()));

    CJournalFilterStore store("");
    Journal().clear();
    ImportComplete(Path(QStringLiteral("filters.crst")));
    // Once, with the file's viewers as old and new ids, after the
    // simulations were reopened and the cameras set.
    const QStringList journal = Journal();
    QCOMPARE(journal.filter(QStringLiteral("filters")),
             QStringList({QStringLiteral("filters 'filter bytes' 1,2 1,2 1.7")}));
    // Whole-line patterns: the list matches them exactly.
    QVERIFY(journal.indexOf(QRegularExpression(QStringLiteral("filters .*"))) >
            journal.lastIndexOf(QRegularExpression(QStringLiteral("read .*"))));
    // indexOf() gives -1 for no match, so the comparison above could hold with no "read" line at
    // all; this check rules that out.
    QVERIFY(journal.lastIndexOf(QRegularExpression(QStringLiteral("read .*"))) > 0);
    QCOMPARE(Pane(3)->GetViewState(), Camera(3.0));

    // A file written with nothing to say about filters restores none.
    Journal().clear();
    // The installed store saves empty bytes, and on import such a block must not reach
    // LoadDataFilters().
    ExportComplete(QStringLiteral("empty"));
    ImportComplete(Path(QStringLiteral("empty.crst")));
    QVERIFY(Journal().filter(QStringLiteral("filters")).isEmpty());
}

void TestMainWindowRestart::analysisItemsFollowTheFilters()
{
    BuildThreePanes();
    {
        // Both stores are gone before the import's stores are created below, so none of them
        // unregisters another.
        CJournalFilterStore filters("filter bytes");
        CJournalItemStore items("item bytes");
        ExportComplete(QStringLiteral("items"));
    }
    const QByteArray file = ReadFile(Path(QStringLiteral("items.crst")));
    // The analysis item bytes follow directly after the filter bytes.
    QVERIFY(file.startsWith(CBytes().F64(1.7).Array("filter bytes").Array("item bytes").Bytes()));

    CJournalFilterStore filters("");
    CJournalItemStore items("");
    Journal().clear();
    ImportComplete(Path(QStringLiteral("items.crst")));
    const QStringList journal = Journal();
    QCOMPARE(journal.filter(QStringLiteral("items")), QStringList({QStringLiteral("items 'item bytes' 1.7")}));
    // The items find their filters by reference: the filters come first.
    QVERIFY(journal.indexOf(QRegularExpression(QStringLiteral("items .*"))) >
            journal.indexOf(QRegularExpression(QStringLiteral("filters .*"))));
    // Guards the order check above, which would also hold if the filters had never been restored
    // and the index were -1.
    QVERIFY(journal.indexOf(QRegularExpression(QStringLiteral("filters .*"))) >= 0);
}

// Uses the real filter and item managers in place of the journal stores, so the bytes have to
// carry a chart's data source through the file and back to the same filter.
void TestMainWindowRestart::analysisItemKeepsItsSources()
{
    CCountingKeySource keys;
    CDataFilterManager filterManager;
    CAnalyzeItemManager itemManager(&filterManager);
    RegisterTestKinds(itemManager);
    // The QPointer shows after the import whether the filter survived, as the restored source has
    // to refer to this very object.
    QPointer<CTableDataFilter> filter = new CTableDataFilter(1, DataFilter_Flux, true);
    filter->AddColumn(0, QStringLiteral("x"), {1.0, 2.0});
    filter->AddColumn(1, QStringLiteral("p"), {3.0, 4.0});
    filter->SetTable(2);
    CAnalyzeItem *chart = itemManager.CreateAnalyzeItem(AnalyzeItem_Custom2D);
    CDataSource source(chart->GetId(), filter->GetId());
    source.SetIdList({0, 1}, 0);
    chart->AddDataSource(source);
    // Remembered so that the restored chart can be recognised as the same item.
    const qint64 key = chart->GetRandomKey();

    BuildThreePanes();
    ExportComplete(QStringLiteral("analysis"));
    // Gone before the import; the filter is held elsewhere.
    filter->IncrementUseCount();
    // Emptying the manager makes sure that the items checked below come from the file.
    itemManager.DeleteAllAnalyzeItems();
    Flush();
    QVERIFY(itemManager.GetAnalyzeItems().isEmpty());

    ImportComplete(Path(QStringLiteral("analysis.crst")));
    QVERIFY(filter);
    // The chart, the work table that accompanies it and the table the
    // analysis pane made, which the restored pane shows again.
    QCOMPARE(itemManager.GetAnalyzeItems().size(), 3);
    CAnalyzeItem *restored = itemManager.GetAnalyzeItems().first();
    // The work table directly follows its chart and points to it through the linked item id, which
    // must refer to the restored chart.
    QCOMPARE(itemManager.GetAnalyzeItems().at(1)->GetLinkedItemId(), restored->GetId());
    const CAnalyzeItem *table = itemManager.GetAnalyzeItems().last();
    QCOMPARE(table->GetType(), int(AnalyzeItem_CustomTable));
    QCOMPARE(m_window->GetAnalyzeItemViewer(4)->GetAnalyzeItemId(), table->GetId());
    QCOMPARE(restored->GetType(), int(AnalyzeItem_Custom2D));
    QCOMPARE(restored->GetRandomKey(), key);
    QCOMPARE(restored->GetDataSourceCount(), qint64(1));
    QCOMPARE(restored->GetDataSource(0).GetDataFilterId(), filter->GetId());
    QCOMPARE(restored->GetDataSource(0).GetIdLists().value(0), QVector<qint64>({0, 1}));
    // The name is made from the column names, so it is right only if the source found its filter
    // and both columns again.
    QCOMPARE(restored->GetDisplayName(), QStringLiteral("Plot: p vs x [1 Items]"));
    // The filters' restore started the uses afresh: one, the restored source.
    QCOMPARE(filter->GetUseCount(), qint64(1));
    // Items and their deferred deletions are finished while both local managers still exist.
    itemManager.DeleteAllAnalyzeItems();
    Flush();
}

// The extension is compared with case: "a.CRST" does not count as having it and becomes
// "a.CRST.crst".
void TestMainWindowRestart::names_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("complete, no extension") << true << "a" << "a.crst";
    QTest::newRow("complete, capitals") << true << "a.CRST" << "a.CRST.crst";
    QTest::newRow("complete, extension") << true << "b.crst" << "b.crst";
    QTest::newRow("simulation, no extension") << false << "a" << "a.srst";
    QTest::newRow("simulation, capitals") << false << "a.SRST" << "a.SRST.srst";
    QTest::newRow("simulation, extension") << false << "b.srst" << "b.srst";
}

void TestMainWindowRestart::names()
{
    QFETCH(bool, complete);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    OpenActive(QStringLiteral("s1"), 5);
    // A directory of its own, so the listing below shows exactly the file of this row.
    QTemporaryDir directory;
    m_prompts.QueueFiles({QDir(directory.path()).filePath(typed)});
    if (complete)
        m_window->SlotExportCompleteRestart();
    else
        m_window->SlotExportSimulationRestart();
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files), QStringList({written}));
    const QString title = complete ? QStringLiteral("Complete Restart File") : QStringLiteral("Simulation Restart File");
    // The first transcript entry is the file dialog, the message after it reports the path with
    // the extension added.
    QCOMPARE(m_prompts.Transcript().first().title, title);
    // The export says where it went, as the display-state export does.
    QCOMPARE(Messages(), QStringList{QStringLiteral("%1|%2|The %3 restart file was saved to %4")
                                         .arg(int(PromptIcon_Information))
                                         .arg(title, complete ? QStringLiteral("complete") : QStringLiteral("simulation"),
                                              QDir(directory.path()).filePath(written))});
}

void TestMainWindowRestart::timeStepComesBack_data()
{
    QTest::addColumn<bool>("complete");
    QTest::newRow("complete") << true;
    QTest::newRow("simulation") << false;
}

// Exports at time 2.0, steps back to 1.0 and imports. Without the stored time the simulation would
// not end up at 2.0.
void TestMainWindowRestart::timeStepComesBack()
{
    QFETCH(bool, complete);
    CSimulationManager *simulations = CSimulationManager::Instance();
    const qint64 id = OpenActive(QStringLiteral("timed"), 5);
    simulations->SetSimulationTime(1, id, 2.0);
    const QString name = complete ? QStringLiteral("timed.crst") : QStringLiteral("timed.srst");
    m_prompts.QueueFiles({Path(name)});
    complete ? m_window->SlotExportCompleteRestart() : m_window->SlotExportSimulationRestart();
    // Stepped back meanwhile; the import brings the exported step back.
    simulations->SetSimulationTime(1, id, 1.0);
    // Each file dialog takes one queued answer, so the import needs the name queued again.
    m_prompts.QueueFiles({Path(name)});
    complete ? m_window->SlotImportCompleteRestart() : m_window->SlotImportSimulationRestart();
    Flush();
    // Asks for the active simulation again, because the import may have replaced the exported one
    // by a reopened one with another id.
    const qint64 shown = simulations->GetActiveSimulationId(1);
    QVERIFY(shown >= 0);
    QCOMPARE(simulations->GetSimulationTime(1, shown, true), 2.0);
}

// The export writes version 1.7. A higher version leaves the window alone and shows no message; a
// lower one is read.
void TestMainWindowRestart::versions_data()
{
    QTest::addColumn<double>("version");
    QTest::addColumn<bool>("read");
    QTest::newRow("1.8 is refused without a word") << 1.8 << false;
    QTest::newRow("1.0 is read") << 1.0 << true;
}

void TestMainWindowRestart::versions()
{
    QFETCH(double, version);
    QFETCH(bool, read);
    // Gives the window a second pane, so a refused import has a state that it could have changed.
    m_window->SlotViewerSplit(1, Qt::Horizontal, ViewSplit_Instance, 0);
    Flush();
    const QString before = Snapshot();
    // Viewer 4, view number 3 and the vertical leaf differ from a new window's values, so the
    // checks can tell restored numbers from the ones already there.
    const QString path = WriteFile(QStringLiteral("v.crst"), CBytes()
                                                                 .F64(version)
                                                                 .Array("")
                                                                 .Array("")
                                                                 .I64(2)
                                                                 .Array(LeafBlob(2, {40}, 0, 1, 4, 3))
                                                                 .Int64s({4})
                                                                 .Array(ViewerRecord({{5, "r", "state"}}))
                                                                 .I64(1)
                                                                 .Array(CameraBytes(6.0))
                                                                 .I64(0)
                                                                 .Bytes());
    ImportComplete(path);
    QVERIFY(Messages().isEmpty());
    if (!read) {
        QCOMPARE(Snapshot(), before);
        return;
    }
    QCOMPARE(Shape(m_window->GetRootSplitter()), QStringLiteral("V[0:1:4:3]"));
    // Version 1.0 is printed as "1" by arg().
    QCOMPARE(Journal().filter(QStringLiteral("read")), QStringList({QStringLiteral("read r 4 'state' 1")}));
    QCOMPARE(Pane(1)->GetViewState(), Camera(6.0));
}

void TestMainWindowRestart::badFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Wraps the given tree in otherwise complete content, so the rows differ from a readable file
    // in the tree, the version or the length.
    const auto file = [](const QByteArray &blob, double version = 1.7) {
        return CBytes()
            .F64(version)
            .Array("")
            .Array("")
            .I64(9)
            .Array(blob)
            .Int64s({1})
            .Array(ViewerRecord({{5, "n", "state"}}))
            .I64(1)
            .Array("cam")
            .I64(0)
            .Bytes();
    };
    const QByteArray ogl = LeafBlob(1, {}, 0, 1, 1, 1);
    // Each pass wraps the tree in one more split, so the result is nested 100 levels deep.
    QByteArray deep = ogl;
    for (int level = 0; level < 100; ++level)
        deep = SplitBlob(2, {}, deep, ogl);

    QTest::newRow("cut in the middle") << file(ogl).left(40);
    // The child count follows the orientation and the sizes. The tree has leaves with one child
    // and splits with two, so 0, 3 and 2^40 must be rejected before anything is built or reserved
    // for them.
    QTest::newRow("child count 0") << file(CBytes().I64(1).Ints({}).I64(0).Bytes());
    QTest::newRow("child count 3") << file(CBytes().I64(1).Ints({}).I64(3).Bytes());
    QTest::newRow("child count 2^40") << file(CBytes().I64(1).Ints({}).I64(qint64(1) << 40).Bytes());
    // The number stands where the list of sizes begins and announces far more entries than the
    // file has bytes left.
    QTest::newRow("count past the end") << file(CBytes().I64(1).U32(0x40000000).Bytes());
    QTest::newRow("nested too deep") << file(deep);
    // Every ordered comparison with NaN is false, so a check for "version too high" alone would
    // let it pass.
    QTest::newRow("NaN version") << file(ogl, std::numeric_limits<double>::quiet_NaN());
    // Both leaves name pane 1, while their viewers 1 and 2 differ.
    QTest::newRow("duplicate pane ids") << file(SplitBlob(1, {}, ogl, LeafBlob(1, {}, 0, 1, 2, 1)));
}

void TestMainWindowRestart::badFilesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    BuildThreePanes();
    const QString before = Snapshot();
    const QString path = WriteFile(QStringLiteral("bad.crst"), bytes);
    // Cleared after the window is built, so a "destroy" line can only come from the import.
    Journal().clear();
    ImportComplete(path);
    QCOMPARE(Snapshot(), before);
    QVERIFY(Journal().filter(QStringLiteral("destroy")).isEmpty());
    const QStringList messages = Messages();
    QCOMPARE(messages.size(), 1);
    // Just the start is compared, because the reason after the line break differs from row to row.
    QVERIFY2(messages.first().startsWith(QStringLiteral("%1|Complete Restart File|Failed to read complete restart file %2\n")
                                             .arg(int(PromptIcon_Warning))
                                             .arg(path)),
             qPrintable(messages.first()));
}

// Imports every proper prefix of a valid file, from 0 bytes up to one byte short. Each one has to
// give exactly one message and leave the snapshot unchanged, so the file must be read to its end
// before the window is touched.
void TestMainWindowRestart::everyCutPointChangesNothing()
{
    BuildThreePanes();
    ExportComplete(QStringLiteral("golden"));
    const QByteArray golden = ReadFile(Path(QStringLiteral("golden.crst")));
    // With an empty file the loop would not run and the test would pass without checking anything.
    QVERIFY(!golden.isEmpty());
    const QString before = Snapshot();
    for (int length = 0; length < golden.size(); ++length) {
        // Emptied for each cut, so the messages counted below belong to this length alone.
        m_prompts.ClearTranscript();
        ImportComplete(WriteFile(QStringLiteral("cut.crst"), golden.left(length)));
        // Compared by hand instead of with QCOMPARE, so the failure text can name the length that
        // caused it.
        if (Snapshot() != before || Messages().size() != 1)
            QFAIL(qPrintable(QStringLiteral("a cut at %1 bytes changed the window").arg(length)));
    }
}

void TestMainWindowRestart::refusedCloseChangesNothing()
{
    auto *simulation = new CRestartSimulation(QStringLiteral("s1"), 5);
    simulation->question = QStringLiteral("Unsaved changes. Close?");
    CSimulationManager::Instance()->AddSimulation(simulation, 1);
    // Exporting asks nothing about closing; the simulation's question comes up only when the
    // import wants to replace it.
    ExportComplete(QStringLiteral("ask"));
    const QString before = Snapshot();
    m_prompts.ClearTranscript();
    m_prompts.QueueButton(PromptButton_No);
    ImportComplete(Path(QStringLiteral("ask.crst")));
    QCOMPARE(Snapshot(), before);
    // The question itself is the only message: declining is the user's choice and is not reported
    // as an error.
    QCOMPARE(Messages().size(), 1);
    QVERIFY(Messages().first().endsWith(QStringLiteral("Unsaved changes. Close?")));
    QVERIFY(Journal().filter(QStringLiteral("destroy")).isEmpty());
}

void TestMainWindowRestart::movedDataFileClosesNothing()
{
    // A restart file of a simulation whose data file then moved.
    QVERIFY(QDir().mkpath(Path(QStringLiteral("case"))));
    const QString data = WriteFile(QStringLiteral("case/a.dat"), "data");
    QVERIFY(!data.isEmpty());
    // The file must exist during the export, so that a valid reference to it goes into the restart
    // file. It is moved away afterwards.
    const qint64 file = CSimulationManager::Instance()->AddSimulation(new CFileRestartSimulation(data), 1);
    ExportComplete(QStringLiteral("moved"));
    CSimulationManager::Instance()->CloseSimulationInViewer(file, 1);
    QVERIFY(QFile::rename(data, Path(QStringLiteral("a.dat"))));
    // The session the import would replace, unchanged, with nothing to ask.
    OpenActive(QStringLiteral("s1"), 5);
    const QString before = Snapshot();
    Journal().clear();
    m_prompts.ClearTranscript();
    int shownProgress = 0;
    // Counts how often a progress is requested. Zero at the end shows that the import stopped
    // before its actual work began.
    Progress::InstallFactory([&shownProgress](const QString &, const QString &, qint64) {
        ++shownProgress;
        return std::unique_ptr<IProgress>(new CSilentProgress);
    });

    // Nobody locates the file: the import is refused before anything closes.
    ImportComplete(Path(QStringLiteral("moved.crst")));
    QCOMPARE(Snapshot(), before);
    QVERIFY(Journal().filter(QStringLiteral("destroy")).isEmpty());
    // The module is not even asked to open the file, so the missing file is found from the
    // reference alone.
    QVERIFY(Journal().filter(QStringLiteral("reopen")).isEmpty());
    QCOMPARE(shownProgress, 0);
    const QStringList messages = Messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first(), QStringLiteral("%1|Complete Restart File|The complete restart file was not imported: "
                                              "files its simulations need are missing. Nothing was closed.")
                                   .arg(int(PromptIcon_Critical)));
    // The path listed as missing is the one from the export, in the platform's own notation.
    QCOMPARE(m_prompts.Transcript().last().informativeText, QDir::toNativeSeparators(data));
}

// Same start as movedDataFileClosesNothing(), but the user shows where the file went, so the
// import goes through with the new path.
void TestMainWindowRestart::movedDataFileLocated()
{
    QVERIFY(QDir().mkpath(Path(QStringLiteral("case"))));
    const QString data = WriteFile(QStringLiteral("case/b.dat"), "data");
    QVERIFY(!data.isEmpty());
    const qint64 file = CSimulationManager::Instance()->AddSimulation(new CFileRestartSimulation(data), 1);
    ExportComplete(QStringLiteral("located"));
    CSimulationManager::Instance()->CloseSimulationInViewer(file, 1);
    const QString moved = Path(QStringLiteral("b.dat"));
    QVERIFY(QFile::rename(data, moved));
    OpenActive(QStringLiteral("s1"), 5);
    Journal().clear();
    m_prompts.ClearTranscript();

    // The issues dialog shows the missing file; Browse points at where it went.
    UiDialogRegistration::RegisterDialogs();
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    QString headline;
    // Runs in place of the user when the dialog opens: keeps the headline for the check below and
    // clicks Browse, which opens the second file dialog.
    runner.QueueDialog([&headline](QDialog &dialog) {
        headline = dialog.findChild<QLabel *>(QStringLiteral("m_pHeadlineT"))->text();
        dialog.findChild<QAbstractButton *>(QStringLiteral("m_pBrowseB"))->click();
        return dialog.result();
    });
    // The order matters: the first answer is the restart file, the second the new place of the
    // data file for Browse. ImportComplete() queues one name, so the slot is called directly here.
    m_prompts.QueueFiles({Path(QStringLiteral("located.crst"))});
    m_prompts.QueueFiles({moved});
    m_window->SlotImportCompleteRestart();
    Flush();
    QCOMPARE(headline, QStringLiteral("%1 was not found.").arg(QDir::toNativeSeparators(data)));
    // No step left over means that the dialog was really shown.
    QCOMPARE(runner.PendingSteps(), 0);
    // The session made way for the restart's simulation, read from the new place.
    QCOMPARE(Journal().filter(QStringLiteral("reopen")), QStringList{QStringLiteral("reopen %1 1").arg(moved)});
    QCOMPARE(Journal().filter(QStringLiteral("destroy s1")).size(), 1);
    QVERIFY(Messages().isEmpty());
    // The registration is global, so an empty factory takes the dialog out again for the tests
    // that follow.
    DialogFactories::Register(QLatin1String(kIssuesDialogName), DialogFactory());
}

void TestMainWindowRestart::maximisedPaneIsRestored()
{
    BuildThreePanes();
    ExportComplete(QStringLiteral("max"));
    // Taken before the pane is maximised, as the import has to bring back the normal tree.
    const QString shape = Shape(m_window->GetRootSplitter());
    Pane(1)->ClickExpand();
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_OglViewer);
    // Written while maximised, the pane still counts in its own leaf.
    SPaneLayout layout;
    QString reason;
    QCOMPARE(RestartFile::ReadPaneLayout(m_window->SavePaneLayout(m_window->GetRootSplitter()), layout, reason),
             RestartRead_Ok);
    // Three simulation panes and the analysis pane: the maximised one must not be missing from the
    // saved tree.
    QCOMPARE(RestartFile::CollectPanes(layout).size(), 4);

    ImportComplete(Path(QStringLiteral("max.crst")));
    // The import ends the maximised state first; otherwise the root splitter would stay hidden
    // behind the single pane.
    QCOMPARE(m_window->GetExpandedViewerKind(), CMainWindow::Expanded_None);
    QVERIFY(!Pane(1)->IsExpanded());
    QCOMPARE(Shape(m_window->GetRootSplitter()), shape);
    QVERIFY(m_window->GetRootSplitter()->isVisible());
    QVERIFY(Pane(1)->isVisible());
}

void TestMainWindowRestart::cancelKeepsWhatWasRestored()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->AddSimulation(new CRestartSimulation(QStringLiteral("s1"), 5), 1);
    simulations->AddSimulation(new CRestartSimulation(QStringLiteral("s2"), 6), 1);
    simulations->AddSimulation(new CRestartSimulation(QStringLiteral("s3"), 5), 1);
    Pane(1)->SetCamera(Camera(4.0));
    ExportComplete(QStringLiteral("many"));
    // Moves the camera away, so the 4.0 checked at the end can only come from the file.
    Pane(1)->SetCamera(Camera(0.0));

    // The user cancels once the second entry is reached.
    CScriptedProgress progress(1);
    // The window gets a wrapper around the local progress, so its maximum and its cancelled state
    // can be read after the import.
    Progress::InstallFactory([&progress](const QString &, const QString &, qint64 maximum) {
        progress.SetMaximum(maximum);
        return std::unique_ptr<IProgress>(new CForwardingProgress(progress));
    });
    Journal().clear();
    ImportComplete(Path(QStringLiteral("many.crst")));
    // One step for each of the three simulations in the file.
    QCOMPARE(progress.Maximum(), qint64(3));
    QVERIFY(progress.IsCanceled());
    QCOMPARE(Journal().filter(QStringLiteral("reopen")), QStringList({QStringLiteral("reopen s1 1")}));
    // s1 was reopened before the cancellation and stays, s2 and s3 are not opened. The old session
    // is not brought back.
    QCOMPARE(simulations->GetSimulationIds().size(), 1);
    // With the later entries left out, the one simulation that was reopened becomes the active
    // one.
    QCOMPARE(simulations->GetActiveSimulationId(1), simulations->GetSimulationIds().first());
    // The rest of the file still applies.
    QCOMPARE(Pane(1)->GetViewState(), Camera(4.0));
}

void TestMainWindowRestart::exportFailureKeepsOldFile()
{
    // A directory where the file should go: it cannot be replaced.
    QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("old.crst/inside")));
    ExportComplete(QStringLiteral("old.crst"));
    QCOMPARE(Messages(), QStringList({QStringLiteral("%1|Complete Restart File|Failed to write complete restart file %2")
                                          .arg(int(PromptIcon_Critical))
                                          .arg(Path(QStringLiteral("old.crst")))}));
    // The directory and its content are still there after the failed export.
    QVERIFY(QFileInfo(Path(QStringLiteral("old.crst/inside"))).isDir());

    // A simulation export needs an active simulation, otherwise it would not ask for a file at
    // all.
    OpenActive(QStringLiteral("s1"), 5);
    m_prompts.ClearTranscript();
    QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("old.srst/inside")));
    m_prompts.QueueFiles({Path(QStringLiteral("old.srst"))});
    m_window->SlotExportSimulationRestart();
    QCOMPARE(Messages(), QStringList({QStringLiteral("%1|Simulation Restart File|Failed to write simulation restart file %2")
                                          .arg(int(PromptIcon_Critical))
                                          .arg(Path(QStringLiteral("old.srst")))}));
}

void TestMainWindowRestart::exportSimulation()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    simulations->AddSimulation(new CRestartSimulation(QStringLiteral("s1"), 5), 1);
    // The second simulation is the active one, so the file must contain s2 and nothing of s1.
    OpenActive(QStringLiteral("s2"), 6);
    Pane(1)->SetCamera(Camera(3.0));
    m_prompts.QueueFiles({Path(QStringLiteral("one"))});
    m_window->SlotExportSimulationRestart();
    // In order: version, module id, data reference, display state in viewer 1, camera and a time.
    // The time is -1.0 here, as s2 has no time steps.
    QCOMPARE(ReadFile(Path(QStringLiteral("one.srst"))),
             CBytes().F64(1.7).I64(6).Array("s2").Array("disp s2 1").Array(CameraBytes(3.0)).F64(-1.0).Bytes());
}

// "f" is the simulation named in the file and "a" the one already open. A full import ends with
// "f" and a display-only import with "a", provided the modules match.
void TestMainWindowRestart::importSimulation_data()
{
    QTest::addColumn<bool>("displayOnly");
    QTest::addColumn<int>("activeModule"); // -1: no active simulation
    QTest::addColumn<qint64>("fileModule");
    QTest::addColumn<bool>("refuses");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("target"); // the simulation that read the file, empty for none

    const QString otherModule =
        QStringLiteral("The selected file contains a simulation of a different module than the current active simulation");
    const QString failed = QStringLiteral("Failed to load the data of the selected restart file");
    QTest::newRow("data and display") << false << 5 << qint64(6) << false << QString() << "f";
    QTest::newRow("data and display, nothing open") << false << -1 << qint64(6) << false << QString() << "f";
    // The module is asked but returns -1, so the user is warned and nothing is read.
    QTest::newRow("module cannot reopen") << false << 5 << qint64(6) << true << failed << QString();
    QTest::newRow("display only") << true << 6 << qint64(6) << false << QString() << "a";
    // The display state belongs to module 6, so it must not be given to a simulation of module 5.
    QTest::newRow("display only, other module") << true << 5 << qint64(6) << false << otherModule << QString();
    // A module id nobody registered ends the import without a message, here and in the
    // display-only row below.
    QTest::newRow("unregistered module") << false << 5 << qint64(8) << false << QString() << QString();
    QTest::newRow("display only, unregistered module") << true << 5 << qint64(8) << false << QString() << QString();
}

void TestMainWindowRestart::importSimulation()
{
    QFETCH(bool, displayOnly);
    QFETCH(int, activeModule);
    QFETCH(qint64, fileModule);
    QFETCH(bool, refuses);
    QFETCH(QString, warning);
    QFETCH(QString, target);

    CSimulationManager *simulations = CSimulationManager::Instance();
    if (activeModule >= 0)
        OpenActive(QStringLiteral("a"), activeModule);
    // The cast holds because initTestCase() registers module 6 as a CRestartModule.
    static_cast<CRestartModule *>(FindModuleById(GetModuleRegistry(), 6))->refuses = refuses;
    // A version 1.5 file that ends with the camera, without the trailing time that the 1.7 export
    // writes; it must still be readable.
    const QString path = WriteFile(
        QStringLiteral("in.srst"),
        CBytes().F64(1.5).I64(fileModule).Array("f").Array("shown").Array(CameraBytes(8.0)).Bytes());
    // Differs from the 8.0 in the file, so the camera shows whether the file was applied.
    Pane(1)->SetCamera(Camera(1.0));
    m_prompts.QueueFiles({path});
    // Goes through the menu actions, which also covers their connection to the two kinds of
    // import.
    m_window
        ->GetAction(displayOnly ? CMainWindow::Action_ImportSimulationDisplayRestart
                                : CMainWindow::Action_ImportSimulationRestart)
        ->trigger();

    QCOMPARE(Messages(), warning.isEmpty() ? QStringList()
                                           : QStringList({QStringLiteral("%1|Invalid Simulation|%2")
                                                              .arg(int(PromptIcon_Warning))
                                                              .arg(warning)}));
    // The refusing module counts as well, since it writes its line before it refuses. A
    // display-only import must never open data.
    QCOMPARE(Journal().filter(QStringLiteral("reopen")).size(), !displayOnly && fileModule == 6 ? 1 : 0);
    // Without a target neither the display state nor the camera may be applied.
    if (target.isEmpty()) {
        QVERIFY(Journal().filter(QStringLiteral("read")).isEmpty());
        QCOMPARE(Pane(1)->GetViewState(), Camera(1.0));
        return;
    }
    QCOMPARE(Journal().filter(QStringLiteral("read")),
             QStringList({QStringLiteral("read %1 1 'shown' 1.5").arg(target)}));
    QCOMPARE(Pane(1)->GetViewState(), Camera(8.0));
    // Either the reopened "f" has become active or "a" has stayed so.
    QCOMPARE(simulations->GetActiveSimulation(1)->GetName(), target);
}

// With no active simulation there is nothing to export and nothing to take a display state, so
// both commands return before the file dialog.
void TestMainWindowRestart::simulationExportWithoutSimulation()
{
    m_window->SlotExportSimulationRestart();
    m_window->GetAction(CMainWindow::Action_ImportSimulationDisplayRestart)->trigger();
    // Neither asks for a file.
    QVERIFY(m_prompts.Transcript().isEmpty());
}

// The .moc include has to follow the class, since Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestMainWindowRestart)
#include "tst_mainwindowrestart.moc"
