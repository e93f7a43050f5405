#pragma once
// CVertexDataDock: edits one Kelvo vertex, its name, its position name and
// its coordinates, typed or picked in a 3-D view. It notes per simulation
// the vertex it last showed and follows the active simulation. It keeps
// ids only and looks simulation and vertex up again at every use.
//
// The coordinate fields show six significant digits. A field whose text is
// still the one the dock wrote leaves its component as stored, and a picked
// point is stored as picked, so that no value is rounded unasked.

#include "modules/kelvo/shownnumber.h"
#include "ui/dock/dockwidget.h"

#include <QVector>

#include <array>

class CLineEdit;
class CVertex;
class ISimulation;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CVertexDataDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CVertexDataDock(QWidget *parent = nullptr);
    ~CVertexDataDock() override;

    qint64 GetSimulationId() const { return m_simulationId; }
    qint64 GetVertexId() const { return m_vertexId; }
    // -1 no pick asked for, 0 the dock takes the picked points.
    qint64 GetPickState() const { return m_pickState; }

    bool HandlesSelectables() override { return true; }
    // Ends a pick, forgets the current simulation's vertex and hides.
    void CloseDock() override;
    // Shows the simulation's noted vertex, or nothing; closes for a
    // simulation that is not a Kelvo one.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    void PointPicked(DVector3D point, IVector3D indices) override;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotRefreshRelativeLists();
    // From the window: only while shown.
    void SlotRefreshAll();

private slots:
    void on_m_pNameE_editingFinished();
    void on_m_pPositionE_editingFinished();
    void on_m_pXE_editingFinished();
    void on_m_pYE_editingFinished();
    void on_m_pZE_editingFinished();
    void on_m_pPickB_clicked();
    void on_m_pCloseB_clicked();

private:
    void BuildForm();
    void Clear();
    void Refresh();
    void SetFormEnabled(bool enabled);
    void ShowTitle(const CVertex &vertex);
    // Part 0 the name, 1 the position: one undo step when the text differs.
    void ApplyNamePart(qint64 part, const QString &text);
    // Writes the point into X, Y and Z as shown values.
    void ShowXYZ(const DVector3D &xyz);
    // Stores the fields' coordinates: each edited field's number, 0 for an
    // empty one; unedited and unreadable fields keep their component.
    void ApplyCoordinates();
    // Stores the point as it is, with its texts already shown.
    void StoreXYZ(const DVector3D &xyz);
    // Gives the picks back unless another receiver took them meanwhile.
    void ReleasePicks();

    ISimulation *FindSimulation() const;
    CVertex *FindVertex() const;
    // The noted pair of a simulation, -1 when none.
    int IndexOfNoted(qint64 simulationId) const;
    void ForgetNoted(qint64 simulationId);

    // The noted vertex per simulation, parallel lists.
    QVector<qint64> m_notedSimulationIds;
    QVector<qint64> m_notedVertexIds;
    qint64 m_simulationId = -1;
    qint64 m_vertexId = -1;
    qint64 m_pickState = -1;
    bool m_refreshing = false;
    // What X, Y and Z were last written with by the dock.
    std::array<CShownNumber, 3> m_shownXYZ;

    QWidget *m_contents = nullptr;
    QLabel *m_pNameT = nullptr;
    QLineEdit *m_pNameE = nullptr;
    QLabel *m_pPositionT = nullptr;
    QLineEdit *m_pPositionE = nullptr;
    QGroupBox *m_groupBox = nullptr;
    QLabel *m_pXT = nullptr;
    QLabel *m_pYT = nullptr;
    QLabel *m_pZT = nullptr;
    CLineEdit *m_pXE = nullptr;
    CLineEdit *m_pYE = nullptr;
    CLineEdit *m_pZE = nullptr;
    QPushButton *m_pPickB = nullptr;
    QPushButton *m_pCloseB = nullptr;
};
