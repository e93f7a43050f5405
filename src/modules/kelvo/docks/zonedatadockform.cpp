/*
 * Builds the zone dock's form in code, in two passes. SetupUi creates and parents the widgets,
 * gives each an object name and places it in a grid, but leaves texts, page titles and the fixed
 * combo entries blank. RetranslateUi then fills these in, by pointer or by index, so the number
 * and order of pages and entries must agree between the two. The small ZoneForm helpers keep
 * naming and row layout uniform. Naming has to be finished before the closing connectSlotsByName
 * call, which pairs object names with the dock's slots.
 */
#include "modules/kelvo/docks/zonedatadockform.h"

#include "core/numbertext.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/switchbutton.h"
#include "ui/widgets/tablewidget.h"
#include "ui/widgets/treewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBox>

namespace
{
// Suits any widget whose constructor needs nothing but a parent. The name passed in is the
// member's own name, and connectSlotsByName later looks for it inside slot names: a button named
// m_pChangeGridB is matched with on_m_pChangeGridB_clicked. Qt accepts duplicate names without
// complaint, so keep them unique within the dock.
template <typename T>
T *ZoneFormWidget(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Number fields cannot go through ZoneFormWidget, because their constructor also takes the text
// kind, here NumberText_Real.
CLineEdit *ZoneFormRealEdit(QWidget *parent, const char *name)
{
    auto *edit = new CLineEdit(parent, NumberText_Real);
    edit->setObjectName(QLatin1String(name));
    edit->setClearButtonEnabled(true);
    return edit;
}

// Starts from the label's own font, so family and size stay as inherited and only the weight
// differs. Used for headings that span a whole row.
QLabel *ZoneFormBoldLabel(QWidget *parent, const char *name)
{
    QLabel *label = ZoneFormWidget<QLabel>(parent, name);
    QFont font = label->font();
    font.setBold(true);
    font.setWeight(75);
    label->setFont(font);
    return label;
}

// The third state, Qt::PartiallyChecked, can be set from code and is also reached by clicking.
// Handlers should therefore read checkState(), since isChecked() returns true for the partial
// state as well.
QCheckBox *ZoneFormTristate(QWidget *parent, const char *name)
{
    QCheckBox *box = ZoneFormWidget<QCheckBox>(parent, name);
    box->setTristate(true);
    return box;
}

// The button gets no text here and only a tooltip in RetranslateUi, so the icon is all the user
// sees of it. The path is a Qt resource path, and a wrong one gives an empty icon rather than an
// error.
QPushButton *ZoneFormToolButton(QWidget *parent, const char *name, const char *icon)
{
    QPushButton *button = ZoneFormWidget<QPushButton>(parent, name);
    button->setFlat(true);
    button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}

// Label in column 0, field in column 1. A row that should cover both columns has to be added
// directly with a column span of 2.
void ZoneFormPairRow(QGridLayout *grid, int row, QWidget *label, QWidget *field)
{
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

// The page starts without a parent, and addItem places it inside the tool box, which then owns it.
// Its index is simply the order of these calls, and the title stays empty until RetranslateUi sets
// it by that index.
QWidget *ZoneFormPage(QToolBox *box, const char *name, const char *icon)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    box->addItem(page, QIcon(QLatin1String(icon)), QString());
    return page;
}

// Puts a vertically expanding spacer in the row after the last field, so that spare height
// collects at the bottom instead of spreading the rows apart. Pages that end in a table or tree do
// without it, because that widget takes up the height itself.
void ZoneFormEndPage(QGridLayout *grid, int row)
{
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
}
} // namespace

// Meant to run once per form: a second call would build another set of widgets and overwrite the
// pointers to the first. The order matters near the end, where texts need every widget to exist
// and the slot connection needs every name to be set.
void SZoneDataDockForm::SetupUi(QDockWidget *dock)
{
    // A name the caller has already given is kept. QMainWindow also uses the object name to
    // recognise a dock when it saves and restores its layout.
    if (dock->objectName().isEmpty())
        dock->setObjectName(QStringLiteral("CZoneDataDock"));
    dock->resize(387, 996);
    dock->setMinimumSize(265, 517);
    dock->setFloating(false);
    // This replaces the whole feature set. As DockWidgetClosable is left out, the title bar has no
    // close button, and the form brings its own at the bottom.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);

    // The two actions are only created and named here, not added to a menu or a widget. With the
    // dock as parent they are deleted along with it, and connectSlotsByName finds them too.
    actionSelect_Items = new QAction(dock);
    actionSelect_Items->setObjectName(QStringLiteral("actionSelect_Items"));
    actionModify_Exclusive_Items = new QAction(dock);
    actionModify_Exclusive_Items->setObjectName(QStringLiteral("actionModify_Exclusive_Items"));

    auto *contents = new QWidget(dock);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    // The outer grid has one column and three rows: the advanced-options strip in row 0, the tool
    // box in row 1 and the close button in row 2.
    auto *grid = new QGridLayout(contents);

    auto *strip = new QHBoxLayout;
    m_pAdvanceZoneT = ZoneFormWidget<QLabel>(contents, "m_pAdvanceZoneT");
    strip->addWidget(m_pAdvanceZoneT);
    // The stretching spacer keeps the title at the left edge and pushes the state label and the
    // switch to the right.
    strip->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pAdvanceZoneLabel = ZoneFormWidget<QLabel>(contents, "m_pAdvanceZoneLabel");
    // Reserves 25 pixels, so a very short text cannot shrink the label below that width.
    m_pAdvanceZoneLabel->setMinimumWidth(25);
    strip->addWidget(m_pAdvanceZoneLabel);
    m_pAdvanceZoneCB = ZoneFormWidget<CSwitchButton>(contents, "m_pAdvanceZoneCB");
    m_pAdvanceZoneCB->setFixedSize(60, 28);
    m_pAdvanceZoneCB->setCheckable(true);
    strip->addWidget(m_pAdvanceZoneCB);
    grid->addLayout(strip, 0, 0);

    m_pToolBox = ZoneFormWidget<QToolBox>(contents, "m_pToolBox");
    grid->addWidget(m_pToolBox, 1, 0);

    // Description.
    page = ZoneFormPage(m_pToolBox, "page", ":/Icons/Info.png");
    // The variable g is reused for each page. Constructing a layout with the page as parent
    // installs it there, so pointing g at the next page's layout loses nothing.
    auto *g = new QGridLayout(page);
    m_pNameT = ZoneFormWidget<QLabel>(page, "m_pNameT");
    m_pNameE = ZoneFormWidget<QLineEdit>(page, "m_pNameE");
    ZoneFormPairRow(g, 0, m_pNameT, m_pNameE);
    m_pPositionT = ZoneFormWidget<QLabel>(page, "m_pPositionT");
    m_pPositionE = ZoneFormWidget<QLineEdit>(page, "m_pPositionE");
    m_pPositionE->setClearButtonEnabled(true);
    ZoneFormPairRow(g, 1, m_pPositionT, m_pPositionE);
    ZoneFormEndPage(g, 2);

    // Solver.
    page_2 = ZoneFormPage(m_pToolBox, "page_2", ":/Icons/solver.png");
    g = new QGridLayout(page_2);
    m_pToleranceT = ZoneFormWidget<QLabel>(page_2, "m_pToleranceT");
    m_pToleranceE = ZoneFormRealEdit(page_2, "m_pToleranceE");
    ZoneFormPairRow(g, 0, m_pToleranceT, m_pToleranceE);
    m_pBCDetectionT = ZoneFormWidget<QLabel>(page_2, "m_pBCDetectionT");
    m_pBCDetectionCB = ZoneFormWidget<QComboBox>(page_2, "m_pBCDetectionCB");
    ZoneFormPairRow(g, 1, m_pBCDetectionT, m_pBCDetectionCB);
    m_pLayersT = ZoneFormWidget<QLabel>(page_2, "m_pLayersT");
    m_pLayersCB = ZoneFormWidget<QComboBox>(page_2, "m_pLayersCB");
    // Two blank entries hold the places that RetranslateUi fills. They must exist first, because
    // QComboBox::setItemText ignores an index that has no entry. Setting texts by index also
    // leaves the current selection alone when the texts are set again.
    m_pLayersCB->addItems({QString(), QString()});
    ZoneFormPairRow(g, 2, m_pLayersT, m_pLayersCB);
    m_pCFLFactorT = ZoneFormWidget<QLabel>(page_2, "m_pCFLFactorT");
    m_pCFLFactorE = ZoneFormWidget<QDoubleSpinBox>(page_2, "m_pCFLFactorE");
    // A double spin box rounds its value to the number of decimals shown, two by default, so
    // 0.00125 would become 0.00. With five decimals it is kept. The range stays at the Qt default
    // of 0 to 99.99.
    m_pCFLFactorE->setDecimals(5);
    ZoneFormPairRow(g, 3, m_pCFLFactorT, m_pCFLFactorE);
    m_pSpatialOrderT = ZoneFormWidget<QLabel>(page_2, "m_pSpatialOrderT");
    // Unlike the layers combo, this one stays empty: neither SetupUi nor RetranslateUi adds
    // entries to it. The same holds for the sub-type combo below.
    m_pSpatialOrderCB = ZoneFormWidget<QComboBox>(page_2, "m_pSpatialOrderCB");
    ZoneFormPairRow(g, 4, m_pSpatialOrderT, m_pSpatialOrderCB);
    m_pSpatialOrderSubTypeT = ZoneFormWidget<QLabel>(page_2, "m_pSpatialOrderSubTypeT");
    m_pSpatialOrderSubTypeCB = ZoneFormWidget<QComboBox>(page_2, "m_pSpatialOrderSubTypeCB");
    ZoneFormPairRow(g, 5, m_pSpatialOrderSubTypeT, m_pSpatialOrderSubTypeCB);
    m_pHybridCentralUpwindT = ZoneFormBoldLabel(page_2, "m_pHybridCentralUpwindT");
    // The heading covers both columns, which sets the hybrid fields beneath it apart from the
    // general solver fields above.
    g->addWidget(m_pHybridCentralUpwindT, 6, 0, 1, 2);
    m_pHybridBlendFunctionT = ZoneFormWidget<QLabel>(page_2, "m_pHybridBlendFunctionT");
    m_pHybridBlendFunctionCB = ZoneFormWidget<QComboBox>(page_2, "m_pHybridBlendFunctionCB");
    ZoneFormPairRow(g, 7, m_pHybridBlendFunctionT, m_pHybridBlendFunctionCB);
    m_pHybridCentralOrderT = ZoneFormWidget<QLabel>(page_2, "m_pHybridCentralOrderT");
    m_pHybridCentralOrderCB = ZoneFormWidget<QComboBox>(page_2, "m_pHybridCentralOrderCB");
    // The two places are filled with 2nd and 4th, in that order.
    m_pHybridCentralOrderCB->addItems({QString(), QString()});
    ZoneFormPairRow(g, 8, m_pHybridCentralOrderT, m_pHybridCentralOrderCB);
    m_pHybridSigma0T = ZoneFormWidget<QLabel>(page_2, "m_pHybridSigma0T");
    m_pHybridSigma0E = ZoneFormRealEdit(page_2, "m_pHybridSigma0E");
    ZoneFormPairRow(g, 9, m_pHybridSigma0T, m_pHybridSigma0E);
    m_pGISShieldT = ZoneFormWidget<QLabel>(page_2, "m_pGISShieldT");
    m_pGISShieldCB = ZoneFormWidget<QComboBox>(page_2, "m_pGISShieldCB");
    ZoneFormPairRow(g, 10, m_pGISShieldT, m_pGISShieldCB);
    // The check box takes the label's column, so it serves both as the caption and as the switch
    // beside the value field.
    m_pGISWallDistanceCB = ZoneFormTristate(page_2, "m_pGISWallDistanceCB");
    m_pGISWallDistanceE = ZoneFormRealEdit(page_2, "m_pGISWallDistanceE");
    ZoneFormPairRow(g, 11, m_pGISWallDistanceCB, m_pGISWallDistanceE);
    // Fields occupy rows 0 to 11, so the spacer goes to row 12. Adding a field means moving this
    // number as well.
    ZoneFormEndPage(g, 12);

    // Chimera.
    page_6 = ZoneFormPage(m_pToolBox, "page_6", ":/Icons/chimera.png");
    g = new QGridLayout(page_6);
    label_5 = ZoneFormWidget<QLabel>(page_6, "label_5");
    m_pChimeraModeCB = ZoneFormWidget<QComboBox>(page_6, "m_pChimeraModeCB");
    ZoneFormPairRow(g, 0, label_5, m_pChimeraModeCB);
    m_pChimeraToleranceT = ZoneFormWidget<QLabel>(page_6, "m_pChimeraToleranceT");
    m_pChimeraToleranceE = ZoneFormRealEdit(page_6, "m_pChimeraToleranceE");
    ZoneFormPairRow(g, 1, m_pChimeraToleranceT, m_pChimeraToleranceE);
    m_pMinimizationPriorityT = ZoneFormWidget<QLabel>(page_6, "m_pMinimizationPriorityT");
    m_pMinimizationPriorityCB = ZoneFormWidget<QComboBox>(page_6, "m_pMinimizationPriorityCB");
    ZoneFormPairRow(g, 2, m_pMinimizationPriorityT, m_pMinimizationPriorityCB);
    m_pSuitabilityFunctionT = ZoneFormBoldLabel(page_6, "m_pSuitabilityFunctionT");
    m_pSuitabilityFunctionT->setAlignment(Qt::AlignCenter);
    g->addWidget(m_pSuitabilityFunctionT, 3, 0, 1, 2);
    m_pSuitabilityFunctionTable = ZoneFormWidget<QTableWidget>(page_6, "m_pSuitabilityFunctionTable");
    // The column count comes before the header labels, because QTableWidget drops labels for
    // columns that do not exist yet.
    m_pSuitabilityFunctionTable->setColumnCount(2);
    m_pSuitabilityFunctionTable->horizontalHeader()->setStretchLastSection(true);
    g->addWidget(m_pSuitabilityFunctionTable, 4, 0, 1, 2);

    // Excluded Cutting Bodies.
    page_5 = ZoneFormPage(m_pToolBox, "page_5", ":/Icons/body.ico");
    g = new QGridLayout(page_5);
    m_pCutByBodiesT = ZoneFormWidget<QLabel>(page_5, "m_pCutByBodiesT");
    m_pCutByBodiesCB = ZoneFormWidget<QComboBox>(page_5, "m_pCutByBodiesCB");
    // Index 0 becomes No and index 1 becomes Yes in RetranslateUi.
    m_pCutByBodiesCB->addItems({QString(), QString()});
    ZoneFormPairRow(g, 0, m_pCutByBodiesT, m_pCutByBodiesCB);
    m_pFilterE = ZoneFormWidget<QLineEdit>(page_5, "m_pFilterE");
    m_pFilterE->setClearButtonEnabled(true);
    g->addWidget(m_pFilterE, 1, 0, 1, 2);
    m_pCutByBodiesTable = ZoneFormWidget<CTableWidget>(page_5, "m_pCutByBodiesTable");
    m_pCutByBodiesTable->setColumnCount(1);
    m_pCutByBodiesTable->setAcceptDrops(true);
    // DropOnly lets items be dropped on the table but not dragged out of it. The mode call also
    // sets the drag and drop flags of the view, so it should stay the last word on them.
    m_pCutByBodiesTable->setDragDropMode(QAbstractItemView::DropOnly);
    // With sorting on, a table may move a row as soon as its item in the sort column is set. Code
    // that fills rows by number should switch sorting off first and on again afterwards.
    m_pCutByBodiesTable->setSortingEnabled(true);
    m_pCutByBodiesTable->horizontalHeader()->setSortIndicatorShown(true);
    m_pCutByBodiesTable->horizontalHeader()->setStretchLastSection(true);
    m_pCutByBodiesTable->verticalHeader()->setVisible(false);
    g->addWidget(m_pCutByBodiesTable, 2, 0, 1, 2);

    // Interpolation.
    page_9 = ZoneFormPage(m_pToolBox, "page_9", ":/Icons/interpolation.png");
    g = new QGridLayout(page_9);
    // This page has no label column: the check boxes carry their own captions, so everything sits
    // in column 0 and no spans are needed.
    m_pInnerInterpCB = ZoneFormTristate(page_9, "m_pInnerInterpCB");
    g->addWidget(m_pInnerInterpCB, 0, 0);
    m_pFSInterpCB = ZoneFormTristate(page_9, "m_pFSInterpCB");
    g->addWidget(m_pFSInterpCB, 1, 0);
    m_pAllowUnhandledInterCB = ZoneFormTristate(page_9, "m_pAllowUnhandledInterCB");
    g->addWidget(m_pAllowUnhandledInterCB, 2, 0);
    m_pDisableInterpCB = ZoneFormTristate(page_9, "m_pDisableInterpCB");
    g->addWidget(m_pDisableInterpCB, 3, 0);
    m_pInterpolationPriorityTable = ZoneFormWidget<CTableWidget>(page_9, "m_pInterpolationPriorityTable");
    m_pInterpolationPriorityTable->setColumnCount(2);
    m_pInterpolationPriorityTable->setAcceptDrops(true);
    m_pInterpolationPriorityTable->setDragDropMode(QAbstractItemView::DropOnly);
    m_pInterpolationPriorityTable->setSortingEnabled(true);
    // Both columns start at 200 pixels, and the last one then stretches over whatever width
    // remains.
    m_pInterpolationPriorityTable->horizontalHeader()->setDefaultSectionSize(200);
    m_pInterpolationPriorityTable->horizontalHeader()->setStretchLastSection(true);
    g->addWidget(m_pInterpolationPriorityTable, 4, 0);

    // Surface Cut.
    page_10 = ZoneFormPage(m_pToolBox, "page_10", ":/Icons/surface.ico");
    g = new QGridLayout(page_10);
    m_pApplySurfaceCutT = ZoneFormWidget<QLabel>(page_10, "m_pApplySurfaceCutT");
    m_pApplySurfaceCutCB = ZoneFormWidget<QComboBox>(page_10, "m_pApplySurfaceCutCB");
    // Five places, matching the five texts None, Far, Near, Tight and Default that RetranslateUi
    // writes with a loop up to 5. Change the two together.
    m_pApplySurfaceCutCB->addItems({QString(), QString(), QString(), QString(), QString()});
    ZoneFormPairRow(g, 0, m_pApplySurfaceCutT, m_pApplySurfaceCutCB);
    m_pSurfaceCutTree = ZoneFormWidget<CTreeWidget>(page_10, "m_pSurfaceCutTree");
    m_pSurfaceCutTree->setDragEnabled(true);
    m_pSurfaceCutTree->setAcceptDrops(true);
    // In contrast to the drop-only tables, items can also be dragged from this tree, several at a
    // time thanks to the extended selection.
    m_pSurfaceCutTree->setDragDropMode(QAbstractItemView::DragDrop);
    m_pSurfaceCutTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->addWidget(m_pSurfaceCutTree, 1, 0, 1, 2);

    // Multigrid.
    page_4 = ZoneFormPage(m_pToolBox, "page_4", ":/Icons/grid.png");
    g = new QGridLayout(page_4);
    m_pMultigridLevelT = ZoneFormWidget<QLabel>(page_4, "m_pMultigridLevelT");
    m_pMultigridLevelE = ZoneFormWidget<QSpinBox>(page_4, "m_pMultigridLevelE");
    // The minimum, 0, is shown as the word Default through the special value text set in
    // RetranslateUi. Raising the minimum would move that word to the new lowest number.
    m_pMultigridLevelE->setRange(0, 10);
    ZoneFormPairRow(g, 0, m_pMultigridLevelT, m_pMultigridLevelE);
    m_pMultigridDampT = ZoneFormWidget<QLabel>(page_4, "m_pMultigridDampT");
    m_pMultigridDampCB = ZoneFormWidget<QComboBox>(page_4, "m_pMultigridDampCB");
    // Index 0 is No, 1 is Yes and 2 is Default, so the index does not convert directly to a bool.
    m_pMultigridDampCB->addItems({QString(), QString(), QString()});
    ZoneFormPairRow(g, 1, m_pMultigridDampT, m_pMultigridDampCB);
    label = ZoneFormBoldLabel(page_4, "label");
    g->addWidget(label, 2, 0, 1, 2);
    m_pMultigridTable = ZoneFormWidget<QTableWidget>(page_4, "m_pMultigridTable");
    m_pMultigridTable->setColumnCount(3);
    m_pMultigridTable->horizontalHeader()->setDefaultSectionSize(80);
    m_pMultigridTable->horizontalHeader()->setStretchLastSection(true);
    m_pMultigridTable->horizontalHeader()->setVisible(false);
    m_pMultigridTable->verticalHeader()->setVisible(false);
    g->addWidget(m_pMultigridTable, 3, 0, 1, 2);

    // Turbulence.
    page_3 = ZoneFormPage(m_pToolBox, "page_3", ":/Icons/turbulence.png");
    g = new QGridLayout(page_3);
    label_2 = ZoneFormWidget<QLabel>(page_3, "label_2");
    m_pZonalTurbulenceCB = ZoneFormWidget<QComboBox>(page_3, "m_pZonalTurbulenceCB");
    ZoneFormPairRow(g, 0, label_2, m_pZonalTurbulenceCB);
    label_3 = ZoneFormWidget<QLabel>(page_3, "label_3");
    m_pSGSLengthCB = ZoneFormWidget<QComboBox>(page_3, "m_pSGSLengthCB");
    ZoneFormPairRow(g, 1, label_3, m_pSGSLengthCB);
    label_4 = ZoneFormWidget<QLabel>(page_3, "label_4");
    m_pGridLengthScaleCB = ZoneFormWidget<QComboBox>(page_3, "m_pGridLengthScaleCB");
    ZoneFormPairRow(g, 2, label_4, m_pGridLengthScaleCB);
    m_pFkMethodT = ZoneFormWidget<QLabel>(page_3, "m_pFkMethodT");
    m_pFkMethodCB = ZoneFormWidget<QComboBox>(page_3, "m_pFkMethodCB");
    ZoneFormPairRow(g, 3, m_pFkMethodT, m_pFkMethodCB);
    m_pFkValueT = ZoneFormWidget<QLabel>(page_3, "m_pFkValueT");
    m_pFkValueE = ZoneFormRealEdit(page_3, "m_pFkValueE");
    ZoneFormPairRow(g, 4, m_pFkValueT, m_pFkValueE);
    ZoneFormEndPage(g, 5);

    // Auto Cropping.
    page_7 = ZoneFormPage(m_pToolBox, "page_7", ":/Icons/limit.png");
    g = new QGridLayout(page_7);
    m_pCropDirectionT = ZoneFormWidget<QLabel>(page_7, "m_pCropDirectionT");
    // This page uses four columns: captions in column 0, then I, J and K in columns 1 to 3. The
    // limits in row 1 line up under the check boxes in row 0.
    g->addWidget(m_pCropDirectionT, 0, 0);
    m_pCropDirectionICB = ZoneFormTristate(page_7, "m_pCropDirectionICB");
    m_pCropDirectionJCB = ZoneFormTristate(page_7, "m_pCropDirectionJCB");
    m_pCropDirectionKCB = ZoneFormTristate(page_7, "m_pCropDirectionKCB");
    g->addWidget(m_pCropDirectionICB, 0, 1);
    g->addWidget(m_pCropDirectionJCB, 0, 2);
    g->addWidget(m_pCropDirectionKCB, 0, 3);
    m_pCropLimitT = ZoneFormWidget<QLabel>(page_7, "m_pCropLimitT");
    g->addWidget(m_pCropLimitT, 1, 0);
    m_pCropLimitIE = ZoneFormWidget<QSpinBox>(page_7, "m_pCropLimitIE");
    m_pCropLimitJE = ZoneFormWidget<QSpinBox>(page_7, "m_pCropLimitJE");
    m_pCropLimitKE = ZoneFormWidget<QSpinBox>(page_7, "m_pCropLimitKE");
    int column = 1;
    for (QSpinBox *limit : {m_pCropLimitIE, m_pCropLimitJE, m_pCropLimitKE}) {
        // A spin box starts at 0 with a maximum of 99. The new range raises the maximum to 10000
        // and at once moves the value up to 2, the lowest limit accepted.
        limit->setRange(2, 10000);
        // The column runs 1, 2, 3 in the order of the list, so reordering the list would put a
        // limit under the wrong direction.
        g->addWidget(limit, 1, column++);
    }
    ZoneFormEndPage(g, 2);

    // Tools.
    page_8 = ZoneFormPage(m_pToolBox, "page_8", ":/Icons/Maintenance.png");
    g = new QGridLayout(page_8);
    m_pGridPathT = ZoneFormWidget<QLabel>(page_8, "m_pGridPathT");
    m_pGridPathE = ZoneFormWidget<QLineEdit>(page_8, "m_pGridPathE");
    // The path can be selected and copied here but not typed. The grid is changed with the button
    // below.
    m_pGridPathE->setReadOnly(true);
    g->addWidget(m_pGridPathT, 0, 0);
    g->addWidget(m_pGridPathE, 0, 1, 1, 2);
    m_pChangeGridT = ZoneFormWidget<QLabel>(page_8, "m_pChangeGridT");
    m_pChangeGridB = ZoneFormToolButton(page_8, "m_pChangeGridB", ":/Icons/grid.png");
    m_pChangeCollarT = ZoneFormWidget<QLabel>(page_8, "m_pChangeCollarT");
    m_pChangeCollarB = ZoneFormToolButton(page_8, "m_pChangeCollarB", ":/Icons/collarzone.png");
    m_pConvertCollarT = ZoneFormWidget<QLabel>(page_8, "m_pConvertCollarT");
    m_pConvertCollarB = ZoneFormToolButton(page_8, "m_pConvertCollarB", ":/Icons/convertzone.png");
    m_pCopyDataT = ZoneFormWidget<QLabel>(page_8, "m_pCopyDataT");
    m_pCopyDataB = ZoneFormToolButton(page_8, "m_pCopyDataB", ":/Icons/copy.png");
    // Each caption is paired with its button so that one loop can lay out the rows. A new tool
    // needs an entry here besides its two widgets.
    const QList<QPair<QLabel *, QPushButton *>> tools{{m_pChangeGridT, m_pChangeGridB},
                                                       {m_pChangeCollarT, m_pChangeCollarB},
                                                       {m_pConvertCollarT, m_pConvertCollarB},
                                                       {m_pCopyDataT, m_pCopyDataB}};
    // Row 0 holds the grid path. The four tools take rows 1 to 4, which leaves row at 5 for the
    // closing spacer.
    int row = 1;
    for (const auto &tool : tools) {
        g->addWidget(tool.first, row, 0, 1, 2);
        // The increment belongs in this second call, after the caption has used the same row.
        g->addWidget(tool.second, row++, 2);
    }
    ZoneFormEndPage(g, row);

    auto *closeRow = new QHBoxLayout;
    // Equal expanding spacers on both sides keep the button centred at any dock width.
    closeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pCloseB = ZoneFormWidget<QPushButton>(contents, "m_pCloseB");
    closeRow->addWidget(m_pCloseB);
    closeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(closeRow, 2, 0);

    dock->setWidget(contents);
    // The calls chain: switch, then grid path, then Close. Qt needs both widgets of a pair to be
    // in the same window, so this waits until everything has been placed in the dock.
    QWidget::setTabOrder(m_pAdvanceZoneCB, m_pGridPathE);
    QWidget::setTabOrder(m_pGridPathE, m_pCloseB);

    // Fills every text and page title. It dereferences nearly every pointer set above, so it
    // cannot be moved up.
    RetranslateUi(dock);
    m_pToolBox->setCurrentIndex(0);
    m_pToolBox->layout()->setSpacing(2);
    // Searches the dock's children by object name and connects them to slots of the dock named
    // on_, the object name, an underscore and the signal. Widgets added after this line are not
    // connected, and a renamed widget loses its slot without a build error.
    QMetaObject::connectSlotsByName(dock);
}

// Can be called again after a language change, since it sets texts on existing widgets and adds
// none. Each call also puts back the starting window title and the Off label, whatever the dock
// shows by then.
void SZoneDataDockForm::RetranslateUi(QDockWidget *dock)
{
    // The form is not a QObject and has no tr() of its own, so the context is given by hand.
    // Translations are found by context and source text together, so changing either one loses the
    // existing translation.
    const auto tr = [](const char *text) { return QCoreApplication::translate("CZoneDataDock", text); };
    dock->setWindowTitle(tr("Zone: NONAME"));
    actionSelect_Items->setText(tr("Select Items"));
    actionSelect_Items->setToolTip(tr("Select current items in view"));
    actionModify_Exclusive_Items->setText(tr("Modify Exclusive Items"));
    actionModify_Exclusive_Items->setToolTip(tr("Modify exclusive items"));
    m_pAdvanceZoneT->setText(tr("Advanced Options"));
    m_pAdvanceZoneLabel->setText(tr("Off"));

    // The titles follow the order in which SetupUi adds the pages, not the numbers in the page
    // names: page_6 is added third and takes titles[2], Chimera.
    const char *const titles[] = {"Description", "Solver",     "Chimera",    "Excluded Cutting Bodies",
                                  "Interpolation", "Surface Cut", "Multigrid", "Turbulence",
                                  "Auto Cropping", "Tools"};
    // The loop runs to the page count, so the array needs at least one title for each page. Add a
    // page and its title together, at the same position.
    for (int n = 0; n < m_pToolBox->count(); ++n)
        m_pToolBox->setItemText(n, tr(titles[n]));

    m_pNameT->setText(tr("Name"));
    m_pPositionT->setText(tr("Position"));
    m_pPositionE->setPlaceholderText(tr("None"));

    m_pToleranceT->setText(tr("Boundary Tolerance"));
    m_pBCDetectionT->setText(tr("Boundary Detection"));
    m_pLayersT->setText(tr("Chimera Layers"));
    // The index is one less than the number shown: index 0 reads 1 and index 1 reads 2.
    m_pLayersCB->setItemText(0, tr("1"));
    m_pLayersCB->setItemText(1, tr("2"));
    m_pCFLFactorT->setText(tr("CFL Factor"));
    m_pSpatialOrderT->setText(tr("Spatial Order"));
    m_pSpatialOrderSubTypeT->setText(tr("Spatial Order Sub-Type"));
    m_pHybridCentralUpwindT->setText(tr("Hybrid Central Upwind"));
    m_pHybridBlendFunctionT->setText(tr("Blending Weight Function"));
    m_pHybridBlendFunctionCB->setToolTip(tr("XLES Filter Type"));
    m_pHybridCentralOrderT->setText(tr("Central Differences Order"));
    m_pHybridCentralOrderCB->setItemText(0, tr("2nd"));
    m_pHybridCentralOrderCB->setItemText(1, tr("4th"));
    // QLabel recognises the markup and draws it as rich text. The symbol is written as two octal
    // escape bytes because translate() reads its source text as UTF-8, which keeps the source file
    // plain ASCII.
    m_pHybridSigma0T->setText(
        tr("<html><head/><body><p><span style=\" font-family:sans-serif; font-size:14px; color:#222222; "
           "background-color:#ffffff;\">Blending Weight Cutoff \317\203<sub>0</sub></span></p></body></html>"));
    m_pGISShieldT->setText(tr("GIS Shield"));
    m_pGISShieldT->setToolTip(tr("Grid Induced Seperation Shield"));
    m_pGISWallDistanceCB->setText(tr("GIS Wall Distance"));
    m_pGISWallDistanceE->setToolTip(tr("XLES Filter Wall Distance Cutoff"));
    // These fields share one placeholder, which shows only while a field is empty. The field's
    // text() is still an empty string then, not the word Default.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(m_pToleranceE), static_cast<QLineEdit *>(m_pHybridSigma0E),
                            static_cast<QLineEdit *>(m_pGISWallDistanceE),
                            static_cast<QLineEdit *>(m_pChimeraToleranceE)})
        edit->setPlaceholderText(tr("Default"));

    label_5->setText(tr("Chimera Mode"));
    m_pChimeraToleranceT->setText(tr("Chimera Tolerance"));
    m_pChimeraToleranceE->setToolTip(tr("Sets the current zone tolerance for chimera search"));
    m_pMinimizationPriorityT->setText(tr("Minimization Priority"));
    m_pSuitabilityFunctionT->setText(tr("Hole Cutting Suitability Function"));
    m_pSuitabilityFunctionTable->setHorizontalHeaderLabels({tr("Parameter"), tr("Weight")});

    m_pCutByBodiesT->setText(tr("Cut By Bodies"));
    m_pCutByBodiesCB->setItemText(0, tr("No"));
    m_pCutByBodiesCB->setItemText(1, tr("Yes"));
    m_pFilterE->setPlaceholderText(tr("Filter"));
    m_pCutByBodiesTable->setHorizontalHeaderLabels({tr("Select Excluded Bodies")});
    m_pCutByBodiesTable->setToolTip(tr("Drop items to set checked..."));

    m_pInnerInterpCB->setText(tr("Allow Inner Interpolation"));
    m_pFSInterpCB->setText(tr("Allow FS Interpolation"));
    m_pAllowUnhandledInterCB->setText(tr("Allow Unhandled Interpolation"));
    m_pDisableInterpCB->setText(tr("Disable Interpolation"));
    m_pInterpolationPriorityTable->setHorizontalHeaderLabels({tr(" Interpolation Item"), tr("Priority")});
    m_pInterpolationPriorityTable->setToolTip(tr("Drop items to add..."));

    m_pApplySurfaceCutT->setText(tr("Apply Surface.Cut"));
    const char *const cuts[] = {"None", "Far", "Near", "Tight", "Default"};
    // Entry n gets cuts[n], so the order of this array decides what each index means to the user.
    for (int n = 0; n < 5; ++n)
        m_pApplySurfaceCutCB->setItemText(n, tr(cuts[n]));
    m_pSurfaceCutTree->setHeaderLabels({tr("Excluded Surface.Cut Items")});

    m_pMultigridLevelT->setText(tr("Multigrid Levels"));
    // Shown in place of the number when the value equals the minimum. At 0 the box reads Default,
    // while value() still returns 0.
    m_pMultigridLevelE->setSpecialValueText(tr("Default"));
    m_pMultigridDampT->setText(tr("Enable Damping"));
    m_pMultigridDampCB->setItemText(0, tr("No"));
    m_pMultigridDampCB->setItemText(1, tr("Yes"));
    m_pMultigridDampCB->setItemText(2, tr("Default"));
    label->setText(tr("Perform Coarse In Levels"));
    m_pMultigridTable->setHorizontalHeaderLabels({tr("I"), tr("J"), tr("K")});

    label_2->setText(tr("Zonal Turbulence"));
    label_3->setText(tr("SGS Length"));
    label_4->setText(tr("Grid Length Scale"));
    m_pFkMethodT->setText(tr("<html><head/><body><p>f<sub>K</sub> Method</p></body></html>"));
    m_pFkValueT->setText(tr("<html><head/><body><p>f<sub>K</sub> Value</p></body></html>"));
    // This placeholder differs from the shared Default of the other number fields, which is why
    // the field is not in the loop above.
    m_pFkValueE->setPlaceholderText(tr("0"));

    m_pCropDirectionT->setText(tr("Crop Direction"));
    m_pCropDirectionICB->setText(tr("I"));
    m_pCropDirectionJCB->setText(tr("J"));
    m_pCropDirectionKCB->setText(tr("K"));
    m_pCropLimitT->setText(tr("Crop Limit"));

    m_pGridPathT->setText(tr("Grid path"));
    m_pChangeGridT->setText(tr("Change zones' grid..."));
    m_pChangeGridB->setToolTip(tr("Change the current zones' grid"));
    m_pChangeCollarT->setText(tr("Change collar definition..."));
    m_pChangeCollarB->setToolTip(tr("Change the collar definitions"));
    m_pConvertCollarT->setText(tr("Convert to regular zone..."));
    m_pConvertCollarB->setToolTip(tr("Convert collar zone to regular zone"));
    m_pCopyDataT->setText(tr("Copy data from zone..."));
    m_pCopyDataB->setToolTip(tr("Copy data from other zone to current zone"));
    m_pCloseB->setText(tr("Close"));
}
