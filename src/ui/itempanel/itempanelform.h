#pragma once
// The widgets of the item panel, laid out in code: the actions row, the view
// switch, the filter and the stack of the category and hierarchy trees.

class CTreeWidget;
class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

class CItemPanelForm
{
public:
    // Builds the widgets as children of panel; the panel owns them.
    void SetupUi(QWidget *panel);

    QAction *actionCategory_View = nullptr;
    QAction *actionHierarchy_View = nullptr;
    QGridLayout *gridLayout = nullptr;
    QWidget *m_pSimulationActionsRow = nullptr;
    QLabel *m_pRefreshSimulationT = nullptr;
    QPushButton *m_pRefreshSimulationB = nullptr;
    QLabel *m_pDispFilesT = nullptr;
    QPushButton *m_pDispFilesB = nullptr;
    QLabel *label = nullptr;
    QRadioButton *m_pCategoryViewCB = nullptr;
    QRadioButton *m_pHierarchyViewCB = nullptr;
    QLineEdit *m_pFilterE = nullptr;
    QStackedWidget *m_pTreeStack = nullptr;
    QWidget *m_pCategoryPage = nullptr;
    QWidget *m_pHierarchyPage = nullptr;
    CTreeWidget *m_pCategoryTreeList = nullptr;
    CTreeWidget *m_pHierarchyTreeList = nullptr;
};
