// The fields of docks and dialogs under the mouse wheel and the undo keys: a
// wheel turned over a field without the focus scrolls the form and leaves the
// value; with the focus it steps the value. Ctrl+Z and Ctrl+Y in a dock field
// whose value was applied reach the window's Undo and Redo; typing not yet
// applied is the field's own to undo.

#include "ui/dock/dockwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>

namespace
{
// A wheel turned by the user over the middle of the widget: delivered, as
// the platform does, to the deepest widget under the pointer and handed on
// to its parents while they leave it.
void FieldInputTurnWheel(QWidget *over, int notches)
{
    QWidget *window = over->window();
    const QPoint inWindow = over->mapTo(window, over->rect().center());
    QWidget *target = window->childAt(inWindow);
    if (!target)
        target = window;
    const QPoint local = target->mapFrom(window, inWindow);
    QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(target, &wheel);
}

// A form taller than its window, with the field at its top.
struct SFieldInputRig
{
    QMainWindow window;
    QDialog *dialog = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *field = nullptr;
    std::function<int()> value;

    // host: "dock" or "dialog"; kind: "spin box", "combo box", "slider" or
    // "combo box in a table".
    bool Build(const QString &host, const QString &kind)
    {
        auto *form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        if (kind == QLatin1String("spin box")) {
            auto *box = new QSpinBox;
            box->setRange(0, 100);
            box->setValue(50);
            value = [box] { return box->value(); };
            field = box;
            layout->addWidget(box);
        } else if (kind == QLatin1String("slider")) {
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(50);
            value = [slider] { return slider->value(); };
            field = slider;
            layout->addWidget(slider);
        } else {
            auto *combo = new QComboBox;
            combo->addItems({QStringLiteral("bc"), QStringLiteral("ray"), QStringLiteral("plane")});
            combo->setCurrentIndex(1);
            value = [combo] { return combo->currentIndex(); };
            field = combo;
            if (kind == QLatin1String("combo box in a table")) {
                auto *table = new QTableWidget(1, 1);
                table->setCellWidget(0, 0, combo);
                table->setFixedHeight(90);
                layout->addWidget(table);
            } else {
                layout->addWidget(combo);
            }
        }
        auto *tall = new QWidget;
        tall->setMinimumHeight(2000);
        layout->addWidget(tall);

        window.setCentralWidget(new QWidget);
        window.resize(700, 400);
        // The docks' rules hold for the program's dialogs too, once the
        // window has made its docks.
        auto *dock = new CDockWidget(&window);
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        if (host == QLatin1String("dock")) {
            dock->setWidget(form);
            dock->FitFormInScrollArea();
            scroll = qobject_cast<QScrollArea *>(dock->widget());
        } else {
            dialog = new QDialog(&window);
            scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setWidget(form);
            (new QVBoxLayout(dialog))->addWidget(scroll);
            dialog->resize(300, 250);
        }
        QWidget *shown = dialog ? static_cast<QWidget *>(dialog) : &window;
        shown->show();
        if (!QTest::qWaitForWindowActive(shown))
            return false;
        return scroll && field->isVisible() && scroll->verticalScrollBar()->maximum() > 0;
    }
    int Scrolled() const { return scroll->verticalScrollBar()->value(); }
};

// A dock with one field whose Return applies its text, as docks do, and the
// window's Undo and Redo with the window's keys.
struct SFieldUndoRig
{
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    QWidget *field = nullptr;
    QLineEdit *text = nullptr;
    // The dock's refresh: the program sets the field.
    std::function<void(int)> show;
    QStringList applied;
    // Last, so that it goes first: the field's last edit ends with it.
    QMainWindow window;

    bool Build(const QString &kind)
    {
        undo = new QAction(QStringLiteral("Undo"), &window);
        undo->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Z));
        redo = new QAction(QStringLiteral("Redo"), &window);
        redo->setShortcuts({QKeySequence(Qt::CTRL + Qt::Key_Y), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z)});
        window.addActions({undo, redo});

        auto *dock = new CDockWidget(&window);
        auto *form = new QWidget;
        // The main window hears of a change the dock recorded.
        const auto apply = [this] {
            applied << text->text();
            CDockWidget::NoteRecordedChange();
        };
        if (kind == QLatin1String("spin box")) {
            auto *box = new QSpinBox(form);
            box->setRange(0, 1000);
            box->setKeyboardTracking(false);
            field = box;
            text = box->findChild<QLineEdit *>();
            show = [box](int value) { box->setValue(value); };
            QObject::connect(box, &QSpinBox::editingFinished, &window, apply);
        } else {
            if (kind == QLatin1String("editable combo box")) {
                auto *combo = new QComboBox(form);
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                field = combo;
                text = combo->lineEdit();
            } else {
                text = new QLineEdit(form);
                field = text;
            }
            if (!text)
                return false;
            show = [edit = text](int value) { edit->setText(QString::number(value)); };
            QObject::connect(text, &QLineEdit::editingFinished, &window, apply);
        }
        if (!text)
            return false;
        show(0);
        (new QVBoxLayout(form))->addWidget(field);
        dock->setWidget(form);
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        window.setCentralWidget(new QWidget);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field->setFocus(Qt::TabFocusReason);
        return field->hasFocus();
    }
    void Type(const QString &typed) const
    {
        text->selectAll();
        QTest::keyClicks(field, typed);
    }
};
} // namespace

class TestFieldInput : public QObject
{
    Q_OBJECT

private slots:
    void wheelOverAField_data();
    void wheelOverAField();
    void wheelInAnOpenComboList();
    void historyKeysInADockField_data();
    void historyKeysInADockField();
    void historyKeysOfTheWindowPassTheDock_data();
    void historyKeysOfTheWindowPassTheDock();
};

void TestFieldInput::wheelOverAField_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("kind");
    for (const char *host : {"dock", "dialog"}) {
        for (const char *kind : {"spin box", "combo box", "slider", "combo box in a table"})
            QTest::addRow("%s, %s", kind, host) << QString::fromLatin1(host) << QString::fromLatin1(kind);
    }
}

void TestFieldInput::wheelOverAField()
{
    QFETCH(QString, host);
    QFETCH(QString, kind);
    SFieldInputRig rig;
    QVERIFY(rig.Build(host, kind));
    const int before = rig.value();
    QCOMPARE(rig.Scrolled(), 0);

    // Scrolling down past the field: the form scrolls, the value stays and
    // the field does not take the focus.
    FieldInputTurnWheel(rig.field, -1);
    QCOMPARE(rig.value(), before);
    QVERIFY(rig.Scrolled() > 0);
    QVERIFY(!rig.field->hasFocus());

    // Tabbed into, the field takes the wheel and the form stays.
    rig.scroll->verticalScrollBar()->setValue(0);
    rig.field->setFocus(Qt::TabFocusReason);
    QVERIFY(rig.field->hasFocus());
    FieldInputTurnWheel(rig.field, -1);
    QVERIFY(rig.value() != before);
    QCOMPARE(rig.Scrolled(), 0);
}

void TestFieldInput::wheelInAnOpenComboList()
{
    SFieldInputRig rig;
    QVERIFY(rig.Build(QStringLiteral("dock"), QStringLiteral("combo box")));
    auto *combo = static_cast<QComboBox *>(rig.field);
    for (int n = 0; n < 40; ++n)
        combo->addItem(QStringLiteral("type %1").arg(n));
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    const int listed = list->verticalScrollBar()->value();
    FieldInputTurnWheel(list->viewport(), -2);
    QVERIFY(list->verticalScrollBar()->value() > listed);
    QCOMPARE(rig.Scrolled(), 0);
    combo->hidePopup();
}

void TestFieldInput::historyKeysInADockField_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"line edit", "spin box", "editable combo box"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestFieldInput::historyKeysInADockField()
{
    QFETCH(QString, kind);
    SFieldUndoRig rig;
    QVERIFY(rig.Build(kind));
    QSignalSpy undone(rig.undo, &QAction::triggered);
    QSignalSpy redone(rig.redo, &QAction::triggered);

    // Applied by Return: the keys step the window's history, and the field
    // keeps the text.
    rig.Type(QStringLiteral("12"));
    QTest::keyClick(rig.field, Qt::Key_Return);
    QCOMPARE(rig.applied, QStringList{QStringLiteral("12")});
    QTest::keyClick(rig.field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undone.count(), 1);
    QCOMPARE(rig.text->text(), QStringLiteral("12"));
    QTest::keyClick(rig.field, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(redone.count(), 1);
    QTest::keyClick(rig.field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(redone.count(), 2);
    QCOMPARE(rig.text->text(), QStringLiteral("12"));

    // Typed and not applied: Ctrl+Z undoes the typing and nothing else.
    QTest::keyClick(rig.field, Qt::Key_End);
    QTest::keyClicks(rig.field, QStringLiteral("3"));
    QCOMPARE(rig.text->text(), QStringLiteral("123"));
    QTest::keyClick(rig.field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rig.text->text(), QStringLiteral("12"));
    QCOMPARE(undone.count(), 1);
    // The text is the applied one again: its keys are the window's, and
    // with nothing to redo the undone typing stays undone.
    rig.redo->setEnabled(false);
    QTest::keyClick(rig.field, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(rig.text->text(), QStringLiteral("12"));
    QCOMPARE(redone.count(), 2);
    rig.redo->setEnabled(true);
    QTest::keyClick(rig.field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undone.count(), 2);
    QCOMPARE(rig.text->text(), QStringLiteral("12"));

    // Set by the program (a dock's refresh), the text is applied.
    rig.show(7);
    QTest::keyClick(rig.field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undone.count(), 3);
    QCOMPARE(rig.text->text(), QStringLiteral("7"));
    QCOMPARE(redone.count(), 2);
}

void TestFieldInput::historyKeysOfTheWindowPassTheDock_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("isUndo");
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
}

void TestFieldInput::historyKeysOfTheWindowPassTheDock()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, isUndo);
    // A widget of a dock that takes no keys of its own: the window's Undo
    // and Redo keys reach the window on every platform.
    SFieldUndoRig rig;
    QVERIFY(rig.Build(QStringLiteral("line edit")));
    auto *other = new QWidget(rig.field->parentWidget());
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    other->setFocus();
    QVERIFY(other->hasFocus());
    QSignalSpy undone(rig.undo, &QAction::triggered);
    QSignalSpy redone(rig.redo, &QAction::triggered);
    QTest::keyClick(other, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(undone.count(), isUndo ? 1 : 0);
    QCOMPARE(redone.count(), isUndo ? 0 : 1);
}

QTEST_MAIN(TestFieldInput)
#include "tst_fieldinput.moc"
