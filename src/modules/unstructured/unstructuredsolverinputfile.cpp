// The export of an unstructured solver simulation's input file to disk.

#include "modules/unstructured/unstructuredsolversimulation.h"

#include "core/filequestion.h"
#include "core/prompt.h"
#include "modules/unstructured/unsblock.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

namespace
{
// A free function has no tr(), so the context is named here. It has to stay the same string as the
// translation files use, or the texts fall back to the source language.
QString InputExportText(const char *text)
{
    return QCoreApplication::translate("CUnstructuredSolverSimulation", text);
}

// What the written file holds that the solver will not take as meant; the
// file is written all the same.
void WarnAboutInputFile(const CDataPack *record, const QString &text)
{
    Prompt::Warning(record, InputExportText("Export Input File"), text);
}
} // namespace

bool CUnstructuredSolverSimulation::ExportInputFile(const QString &path, bool showMessage)
{
    // A path from the caller wins. Without one the file goes into the stored "Directory", and the
    // user is asked only when that is empty too.
    QString target = path;
    const QString directory = GetString(QStringLiteral("Directory"), QString());
    if (target.isEmpty() && directory.isEmpty()) {
        SPromptFiles request;
        request.mode = PromptFile_Save;
        request.title = InputExportText("Export Input File Name");
        target = FileQuestion::AskOne(this, request);
        if (target.isEmpty())
            return false;
    }
    // With the directory "/data/a" and the file name "in.txt" this gives "/data/a/in.txt". The
    // three-argument arg() fills all places in one pass, so a "%1" inside the directory is not
    // replaced again.
    if (target.isEmpty())
        target = QStringLiteral("%1%2%3").arg(directory, QDir::separator(), InputFileName());

    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // on the way leaves an earlier file whole.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        Prompt::Critical(this, InputExportText("Write File"),
                         InputExportText("Failed to open input file %1 for writing").arg(target));
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString error;
    bool ok = WriteInputFile(stream, &error);
    if (ok) {
        // The stream buffers its text: without the flush, the status would not yet show a failed
        // write and commit() would miss the tail. On a bad status commit() is not called, and the
        // destructor of the file discards the temporary one.
        stream.flush();
        ok = stream.status() == QTextStream::Ok && file.commit();
        if (!ok)
            error = file.errorString();
    } else {
        file.cancelWriting();
    }
    if (!ok) {
        // The old file, if any, is left as it was.
        Prompt::Critical(this, InputExportText("Write File"),
                         Prompt::AboutFile(InputExportText("Failed to write input file"), target, error));
        return false;
    }
    // The file is already in place here. The three checks that follow only warn; none of them
    // changes the result, which stays true.
    const QStringList leftOut = LeftOutBoundaryConditions();
    if (!leftOut.isEmpty()) {
        WarnAboutInputFile(this, InputExportText("The input file %1 leaves out these boundary conditions, whose type "
                                                 "the solver does not know:\n%2")
                                     .arg(target, leftOut.join(QLatin1Char('\n'))));
    }
    const QStringList sameNames = DuplicateBlockNames();
    if (!sameNames.isEmpty()) {
        WarnAboutInputFile(this, InputExportText("The input file %1 has more than one block of each of these names, "
                                                 "which the solver cannot tell apart:\n%2")
                                     .arg(target, sameNames.join(QLatin1Char('\n'))));
    }
    const QStringList pointless = RayTablesWithoutPoints();
    if (!pointless.isEmpty()) {
        WarnAboutInputFile(this, InputExportText("The input file %1 holds these tables of type ray without a point, "
                                                 "so the solver has no ray to write them along:\n%2")
                                     .arg(target, pointless.join(QLatin1Char('\n'))));
    }
    // The flag governs this success box alone; errors and warnings are shown either way.
    // PrepareRunDirectory passes false because a run start needs no such box.
    if (showMessage) {
        SPromptMessage message;
        message.icon = PromptIcon_Information;
        message.title = InputExportText("Export Input File");
        message.text = InputExportText("The input file was exported successfully %1").arg(target);
        Prompt::Message(this, message);
    }
    return true;
}

QStringList CUnstructuredSolverSimulation::LeftOutBoundaryConditions() const
{
    QStringList leftOut;
    for (const CItem *item : GetItemsOfKind(kBlockKind)) {
        // An item of the block kind that is not a CUnsBlock is passed over, since LeftOutBCNames
        // needs the block itself.
        const auto *block = dynamic_cast<const CUnsBlock *>(item);
        if (!block)
            continue;
        for (const QString &name : LeftOutBCNames(*block))
            leftOut.append(QStringLiteral("%1: %2").arg(block->GetNamePart(0), name));
    }
    return leftOut;
}

QStringList CUnstructuredSolverSimulation::LeftOutBCNames(const CUnsBlock &) const
{
    return {};
}

QStringList CUnstructuredSolverSimulation::DuplicateBlockNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const CItem *item : GetItemsOfKind(kBlockKind)) {
        const auto *block = dynamic_cast<const CUnsBlock *>(item);
        if (!block)
            continue;
        const QString name = block->GetNamePart(0);
        // Each repeated name is listed once, in the order in which its first repeat turns up:
        // blocks A, B, A, B, A give A, B. The test must come before the insert, or each first
        // block would count as its own duplicate.
        if (seen.contains(name) && !names.contains(name))
            names.append(name);
        seen.insert(name);
    }
    return names;
}

QStringList CUnstructuredSolverSimulation::RayTablesWithoutPoints() const
{
    return {};
}
