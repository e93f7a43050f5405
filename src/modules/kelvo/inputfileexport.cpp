// The Kelvo input file as a whole: its name or names, the header, the solver
// part, the integrators, the geometry items and the forcings in their order,
// every item under a name of its own. The text is built in memory and
// replaces the file only once it is whole.

#include "core/debuglog.h"
#include "core/prompt.h"
#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/kelvopreferences.h"
#include "modules/kelvo/model/inputlineformat.h"
#include "modules/kelvo/solversection.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace
{
const char kExportProgram[] = "VORNA";
const char kExportVersion[] = "2026.2.0-0";
const char kExportFormatVersion[] = "1.30";
const QString kExportTitle = QStringLiteral("Export Input File");
const QString kWriteFileTitle = QStringLiteral("Write File");

// The kinds of an export, in the order the file lists them.
const qint64 kExportKinds[] = {CKelvoItem::kZoneKind,      CKelvoItem::kPhantomKind,    CKelvoItem::kBodyKind,
                               CKelvoItem::kFormationKind, CKelvoItem::kForcingKind,    CKelvoItem::kIntegratorKind,
                               CKelvoItem::kVertexKind};

// The file a mode writes for path: the path itself for a combined file.
QString ExportFileName(const QString &path, int mode)
{
    if (mode == InputSectionMode_Combined)
        return path;
    return path + (mode == InputSectionMode_Solver ? QStringLiteral("_solver") : QStringLiteral("_geometry"));
}

void ExportInformation(const CDataPack *record, const QString &text)
{
    SPromptMessage message;
    message.icon = PromptIcon_Information;
    message.title = kExportTitle;
    message.text = text;
    Prompt::Message(record, message);
}

// The blocks the solver gets with nothing in them: a body without a zone,
// an integrator without a region. The file keeps them; the user is told.
QStringList EmptyInputBlocks(const QList<CKelvoItem *> &items, const QVector<qint64> &excludedIds)
{
    QStringList empty;
    for (const CKelvoItem *item : items) {
        if (excludedIds.contains(item->GetItemId()))
            continue;
        const auto *body = dynamic_cast<const CBody *>(item);
        const auto *integrator = dynamic_cast<const CIntegrator *>(item);
        if (body && item->GetKind() == CKelvoItem::kBodyKind && !body->HasWrittenZone(excludedIds))
            empty.append(QObject::tr("body \"%1\" has no zone").arg(item->GetFullName()));
        else if (integrator && item->GetKind() == CKelvoItem::kIntegratorKind && integrator->WritesNoRegion())
            empty.append(QObject::tr("integrator \"%1\" has no subject").arg(item->GetFullName()));
    }
    return empty;
}

// An export gives items the names the solver reads ("_Id2" where names
// clash) and so writes their records; that is no edit of the user's, so a
// simulation saved before the export stays saved.
class CKeptSavedState
{
public:
    explicit CKeptSavedState(ISimulation &simulation)
        : m_simulation(simulation), m_saved(simulation.GetSavedBytes() == simulation.Save())
    {
    }
    ~CKeptSavedState()
    {
        if (m_saved)
            m_simulation.SetSavedBytes(m_simulation.Save());
    }
    CKeptSavedState(const CKeptSavedState &) = delete;
    CKeptSavedState &operator=(const CKeptSavedState &) = delete;

private:
    ISimulation &m_simulation;
    const bool m_saved;
};

void WarnOfEmptyBlocks(const CDataPack *record, const QString &fileName, const QStringList &empty)
{
    if (empty.isEmpty())
        return;
    SPromptMessage message;
    message.icon = PromptIcon_Warning;
    message.title = kExportTitle;
    message.text = QObject::tr("The input file %1 hands the solver empty blocks:\n%2")
                       .arg(fileName, empty.join(QLatin1Char('\n')));
    Prompt::Message(record, message);
}
} // namespace

QList<CKelvoItem *> CKelvoSimulation::GetInputFileItems() const
{
    QList<CKelvoItem *> items;
    for (qint64 kind : kExportKinds) {
        for (CItem *item : GetItemsOfKind(kind)) {
            if (auto *kelvoItem = dynamic_cast<CKelvoItem *>(item))
                items.append(kelvoItem);
        }
    }
    return items;
}

void CKelvoSimulation::MakeUniqueSolverNames(const QVector<qint64> &excludedIds)
{
    QSet<QString> taken;
    for (CKelvoItem *item : GetInputFileItems()) {
        if (excludedIds.contains(item->GetItemId()))
            continue;
        item->SetAppendedId(-1);
        QString name = item->GetSolverName(-1);
        for (qint64 appended = 2; taken.contains(name); ++appended) {
            item->SetAppendedId(appended);
            name = item->GetSolverName(-1);
        }
        taken.insert(name);
    }
}

bool CKelvoSimulation::ExportInputFile(const QString &path, int mode, const QVector<qint64> &excludedIds,
                                       bool noSplit, bool showMessage)
{
    if (path.isEmpty())
        return false;
    const CKeptSavedState keptSavedState(*this);
    if (mode == InputSectionMode_Combined && !noSplit && IsSplitInputFile()) {
        const bool written = ExportInputFile(path, InputSectionMode_Solver, {}, false, true)
                             && ExportInputFile(path, InputSectionMode_Geometry, {}, false, true);
        // Where the two files went, which need not be the simulation's own
        // directory (a new simulation has none).
        if (written && showMessage) {
            ExportInformation(this, QObject::tr("The input file was exported successfully in directory %1 as %2 "
                                                "and %3")
                                        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
                                             QFileInfo(ExportFileName(path, InputSectionMode_Solver)).fileName(),
                                             QFileInfo(ExportFileName(path, InputSectionMode_Geometry)).fileName()));
        }
        return written;
    }

    UpdateZoneCrops();

    const QString fileName = ExportFileName(path, mode);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Prompt::Critical(this, kWriteFileTitle,
                         QObject::tr("Failed to open input file %1 for writing").arg(fileName));
        return false;
    }
    const auto refuse = [this, &fileName](const QString &why) {
        Prompt::Critical(this, kWriteFileTitle,
                         QObject::tr("The input file %1 was not written: %2").arg(fileName, why));
        return false;
    };

    QString text;
    QTextStream out(&text);
    const QDateTime now = m_exportClock ? m_exportClock() : QDateTime::currentDateTime();
    QString simulationName = GetName();
    simulationName.remove(QLatin1Char('-'));
    out << "#\t " << kExportProgram << " Version " << kExportVersion << "\n";
    out << "#\t Created on "
        << QStringLiteral("%1 %2").arg(now.toString(QStringLiteral("dd.MM.yy")), now.toString(QStringLiteral("hh:mm")))
        << "\n";
    out << "#\t Simulation Name: " << InputCommentText(simulationName) << "\n";
    out << "#\t -vorna " << kExportFormatVersion << "\n";

    QString solverError;
    const QString directory = QFileInfo(fileName).path();
    // A mode the export does not know writes what a combined file holds.
    const qint64 solverMode =
        mode == InputSectionMode_Geometry || mode == InputSectionMode_Solver ? mode : qint64(InputSectionMode_Combined);
    if (!WriteInputSection(GetSolver(), out, excludedIds, solverMode, directory, &solverError)) {
        // An unregistered simulation has no cause to name; the file stays.
        if (solverError.isEmpty())
            return false;
        return refuse(solverError);
    }

    if (mode != InputSectionMode_Solver) {
        SetItemNumber(CKelvoItem::kBodyKind, 1001);
        SetItemNumber(CKelvoItem::kPhantomKind, 2001);
        SetItemNumber(CKelvoItem::kZoneKind, 3001);

        CDebugLog::Instance()->Log(QStringLiteral("Start Exporting Geometry Data - Get Unique Names"), 2, true, true);
        MakeUniqueSolverNames(excludedIds);
        CDebugLog::Instance()->Log(QStringLiteral("Start Exporting Solver Data - OUTPUT FILES"), 2, true, true);

        const QList<CKelvoItem *> items = GetInputFileItems();
        out << "\n"
            << "#----------------------#\n"
            << "#     Integrators     #\n"
            << "#----------------------#\n"
            << "\n";
        for (CKelvoItem *item : items) {
            if (item->GetKind() == CKelvoItem::kIntegratorKind && item->WriteInputSection(out, excludedIds))
                out << "\n";
        }

        out << "\n\n"
            << "############################################\n"
            << "#           Geometry Section               #\n"
            << "############################################\n"
            << "\n\n";
        QStringList cutBlocks;
        for (CKelvoItem *item : items) {
            const qint64 kind = item->GetKind();
            if (kind == CKelvoItem::kIntegratorKind)
                continue;
            if (kind == CKelvoItem::kForcingKind)
                continue;
            if (excludedIds.contains(item->GetItemId()))
                continue;
            if (item->GetParentId() != -1 && kind != CKelvoItem::kFormationKind)
                continue;
            // A block cut short by a refusing writer must not reach the solver.
            if (!item->WriteInputSection(out, excludedIds))
                cutBlocks.append(item->GetFullName());
            out << "\n";
        }
        // Highest priority first, down to 0; a negative one is not written.
        // Only the priorities present are visited, however high they go.
        QVector<qint64> priorities;
        for (const CKelvoItem *item : items) {
            const auto *forcing = dynamic_cast<const CForcing *>(item);
            if (forcing && item->GetKind() == CKelvoItem::kForcingKind && forcing->GetPriority() >= 0
                && !priorities.contains(forcing->GetPriority()))
                priorities.append(forcing->GetPriority());
        }
        std::sort(priorities.begin(), priorities.end(), std::greater<qint64>());
        for (qint64 priority : qAsConst(priorities)) {
            for (CKelvoItem *item : items) {
                const auto *forcing = dynamic_cast<const CForcing *>(item);
                if (!forcing || item->GetKind() != CKelvoItem::kForcingKind || forcing->GetPriority() != priority)
                    continue;
                if (item->WriteInputSection(out, excludedIds))
                    out << "\n";
            }
        }
        if (!cutBlocks.isEmpty())
            return refuse(QObject::tr("the block of %1 could not be written whole (the debug log names the "
                                      "setting)")
                              .arg(InputCommentText(cutBlocks.join(QStringLiteral(", ")))));
    }

    out.flush();
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return refuse(file.errorString());

    if (mode != InputSectionMode_Solver)
        WarnOfEmptyBlocks(this, fileName, EmptyInputBlocks(GetInputFileItems(), excludedIds));
    if (mode == InputSectionMode_Combined && showMessage)
        ExportInformation(this, QObject::tr("The input file was exported successfully %1").arg(fileName));
    return SetGroupOwnership(fileName, GetOSGroup());
}
