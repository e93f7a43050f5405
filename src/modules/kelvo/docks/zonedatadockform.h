/*
 * Declares a plain holder for the form's widget pointers, along with the two methods that build
 * the form and set its texts. SetupUi fills the pointers and calls RetranslateUi itself, so a
 * caller needs RetranslateUi only to set the texts again later. Until SetupUi has run, every
 * pointer is null.
 */
#pragma once
// The form of the zone dock: ten tool-box pages under an advanced-options
// strip, a Close button below. Every widget carries its object name, so the
// dock's handlers connect by name.

class CLineEdit;
// The form holds only pointers, so these declarations are enough and users of the header do not
// pull in every widget header. Code that calls into a widget must include its header itself.
class CSwitchButton;
class CTableWidget;
class CTreeWidget;
class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolBox;
class QWidget;

// The pointers do not own anything and there is no destructor: Qt deletes the widgets with the
// dock. Nothing resets the pointers then, so the form must not be used after its dock is gone.
struct SZoneDataDockForm
{
    // Builds the form on the dock (which owns every widget) and its texts.
    void SetupUi(QDockWidget *dock);
    // Must not be called before SetupUi, because it dereferences the pointers without checking
    // them.
    void RetranslateUi(QDockWidget *dock);

    // Both actions are children of the dock rather than of a menu or the contents widget.
    QAction *actionSelect_Items = nullptr;
    QAction *actionModify_Exclusive_Items = nullptr;

    QLabel *m_pAdvanceZoneT = nullptr;
    QLabel *m_pAdvanceZoneLabel = nullptr;
    CSwitchButton *m_pAdvanceZoneCB = nullptr;
    // Page indexes follow the order of adding, not the numbers in the names: page_6 is at index 2
    // and page_8, the last one, at index 9.
    QToolBox *m_pToolBox = nullptr;
    QPushButton *m_pCloseB = nullptr;

    // Description.
    QWidget *page = nullptr;
    QLabel *m_pNameT = nullptr;
    QLineEdit *m_pNameE = nullptr;
    QLabel *m_pPositionT = nullptr;
    QLineEdit *m_pPositionE = nullptr;

    // Solver.
    QWidget *page_2 = nullptr;
    QLabel *m_pToleranceT = nullptr;
    CLineEdit *m_pToleranceE = nullptr;
    QLabel *m_pBCDetectionT = nullptr;
    QComboBox *m_pBCDetectionCB = nullptr;
    QLabel *m_pLayersT = nullptr;
    QComboBox *m_pLayersCB = nullptr;
    QLabel *m_pCFLFactorT = nullptr;
    QDoubleSpinBox *m_pCFLFactorE = nullptr;
    QLabel *m_pSpatialOrderT = nullptr;
    QComboBox *m_pSpatialOrderCB = nullptr;
    QLabel *m_pSpatialOrderSubTypeT = nullptr;
    QComboBox *m_pSpatialOrderSubTypeCB = nullptr;
    QLabel *m_pHybridCentralUpwindT = nullptr;
    QLabel *m_pHybridBlendFunctionT = nullptr;
    QComboBox *m_pHybridBlendFunctionCB = nullptr;
    QLabel *m_pHybridCentralOrderT = nullptr;
    QComboBox *m_pHybridCentralOrderCB = nullptr;
    QLabel *m_pHybridSigma0T = nullptr;
    CLineEdit *m_pHybridSigma0E = nullptr;
    QLabel *m_pGISShieldT = nullptr;
    QComboBox *m_pGISShieldCB = nullptr;
    // Tristate, and placed where the other rows have their label.
    QCheckBox *m_pGISWallDistanceCB = nullptr;
    CLineEdit *m_pGISWallDistanceE = nullptr;

    // Chimera.
    QWidget *page_6 = nullptr;
    QLabel *label_5 = nullptr;
    QComboBox *m_pChimeraModeCB = nullptr;
    QLabel *m_pChimeraToleranceT = nullptr;
    CLineEdit *m_pChimeraToleranceE = nullptr;
    QLabel *m_pMinimizationPriorityT = nullptr;
    QComboBox *m_pMinimizationPriorityCB = nullptr;
    QLabel *m_pSuitabilityFunctionT = nullptr;
    QTableWidget *m_pSuitabilityFunctionTable = nullptr;

    // Excluded Cutting Bodies.
    QWidget *page_5 = nullptr;
    QLabel *m_pCutByBodiesT = nullptr;
    QComboBox *m_pCutByBodiesCB = nullptr;
    QLineEdit *m_pFilterE = nullptr;
    CTableWidget *m_pCutByBodiesTable = nullptr;

    // Interpolation.
    QWidget *page_9 = nullptr;
    QCheckBox *m_pInnerInterpCB = nullptr;
    QCheckBox *m_pFSInterpCB = nullptr;
    QCheckBox *m_pAllowUnhandledInterCB = nullptr;
    QCheckBox *m_pDisableInterpCB = nullptr;
    CTableWidget *m_pInterpolationPriorityTable = nullptr;

    // Surface Cut.
    QWidget *page_10 = nullptr;
    QLabel *m_pApplySurfaceCutT = nullptr;
    QComboBox *m_pApplySurfaceCutCB = nullptr;
    CTreeWidget *m_pSurfaceCutTree = nullptr;

    // Multigrid.
    QWidget *page_4 = nullptr;
    QLabel *m_pMultigridLevelT = nullptr;
    // Runs from 0 to 10, with 0 shown as Default.
    QSpinBox *m_pMultigridLevelE = nullptr;
    QLabel *m_pMultigridDampT = nullptr;
    QComboBox *m_pMultigridDampCB = nullptr;
    // The bold heading above the multigrid table. The name carries no prefix, so take care not to
    // hide it with a local variable.
    QLabel *label = nullptr;
    QTableWidget *m_pMultigridTable = nullptr;

    // Turbulence.
    QWidget *page_3 = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *m_pZonalTurbulenceCB = nullptr;
    QLabel *label_3 = nullptr;
    QComboBox *m_pSGSLengthCB = nullptr;
    QLabel *label_4 = nullptr;
    QComboBox *m_pGridLengthScaleCB = nullptr;
    QLabel *m_pFkMethodT = nullptr;
    QComboBox *m_pFkMethodCB = nullptr;
    QLabel *m_pFkValueT = nullptr;
    CLineEdit *m_pFkValueE = nullptr;

    // Auto Cropping.
    QWidget *page_7 = nullptr;
    QLabel *m_pCropDirectionT = nullptr;
    QCheckBox *m_pCropDirectionICB = nullptr;
    QCheckBox *m_pCropDirectionJCB = nullptr;
    QCheckBox *m_pCropDirectionKCB = nullptr;
    QLabel *m_pCropLimitT = nullptr;
    // The three limits accept 2 to 10000, and therefore start at 2 rather than 0.
    QSpinBox *m_pCropLimitIE = nullptr;
    QSpinBox *m_pCropLimitJE = nullptr;
    QSpinBox *m_pCropLimitKE = nullptr;

    // Tools.
    QWidget *page_8 = nullptr;
    QLabel *m_pGridPathT = nullptr;
    // Read-only for the user, but code can still set its text.
    QLineEdit *m_pGridPathE = nullptr;
    QLabel *m_pChangeGridT = nullptr;
    QPushButton *m_pChangeGridB = nullptr;
    QLabel *m_pChangeCollarT = nullptr;
    QPushButton *m_pChangeCollarB = nullptr;
    QLabel *m_pConvertCollarT = nullptr;
    QPushButton *m_pConvertCollarB = nullptr;
    QLabel *m_pCopyDataT = nullptr;
    QPushButton *m_pCopyDataB = nullptr;
};
