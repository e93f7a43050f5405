// Every road that deletes the selection is one undo step: Delete or
// Backspace in the item panel's tree, the same keys in a 3-D view and the
// toolbar's Delete. After the delete, Ctrl+Z brings the item back and leaves
// the earlier step alone; Ctrl+Y deletes it again.

#include "itempaneldoubles.h"
#include "tst_mainwindowdoubles.h"

#include "core/item.h"
#include "frame/framedocumenthost.h"
#include "frame/widgetmanager.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/uiresources.h"
#include "view/opengldrawer.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
constexpr qint64 kDeleteRoadsSurface = kMaskB;
constexpr qint64 kDeleteRoadsStreamline = kMaskC;

// A row of the item panel: the item's name under its kind's category.
class CDeleteRoadsSelectable : public CFakeSelectable
{
public:
    CDeleteRoadsSelectable(qint64 viewerId, qint64 simulationId, const CItem &item)
        : CFakeSelectable(viewerId, simulationId, item.GetItemId(), item.GetKind(), false),
          m_name(item.GetString(QStringLiteral("Name"), QString()))
    {
        // Registered once its text is there: the panel reads it at once.
        CSelectableManager::Instance()->AddSelectable(this);
    }
    QString GetColumnText(qint64 column) const override { return column == 0 ? m_name : QString(); }
    qint64 GetItemOrder() const override { return GetItemId(); }

private:
    QString m_name;
};

// Surfaces and streamlines are items whose kind is their category's mask;
// each item has one selectable per viewer, made as items come back, and
// gone with its item. Delete takes the items of the selected selectables.
class CDeleteRoadsSimulation : public CPlainSimulation
{
public:
    CDeleteRoadsSimulation() : CPlainSimulation(kModuleId) {}
    ~CDeleteRoadsSimulation() override { DeleteAllItems(); }

    QString GetName() const override { return QStringLiteral("wing"); }
    qint64 CreateItem(qint64 kind, qint64 subKind, bool, int listIndex, qint64 itemId, qint64 secondaryKey) override
    {
        auto *item = new CItem;
        const qint64 id = itemId == -1 ? GetNextItemId() : itemId;
        item->SetItemId(id);
        item->SetSecondaryKey(secondaryKey);
        item->SetKind(kind);
        item->SetSubKind(subKind);
        item->SetSimulationId(GetSimulationId());
        InsertItem(item, listIndex);
        return id;
    }
    qint64 Add(qint64 kind, const QString &name)
    {
        const qint64 id = CreateItem(kind, 0, false, -1, -1, 0);
        GetItem(id, 0)->SetString(QStringLiteral("Name"), name, QString());
        RefreshItems();
        return id;
    }
    void BuildSelectables(qint64, qint64) override { RefreshItems(); }
    void RefreshItems() override
    {
        CSelectableManager *selectables = CSelectableManager::Instance();
        for (const qint64 viewerId : CSimulationManager::Instance()->GetViewersOfSimulation(GetSimulationId())) {
            for (const CItem *item : GetItemsOfKind(-1)) {
                if (selectables->GetSelectablesOfSubItem(viewerId, GetSimulationId(), item->GetItemId(), -1).isEmpty())
                    new CDeleteRoadsSelectable(viewerId, GetSimulationId(), *item);
            }
        }
    }
    // Surfaces only: a streamline stands for what a kind refuses.
    bool CanDeleteSelection(qint64 viewerId) override
    {
        const QVector<qint64> ids = SelectedItems(viewerId);
        return !ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(), [this](qint64 id) {
            return GetItem(id, 0)->GetKind() == kDeleteRoadsSurface;
        });
    }
    void DeleteSelection(qint64 viewerId) override
    {
        for (const qint64 id : SelectedItems(viewerId))
            RemoveItem(id, 0);
    }

    // The names of the items, in id order.
    QStringList Names() const
    {
        QStringList names;
        for (const CItem *item : GetItemsOfKind(-1))
            names << item->GetString(QStringLiteral("Name"), QString());
        return names;
    }

private:
    QVector<qint64> SelectedItems(qint64 viewerId) const
    {
        QVector<qint64> ids;
        for (const ISelectable *s :
             CSelectableManager::Instance()->GetSelectedSelectables(viewerId, GetSimulationId(), -1))
            ids << s->GetItemId();
        return ids;
    }
};

// What a road presses on: the window, its panel's tree and a view of the
// window's viewer.
struct SDeleteRoadsWindow
{
    CMainWindow *window = nullptr;
    QTreeWidget *tree = nullptr;
    COpenGLDrawer *view = nullptr;
};
// Presses Delete on one road; returns where the user's keys go next.
using DeleteRoad = std::function<QWidget *(SDeleteRoadsWindow &)>;

QAbstractButton *ToolbarButtonOf(CMainWindow &window, QAction *action)
{
    for (QToolBar *bar : window.findChildren<QToolBar *>()) {
        if (auto *button = qobject_cast<QAbstractButton *>(bar->widgetForAction(action)))
            return button;
    }
    return nullptr;
}
} // namespace

Q_DECLARE_METATYPE(DeleteRoad)

class TestDeleteRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void deleteIsOneUndoStep_data();
    void deleteIsOneUndoStep();
    void refusedDeleteMakesNoStep_data();
    void refusedDeleteMakesNoStep();

private:
    static void AddRoads();
    SDeleteRoadsWindow Window(const QString &selected);
    QTreeWidgetItem *RowOf(const QString &name) const;
    void Select(const QString &name);
    QStringList PanelRows() const;

    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    CPanelModule m_module;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<COpenGLDrawer> m_view;
    CDeleteRoadsSimulation *m_simulation = nullptr;
    qint64 m_viewerId = -1;
};

void TestDeleteRoads::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    // Undo steps and the items' selectables go through the document host.
    DocumentHost::Install(&m_host);
    QVERIFY(GetModuleRegistry().Modules().isEmpty());
    GetModuleRegistry().Modules().append(&m_module);
}

void TestDeleteRoads::cleanupTestCase()
{
    GetModuleRegistry().Modules().clear();
    DocumentHost::Install(nullptr);
}

void TestDeleteRoads::init()
{
    SMainWindowServices services = RecordingServices();
    services.makeItemPanel = CreateItemPanelFactory();
    WindowSettings().clear();
    m_window = std::make_unique<CMainWindow>(nullptr, std::move(services));
    m_window->ShowRestored();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), 60000));

    m_viewerId = m_window->GetActiveViewerId();
    CSimulationManager *simulations = CSimulationManager::Instance();
    m_simulation = new CDeleteRoadsSimulation;
    const qint64 id = simulations->AddSimulation(m_simulation, m_viewerId);
    simulations->SetActiveSimulation(m_viewerId, id);
    m_window->SlotActiveSimulationChanged();
    // Two surfaces from the file, then a streamline the user made: the step
    // that an undo after the delete must leave alone.
    m_simulation->Add(kDeleteRoadsSurface, QStringLiteral("upper"));
    m_simulation->Add(kDeleteRoadsSurface, QStringLiteral("lower"));
    m_simulation->BeginChange();
    m_simulation->Add(kDeleteRoadsStreamline, QStringLiteral("wake"));
    m_simulation->EndChange(false);
    QCOMPARE(m_simulation->GetUndoCount(), 1);

    m_view = std::make_unique<COpenGLDrawer>();
    m_view->SetViewerId(m_viewerId);
}

void TestDeleteRoads::cleanup()
{
    m_view.reset();
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_simulation = nullptr;
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTreeWidgetItem *TestDeleteRoads::RowOf(const QString &name) const
{
    auto *panel = dynamic_cast<QWidget *>(
        CSimulationManager::Instance()->GetItemPanel(m_viewerId, m_simulation->GetSimulationId()));
    const auto *tree = panel ? panel->findChild<QTreeWidget *>(QStringLiteral("m_pCategoryTreeList")) : nullptr;
    const QList<QTreeWidgetItem *> rows =
        tree ? tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
    return rows.size() == 1 ? rows.first() : nullptr;
}

// The item's row chosen in the panel, through the selection model as a
// click chooses it.
void TestDeleteRoads::Select(const QString &name)
{
    QTreeWidgetItem *row = RowOf(name);
    QVERIFY(row);
    row->treeWidget()->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(row->isSelected());
}

// The panel's selectable rows, by name in the order shown.
QStringList TestDeleteRoads::PanelRows() const
{
    QStringList rows;
    for (const QString &name : m_simulation->Names()) {
        if (RowOf(name))
            rows << name;
    }
    return rows;
}

void TestDeleteRoads::AddRoads()
{
    QTest::addColumn<DeleteRoad>("press");

    const auto inPanel = [](int key) {
        return DeleteRoad([key](SDeleteRoadsWindow &w) -> QWidget * {
            w.tree->setFocus();
            QTest::keyClick(w.tree, Qt::Key(key));
            return w.tree;
        });
    };
    const auto inView = [](int key) {
        return DeleteRoad([key](SDeleteRoadsWindow &w) -> QWidget * {
            QTest::keyClick(w.view, Qt::Key(key));
            return w.view;
        });
    };
    QTest::newRow("item panel, Delete") << inPanel(Qt::Key_Delete);
    QTest::newRow("item panel, Backspace") << inPanel(Qt::Key_Backspace);
    QTest::newRow("3-D view, Delete") << inView(Qt::Key_Delete);
    QTest::newRow("3-D view, Backspace") << inView(Qt::Key_Backspace);
    // A disabled button takes no click: the action's own check stands in.
    QTest::newRow("toolbar's Delete") << DeleteRoad([](SDeleteRoadsWindow &w) -> QWidget * {
        QAction *action = w.window->GetAction(CMainWindow::Action_Delete);
        QAbstractButton *button = ToolbarButtonOf(*w.window, action);
        if (!button)
            return nullptr;
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            w.window->SlotDelete();
        return w.window;
    });
}

SDeleteRoadsWindow TestDeleteRoads::Window(const QString &selected)
{
    Select(selected);
    QTreeWidgetItem *row = RowOf(selected);
    return SDeleteRoadsWindow{m_window.get(), row ? row->treeWidget() : nullptr, m_view.get()};
}

void TestDeleteRoads::deleteIsOneUndoStep_data()
{
    AddRoads();
}

void TestDeleteRoads::deleteIsOneUndoStep()
{
    QFETCH(DeleteRoad, press);

    const QStringList all{"upper", "lower", "wake"};
    QCOMPARE(PanelRows(), all);
    SDeleteRoadsWindow w = Window(QStringLiteral("upper"));
    QVERIFY(w.tree);
    QVERIFY(m_window->GetAction(CMainWindow::Action_Delete)->isEnabled());

    QWidget *user = press(w);
    QVERIFY(user);
    QCOMPARE(m_simulation->Names(), QStringList({"lower", "wake"}));
    QCOMPARE(PanelRows(), QStringList({"lower", "wake"}));
    QCOMPARE(m_simulation->GetUndoCount(), 2);
    QVERIFY(m_window->GetAction(CMainWindow::Action_Undo)->isEnabled());

    // Ctrl+Z where the user is: the surface is back, the streamline stays.
    QTest::keyClick(user, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_simulation->Names(), all);
    QCOMPARE(PanelRows(), all);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QCOMPARE(m_simulation->GetRedoCount(), 1);

    // Ctrl+Y deletes it again, and only it.
    QTest::keyClick(user, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_simulation->Names(), QStringList({"lower", "wake"}));
    QCOMPARE(PanelRows(), QStringList({"lower", "wake"}));
    QCOMPARE(m_simulation->GetUndoCount(), 2);
    QCOMPARE(m_simulation->GetRedoCount(), 0);
}

void TestDeleteRoads::refusedDeleteMakesNoStep_data()
{
    AddRoads();
}

void TestDeleteRoads::refusedDeleteMakesNoStep()
{
    QFETCH(DeleteRoad, press);

    // The simulation refuses a streamline on every road: nothing goes, and
    // the history is as it was.
    SDeleteRoadsWindow w = Window(QStringLiteral("wake"));
    QVERIFY(w.tree);
    QVERIFY(!m_window->GetAction(CMainWindow::Action_Delete)->isEnabled());
    QVERIFY(press(w));
    QCOMPARE(m_simulation->Names(), QStringList({"upper", "lower", "wake"}));
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QCOMPARE(m_simulation->GetRedoCount(), 0);
}

QTEST_MAIN(TestDeleteRoads)
#include "tst_deleteroads.moc"
