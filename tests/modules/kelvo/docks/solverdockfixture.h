#pragma once
// What the tests of the solver dock's pages share: the dock offscreen on a
// Kelvo simulation shown through the simulation manager, with the scripted
// prompt service, and the ways a user finishes an edit.

#include "../kelvofixture.h"

#include "modules/kelvo/docks/solverdatadock.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "modules/kelvo/model/solver.h"
#include "ui_solverdatadock.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace SolverDockFixture
{
// The dock with the parts the pages use from inside reachable.
class CProbe : public CSolverDataDock
{
public:
    using CSolverDataDock::FillCFLTable;
    using CSolverDataDock::StoreCutoff;
    // As the refill raises it.
    void SetRefreshing(bool refreshing) { m_refreshing = refreshing; }
};

// The dock pointed at a new Kelvo simulation, for the life of a test case.
class CBench
{
public:
    CBench()
    {
        KelvoOffers::Restore();
        environment = std::make_unique<KelvoFixture::CEnvironment>(false);
        simulation = new CTestKelvoSimulation;
        shown = std::make_unique<KelvoFixture::CShown>(simulation, QList<qint64>{kViewer});
        dock = std::make_unique<CProbe>();
        dock->SetSimulation(shown->SimulationId());
    }
    ~CBench()
    {
        dock.reset();
        shown.reset();
        environment.reset();
    }
    CBench(const CBench &) = delete;
    CBench &operator=(const CBench &) = delete;

    Ui_CSolverDataDock &Form() { return dock->Form(); }
    CSolver &Solver() { return simulation->GetSolver(); }
    int UndoCount() const { return simulation->GetUndoCount(); }
    CScriptedPromptService &Prompts() { return environment->prompt; }

    static constexpr qint64 kViewer = 71;

    std::unique_ptr<KelvoFixture::CEnvironment> environment;
    CTestKelvoSimulation *simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> shown;
    std::unique_ptr<CProbe> dock;
};

// Whether the record holds key, of any of the types the dock writes: a held
// value cannot equal both of two different defaults.
inline bool HasKey(const CDataPack &pack, const QString &key)
{
    return pack.GetDouble(key, -1.5) != -1.5 || pack.GetDouble(key, 2.5) != 2.5 || pack.GetInt64(key, -7) != -7 ||
           pack.GetInt64(key, 8) != 8 || pack.GetBool(key, true) != true || pack.GetBool(key, false) != false ||
           pack.GetString(key, QStringLiteral("a")) != QLatin1String("a") ||
           pack.GetString(key, QStringLiteral("b")) != QLatin1String("b") ||
           pack.GetPointF(key, QPointF(1, 1)) != QPointF(1, 1) || pack.GetPointF(key, QPointF(2, 2)) != QPointF(2, 2) ||
           !(pack.GetDVector3D(key, DVector3D(1, 1, 1)) == DVector3D(1, 1, 1)) ||
           !(pack.GetDVector3D(key, DVector3D(2, 2, 2)) == DVector3D(2, 2, 2));
}

// The user types text and leaves the field.
inline void Finish(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

// The user picks the item with this text; false when the combo has none.
inline bool Choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

// The user clicks a check box into the given state.
inline void ClickTo(QAbstractButton *button, bool checked)
{
    button->setChecked(!checked);
    button->click();
}
} // namespace SolverDockFixture
