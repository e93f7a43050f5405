#include "ui/dock/dockwidget.h"

#include "core/numbertext.h"
#include "core/prompt.h"
#include "frame/selectablemanager.h"
#include "ui/dock/fieldinput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace
{
// Marks a scroll area whose width already follows its form.
const char kWidthKeptProperty[] = "formWidthKept";

// The width a form needs before a field of it is cut or a button moves out
// of reach.
int FormMinimumWidth(const QWidget &form)
{
    return std::max(form.minimumSizeHint().width(), form.minimumWidth());
}

// What a vertical scroll bar takes beside the form when the form is taller
// than its dock.
int ScrollBarWidth(const QScrollArea &scroll)
{
    const QScrollBar *bar = scroll.verticalScrollBar();
    return std::max(bar->sizeHint().width(), scroll.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar));
}

// The most of its window's width a dock's form may ask for: what the view's
// share leaves, beside the separator. The docks of both sides tab together
// into one column before they take more; a form that needs more still
// scrolls sideways rather than push the window past the screen or the 3-D
// view below its share.
int MostFormWidth(const QWidget &window)
{
    int besides = window.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window);
    // Tool bars at the window's sides stand beside the view too; those of
    // one side share a column.
    if (const auto *main = qobject_cast<const QMainWindow *>(&window)) {
        int left = 0;
        int right = 0;
        for (QToolBar *bar : main->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (bar->isHidden() || bar->isFloating())
                continue;
            const Qt::ToolBarArea area = main->toolBarArea(bar);
            if (area == Qt::LeftToolBarArea)
                left = std::max(left, bar->width());
            else if (area == Qt::RightToolBarArea)
                right = std::max(right, bar->width());
        }
        besides += left + right;
    }
    return window.width() - CDockWidget::KeptViewWidth(window.width()) - besides;
}

// Keeps a scroll area as wide as its form's minimum, the scroll bar beside
// it, so that the form never scrolls sideways; the form's minimum follows
// its contents (pages, fonts, texts) as they change, and the cap follows the
// window's width.
class CFormWidthKeeper : public QObject
{
public:
    explicit CFormWidthKeeper(QScrollArea *scroll) : QObject(scroll), m_scroll(scroll)
    {
        scroll->widget()->installEventFilter(this);
        Update();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Resize:
            if (watched == m_scroll->widget() || (watched == m_window && event->type() == QEvent::Resize))
                Update();
            break;
        default:
            break;
        }
        return false;
    }

    void Update()
    {
        QWidget *window = m_scroll->window();
        if (window != m_window) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = window;
            if (m_window && m_window != m_scroll)
                m_window->installEventFilter(this);
        }
        const QWidget *form = m_scroll->widget();
        if (!form)
            return;
        const int needed = FormMinimumWidth(*form) + 2 * m_scroll->frameWidth() + ScrollBarWidth(*m_scroll);
        // A floating dock is its own window: nothing caps it.
        const bool docked = m_window && !qobject_cast<const QDockWidget *>(m_window.data());
        const int most = docked ? MostFormWidth(*m_window) : needed;
        const int width = std::min(needed, std::max(most, 0));
        m_scroll->setHorizontalScrollBarPolicy(width < needed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (m_scroll->minimumWidth() != width)
            m_scroll->setMinimumWidth(width);
        // Showing a dock leaves its layout's minimum of that moment as the
        // dock's own, which would hold the dock at the width of a larger
        // window after the window shrinks: the scroll area's minimum is the
        // one that counts. A floating dock keeps Qt's minimum for windows.
        auto *dock = qobject_cast<QDockWidget *>(m_scroll->parentWidget());
        if (docked && dock && dock->widget() == m_scroll && dock->minimumWidth() > 0)
            dock->setMinimumWidth(0);
    }

private:
    QScrollArea *m_scroll;
    QPointer<QWidget> m_window;
};

// The width a line edit needs to show its whole text, with its frame and
// margins as the edit itself counts them.
int LineEditNeed(const QLineEdit &edit)
{
    const QString text = edit.text().isEmpty() ? edit.placeholderText() : edit.text();
    const QFontMetrics metrics = edit.fontMetrics();
    // The edit's size hint is 17 "x" wide plus what surrounds the text.
    const int around = edit.sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    int need = metrics.horizontalAdvance(text) + std::max(around, 0);
    if (edit.isClearButtonEnabled() && !edit.text().isEmpty())
        need += edit.height();
    return need;
}

// The same for the current text of a combo box, its arrow and frame
// counted by the style.
int ComboBoxNeed(const QComboBox &combo)
{
    if (combo.isEditable() && combo.lineEdit())
        return LineEditNeed(*combo.lineEdit()) + (combo.width() - combo.lineEdit()->width());
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    option.currentText = combo.currentText();
    option.currentIcon = combo.itemIcon(combo.currentIndex());
    option.iconSize = combo.iconSize();
    const QFontMetrics metrics = combo.fontMetrics();
    QSize contents(metrics.horizontalAdvance(option.currentText), metrics.height());
    if (!option.currentIcon.isNull())
        contents.rwidth() += option.iconSize.width() + 4;
    return combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, &combo).width();
}

// By how much the widest cut field of form lacks width as it is laid out
// now; fields hidden in the form (other pages) do not count.
int WidthLacking(const QWidget &form)
{
    int lacking = 0;
    for (const QLineEdit *edit : form.findChildren<QLineEdit *>()) {
        // A combo box's own edit is measured with its combo box.
        if (qobject_cast<const QComboBox *>(edit->parentWidget()) || !edit->isVisibleTo(&form))
            continue;
        lacking = std::max(lacking, LineEditNeed(*edit) - edit->width());
    }
    for (const QComboBox *combo : form.findChildren<QComboBox *>()) {
        if (combo->isVisibleTo(&form))
            lacking = std::max(lacking, ComboBoxNeed(*combo) - combo->width());
    }
    return lacking;
}

// Combo boxes ask for a few characters rather than their longest entry and
// labels wrap at blanks: what a form needs across is then its buttons and
// fields, not its longest text. The dock opens wider where there is room.
void LetFormNarrow(QWidget &form)
{
    constexpr int kComboCharacters = 8;
    for (QComboBox *combo : form.findChildren<QComboBox *>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(kComboCharacters);
    }
    for (QLabel *label : form.findChildren<QLabel *>()) {
        if (label->pixmap(Qt::ReturnByValue).isNull() && label->text().contains(QLatin1Char(' ')))
            label->setWordWrap(true);
    }
}

// Lays form out at width, as the dock would, down to the forms inside its
// scroll areas, which would otherwise follow only with the next events.
void LayOutAt(QWidget &form, int width, int height)
{
    form.resize(width, height);
    if (QLayout *layout = form.layout())
        layout->activate();
    // Parents come before their children in this list.
    for (QWidget *child : form.findChildren<QWidget *>()) {
        if (QLayout *layout = child->layout())
            layout->activate();
    }
}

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
    FieldInput::Watch();
}

bool CDockWidget::IsHandlingDockInput()
{
    return g_dockInputWatch && g_dockInputWatch->handlingDockInput;
}

bool CDockWidget::NoteRecordedChange()
{
    FieldInput::NoteRecordedChange();
    return IsHandlingDockInput();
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
         {QKeySequence::Save, QKeySequence::Open, QKeySequence::Quit, QKeySequence::Print}) {
        if (key->matches(kept))
            return QDockWidget::event(event);
    }
    if (FieldInput::HistoryKeyOf(*key) != FieldInput::HistoryKey_None)
        return QDockWidget::event(event);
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

int CDockWidget::KeptViewWidth(int windowWidth)
{
    const double share = 0.5 - 0.125 * std::clamp((1000 - windowWidth) / 200.0, 0.0, 1.0);
    return int(std::ceil(share * windowWidth));
}

void CDockWidget::FitFormInScrollArea()
{
    QWidget *contents = widget();
    if (!contents)
        return;
    auto *scroll = qobject_cast<QScrollArea *>(contents);
    if (!scroll) {
        // The dock's own minimum width was meant for its form.
        contents->setMinimumWidth(std::max(contents->minimumWidth(), minimumWidth()));
        scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("m_pDockScrollArea"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(contents);
        setWidget(scroll);
    } else if (QWidget *form = scroll->widget()) {
        form->setMinimumWidth(std::max(form->minimumWidth(), minimumWidth()));
    }
    setMinimumWidth(0);
    LetFormNarrow(*scroll->widget());
    // Forms that scroll inside (a scroll area under the dock's own widget)
    // scroll the same way: up and down, never sideways.
    QList<QScrollArea *> areas = scroll->findChildren<QScrollArea *>();
    areas.prepend(scroll);
    for (QScrollArea *area : qAsConst(areas))
        KeepFormWidth(area);
}

void CDockWidget::KeepFormWidth(QScrollArea *area)
{
    if (area->widget() && !area->property(kWidthKeptProperty).toBool()) {
        area->setProperty(kWidthKeptProperty, true);
        new CFormWidthKeeper(area);
    }
}

QWidget *CDockWidget::Form() const
{
    const auto *scroll = qobject_cast<const QScrollArea *>(widget());
    return scroll && scroll->widget() ? scroll->widget() : widget();
}

int CDockWidget::ChromeWidth() const
{
    const auto *scroll = qobject_cast<const QScrollArea *>(widget());
    return scroll ? 2 * scroll->frameWidth() + ScrollBarWidth(*scroll) : 0;
}

int CDockWidget::NarrowestWidth() const
{
    // The scroll area's minimum: the form's, unless the window caps it.
    return std::max(widget() ? widget()->minimumWidth() : 0, minimumSizeHint().width());
}

int CDockWidget::OpeningWidth(int limit) const
{
    QWidget *form = Form();
    const int narrowest = NarrowestWidth();
    if (!form)
        return narrowest;
    const int chrome = ChromeWidth();
    const int most = std::max(limit, narrowest) - chrome;
    int width = narrowest - chrome;
    // Trial lay-outs at growing widths, then the form goes back to its own.
    // The scroll area would size its form back to its own width at once.
    auto *scroll = qobject_cast<QScrollArea *>(widget());
    const bool resizable = scroll && scroll->widgetResizable();
    if (resizable)
        scroll->setWidgetResizable(false);
    const QSize kept = form->size();
    const int height = std::max(kept.height(), form->sizeHint().height());
    for (int pass = 0; pass < 4 && width < most; ++pass) {
        LayOutAt(*form, width, height);
        const int lacking = WidthLacking(*form);
        if (lacking <= 0)
            break;
        width = std::min(width + lacking, most);
    }
    LayOutAt(*form, kept.width(), kept.height());
    if (resizable)
        scroll->setWidgetResizable(true);
    return std::max(width + chrome, narrowest);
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
    // Reached only when the dock has no list slot of its own: by name, so
    // that the dock's own one-selectable slot runs.
    if (selectables.size() == 1)
        QMetaObject::invokeMethod(this, "SlotSelectableDoubleClicked", Qt::DirectConnection,
                                  Q_ARG(ISelectable *, selectables.first()));
}

void CDockWidget::SlotSelectableDoubleClicked(const QList<ISelectable *> &selectables)
{
    QMetaObject::invokeMethod(this, "SlotSelectableDoubleClicked", Qt::DirectConnection,
                              Q_ARG(QVector<ISelectable *>, QVector<ISelectable *>::fromList(selectables)));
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
        link(selectables, SIGNAL(SignalSelectableDoubleClicked(QList<ISelectable *>)), dock,
             SLOT(SlotSelectableDoubleClicked(QList<ISelectable *>)));
        link(selectables, SIGNAL(SignalUpdateSelectable(ISelectable *)), dock,
             SLOT(SlotSelectableChanged(ISelectable *)));
    }
    return connected;
}
