// The Fenro input file as a whole: the header and the parallel section,
// then the solver record's section and the blocks. The text is built first
// and handed to the stream only when nothing was refused.

#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"

#include "modules/dorva/model/dorvainputtext.h"
#include "modules/solverfiles/model/inputheader.h"
#include "modules/solverfiles/model/tablepoints.h"

#include <QTextStream>

bool CFenroSimulation::WriteInputFile(QTextStream &stream, QString *error) const
{
    CDorvaInputCheck check(QStringLiteral("Fenro input file"));
    // The name goes into the file header, so it is checked before any text is built.
    if (!check.AcceptText(GetName(), QStringLiteral("the simulation name"))) {
        if (error)
            *error = check.Error();
        return false;
    }
    QString text = SolverInputFileHeader(GetName(), InputFileCreationTime());
    text += DorvaInputBanner(QStringLiteral("Parallel"));
    // Method 0 means one thread, whatever Run.ThreadPerRank holds. With another method and 4
    // threads per rank, both "-threads" and "-parts" get 4.
    const qint64 threads = GetInt64(QStringLiteral("Run.ParallelMethod"), 0) == 0
                               ? 1
                               : GetInt64(QStringLiteral("Run.ThreadPerRank"), 1);
    text += QStringLiteral("--parallel\n\t-all.ranks -threads %1\n\t-parts %1\n").arg(threads);

    // Appends to the text built so far, so text is left alone until body is flushed.
    QTextStream body(&text);
    if (!m_solver.WriteInputSection(body, error))
        return false;
    // The solver section comes first, then the blocks in item order. An item that is not a Fenro
    // block is skipped, while a refusal by one block ends the whole write.
    for (const CItem *item : GetItemsOfKind(kBlockKind)) {
        const auto *block = dynamic_cast<const CFenroUnsBlock *>(item);
        if (block && !block->WriteInputSection(body, error))
            return false;
    }
    body.flush();
    stream << text;
    stream.flush();
    return true;
}

QStringList CFenroSimulation::LeftOutBCNames(const CUnsBlock &block) const
{
    // A block of another class gives an empty list.
    const auto *fenroBlock = dynamic_cast<const CFenroUnsBlock *>(&block);
    return fenroBlock ? fenroBlock->LeftOutBCNames() : QStringList();
}

QStringList CFenroSimulation::RayTablesWithoutPoints() const
{
    // The leading colons are needed: without them the name would find this method, which takes no
    // arguments, instead of the free function.
    return ::RayTablesWithoutPoints(m_solver, QStringLiteral("Table"));
}

QString CFenroSimulation::InputFileName() const
{
    return QStringLiteral("fenro_input");
}
