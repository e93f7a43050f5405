#pragma once
// Modules: the interface every solver or file-format module implements, the
// bookkeeping base that owns a module's menus, toolbars and actions, and the
// plain module that has no user interface of its own.

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class CPreferences;
class ISimulation;
class QAction;
class QApplication;
class QDockWidget;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

// What the main window, the managers and the batch entry ask of a module.
// Simulation and viewer ids are 64-bit; selectable-type masks are 64-bit sets
// of bits.
class IModuleInterface
{
public:
    virtual ~IModuleInterface() = default;

    // The first set-up step, run by the main window before any module's
    // Initialize; nothing by default.
    virtual void SetUp() {}
    virtual void Initialize() = 0;
    virtual int GetId() const = 0;
    virtual QString GetName() const = 0;
    virtual void HideUi() = 0;
    virtual void ShowUi(qint64 simulationId) = 0;

    virtual bool HasPreferencesPage() const = 0;
    // A new page widget filled from the record; the caller owns it.
    virtual QWidget *CreatePreferencesPage(CPreferences *preferences) = 0;
    // False stops the dialog from applying.
    virtual bool ValidatePreferencesPage(QWidget *page) = 0;
    virtual void StorePreferencesPage(CPreferences *preferences, QWidget *page) = 0;

    // The batch entry; its result is the process exit code.
    virtual int RunCommandLine(QApplication &application, int argc, char **argv) = 0;

    virtual bool CanCreateSimulation() const = 0;
    virtual qint64 NewSimulation() = 0;
    virtual bool CanSaveSimulation(qint64 simulationId) const = 0;
    virtual bool CanSaveSimulationAs(qint64 simulationId) const = 0;
    virtual bool SaveSimulation(const QString &path, qint64 simulationId) = 0;
    virtual bool HandlesSimulationFiles() const = 0;
    virtual qint64 OpenSimulation(const QString &path, qint64 viewerId) = 0;
    virtual bool CanAnalyze() const = 0;
    virtual qint64 OpenSolutionDirectory(const QString &directory, qint64 viewerId) = 0;
    // Reopens a simulation from its data reference into the viewer (-1: the
    // active one); the new simulation id, -1 when it cannot.
    virtual qint64 OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId) = 0;
    // The files a data reference needs to reopen its simulation, absolute:
    // by default the simulation file its head names (none when never saved).
    virtual QStringList GetReferencedFiles(const QByteArray &reference) const;
    // The reference with the files it names moved (each key of moved to its
    // value); by default the simulation file of its head.
    virtual QByteArray RelocateReference(const QByteArray &reference, const QHash<QString, QString> &moved) const;
    virtual bool HasSimulationActions(qint64 simulationId) const = 0;
    // Refreshes the simulation's results, offering the transient-data
    // choices first where it has several time steps; false when it has none.
    virtual bool CreateTransientDataMenu(qint64 simulationId) = 0;

    virtual QVector<QMenu *> GetMenus() const = 0;
    virtual QVector<QToolBar *> GetToolBars() const = 0;
    virtual QVector<QAction *> GetToolBarToggleActions() const = 0;
    virtual QVector<int> GetToolBarAreas() const = 0;
    virtual QVector<QDockWidget *> GetDocks() const = 0;
    virtual QVector<QAction *> GetImportActions() const = 0;
    virtual QVector<QAction *> GetExportActions() const = 0;

    // Index of the single set bit of mask; -1 when mask is not a power of two.
    virtual int GetBitIndex(qint64 mask) const = 0;

    virtual void UpdateActions(qint64 viewerId, qint64 simulationId) = 0;
    virtual void FillContextMenu(QMenu *menu, qint64 simulationId) = 0;
    virtual QList<QAction *> GetMaskActions() const = 0;
    virtual QList<QAction *> GetSimulationMaskActions(qint64 simulationId) const = 0;
    virtual QVector<qint64> GetCategoryMasks(qint64 simulationId) const = 0;
    virtual bool IsGroupedCategory(qint64 mask) const = 0;
    virtual QString GetCategoryName(qint64 mask) const = 0;
    virtual QString GetItemTypeText(int itemKind) const = 0;
    virtual QIcon GetCategoryIcon(qint64 mask) const = 0;
    // Sum of 2^i over the mask actions i that apply to the simulation and are checked.
    virtual qint64 GetDefaultMask(qint64 simulationId) const = 0;
    // The masks of the kinds a coordinate surface may cut in the simulation;
    // none unless the module offers some.
    virtual QVector<qint64> GetIntersectionKinds(qint64 simulationId) const
    {
        Q_UNUSED(simulationId)
        return QVector<qint64>();
    }
};

// Id, name and the user-interface objects a module creates, with the answers
// of a module that supports nothing. The module owns its actions; toolbars
// and docks pass to the main window when it adds them, so the module keeps
// them guarded: one the window has deleted is left out of the lists.
class CModuleInterface : public IModuleInterface
{
public:
    CModuleInterface(int id, const QString &name);
    ~CModuleInterface() override;

    CModuleInterface(const CModuleInterface &) = delete;
    CModuleInterface &operator=(const CModuleInterface &) = delete;

    void Initialize() override;
    int GetId() const override;
    QString GetName() const override;
    void HideUi() override;

    bool HasPreferencesPage() const override;
    QWidget *CreatePreferencesPage(CPreferences *preferences) override;
    bool ValidatePreferencesPage(QWidget *page) override;
    void StorePreferencesPage(CPreferences *preferences, QWidget *page) override;

    int RunCommandLine(QApplication &application, int argc, char **argv) override;

    bool CanCreateSimulation() const override;
    qint64 NewSimulation() override;
    bool CanSaveSimulation(qint64 simulationId) const override;
    bool CanSaveSimulationAs(qint64 simulationId) const override;
    bool SaveSimulation(const QString &path, qint64 simulationId) override;
    bool HandlesSimulationFiles() const override;
    qint64 OpenSimulation(const QString &path, qint64 viewerId) override;
    bool CanAnalyze() const override;
    qint64 OpenSolutionDirectory(const QString &directory, qint64 viewerId) override;
    qint64 OpenSimulationFromBytes(const QByteArray &bytes, qint64 viewerId) override;
    bool HasSimulationActions(qint64 simulationId) const override;
    bool CreateTransientDataMenu(qint64 simulationId) override;

    QVector<QMenu *> GetMenus() const override;
    QVector<QToolBar *> GetToolBars() const override;
    QVector<QAction *> GetToolBarToggleActions() const override;
    QVector<int> GetToolBarAreas() const override;
    QVector<QDockWidget *> GetDocks() const override;
    QVector<QAction *> GetImportActions() const override;
    QVector<QAction *> GetExportActions() const override;

    int GetBitIndex(qint64 mask) const override;

    bool IsGroupedCategory(qint64 mask) const override;
    qint64 GetDefaultMask(qint64 simulationId) const override;

    // Redraws the viewer and its controls.
    virtual void UpdateViewer(qint64 viewerId);
    // The main window's active viewer and its active simulation; -1 without
    // a main window.
    virtual qint64 GetActiveViewerId() const;
    virtual qint64 GetActiveSimulationId() const;
    // The open simulation under the active simulation id; null when none.
    virtual ISimulation *GetActiveSimulation() const;

protected:
    // Empties the per-file caches of grid and solution data, so that a
    // simulation opened or reloaded next reads its files afresh.
    void ClearDataCaches();
    // A new action appended to the module's actions; the tool tip falls back
    // to the text.
    QAction *CreateAction(const QString &iconPath, const QString &text, const QString &toolTip);
    // A new parentless menu appended to the module's menus.
    QMenu *CreateMenu(const QString &title);
    // A new parentless tool button; the module places it itself.
    QToolButton *CreateToolButton();
    // A new toolbar at area (a Qt::ToolBarArea) with a checkable toggle
    // action that shows and hides it and follows its visibility.
    QToolBar *CreateToolBar(const QString &title, int area, const QString &toggleText);

    QVector<QPointer<QDockWidget>> m_docks;
    QVector<QAction *> m_importActions;
    QVector<QAction *> m_exportActions;

private:
    int m_id;
    QString m_name;
    QVector<QMenu *> m_menus;
    QVector<QPointer<QToolBar>> m_toolBars;
    QVector<int> m_toolBarAreas;
    QVector<QAction *> m_toggleActions;
    QVector<QAction *> m_actions;
};

// A module with its id and name and no user interface, mask actions or
// categories of its own.
class CPlainModule : public CModuleInterface
{
public:
    CPlainModule(int id, const QString &name);

    void ShowUi(qint64 simulationId) override;
    void UpdateActions(qint64 viewerId, qint64 simulationId) override;
    void FillContextMenu(QMenu *menu, qint64 simulationId) override;
    QList<QAction *> GetMaskActions() const override;
    QList<QAction *> GetSimulationMaskActions(qint64 simulationId) const override;
    QVector<qint64> GetCategoryMasks(qint64 simulationId) const override;
    QString GetCategoryName(qint64 mask) const override;
    QString GetItemTypeText(int itemKind) const override;
    QIcon GetCategoryIcon(qint64 mask) const override;
};
