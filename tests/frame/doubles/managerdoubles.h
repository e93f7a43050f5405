#pragma once
// Small doubles of the simulation document, selectables, item panels and the
// main window for the manager tests. Each records what is done to it in a
// shared journal.

#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "../../core/plaindoubles.h"
#include "frame/itempanel.h"
#include "frame/mainwindowinterface.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QWidget>

// Being an inline function with a local static, it gives the same list to each source file that
// includes this header. The list outlives a single test, so earlier entries stay until a test
// clears them.
inline QStringList &Journal()
{
    static QStringList journal;
    return journal;
}

class CFakeSelectable : public QObject, public CPlainSelectable
{
public:
    // The id is drawn from NextId before the body runs. Registration waits for the body, when both
    // bases and the fields are ready for calls back from the manager.
    CFakeSelectable(qint64 viewerId, qint64 simulationId, qint64 itemId, qint64 mask = 1, bool registered = true)
        : CPlainSelectable(NextId(), simulationId, viewerId, itemId, mask)
    {
        if (registered)
            CSelectableManager::Instance()->AddSelectable(this);
    }
    ~CFakeSelectable() override
    {
        // m_unregister starts out true whatever `registered` was, so a fake built with
        // registered=false still calls DeleteSelectable here unless SetFlag(false) came first.
        if (m_unregister)
            CSelectableManager::Instance()->DeleteSelectable(this, false);
    }

    static qint64 NextId()
    {
        // Counts from 0 across the fakes and never restarts, so an id depends on how many were
        // made before. Compare with GetSelectableId rather than with a fixed number.
        static qint64 counter = 0;
        return counter++;
    }

    void SetSelected(bool selected) override { m_selected = selected; }
    void InvalidateDrawables() override {}
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override
    {
        // The clone keeps the simulation and mask, gets a fresh id and registers itself by
        // default. Base mask, box, range, variables and reference start from their defaults.
        return new CFakeSelectable(viewerId, m_simulationId, itemId, m_mask);
    }
    qint64 GetBaseMask() const override { return m_baseMask; }
    bool IsSelected() const override { return m_selected; }
    void SetFlag(bool unregister) override { m_unregister = unregister; }
    void DeleteLater() override { deleteLater(); }
    QByteArray SaveDisplayState() const override { return m_reference; }
    // Only compares and restores nothing. With m_reference "a", the bytes "a" are accepted and "b"
    // is refused; empty bytes are refused even when m_reference is empty too.
    bool LoadDisplayState(const QByteArray &bytes) const override { return !bytes.isEmpty() && bytes == m_reference; }
    void GetBoundingBoxMin(DVector3D &lower) const override { lower = m_lower; }
    void GetBoundingBoxMax(DVector3D &upper) const override { upper = m_upper; }
    void GetValueRange(QPair<double, double> &range, bool) const override { range = m_range; }
    void GetVariableIds(QVector<qint64> &ids) const override { ids = m_variables; }
    QVector<qint64> GetAnalyzeDataFilterList() const override { return m_filters; }

    // Separate from the mask given to the constructor, which does not set it.
    qint64 m_baseMask = 0;
    bool m_selected = false;
    bool m_unregister = true;
    QByteArray m_reference;
    DVector3D m_lower;
    DVector3D m_upper;
    QPair<double, double> m_range{0.0, 0.0};
    QVector<qint64> m_variables;
    QVector<qint64> m_filters;
};

// A simulation whose selectables are two fakes per viewer and whose display
// file is "<name>~analyze.disp" in its "Directory", holding its name and
// stamped with a modification time the test chooses.
class CFakeSimulation : public CPlainSimulation
{
public:
    explicit CFakeSimulation(const QString &name, qint64 moduleId = 9) : CPlainSimulation(moduleId)
    {
        // The name is held twice: as the "Name" string and in m_name, which GetName, the journal
        // and the file name use.
        SetString(QStringLiteral("Name"), name, QString());
        m_name = name;
    }
    ~CFakeSimulation() override { Journal().append(QStringLiteral("destroy %1").arg(m_name)); }

    QString GetName() const override { return m_name; }
    void SetDirectory(const QString &directory) { SetString(QStringLiteral("Directory"), directory, QString()); }

    void BuildSelectables(qint64 viewerId, qint64 sourceViewerId) override
    {
        // For a simulation "a", viewer 3 and source viewer 1 this logs "build a 3 1". The source
        // viewer has no other effect.
        Journal().append(QStringLiteral("build %1 %2 %3").arg(m_name).arg(viewerId).arg(sourceViewerId));
        // The pointer is not kept here; the new object is found through the manager it registers
        // with.
        new CFakeSelectable(viewerId, GetSimulationId(), 1);
        new CFakeSelectable(viewerId, GetSimulationId(), 2);
    }
    void RefreshItems() override { Journal().append(QStringLiteral("refresh %1").arg(m_name)); }
    QByteArray WriteDataReference() const override { return m_name.toUtf8(); }
    bool MatchesDataReference(const QByteArray &bytes) const override { return bytes == m_name.toUtf8(); }

    bool WriteDisplayFile(qint64) override
    {
        // Logged before the checks, so a refused write leaves an entry as well.
        Journal().append(QStringLiteral("write %1").arg(m_name));
        const QString directory = GetString(QStringLiteral("Directory"), QString());
        if (directory.isEmpty())
            return false;
        // QFile creates no directories, so a "Directory" that does not exist ends in the false
        // below.
        QFile file(QDir(directory).filePath(m_name + QStringLiteral("~analyze.disp")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(m_name.toUtf8());
            // setFileTime needs an open file, hence the call before QFile closes it on return. A
            // default m_stamp is invalid and skips this.
            if (m_stamp.isValid())
                file.setFileTime(m_stamp, QFileDevice::FileModificationTime);
            return true;
        }
        return false;
    }

    bool ReadDisplayState(const QByteArray &, qint64, double) override { return false; }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }

    QString m_name;
    QDateTime m_stamp;
};

class CFakeItemPanel : public IItemPanel
{
public:
    void Reset() override { Journal().append(QStringLiteral("panel reset")); }
    void UpdateSelection() override { Journal().append(QStringLiteral("panel selection")); }
    void UpdateSelectable(ISelectable *) override {}
    void UpdateRowFont(ISelectable *) override {}
    // Like the real panel, it keeps to its own pair.
    void SlotSelectableCreated(ISelectable *s) override
    {
        if (s->GetViewerId() == GetViewerId() && s->GetSimulationId() == GetSimulationId())
            created.append(s->GetSelectableId());
    }
    // Unlike creations, deletions are recorded whatever the viewer and simulation.
    void SlotSelectableDeleted(ISelectable *s) override { deleted.append(s->GetSelectableId()); }

    QVector<qint64> created;
    QVector<qint64> deleted;
};
