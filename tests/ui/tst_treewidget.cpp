// The program's tree: keys, mouse and hover signals carrying the tree id, drag
// data from the supplier, drops through the check and the handler, moving
// rows and the delegate's row height.

#include "ui/dock/mimedatainterfaces.h"
#include "ui/widgets/treewidget.h"

#include <QMimeData>
#include <QtTest>

#include <memory>

namespace
{
// Differs from a tree's default id of -1 and from the 0 the tests' id variables start with, so a
// signal sent without the id is noticed. The strings expected in mouseAndHover spell it out as 42.
constexpr qint64 kTreeId = 42;

// Reaches the view's state, as the key handling reads it, and the model
// index of a row, as a drag reads it.
class CInspectableTree : public CTreeWidget
{
public:
    using CTreeWidget::CTreeWidget;
    using CTreeWidget::indexFromItem;
    // state() is protected in QAbstractItemView, hence the subclass.
    bool IsEditing() const { return state() == EditingState; }
    bool IsIdle() const { return state() == NoState; }
};

// "A(a1,a2) B C(c1)": every row by its text, children in brackets.
QString TreeWidgetLayout(const QTreeWidgetItem *row)
{
    // Goes down the rows by recursion and reads column 0. A row without children gives its bare
    // text, so A with a1 and a2 becomes "A(a1,a2)".
    QString text = row->text(0);
    if (row->childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < row->childCount(); ++i)
        children.append(TreeWidgetLayout(row->child(i)));
    return text + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Joins the top-level rows with spaces, in tree order. A test can then compare the whole structure
// with one string, which also shows rows that are lost, doubled or out of order.
QString TreeWidgetLayout(const QTreeWidget &tree)
{
    QStringList rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        rows.append(TreeWidgetLayout(tree.topLevelItem(i)));
    return rows.join(QLatin1Char(' '));
}

// Builds "A(a1,a2) B C(c1)".
void TreeWidgetFill(QTreeWidget &tree)
{
    // Items built with a parent insert themselves at its end and belong to it, so the tree frees
    // the rows and the order of these lines is the order of the layout.
    auto *a = new QTreeWidgetItem(&tree, {QStringLiteral("A")});
    new QTreeWidgetItem(a, {QStringLiteral("a1")});
    new QTreeWidgetItem(a, {QStringLiteral("a2")});
    new QTreeWidgetItem(&tree, {QStringLiteral("B")});
    auto *c = new QTreeWidgetItem(&tree, {QStringLiteral("C")});
    new QTreeWidgetItem(c, {QStringLiteral("c1")});
    // Rows below a collapsed parent have no place on screen; the tests that aim at a row by its
    // rectangle need them laid out.
    tree.expandAll();
}

// Fills the tree and shows it, big enough for every row.
bool ShowFilled(QTreeWidget &tree)
{
    // Needed by tests that use positions, key presses or an open editor. The result tells whether
    // the window appeared in time, so callers verify it.
    TreeWidgetFill(tree);
    tree.resize(200, 300);
    tree.show();
    // Waits up to a minute, which leaves room for a slow or busy machine; the call returns as soon
    // as the window is exposed.
    return QTest::qWaitForWindowExposed(&tree, 60000);
}

// The search is recursive, so child rows are found too. The first match is returned, which is
// unambiguous because TreeWidgetFill() uses each text once; null means there is no such row.
QTreeWidgetItem *TreeWidgetFind(const QTreeWidget &tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Notes the id and the rows the tree asks with and answers with data whose text is recognisable,
// so a test can tell it from Qt's own row data.
class CRecordingSupplier : public IMimeDataSupplier
{
public:
    QMimeData *CreateMimeData(qint64 treeId, QList<QTreeWidgetItem *> rows) override
    {
        id = treeId;
        treeRows = rows;
        // A new object for every call, which the receiver has to delete; the test holds it in a
        // unique_ptr.
        auto *data = new QMimeData;
        data->setText(QStringLiteral("rows"));
        return data;
    }
    // The tables' half of the interface, which a tree does not call on; it records nothing.
    QMimeData *CreateMimeData(qint64, QList<QTableWidgetItem *>) override { return new QMimeData; }

    qint64 id = -1;
    QList<QTreeWidgetItem *> treeRows;
};

// Counts the drops it is given, so that a missing and a doubled delivery both show.
class CRecordingHandler : public IMimeDataHandler
{
public:
    void DropMimeData(qint64 treeId, const QMimeData *data) override
    {
        ++calls;
        id = treeId;
        // Copies the list of formats instead of keeping the pointer, as the data belongs to
        // whoever sends the drop. Null data gives an empty list.
        formats = data ? data->formats() : QStringList();
    }

    int calls = 0;
    qint64 id = -1;
    QStringList formats;
};

// Gives the answer fixed at construction and keeps what it was asked, so that the tree's question
// can be checked as well as its obedience.
class CAnsweringCheck : public ITreeDropCheck
{
public:
    explicit CAnsweringCheck(bool answer) : m_answer(answer) {}

    bool CanDrop(const QList<QTreeWidgetItem *> &dragged, QTreeWidgetItem *over) override
    {
        ++calls;
        rows = dragged;
        // Null when the drop is over empty space; the initial null looks the same, so tests look
        // at the number of calls too.
        target = over;
        return m_answer;
    }

    int calls = 0;
    QList<QTreeWidgetItem *> rows;
    QTreeWidgetItem *target = nullptr;

private:
    bool m_answer;
};

// Drags data into the tree's viewport and drops it at the centre of a row
// (or below every row); whether the drop was accepted, and its action.
QPair<bool, Qt::DropAction> Drop(CTreeWidget &tree, QTreeWidgetItem *over, const QMimeData &data)
{
    // For no row the point is 2 pixels above the viewport's lower edge. That lies below the last
    // row as long as the tree has been shown by ShowFilled(), which makes it 300 high for six
    // rows.
    const QPoint position = over ? tree.visualItemRect(over).center()
                                 : QPoint(5, tree.viewport()->height() - 2);
    // Both actions are offered, so the action reported back is the tree's own choice.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The enter makes the viewport the drop's target, as a real drag does.
    QDragEnterEvent enter(position, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    // As in a real drag, a refused enter is not followed by a drop; the caller sees the same "not
    // accepted" as for a refused drop.
    if (!enter.isAccepted())
        return {false, Qt::IgnoreAction};
    QDropEvent event(position, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &event);
    // Drop events start out ignored, so accepted means that the tree has taken it.
    return {event.isAccepted(), event.dropAction()};
}

// Sends the event straight to the widget without moving the screen's cursor. A move carries no
// held button, so it counts as hovering and not as the start of a drag.
void SendMouse(QWidget *target, QEvent::Type type, const QPoint &position, Qt::MouseButton button)
{
    QMouseEvent event(type, position, target->mapToGlobal(position), button,
                      type == QEvent::MouseMove ? Qt::MouseButtons() : Qt::MouseButtons(button), Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}
} // namespace

// Tests share no state: each builds its own tree on the stack, so there is no init() or cleanup().
class TestTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void keys_data();
    void keys();
    void mouseAndHover();
    void rowHeight();
    void dragDataFromSupplier();
    void drop_data();
    void drop();
    void dropTargetForgetsDeletedRow();
    void foreignFormatGoesToTheHandler_data();
    void foreignFormatGoesToTheHandler();
    void moveItem_data();
    void moveItem();
};

void TestTreeWidget::defaults()
{
    CInspectableTree tree;
    QCOMPARE(tree.GetTreeId(), qint64(-1));
    // Without mouse tracking a widget gets move events only while a button is held, and the hover
    // signal would stay silent.
    QVERIFY(tree.hasMouseTracking());
    QVERIFY(qobject_cast<CItemDelegate *>(tree.itemDelegate()));
    // No drop has happened yet, so there is no target row.
    QCOMPARE(tree.GetDropTarget(), nullptr);
}

// Delete and Backspace report only when rows are selected, Return reports with or without a
// selection, and an open editor silences all three.
void TestTreeWidget::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("deleteExpected");
    QTest::addColumn<bool>("enterExpected");

    QTest::newRow("Delete with selection") << int(Qt::Key_Delete) << true << false << true << false;
    QTest::newRow("Backspace with selection") << int(Qt::Key_Backspace) << true << false << true << false;
    QTest::newRow("Delete without selection") << int(Qt::Key_Delete) << false << false << false << false;
    QTest::newRow("Backspace without selection") << int(Qt::Key_Backspace) << false << false << false << false;
    QTest::newRow("Return with selection") << int(Qt::Key_Return) << true << false << false << true;
    QTest::newRow("Return without selection") << int(Qt::Key_Return) << false << false << false << true;
    // The keypad's Enter is a key code of its own, apart from Return, and raises no signal.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << false << false << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true << false << false << false;
    // Rows are selected in the three editing cases, so it is the editor and not a missing
    // selection that holds the signal back.
    QTest::newRow("Delete while editing") << int(Qt::Key_Delete) << true << true << false << false;
    QTest::newRow("Backspace while editing") << int(Qt::Key_Backspace) << true << true << false << false;
    QTest::newRow("Return while editing") << int(Qt::Key_Return) << true << true << false << false;
}

// Sets up selection and editor as the row of data asks, presses one key and counts the two
// signals.
void TestTreeWidget::keys()
{
    QFETCH(int, key);
    QFETCH(bool, selected);
    QFETCH(bool, editing);
    QFETCH(bool, deleteExpected);
    QFETCH(bool, enterExpected);

    CInspectableTree tree;
    tree.SetTreeId(kTreeId);
    // Two rows are selected together below, which the default single selection mode is not meant
    // for.
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QVERIFY(ShowFilled(tree));
    // Tree items are not editable by default, and editItem() would then open no editor.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);

    QList<QTreeWidgetItem *> chosen;
    if (selected) {
        // A child and a top-level row, so the signal has to carry rows from different levels.
        chosen = {TreeWidgetFind(tree, QStringLiteral("a2")), TreeWidgetFind(tree, QStringLiteral("B"))};
        for (QTreeWidgetItem *row : chosen)
            row->setSelected(true);
    }
    if (editing) {
        tree.editItem(TreeWidgetFind(tree, QStringLiteral("C")), 0);
        // Checked before the key is sent: if no editor had opened, the editing cases would be
        // testing something else.
        QVERIFY(tree.IsEditing());
    }

    QList<QTreeWidgetItem *> deletedRows;
    qint64 deletedId = 0;
    int deletes = 0;
    int enters = 0;
    connect(&tree, &CTreeWidget::SignalDeleteItem, [&](QList<QTreeWidgetItem *> rows, qlonglong id) {
        ++deletes;
        deletedRows = rows;
        deletedId = id;
    });
    connect(&tree, &CTreeWidget::SignalEnterPressed, [&] { ++enters; });

    // The key goes to the tree itself, even where an open editor holds the focus, so the silence
    // in those cases comes from the tree's own look at its state.
    QTest::keyClick(&tree, Qt::Key(key));

    // Counts and not flags, so a signal raised twice fails as well.
    QCOMPARE(deletes, deleteExpected ? 1 : 0);
    QCOMPARE(enters, enterExpected ? 1 : 0);
    if (deleteExpected) {
        QCOMPARE(deletedId, kTreeId);
        // Compared as sets, because the order in which the selected rows are listed is not part of
        // the test.
        QCOMPARE(QSet<QTreeWidgetItem *>(deletedRows.begin(), deletedRows.end()),
                 QSet<QTreeWidgetItem *>(chosen.begin(), chosen.end()));
    }
}

// Writes all three signals into one list, so that a single comparison covers their order, their
// arguments and the absence of extra ones.
void TestTreeWidget::mouseAndHover()
{
    CInspectableTree tree;
    tree.SetTreeId(kTreeId);
    QVERIFY(ShowFilled(tree));

    QStringList heard;
    connect(&tree, &CTreeWidget::SignalMousePress, [&](Qt::MouseButton button, qlonglong id) {
        heard.append(QStringLiteral("press %1 %2").arg(int(button)).arg(id));
    });
    connect(&tree, &CTreeWidget::SignalMouseRelease, [&](Qt::MouseButton button, qlonglong id) {
        heard.append(QStringLiteral("release %1 %2").arg(int(button)).arg(id));
    });
    connect(&tree, &CTreeWidget::SignalItemHover, [&](QTreeWidgetItem *row, qlonglong id) {
        heard.append(QStringLiteral("hover %1 %2").arg(row ? row->text(0) : QStringLiteral("none")).arg(id));
    });

    QTreeWidgetItem *b = TreeWidgetFind(tree, QStringLiteral("B"));
    // The rectangle is in viewport coordinates, and the viewport is also where a view receives its
    // mouse events.
    const QPoint onB = tree.visualItemRect(b).center();
    QTest::mousePress(tree.viewport(), Qt::RightButton, Qt::NoModifier, onB);
    QTest::mouseRelease(tree.viewport(), Qt::RightButton, Qt::NoModifier, onB);
    SendMouse(tree.viewport(), QEvent::MouseMove, onB, Qt::NoButton);
    // The second move leaves the rows for the empty space below them, which is reported as a hover
    // with a null row.
    SendMouse(tree.viewport(), QEvent::MouseMove, QPoint(5, tree.viewport()->height() - 2), Qt::NoButton);

    QCOMPARE(heard, QStringList({QStringLiteral("press %1 42").arg(int(Qt::RightButton)),
                                 QStringLiteral("release %1 42").arg(int(Qt::RightButton)),
                                 QStringLiteral("hover B 42"), QStringLiteral("hover none 42")}));
}

void TestTreeWidget::rowHeight()
{
    CInspectableTree tree;
    QVERIFY(ShowFilled(tree));
    QTreeWidgetItem *b = TreeWidgetFind(tree, QStringLiteral("B"));
    // Measured, not written as a number, because the normal height depends on the platform's font
    // and style.
    const int natural = tree.visualItemRect(b).height();
    QVERIFY(natural > 0);

    tree.SetRowHeight(natural + 17);
    // Lays the rows out at once, so that the rectangle read next reflects the new height and not
    // the earlier layout.
    tree.doItemsLayout();
    QCOMPARE(tree.visualItemRect(b).height(), natural + 17);

    // A height of -1 hands the decision back to the delegate's normal size.
    tree.SetRowHeight(-1);
    tree.doItemsLayout();
    QCOMPARE(tree.visualItemRect(b).height(), natural);
}

void TestTreeWidget::dragDataFromSupplier()
{
    CInspectableTree tree;
    tree.SetTreeId(kTreeId);
    // The tree is not shown here: model indexes need no positions on screen.
    TreeWidgetFill(tree);
    QTreeWidgetItem *a1 = TreeWidgetFind(tree, QStringLiteral("a1"));
    QTreeWidgetItem *c = TreeWidgetFind(tree, QStringLiteral("C"));
    const QModelIndexList indexes = {tree.indexFromItem(a1), tree.indexFromItem(c)};

    // Without a supplier the drag carries Qt's own row data.
    std::unique_ptr<QMimeData> own(tree.model()->mimeData(indexes));
    // The test owns the data returned by mimeData(), here and below.
    QVERIFY(own);
    QVERIFY(own->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));

    CRecordingSupplier supplier;
    tree.SetMimeDataSupplier(&supplier);
    // Asks through the model, the way a view does when a drag begins, so the tree's hook into that
    // path is tested and not just the supplier.
    std::unique_ptr<QMimeData> supplied(tree.model()->mimeData(indexes));
    QVERIFY(supplied);
    QCOMPARE(supplied->text(), QStringLiteral("rows"));
    QCOMPARE(supplier.id, kTreeId);
    // The rows arrive in the order of the indexes, children and top-level rows mixed.
    QCOMPARE(supplier.treeRows, QList<QTreeWidgetItem *>({a1, c}));
}

// B is dropped in every case. The check is asked first and a "no" ends the matter; then a handler,
// if there is one, takes the drop and the rows stay; otherwise Qt moves the row.
void TestTreeWidget::drop_data()
{
    QTest::addColumn<int>("check"); // -1 none, 0 answers no, 1 answers yes
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<bool>("moved");

    const QString unchanged = QStringLiteral("A(a1,a2) B C(c1)");
    // Qt drops onto a row by making the dragged one its last child, hence C(c1,B), and B is gone
    // from the top level.
    QTest::newRow("no check, no handler: Qt's drop") << -1 << false << "C" << "A(a1,a2) B C(c1,B)" << false << true;
    QTest::newRow("check yes, no handler") << 1 << false << "C" << "A(a1,a2) B C(c1,B)" << false << true;
    QTest::newRow("check no stops the drop") << 0 << false << "C" << unchanged << false << false;
    QTest::newRow("check no stops the handler") << 0 << true << "C" << unchanged << false << false;
    QTest::newRow("handler takes the drop") << -1 << true << "C" << unchanged << true << false;
    QTest::newRow("check yes, handler") << 1 << true << "C" << unchanged << true << false;
    // An empty text stands for the space below the rows, so both the check and GetDropTarget() are
    // expected to see null.
    QTest::newRow("handler, empty space") << 1 << true << "" << unchanged << true << false;
}

void TestTreeWidget::drop()
{
    QFETCH(int, check);
    QFETCH(bool, withHandler);
    QFETCH(QString, over);
    QFETCH(QString, layout);
    QFETCH(bool, handled);
    QFETCH(bool, moved);

    CInspectableTree tree;
    tree.SetTreeId(kTreeId);
    // Turns on accepting drops as well as dragging; without it the enter event would be refused
    // and the drop not reached.
    tree.setDragDropMode(QAbstractItemView::DragDrop);
    QVERIFY(ShowFilled(tree));

    QTreeWidgetItem *b = TreeWidgetFind(tree, QStringLiteral("B"));
    QTreeWidgetItem *target = over.isEmpty() ? nullptr : TreeWidgetFind(tree, over);
    // In a real drag the dragged rows are the selected ones, and B is what the check and the move
    // signal have to report.
    b->setSelected(true);
    // Made by the tree itself with no supplier set, so it has Qt's row format, which the tree can
    // take back as a move of its own row.
    std::unique_ptr<QMimeData> data(tree.model()->mimeData({tree.indexFromItem(b)}));

    std::unique_ptr<CAnsweringCheck> dropCheck;
    // With -1 the tree gets no check at all, which must act like one that says yes.
    if (check >= 0) {
        dropCheck = std::make_unique<CAnsweringCheck>(check == 1);
        tree.SetDropCheck(dropCheck.get());
    }
    // Created even where it is not installed, so that its count can be compared with 0 in those
    // cases.
    CRecordingHandler handler;
    if (withHandler)
        tree.SetMimeDataHandler(&handler);

    QList<QTreeWidgetItem *> movedRows;
    qint64 movedId = 0;
    int moves = 0;
    connect(&tree, &CTreeWidget::SignalItemsMoved, [&](QList<QTreeWidgetItem *> rows, qlonglong id) {
        ++moves;
        movedRows = rows;
        movedId = id;
    });

    const QPair<bool, Qt::DropAction> result = Drop(tree, target, *data);

    QCOMPARE(TreeWidgetLayout(tree), layout);
    if (dropCheck) {
        // Once per drop: the enter event must not ask as well.
        QCOMPARE(dropCheck->calls, 1);
        QCOMPARE(dropCheck->rows, QList<QTreeWidgetItem *>({b}));
        QCOMPARE(dropCheck->target, target);
    }
    QCOMPARE(handler.calls, handled ? 1 : 0);
    if (handled) {
        QCOMPARE(handler.id, kTreeId);
        QCOMPARE(handler.formats, data->formats());
        // Taken as a copy, so that a dragging source keeps its rows.
        QVERIFY(result.first);
        QCOMPARE(result.second, Qt::CopyAction);
    }
    // A drop taken by a handler moves no rows in the tree, so it must not announce a move either.
    QCOMPARE(moves, moved ? 1 : 0);
    if (moved) {
        QCOMPARE(movedId, kTreeId);
        QCOMPARE(movedRows, QList<QTreeWidgetItem *>({b}));
    }
    // The target stays readable after a drop that was carried out, either way. For a stopped drop
    // the test asks just that it be reported as not accepted.
    if (handled || moved)
        QCOMPARE(tree.GetDropTarget(), target);
    else
        QVERIFY(!result.first);
}

void TestTreeWidget::dropTargetForgetsDeletedRow()
{
    CInspectableTree tree;
    CRecordingHandler handler;
    tree.SetMimeDataHandler(&handler);
    tree.setDragDropMode(QAbstractItemView::DragDrop);
    QVERIFY(ShowFilled(tree));

    QTreeWidgetItem *b = TreeWidgetFind(tree, QStringLiteral("B"));
    std::unique_ptr<QMimeData> data(tree.model()->mimeData({tree.indexFromItem(b)}));
    // The handler takes the drop, so B stays in place and can serve as the target that is deleted
    // next.
    QVERIFY(Drop(tree, b, *data).first);
    QCOMPARE(tree.GetDropTarget(), b);
    // Deleting an item takes it out of its tree; the remembered target must turn into null and not
    // keep the address of a deleted row.
    delete b;
    QCOMPARE(tree.GetDropTarget(), nullptr);
}

// The expected calls also stand for acceptance: with no handler the tree has nobody who
// understands the format.
void TestTreeWidget::foreignFormatGoesToTheHandler_data()
{
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<int>("calls");
    QTest::newRow("handler") << true << 1;
    QTest::newRow("no handler") << false << 0;
}

// Rows dragged from another view carry a format of their own: with a
// handler the tree takes them as a copy, without one it turns them away.
void TestTreeWidget::foreignFormatGoesToTheHandler()
{
    QFETCH(bool, withHandler);
    QFETCH(int, calls);
    CInspectableTree tree;
    CRecordingHandler handler;
    if (withHandler)
        tree.SetMimeDataHandler(&handler);
    tree.setDragDropMode(QAbstractItemView::DragDrop);
    QVERIFY(ShowFilled(tree));

    QMimeData data;
    // This format is not Qt's item list, so the tree cannot turn it into rows itself.
    data.setData(QStringLiteral("application/x-test-foreign-rows"), QByteArray("rows"));
    QTreeWidgetItem *b = TreeWidgetFind(tree, QStringLiteral("B"));
    const QPair<bool, Qt::DropAction> result = Drop(tree, b, data);
    // Without a handler the result is false whether the enter or the drop is refused, since Drop()
    // reports both alike.
    QCOMPARE(result.first, withHandler);
    QCOMPARE(handler.calls, calls);
    if (withHandler) {
        QCOMPARE(result.second, Qt::CopyAction);
        QCOMPARE(handler.formats, QStringList{"application/x-test-foreign-rows"});
        QCOMPARE(tree.GetDropTarget(), b);
    }
}

// A move to the parent a row already has keeps its position, so B stays between A and C. A move to
// another parent puts it last there, as in C(c1,B), or at the end of the top level.
void TestTreeWidget::moveItem_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("newParent"); // empty: the top level
    QTest::addColumn<QString>("layout");

    const QString unchanged = QStringLiteral("A(a1,a2) B C(c1)");
    QTest::newRow("top-level row to the top level") << "B" << "" << unchanged;
    QTest::newRow("first top-level row to the top level") << "A" << "" << unchanged;
    QTest::newRow("child to its own parent") << "a1" << "A" << unchanged;
    QTest::newRow("top-level row under another") << "B" << "C" << "A(a1,a2) C(c1,B)";
    QTest::newRow("child to the top level") << "a1" << "" << "A(a2) B C(c1) a1";
    QTest::newRow("child to another parent") << "a1" << "C" << "A(a2) B C(c1,a1)";
    // A sibling is a valid new parent, even one that had no children before.
    QTest::newRow("child under its sibling") << "a1" << "a2" << "A(a2(a1)) B C(c1)";
    // This case and the next would hang a row below itself and cut it off from the tree, so the
    // layout must stay as it was.
    QTest::newRow("row under itself") << "A" << "A" << unchanged;
    QTest::newRow("row under its own child") << "A" << "a2" << unchanged;
}

void TestTreeWidget::moveItem()
{
    QFETCH(QString, row);
    QFETCH(QString, newParent);
    QFETCH(QString, layout);

    CInspectableTree tree;
    TreeWidgetFill(tree);
    QTreeWidgetItem *moving = TreeWidgetFind(tree, row);
    QVERIFY(moving);
    // Null asks for the top level. It is passed on purpose for an empty name and not left to a
    // failed search.
    tree.MoveItem(moving, newParent.isEmpty() ? nullptr : TreeWidgetFind(tree, newParent));

    QCOMPARE(TreeWidgetLayout(tree), layout);
    // A move takes the row out before inserting it again; this makes sure that it ends up in the
    // tree, also where the move is declined.
    QCOMPARE(moving->treeWidget(), &tree);
}

QTEST_MAIN(TestTreeWidget)
#include "tst_treewidget.moc"
