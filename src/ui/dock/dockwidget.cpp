#include "ui/dock/dockwidget.h"

#include "core/numbertext.h"
#include "core/prompt.h"
#include "frame/selectablemanager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace
{
// Watches the input the application hands out: an input event aimed inside
// a dock marks the dock's handling of it, until the event loop comes round
// again (a zero timer, which runs only once the event has been handled).
class CDockInputWatch : public QObject
{
public:
    explicit CDockInputWatch(QObject *parent) : QObject(parent) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Drop:
            Note(watched);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

    bool handlingDockInput = false;

private:
    void Note(QObject *watched)
    {
        // Popups and the dock's own dialogs are windows whose parents lead
        // back to the dock.
        const QWidget *widget = qobject_cast<const QWidget *>(watched);
        while (widget && !qobject_cast<const CDockWidget *>(widget))
            widget = widget->parentWidget();
        handlingDockInput = widget != nullptr;
        if (handlingDockInput && !m_endQueued) {
            m_endQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_endQueued = false;
                handlingDockInput = false;
            });
        }
    }

    bool m_endQueued = false;
};

QPointer<CDockInputWatch> g_dockInputWatch;

void WatchDockInput()
{
    if (g_dockInputWatch || !qApp)
        return;
    g_dockInputWatch = new CDockInputWatch(qApp);
    qApp->installEventFilter(g_dockInputWatch);
}
} // namespace

CDockWidget::CDockWidget(QWidget *parent) : QDockWidget(parent)
{
    WatchDockInput();
}

bool CDockWidget::IsHandlingDockInput()
{
    return g_dockInputWatch && g_dockInputWatch->handlingDockInput;
}

void CDockWidget::SetDockArea(int area)
{
    m_dockArea = area;
}

int CDockWidget::GetDockArea()
{
    return m_dockArea;
}

void CDockWidget::SetFlagA(bool flag)
{
    m_flagA = flag;
}

bool CDockWidget::GetFlagA()
{
    return m_flagA;
}

void CDockWidget::CloseDock()
{
    hide();
}

bool CDockWidget::HandlesSelectables()
{
    return true;
}

void CDockWidget::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    if (viewerId == -1 || simulationId == -1)
        CloseDock();
}

void CDockWidget::SetSimulationAvailable(bool available)
{
    m_simulationAvailable = available;
}

bool CDockWidget::IsSimulationAvailable()
{
    return m_simulationAvailable;
}

void CDockWidget::PointPicked(DVector3D, IVector3D)
{
}

bool CDockWidget::ReadVectorField(const QString &text, const QString &fieldName, DVector3D &vector,
                                  bool emptyIsUnset)
{
    constexpr double kUnset = 999999.0;
    const SVectorText read = ReadVectorText(text);
    const QString name = fieldName.simplified();
    // Another field read well keeps this memory: a button that reads
    // several fields would otherwise tell the refused one again.
    if (read.status != SVectorText::Status_Refused && m_refusedVectorText.startsWith(name + QLatin1Char('\n')))
        m_refusedVectorText.clear();
    if (read.status == SVectorText::Status_Read) {
        vector = read.vector;
        return true;
    }
    if (read.status == SVectorText::Status_Empty) {
        if (emptyIsUnset)
            vector = DVector3D(kUnset, kUnset, kUnset);
        return emptyIsUnset;
    }
    // A field left with a refused text reports it again on every focus
    // change or button that reads it; once is enough, and the box itself
    // takes the focus away.
    const QString refused = name + QLatin1Char('\n') + text;
    if (refused == m_refusedVectorText)
        return false;
    m_refusedVectorText = refused;
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = tr("Input Error");
    message.text = tr("%1: \"%2\" is not a vector: %3.").arg(name, text.trimmed(), read.refusal);
    message.informativeText = tr("Type up to three numbers separated by blanks or by commas.");
    Prompt::Message(nullptr, message);
    return false;
}

bool CDockWidget::event(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QDockWidget::event(event);
    // The override reaches the dock when no widget inside took the key.
    auto *key = static_cast<QKeyEvent *>(event);
    for (const QKeySequence::StandardKey kept :
         {QKeySequence::Save, QKeySequence::Open, QKeySequence::Quit, QKeySequence::Print, QKeySequence::Undo,
          QKeySequence::Redo}) {
        if (key->matches(kept))
            return QDockWidget::event(event);
    }
    const QKeySequence pressed(int(key->modifiers()) | key->key());
    const auto isPressed = [&pressed](const QList<QKeySequence> &sequences) {
        return std::any_of(sequences.cbegin(), sequences.cend(), [&pressed](const QKeySequence &sequence) {
            return sequence.matches(pressed) == QKeySequence::ExactMatch;
        });
    };
    for (const QAction *action : findChildren<QAction *>()) {
        if (isPressed(action->shortcuts()))
            return QDockWidget::event(event);
    }
    for (const QShortcut *shortcut : findChildren<QShortcut *>()) {
        if (isPressed({shortcut->key()}))
            return QDockWidget::event(event);
    }
    // Accepted, the key goes to the focus widget as a key press instead.
    key->accept();
    return true;
}

void CDockWidget::SlotCloseExcept(QWidget *keep)
{
    if (keep != this)
        CloseDock();
}

void CDockWidget::SlotSelectableDoubleClicked(ISelectable *)
{
}

void CDockWidget::SlotSelectableDoubleClicked(QVector<ISelectable *> selectables)
{
    // A dock that edits one selectable at a time takes a selection of one
    // as a double-click on it; its own slot is found by name.
    if (selectables.size() == 1)
        QMetaObject::invokeMethod(this, "SlotSelectableDoubleClicked", Qt::DirectConnection,
                                  Q_ARG(ISelectable *, selectables.first()));
}

void CDockWidget::Check(QVector<ISelectable *>)
{
}

void CDockWidget::SlotSelectableDeleted(ISelectable *)
{
}

void CDockWidget::SlotSelectableChanged(ISelectable *)
{
}

void CDockWidget::SlotRefreshAll()
{
}

bool ConnectDock(CDockWidget *dock, QObject *window, QObject *selectables)
{
    if (!dock)
        return false;
    bool connected = true;
    const auto link = [&connected](const QObject *sender, const char *signal, const QObject *receiver,
                                   const char *method) {
        connected = QObject::connect(sender, signal, receiver, method) && connected;
    };
    if (window) {
        link(dock, SIGNAL(SignalCloseExcept(QWidget *)), window, SIGNAL(SignalCloseExcept(QWidget *)));
        link(window, SIGNAL(SignalCloseExcept(QWidget *)), dock, SLOT(SlotCloseExcept(QWidget *)));
        link(dock, SIGNAL(SignalMouseClickReceiver(IMouseClickReceiver *)), window,
             SLOT(SlotMouseClickReceiver(IMouseClickReceiver *)));
        link(window, SIGNAL(SignalRefreshDockWidgets()), dock, SLOT(SlotRefreshAll()));
    }
    if (selectables && dock->HandlesSelectables()) {
        link(selectables, SIGNAL(SignalSelectableDeleted(ISelectable *)), dock,
             SLOT(SlotSelectableDeleted(ISelectable *)));
        link(selectables, SIGNAL(SignalSelectableDoubleClicked(ISelectable *)), dock,
             SLOT(SlotSelectableDoubleClicked(ISelectable *)));
        // A whole selection opened at once (the item panel, Modify, Return)
        // reaches the most derived dock's slot by name, as a vector.
        if (auto *manager = qobject_cast<CSelectableManager *>(selectables)) {
            const auto opened = QOverload<const QList<ISelectable *> &>::of(
                &CSelectableManager::SignalSelectableDoubleClicked);
            connected = QObject::connect(manager, opened, dock, [dock](const QList<ISelectable *> &list) {
                QMetaObject::invokeMethod(dock, "SlotSelectableDoubleClicked", Qt::DirectConnection,
                                          Q_ARG(QVector<ISelectable *>, list.toVector()));
            }) && connected;
        }
        link(selectables, SIGNAL(SignalUpdateSelectable(ISelectable *)), dock,
             SLOT(SlotSelectableChanged(ISelectable *)));
    }
    return connected;
}
