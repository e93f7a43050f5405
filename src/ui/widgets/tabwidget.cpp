/*
 * A tab bar pairs its tabs with simulation ids by index; the list changes only through SetTabIds,
 * so its owner supplies a new one when the tabs change. Insertions and changes of the current tab
 * both lead to CloseButtonOnCurrentTab, which keeps the single close button in place. A rename
 * goes to the simulation and does not touch the tab's text.
 */
#include "ui/widgets/tabwidget.h"

#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "ui/runner/standarddialogs.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace
{
// The close button of a tab, drawn as the style draws its own.
class CTabCloseButton : public QAbstractButton
{
public:
    explicit CTabCloseButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setToolTip(QStringLiteral("Close Tab"));
        // No layout sizes the button, so it takes its hint itself.
        resize(sizeHint());
    }

    QSize sizeHint() const override
    {
        // A style may settle its metrics while polishing, so this comes first.
        ensurePolished();
        return {style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this),
                style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this)};
    }

protected:
    void enterEvent(QEvent *event) override
    {
        // paintEvent reads the hover state through underMouse(), so entering and leaving must each
        // ask for a repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        // Selected is fixed because the button is made for the current tab. Raised means hovered
        // and not pressed, Sunken pressed, so the two exclude each other.
        option.state |= QStyle::State_AutoRaise | QStyle::State_Selected;
        if (isEnabled() && underMouse() && !isDown())
            option.state |= QStyle::State_Raised;
        if (isDown())
            option.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, this);
    }
};

// QTabBar places its own close buttons by the same style hint, so the bar finds those as well as
// the ones made here.
QTabBar::ButtonPosition CloseSide(const QTabBar &bar)
{
    return QTabBar::ButtonPosition(bar.style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, &bar));
}
} // namespace

CTabBar::CTabBar(QWidget *parent) : QTabBar(parent)
{
    // Which tabs may narrow, and which has the close button, follow the
    // current tab; the others are laid out again.
    connect(this, &QTabBar::currentChanged, this, [this]() {
        CloseButtonOnCurrentTab();
        // The mode stays the same, but setting it makes QTabBar lay out its tabs and ask
        // minimumTabSizeHint again.
        setElideMode(elideMode());
    });
}

void CTabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    // A closable QTabBar gives each new tab a button of its own; this removes it unless the tab is
    // current.
    CloseButtonOnCurrentTab();
}

void CTabBar::CloseButtonOnCurrentTab()
{
    if (!tabsClosable())
        return;
    const ButtonPosition side = CloseSide(*this);
    const int current = currentIndex();
    for (int index = 0; index < count(); ++index) {
        QWidget *button = tabButton(index, side);
        if (index == current && !button) {
            auto *close = new CTabCloseButton(this);
            // The index is looked up at the click, since tabs shift: a button made on tab 3 is
            // found on tab 2 once an earlier tab has closed.
            connect(close, &QAbstractButton::clicked, this, [this, close]() {
                const ButtonPosition at = CloseSide(*this);
                for (int tab = 0; tab < count(); ++tab) {
                    if (tabButton(tab, at) == close) {
                        emit tabCloseRequested(tab);
                        return;
                    }
                }
            });
            setTabButton(index, side, close);
        } else if (index != current && button) {
            // setTabButton only hides the old button. Deleting it later lets an event it is still
            // handling return first.
            setTabButton(index, side, nullptr);
            button->deleteLater();
        }
    }
}

QSize CTabBar::minimumTabSizeHint(int index) const
{
    QSize size = QTabBar::minimumTabSizeHint(index);
    if (index == 0 || index == currentIndex())
        return size;
    // What the tab needs without its name, and an ellipsis for the name.
    const QFontMetrics metrics = fontMetrics();
    const QString text = tabText(index);
    // A tab hinted at 120 with a name 80 wide needs 40 without it; with an ellipsis of 9 it may
    // shrink to 49. A base minimum below that is kept.
    const int withoutText = tabSizeHint(index).width() - metrics.size(Qt::TextShowMnemonic, text).width();
    size.setWidth(qMin(size.width(), withoutText + metrics.horizontalAdvance(QStringLiteral("..."))));
    return size;
}

qint64 CTabBar::GetTabSimulationId(int index) const
{
    // An empty bar's currentIndex() of -1 also ends here as -1.
    return (index >= 0 && index < m_tabIds.size()) ? m_tabIds.at(index) : -1;
}

void CTabBar::SetSimulationTabText(qint64 simulationId, const QString &text)
{
    // The bar and the id list can differ in length until the next SetTabIds, so only the part they
    // share is walked.
    const int tabs = qMin(count(), m_tabIds.size());
    for (int index = 0; index < tabs; ++index) {
        if (m_tabIds.at(index) == simulationId)
            setTabText(index, text);
    }
}

void CTabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTabBar::mouseDoubleClickEvent(event);
        return;
    }
    // The first press of the double-click has already made a tab it hit the current one.
    const int index = currentIndex();
    const qint64 simulationId = GetTabSimulationId(index);
    if (!CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    const std::optional<QString> name = StandardDialogs::AskText(
        this, QStringLiteral("Rename Simulation"), QStringLiteral("Name"), tabText(index));
    if (!name || name->isEmpty())
        return;
    // The simulation may have closed while the dialog was open.
    if (ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(simulationId))
        simulation->SetName(*name);
}

CTabWidget::CTabWidget(QWidget *parent) : QTabWidget(parent), m_tabBar(new CTabBar(this))
{
    // QTabWidget needs its custom bar before the first page is added.
    setTabBar(m_tabBar);
    // Tabs narrow their texts before any scrolls out of sight, so that no tab
    // is left showing only its close button.
    setElideMode(Qt::ElideRight);
}
