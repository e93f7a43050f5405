#pragma once
// CSweepDockControls: the two lower panels the surface and coordinate-surface
// docks share, "Animate Section" and "Movie Recording", with the 33 ms timer
// that advances every sweeping object of the dock's kind in the process, the
// transport buttons and the recording request. What differs between the
// kinds (the process-wide list, the current object, its bounds widgets and
// its targets) comes from the dock through IHost.

#include "frame/widgetmanager.h"
#include "selectables/sweep/sweeprecorder.h"

#include <QList>

#include <QObject>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

class CSweepDockControls : public QObject
{
    Q_OBJECT

public:
    enum AnimateChoice_e
    {
        Animate_Off = 0,
        Animate_Forward = 1,
        Animate_Backward = 2
    };

    class IHost
    {
    public:
        virtual ~IHost() = default;
        virtual bool IsSweepListEmpty() const = 0;
        // Every object of the list by ticks.
        virtual void AdvanceSweepList(qint64 ticks) = 0;
        // Each distinct viewer of the list once.
        virtual void RedrawAnimatingViewers() = 0;
        virtual bool HasCurrentSweep() const = 0;
        virtual bool IsCurrentAnimating() const = 0;
        virtual void SetCurrentForward(bool forward) = 0;
        virtual void StartCurrentAnimation() = 0;
        // Back to where the animation started, shown and redrawn.
        virtual void StopCurrentAnimation() = 0;
        // Moves the current object by ticks and redraws its viewer.
        virtual void StepCurrent(qint64 ticks) = 0;
        // The current object's position in the upper form while it animates.
        virtual void ShowAnimatingPosition() = 0;
        virtual void SetCurrentSpeed(qint64 speed) = 0;
        virtual void SetCurrentSweepMode(int mode) = 0;
        virtual bool IsSweepRefreshing() const = 0;
        // Completes the request (viewer) and starts the recorder.
        virtual void RecordCurrent(SSweepRecordContext &context) = 0;
    };

    static constexpr int kTimerInterval = 33;

    // Which objects the panels sweep; some texts name them.
    enum Kind_e
    {
        Kind_IndexSurface = 0,
        Kind_Section = 1
    };

    // Builds both panels as children of panelParent; the direction and bound
    // widgets of the kind go into SectionGrid() rows 1 and 2.
    CSweepDockControls(IHost &host, Kind_e kind, QWidget *dock, QWidget *panelParent);

    QWidget *Panel() const { return m_panel; }
    QGridLayout *SectionGrid() const { return m_sectionGrid; }
    QTimer &Timer() { return m_timer; }
    const QTimer &Timer() const { return m_timer; }
    bool IsRecording() const { return m_recording; }
    int LastAnimateChoice() const { return m_lastChoice; }
    bool KeepOnClose() const;
    bool IsScopeAll() const;

    // Speed, mode and animate state of the current object with the signals
    // blocked; restarts the timer while the list is not empty and nothing
    // records.
    void ShowSweepState(bool animating, bool forward, qint64 speed, int mode);
    void StartTimer();
    void StopTimerWhenIdle();
    // Keeps a shown Forward or Backward as the last choice and shows Off.
    void StoreAnimateChoice();

    QComboBox *m_pAnimateCB = nullptr;
    QSpinBox *m_pAnimSpeedSB = nullptr;
    QComboBox *m_pAnimSweepModeCB = nullptr;
    QCheckBox *m_pKeepAnimOnCloseCB = nullptr;
    QPushButton *m_pAnimBackB = nullptr;
    QPushButton *m_pAnimPauseB = nullptr;
    QPushButton *m_pAnimRecordB = nullptr;
    QPushButton *m_pAnimPlayB = nullptr;
    QPushButton *m_pAnimForwardB = nullptr;
    QSpinBox *m_pAnimRecSkipSB = nullptr;
    QLabel *m_pAnimRecFramesT = nullptr;
    QSpinBox *m_pAnimRecFramesSB = nullptr;
    QComboBox *m_pAnimRecScopeCB = nullptr;
    QCheckBox *m_pAnimRecLoopCB = nullptr;

public slots:
    void SlotAnimTimerUpdate();
    void on_m_pAnimateCB_currentIndexChanged(int index);
    void on_m_pAnimSpeedSB_valueChanged(int speed);
    void on_m_pAnimSweepModeCB_currentIndexChanged(int mode);
    void on_m_pAnimBackB_clicked();
    void on_m_pAnimPauseB_clicked();
    void on_m_pAnimPlayB_clicked();
    void on_m_pAnimForwardB_clicked();
    void on_m_pAnimRecordB_clicked();
    void on_m_pAnimRecLoopCB_toggled(bool on);

private:
    void Step(qint64 ticks);
    void ShowAnimateChoice(int index);

    IHost &m_host;
    QWidget *m_dock;
    QWidget *m_panel = nullptr;
    QGridLayout *m_sectionGrid = nullptr;
    QTimer m_timer;
    bool m_recording = false;
    int m_lastChoice = Animate_Forward;
};

// Each distinct viewer of the objects redrawn once.
template <typename Kind>
void RedrawSweepViewers(const QList<Kind *> &objects)
{
    QList<qint64> viewers;
    for (const Kind *object : objects)
        if (!viewers.contains(object->GetViewerId()))
            viewers.append(object->GetViewerId());
    for (qint64 viewerId : viewers)
        CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

// Every listed object by ticks; the list is copied, as a move may change it.
template <typename Kind>
void AdvanceSweepObjects(const QList<Kind *> &objects, qint64 ticks)
{
    const QList<Kind *> copy = objects;
    for (Kind *object : copy)
        object->AdvanceAnimation(ticks);
}

// What a dock records: with allInView the animating objects of the viewer
// (asking first whether to take own alone when there are none), else own.
// canSweep filters the objects that can move; none left warns with warning.
template <typename Target, typename Kind, typename CanSweep>
SweepTargetList CollectDockSweepTargets(const SSweepRecordContext &context, const QList<Kind *> &animating,
                                        Kind *own, const CDataPack *record, const QString &warning,
                                        CanSweep canSweep)
{
    QList<Kind *> chosen;
    if (context.allInView) {
        for (Kind *object : animating)
            if (object->GetViewerId() == context.viewerId)
                chosen.append(object);
        if (chosen.isEmpty() && !AskRecordSurfaceOnly(record))
            return {};
    }
    if (chosen.isEmpty() && own)
        chosen.append(own);
    SweepTargetList targets;
    for (Kind *object : chosen)
        if (canSweep(*object))
            targets.push_back(std::make_unique<Target>(*object));
    if (targets.empty())
        ShowRecordWarning(record, warning);
    return targets;
}
