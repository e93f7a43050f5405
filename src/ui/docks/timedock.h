#pragma once
// The time dock: which saved moment of a transient simulation a view shows,
// named at once by index, time step and physical time; a playback range
// played on a timer, stepped frame by frame and recorded as a movie. It is
// bound to a (viewer, simulation) pair and remembers each pair's unit, skip,
// interpolation and range for as long as it lives.

#include "core/geometry.h"
#include "ui/dock/dockwidget.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class CLineEdit;
class CRangeCurrentSlider;
class ISimulation;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTimer;

class CTimeDock : public CDockWidget
{
    Q_OBJECT

public:
    // The units of a position, in the order of the unit box.
    enum Unit_e
    {
        Unit_Index = 0,
        Unit_TimeStep = 1,
        Unit_PhysicalTime = 2
    };
    // An end at this index means the last saved time, however many there are.
    static constexpr double kUnsetEnd = 999999.0;
    static constexpr int kPlaybackIntervalMs = 200;

    explicit CTimeDock(QWidget *parent);
    ~CTimeDock() override;

    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    // The dock outlives the other docks' openings.
    void CloseDock() override {}
    bool HandlesSelectables() override { return false; }
    void PointPicked(DVector3D point, IVector3D indices) override;

    // (index, time step, physical time) of a value in a unit; snapped down to
    // a saved time unless interpolation is on. (0, 0, 0) without a simulation.
    DVector3D ResolvePosition(double value, qint64 unit) const;
    void ApplyCurrent(const QString &text, qint64 unit);
    void ApplyStart(const QString &text, qint64 unit);
    void ApplyEnd(const QString &text, qint64 unit);
    // Moves the current position by delta in the dock's unit, wrapping at the
    // ends of the range; false when it did not move.
    bool StepBy(double delta);

    qint64 GetUnit() const { return m_unit; }
    double GetSkip() const { return m_skip; }
    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    bool IsPlaying() const;
    // True while the dock shows itself for a simulation that has a series:
    // it opens beside the dock the user works in, not in front of it.
    bool IsShowingItself() const { return m_showingItself; }

    // Number text as the edits show it, and as values are handed on between
    // operations (every digit, so that nothing lands elsewhere).
    static QString DisplayText(double value);
    static QString ExactText(double value);
    // Frames of a recording from s to e by skip: floor((e - s) / skip) + 1, at
    // least 2; -1 when that does not fit a progress range.
    static qint64 RecordingFrameCount(double first, double last, double skip);

public slots:
    void SlotMinValueChanged(double value);
    void SlotMaxValueChanged(double value);
    void SlotCurValueChanged(double value);
    void SlotHandleReleased(qint64 handle);
    void SlotTimerUpdate();
    void SlotSimulationTransientChanged(qint64 simulationId);
    void on_m_pTimeCurE_editingFinished();
    void on_m_pTimeMinE_editingFinished();
    void on_m_pTimeMaxE_editingFinished();
    void on_m_pBackB_clicked();
    void on_m_pPauseB_clicked();
    void on_m_pPlayB_clicked();
    void on_m_pForwardB_clicked();
    void on_m_pInterpCB_clicked();
    void on_m_pTransientCB_clicked();
    void on_m_pRecordB_clicked();
    void on_m_pSkipCB_currentIndexChanged(int index);
    void on_m_pIndexMinE_editingFinished();
    void on_m_pIndexCurE_editingFinished();
    void on_m_pIndexMaxE_editingFinished();
    void on_m_pStepMinE_editingFinished();
    void on_m_pStepCurE_editingFinished();
    void on_m_pStepMaxE_editingFinished();
    void on_m_pSkipE_textChanged(const QString &text);

private:
    struct SForm;
    struct SPairSettings
    {
        qint32 viewer = 0;
        qint32 simulation = 0;
        qint64 unit = Unit_Index;
        double skip = 1.0;
        bool interpolate = false;
        double start = 1.0;
        double end = kUnsetEnd;
    };

    void BuildForm();
    ISimulation *Simulation() const;
    SPairSettings *CurrentPair();
    double EffectiveStart() const;
    double EffectiveEnd(const ISimulation &simulation) const;
    double PairTime() const;
    DVector3D ExactPosition(const ISimulation &simulation, double index) const;
    void WriteColumn(int column, const DVector3D &position);
    void PlaceSlider(const ISimulation &simulation);
    void SetEditsEnabled(bool enabled);
    // Text of an edit, or the exact value the dock last wrote there when the
    // text is still what it wrote.
    QString EditValueText(int row, int column) const;
    void RecordMovie();

    std::unique_ptr<SForm> m_form;
    bool m_refreshing = false;
    bool m_showingItself = false;
    QList<SPairSettings> m_pairs;
    qint64 m_viewerId = -1;
    qint64 m_simulationId = -1;
    qint64 m_unit = Unit_Index;
    double m_skip = 1.0;
    double m_start = 1.0;
    double m_end = kUnsetEnd;
    double m_pendingTime = -1.0;
    QTimer *m_playbackTimer = nullptr;
    // What the dock last wrote into each edit, row by unit, column start,
    // current, end.
    double m_written[3][3] = {};
};
