/*
 * Sets up a solver dock on a shown Kelvo simulation and drives its pages without a user.
 * CDockSetUp builds the environment, the simulation, a module for the icons and the dock, then
 * installs a scripted runner; its destructor takes them down in an order that keeps what is still
 * in use alive. The step functions return closures for that runner, to be queued before the action
 * that opens a dialog. CHelpLists swaps process-wide help lists and puts the old ones back, so it
 * has to live as long as the lists are read.
 */
#pragma once
// What the solver dock's page tests share: the dock with its page
// operations reachable, a Kelvo simulation shown in a viewer, the Kelvo
// module registered (for its icons), help lists of the tests' own and
// scripted answers for the parameter picker and the output type dialog.

#include "../kelvofixture.h"

#include "frame/moduleregistry.h"
#include "modules/kelvo/docks/solverdatadock.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/model/helplists.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QDialog>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <array>
#include <memory>

namespace SolverDockOutputFixture
{
inline constexpr qint64 kViewer = 71;

// Adds no behaviour: the using lines only make members that a subclass can reach callable from a
// test.
class CProbe : public CSolverDataDock
{
public:
    using CSolverDataDock::AddLogParameters;
    using CSolverDataDock::AddOutputScopes;
    using CSolverDataDock::CurrentLogFile;
    using CSolverDataDock::CurrentOutputFile;
    using CSolverDataDock::RefreshLogTable;
    using CSolverDataDock::RefreshOutputTable;
};

// The Kelvo module with a plain icon of its own colour per selectable mask:
// the real icons come with the main window's actions.
class CIconModule : public CKelvoModule
{
public:
    QIcon GetCategoryIcon(qint64 mask) const override
    {
        QPixmap pixmap(16, 16);
        // The hue follows from the mask: 1 gives 37, 10 gives 370 % 360 = 10. As 37 and 360 share
        // no factor, two masks get the same hue only when they differ by a multiple of 360. Masks
        // must not be negative, since a hue runs from 0 to 359.
        pixmap.fill(QColor::fromHsv(int((mask * 37) % 360), 255, 255));
        return QIcon(pixmap);
    }
};

// Slot 2 of the four parameter lists for the life of a test.
class CHelpLists
{
public:
    CHelpLists(const QStringList &outputNames, const QStringList &outputDescriptions, const QStringList &logNames,
               const QStringList &logDescriptions)
    {
        // Must stay in the order of kLists, because the loop pairs the two arrays by index.
        const std::array<QStringList, 4> lists = {outputNames, outputDescriptions, logNames, logDescriptions};
        for (size_t n = 0; n < kLists.size(); ++n) {
            // Read before the slot is overwritten; the destructor writes this copy back.
            m_previous[n] = Read(kLists[n]);
            SetHelpList(kLists[n], 2, lists[n]);
        }
    }
    ~CHelpLists()
    {
        for (size_t n = 0; n < kLists.size(); ++n)
            SetHelpList(kLists[n], 2, m_previous[n]);
    }
    // A copy would restore the old lists a second time, and possibly too early.
    CHelpLists(const CHelpLists &) = delete;
    CHelpLists &operator=(const CHelpLists &) = delete;

private:
    static QStringList Read(HelpList_e list)
    {
        switch (list) {
        case HelpList_OutputParameterNames:
            return GetOutputParameterNames(2);
        case HelpList_OutputParameterDescriptions:
            return GetOutputParameterDescriptions(2);
        case HelpList_LogParameterNames:
            return GetLogParameterNames(2);
        // Serves the fourth entry of kLists, the log descriptions. A further list in kLists needs
        // a case of its own, or its saved text would be the wrong one.
        default:
            return GetLogParameterDescriptions(2);
        }
    }
    static constexpr std::array<HelpList_e, 4> kLists = {HelpList_OutputParameterNames,
                                                         HelpList_OutputParameterDescriptions,
                                                         HelpList_LogParameterNames,
                                                         HelpList_LogParameterDescriptions};
    std::array<QStringList, 4> m_previous;
};

// The whole set-up: environment, shown simulation, module and dock.
class CDockSetUp
{
public:
    CDockSetUp()
    {
        InitializeUiResources();
        environment = std::make_unique<KelvoFixture::CEnvironment>(false);
        simulation = new CTestKelvoSimulation;
        shown = std::make_unique<KelvoFixture::CShown>(simulation, QList<qint64>{kViewer});
        // Adds a module only when none with this id is registered. The member stays null
        // otherwise, and the destructor then leaves the registry as it is. This comes before the
        // dock, which may ask for icons.
        if (!FindModuleById(GetModuleRegistry(), CKelvoSimulation::kKelvoModuleId)) {
            module = new CIconModule;
            GetModuleRegistry().Modules() << module;
        }
        dock = std::make_unique<CProbe>();
        dock->SetSimulation(shown->SimulationId());
        runner = std::make_unique<CScriptedDialogRunner>();
        previousRunner = DialogRunner::Install(runner.get());
    }
    ~CDockSetUp()
    {
        // The previous runner goes back while the scripted one still exists. The dock goes before
        // the simulation it points at, the module after the dock that uses its icons, and the
        // environment last.
        DialogRunner::Install(previousRunner);
        dock.reset();
        shown.reset();
        if (module) {
            GetModuleRegistry().Modules().removeAll(module);
            delete module;
        }
        environment.reset();
    }
    CDockSetUp(const CDockSetUp &) = delete;
    CDockSetUp &operator=(const CDockSetUp &) = delete;

    CSolver &Solver() { return simulation->GetSolver(); }
    IModuleInterface *Module() const { return FindModuleById(GetModuleRegistry(), CKelvoSimulation::kKelvoModuleId); }

    std::unique_ptr<KelvoFixture::CEnvironment> environment;
    CTestKelvoSimulation *simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> shown;
    IModuleInterface *module = nullptr;
    std::unique_ptr<CProbe> dock;
    std::unique_ptr<CScriptedDialogRunner> runner;
    IDialogRunner *previousRunner = nullptr;
};

// A picker step: selects the rows of the list dialog's table and presses OK.
inline CScriptedDialogRunner::DialogStep PickRows(const QVector<int> &rows)
{
    // Holds a copy of the rows, since the step runs later, when the caller's list may be gone.
    return [rows](QDialog &dialog) {
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"));
        if (!table || !ok)
            return int(QDialog::Rejected);
        table->clearSelection();
        // Each row is added to the selection, so {0, 2} ends with both selected; selecting by
        // selectRow could replace the row before.
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ok->click();
        return int(QDialog::Accepted);
    };
}

// An output type step: entire grid or boundaries of a type, then OK.
inline CScriptedDialogRunner::DialogStep ChooseOutputType(bool boundary, int bcType)
{
    return [boundary, bcType](QDialog &dialog) {
        auto *entire = dialog.findChild<QRadioButton *>(QStringLiteral("m_pEntireGridCB"));
        auto *bc = dialog.findChild<QRadioButton *>(QStringLiteral("m_pBCCB"));
        auto *types = dialog.findChild<QComboBox *>(QStringLiteral("m_pBCTypeCB"));
        // Found by its label and not by an object name; without such a button the step gives
        // Rejected.
        QPushButton *ok = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("OK"))
                ok = button;
        }
        if (!entire || !bc || !types || !ok)
            return int(QDialog::Rejected);
        (boundary ? bc : entire)->setChecked(true);
        // Set for the entire grid too, so the dialog returns this type whichever button is
        // checked.
        types->setCurrentIndex(bcType);
        ok->click();
        return int(QDialog::Accepted);
    };
}

inline CScriptedDialogRunner::DialogStep CancelDialog()
{
    return [](QDialog &) { return int(QDialog::Rejected); };
}

// Compares the drawn pixels, as two QIcon objects cannot be compared directly. A null icon equals
// nothing, not even another null one, so two missing icons do not pass.
inline bool SameIcon(const QIcon &a, const QIcon &b)
{
    return !a.isNull() && !b.isNull() && a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}
} // namespace SolverDockOutputFixture
