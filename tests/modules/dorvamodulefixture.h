#pragma once
// What the Dorva module tests share: a Dorva simulation with a scripted
// step count, a Dorva module whose result-folder and reload operations are
// scripted and noted, a module that keeps the framework's own kind list, and
// the environment of the module tests.

#include "plot3dmodulefixture.h"

#include "modules/dorva/dorvamodule.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/unstructured/unstructuredselection.h"

#include <QMenu>
#include <QToolBar>
#include <QStringList>

// A Dorva simulation whose step count the test sets.
class CStepsDorvaSimulation : public CDorvaSimulation
{
public:
    explicit CStepsDorvaSimulation(qint64 moduleId) : CDorvaSimulation(moduleId) {}
    qint64 GetTimeStepCount() const override { return steps; }
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override
    {
        Q_UNUSED(viewerId)
        calls->append(QStringLiteral("load %1 %2").arg(path).arg(GetChangeDepth()));
        return true;
    }
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override
    {
        calls->append(QStringLiteral("display %1").arg(viewerId));
        return CDorvaSimulation::ReadDisplayState(bytes, viewerId, version);
    }
    void RefreshItems() override
    {
        calls->append(QStringLiteral("refresh items"));
        CDorvaSimulation::RefreshItems();
    }

    qint64 steps = 0;
    QStringList *calls = nullptr;
};

// The Dorva module with the folder choice and the reads scripted.
class CScriptedDorvaModule : public CDorvaModule
{
public:
    using CDorvaModule::GetSimulationOrigin;

    ISimulation *CreateSimulation() override
    {
        lastMade = new CStepsDorvaSimulation(GetId());
        lastMade->steps = steps;
        lastMade->calls = &calls;
        return lastMade;
    }
    bool ChooseResultFolder(ISimulation *) override
    {
        calls.append(QStringLiteral("choose folder"));
        return folderChosen;
    }
    bool ReloadResults(ISimulation *) override
    {
        calls.append(QStringLiteral("reload results"));
        return readable;
    }
    bool ReloadAllData(ISimulation *) override
    {
        calls.append(QStringLiteral("reload all"));
        return true;
    }
    bool LoadAdditionalTransientData(ISimulation *) override
    {
        calls.append(QStringLiteral("load new steps"));
        return true;
    }

    qint64 steps = 1;
    bool folderChosen = true;
    bool readable = true;
    QStringList calls;
    CStepsDorvaSimulation *lastMade = nullptr;
};

// A post-processing module on the framework alone: no logs, the
// framework's own offered toggles.
class CFrameworkOnlyModule : public CUnstructuredModule
{
public:
    CFrameworkOnlyModule() : CUnstructuredModule(8, QStringLiteral("Framework")) {}
    // No main window takes its menus and toolbars: they go with it.
    ~CFrameworkOnlyModule() override
    {
        qDeleteAll(GetMenus());
        qDeleteAll(GetToolBars());
    }

protected:
    ISimulation *CreateSimulation() override { return new CDorvaSimulation(GetId()); }
    void SetSimulationOrigin(ISimulation *, qint64) override {}
    qint64 GetSimulationOrigin(const ISimulation *) const override { return 0; }
    qint64 GetSetupOrigin() const override { return 0; }
    qint64 GetResultOrigin() const override { return 2; }
    double GetSimulationFormatVersion() const override { return 1.0; }
    double GetDisplayFormatVersion() const override { return 1.0; }
    void LoadModuleResources() override {}
    void CreateDocks() override {}
    qint64 CreateCoordinateSurface(ISimulation *, qint64, bool) override { return -1; }
    qint64 CreateISOSurface(ISimulation *, qint64, bool) override { return -1; }
    qint64 CreateExtremePoint(ISimulation *, qint64, bool) override { return -1; }
    qint64 CreateStreamline(ISimulation *, qint64, bool) override { return -1; }
    bool ImportCgns(ISimulation *) override { return false; }
    bool ReloadResults(ISimulation *) override { return false; }
    bool ReloadAllData(ISimulation *) override { return false; }
    bool LoadAdditionalTransientData(ISimulation *) override { return false; }
    bool ChooseResultFolder(ISimulation *) override { return false; }
    qint64 GetBlockKindBit() const override { return 1; }
    qint64 GetBCKindBit() const override { return 2; }
    qint64 GetCoordinateSurfaceKindBit() const override { return 4; }
    qint64 GetISOSurfaceKindBit() const override { return 8; }
    qint64 GetExtremePointKindBit() const override { return 16; }
    qint64 GetStreamlineKindBit() const override { return 64; }
    int GetBlockItemKind() const override { return 0; }
};
