// The Dorva input file as a whole: the header and the parallel section,
// then the solver record's sections and the blocks.

#include "modules/dorva/dorvablockinput.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/dorvainputtext.h"
#include "modules/solverfiles/model/inputheader.h"
#include "modules/solverfiles/model/tablepoints.h"
#include "modules/unstructured/unsblock.h"

#include <QTextStream>

namespace
{
QString InputFileHeader(const QString &simulationName, const QDateTime &created)
{
    QString out = SolverInputFileHeader(simulationName, created);
    // PATH is defined first because the other definitions build on it.
    out += QStringLiteral("\n"
                          "--def PATH ./\n"
                          "--def PATHPLOT $PATH/plot\n"
                          "--def PATHLOG $PATH/log\n"
                          "--def PATHTABLE $PATH/table\n"
                          "--def PATHSAVE $PATH/save\n");
    return out;
}
} // namespace

bool CDorvaSimulation::WriteInputFile(QTextStream &stream, QString *error) const
{
    CDorvaInputCheck check;
    // The name goes into the header, so it is checked before any text is built.
    if (!check.AcceptText(GetName(), QStringLiteral("the simulation name"))) {
        if (error)
            *error = check.Error();
        return false;
    }
    const QDateTime created = InputFileCreationTime();
    QString text = InputFileHeader(GetName(), created);

    text += DorvaInputBanner(QStringLiteral("Parallel"));
    text += QStringLiteral("--parallel\n");
    // Method 0, also the default, forces one thread whatever Run.ThreadPerRank holds. With another
    // method and 8 threads per rank, both the thread count and the number of parts become 8.
    const qint64 threads = GetInt64(QStringLiteral("Run.ParallelMethod"), 0) == 0
                               ? 1
                               : GetInt64(QStringLiteral("Run.ThreadPerRank"), 1);
    text += QStringLiteral("\t-all.ranks -threads %1\n").arg(threads);
    text += QStringLiteral("\t-parts %1\n").arg(threads);

    // The solver sections and the blocks are collected apart from the stream, since either can
    // still refuse; the stream gets its first character only after all have succeeded.
    QString rest;
    QTextStream body(&rest);
    if (!m_solver.WriteInputSections(body, error))
        return false;
    for (const CItem *item : GetItemsOfKind(kBlockKind)) {
        const auto *block = dynamic_cast<const CUnsBlock *>(item);
        // Items that are not unstructured blocks are passed over, while a refusal by one block
        // ends the whole write.
        if (block && !CDorvaBlockInput(*block).WriteInputSection(body, error))
            return false;
    }
    body.flush();
    stream << text << rest;
    stream.flush();
    return true;
}

QStringList CDorvaSimulation::LeftOutBCNames(const CUnsBlock &block) const
{
    return CDorvaBlockInput(block).LeftOutBCNames();
}

QStringList CDorvaSimulation::RayTablesWithoutPoints() const
{
    // The leading :: selects the free function; without it the name would find this member, which
    // takes no arguments.
    return ::RayTablesWithoutPoints(m_solver, QStringLiteral("Table"));
}

QString CDorvaSimulation::InputFileName() const
{
    return QStringLiteral("dorva_input");
}
