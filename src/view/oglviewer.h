#pragma once
// One 3D pane of the main window: a view with a small headline floating over
// its top-left corner (view number, split menus, link, expand, close and the
// active marker). It relays the view's signals under its pane id, gates the
// camera exchange between linked panes and saves and restores the camera.

#include "core/geometry.h"
#include "frame/mainwindowinterface.h"
#include "frame/viewerinterface.h"
#include "view/cameraoperator.h"
#include "view/viewstate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <memory>

class COpenGLDrawer;
class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// How a pane is split: a copy of the view, another pane of the same viewer,
// an empty pane or an analysis pane.
enum ViewSplit_e
{
    ViewSplit_Copy = 0,
    ViewSplit_Instance = 1,
    ViewSplit_Empty = 2,
    ViewSplit_Plotter = 3
};

Q_DECLARE_METATYPE(ViewSplit_e)

// The widgets of a pane's headline.
struct SOglViewerForm
{
    QGridLayout *m_pGridLayout = nullptr;
    QFrame *m_pFrame = nullptr;
    QGridLayout *m_pFrameGridLayout = nullptr;
    QFrame *m_pHeadlineFrame = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *m_pViewName = nullptr;
    QToolButton *m_pSplitVB = nullptr;
    QToolButton *m_pSplitHB = nullptr;
    QPushButton *m_pLinkViewB = nullptr;
    QPushButton *m_pExpandViewB = nullptr;
    QPushButton *m_pCloseViewB = nullptr;
    QLabel *m_pActiveWindowMarker = nullptr;
    QAction *actionHCopy = nullptr;
    QAction *actionVCopy = nullptr;
    QAction *actionHInstance = nullptr;
    QAction *actionVInstance = nullptr;
    QAction *actionHEmpty = nullptr;
    QAction *actionVEmpty = nullptr;
    QAction *actionHPlotter = nullptr;
    QAction *actionVPlotter = nullptr;

    void SetupUi(QWidget *pane);
};

class COglViewer : public QWidget, public IViewer
{
    Q_OBJECT

public:
    // The unused value is kept for the callers' sake.
    COglViewer(qint64 viewerId, qint64 paneId, qint64 viewNumber, bool active, qint64 unused,
               QWidget *parent = nullptr);
    ~COglViewer() override;

    virtual QByteArray SaveState();
    // Always true: what is missing stays as it was.
    virtual bool LoadState(const QByteArray &bytes);

    int GetViewerType() const override { return 0; }

    SViewState GetViewState() const;
    void SetViewState(const SViewState &state, qint64 fitMode);
    // "camera" and "rotationPoint".
    QJsonObject SaveViewToJson() const;
    // Always true: missing keys leave the camera or the rotation point.
    bool LoadViewFromJson(const QJsonObject &object);

    // frameOnly leaves the marker and the view's active flag alone.
    void SetActive(bool active, bool frameOnly);
    bool IsActive() const { return m_active; }
    void SetViewerId(qint64 viewerId);
    qint64 GetViewerId() const { return m_viewerId; }
    void SetViewNumber(qint64 number);
    qint64 GetViewNumber() const { return m_viewNumber; }
    qint64 GetPaneId() const { return m_paneId; }
    // The main window renumbers its panes when one closes.
    void SetPaneId(qint64 paneId) { m_paneId = paneId; }
    bool IsLinked() const { return m_linked; }
    bool IsExpanded() const { return m_expanded; }

    COpenGLDrawer *GetView() const { return m_view; }
    const SOglViewerForm &Form() const { return m_form; }
    QMenu *GetHorizontalSplitMenu() const { return m_horizontalMenu.get(); }
    QMenu *GetVerticalSplitMenu() const { return m_verticalMenu.get(); }
    const QList<QAction *> &GetHorizontalAnalysisActions() const { return m_horizontalAnalysis; }
    const QList<QAction *> &GetVerticalAnalysisActions() const { return m_verticalAnalysis; }

    // The style sheets of an active headline (and the menus) and of an
    // inactive one.
    static QString ActiveStyleSheet();
    static QString InactiveStyleSheet();

signals:
    void SignalSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong index = 0);
    void SignalExpand(qint64 paneId, bool expanded);
    void SignalActivated(qint64 paneId);
    void SignalClose(qint64 paneId);
    void SignalCameraChangeIn(CameraOperator_e op, SCameraOperator record);
    void SignalCameraChangeOut(qint64 paneId, CameraOperator_e op, SCameraOperator record);
    void SignalModeIn(OglMouseMode_e mode);
    void SignalModeOut(OglMouseMode_e mode);
    void SignalPopupMenu();
    void SignalPointSelected(DVector3D point, IVector3D ijk);

public slots:
    void SlotCameraChangeOut(CameraOperator_e op, SCameraOperator record);
    void SlotActivated();
    void SlotPlotterSplit();
    void SlotUpdateTimeHistoryEnabled();
    void on_m_pLinkViewB_clicked();
    void on_m_pExpandViewB_clicked();
    void on_m_pCloseViewB_clicked();
    void on_actionHEmpty_triggered();
    void on_actionVEmpty_triggered();
    void on_actionHInstance_triggered();
    void on_actionVInstance_triggered();
    void on_actionHCopy_triggered();
    void on_actionVCopy_triggered();
    void on_actionVPlotter_triggered();
    void on_actionHPlotter_triggered();

private:
    // A split menu on button: the three split actions, the analysis view
    // kinds as submenus and one action per analysis item type.
    std::unique_ptr<QMenu> BuildSplitMenu(QToolButton *button, const QList<QAction *> &splitActions,
                                          QList<QAction *> &analysisActions);
    void ConnectView(bool connectIt);
    void ApplyActiveLook();
    // The rotation point of a saved view, without its stamp or operation.
    void RestoreRotationPoint(const DVector3D &point);

    SOglViewerForm m_form;
    qint64 m_viewerId;
    qint64 m_paneId;
    qint64 m_viewNumber;
    bool m_active;
    bool m_linked = true;
    bool m_expanded = false;
    COpenGLDrawer *m_view = nullptr;
    std::unique_ptr<QMenu> m_horizontalMenu;
    std::unique_ptr<QMenu> m_verticalMenu;
    QList<QAction *> m_horizontalAnalysis;
    QList<QAction *> m_verticalAnalysis;
};
