// The "--uns" section of a Fenro block and the "--bc" section of each of its
// boundary conditions. Names and grid paths come from grid and simulation
// files; one that cannot stand inside one line refuses the write, naming the
// item. Everything is collected first, so a refused write leaves the stream
// as it was.

#include "modules/fenro/fenrounsblock.h"

#include "core/documenthost.h"
#include "modules/dorva/model/dorvainputtext.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/model/fenrooptiontables.h"
#include "modules/solverfiles/model/inputpaths.h"

#include <QTextStream>

namespace
{
// Marks a parameter as not set. It is compared exactly, so it has to equal the number
// GetBCParameter gives for an absent parameter.
constexpr double kFenroBCUnset = 999999.0;
const QString kFenroBlockInputFile = QStringLiteral("Fenro input file");

// The thermal parameters of a boundary condition with their options, in the
// order the file lists them.
struct SFenroBCParameter
{
    // The name the block stores the value under; option is the word in the file. "TInf", for
    // example, is written as "-T.inf".
    const char *key;
    const char *option;
};

// Robin_A and Robin_G are not listed because they share one option line, which WriteBCSection adds
// after this table.
const SFenroBCParameter kFenroBCParameters[] = {
    {"Temperature", "Ts"}, {"Pressure", "Pg"}, {"Qs", "qs"},         {"RadEq", "rad.eq"},
    {"TInf", "T.inf"},     {"Conv", "conv"},   {"Hr", "Hr"},         {"Lambda", "lambda"},
    {"NodeX", "node_x"},   {"NodeY", "node_y"}, {"NodeZ", "node_z"},
};

// Turns the state of a check into a writer's return value. The error text is set only on a
// refusal, and error may be null.
bool FenroBlockInputDone(const CDorvaInputCheck &check, QString *error)
{
    if (!check.IsOk() && error)
        *error = check.Error();
    return check.IsOk();
}
} // namespace

// Null without a document host, or when the block's simulation is not a Fenro one. Both writers
// then write nothing and report success, so a missing simulation does not count as a refusal.
const CFenroSimulation *CFenroUnsBlock::Simulation() const
{
    const IDocumentHost *host = DocumentHost::Get();
    return host ? dynamic_cast<const CFenroSimulation *>(host->GetSimulation(GetSimulationId())) : nullptr;
}

bool CFenroUnsBlock::WriteInputSection(QTextStream &stream, QString *error) const
{
    const CFenroSimulation *simulation = Simulation();
    if (!simulation)
        return true;
    const CFenroSolver &solver = simulation->GetSolver();
    CDorvaInputCheck check(kFenroBlockInputFile);
    const QString name = GetNamePart(0);
    const bool remote = simulation->GetBool(QStringLiteral("Run.IsRemoteServer"), false);
    // The chosen key serves twice: it selects the path to read, and it names the field in the
    // message if the directory is refused.
    const QString pathKey = remote ? QStringLiteral("Grid.RemoteFileName") : QStringLiteral("Grid.AbsoluteFileName");
    const QString directory = InputFilePrefixDirectory(GetString(pathKey, QString()));
    // The directory is checked only after the name has passed, because its own message quotes the
    // name.
    if (check.AcceptText(name, QStringLiteral("the name of block %1").arg(GetItemId())))
        check.AcceptText(directory, QStringLiteral("%1 of block %2").arg(pathKey, name));
    if (!FenroBlockInputDone(check, error))
        return false;

    QString out = DorvaInputBanner(QStringLiteral("UNS"));
    out += QStringLiteral("--uns\n\t-name %1\n").arg(name);
    // The block's name doubles as the file prefix: directory "/grids" and name "wing" give
    // "/grids/wing". Both texts are filled in by one call, so a "%2" inside the directory is not
    // taken for a placeholder.
    out += QStringLiteral("\t-prefix.starcd %1/%2\n").arg(directory, name);
    // The first material that lists the block wins and ends the search. A block in no material
    // gets no "-material" line.
    for (qint64 m = 0, count = solver.GetMaterialCount(); m < count; ++m) {
        if (!solver.GetMaterialBlockList(m).contains(GetItemId()))
            continue;
        const QString material = solver.GetMaterialName(m);
        // The check has just refused the name, so this return passes on the message and gives
        // false.
        if (!check.AcceptText(material, QStringLiteral("Material.%1.Name").arg(solver.GetMaterialId(m))))
            return FenroBlockInputDone(check, error);
        out += QStringLiteral("\t-material %1\n").arg(material);
        break;
    }
    QString scopes;
    QTextStream scopeStream(&scopes);
    // The solver writes into a separate string, so lines it wrote before a refusal are dropped
    // with that string.
    if (!solver.WriteScopeParameters(IVector3D(0, GetItemId(), CFenroSolver::kAnyScope), scopeStream, error))
        return false;
    scopeStream.flush();
    out += scopes;
    const double scale = GetScale();
    // There is one factor for the three axes, so the same number is printed three times; kNoScale
    // leaves the line out.
    if (scale != kNoScale)
        out += QStringLiteral("\t-scale %1 %1 %1\n").arg(DorvaInputReal(scale));
    QString bcs;
    QTextStream bcStream(&bcs);
    for (const qint64 bcId : GetBCIds()) {
        if (!WriteBCSection(bcId, bcStream, error))
            return false;
    }
    bcStream.flush();
    stream << out << bcs;
    return true;
}

// Uses the same range test as WriteBCSection, so it names the BCs which that method passes over
// without an error. The two tests have to change together.
QStringList CFenroUnsBlock::LeftOutBCNames() const
{
    QStringList names;
    const qint64 types = GetFenroBCTypeKeywords().size();
    for (const qint64 bcId : GetBCIds()) {
        const qint64 type = GetBCType(bcId);
        if (type < 0 || type >= types)
            names.append(GetBCName(bcId));
    }
    return names;
}

bool CFenroUnsBlock::WriteBCSection(qint64 bcId, QTextStream &stream, QString *error) const
{
    if (!Simulation())
        return true;
    // A type outside the list (the untyped 4 among them) is no boundary the
    // solver knows: the boundary condition is left out.
    const qint64 type = GetBCType(bcId);
    const QStringList keywords = GetFenroBCTypeKeywords();
    if (type < 0 || type >= keywords.size())
        return true;
    CDorvaInputCheck check(kFenroBlockInputFile);
    const QString name = GetBCName(bcId);
    if (!check.AcceptText(name, QStringLiteral("the name of boundary condition %1 of block %2")
                                    .arg(bcId)
                                    .arg(GetNamePart(0))))
        return FenroBlockInputDone(check, error);
    // A type code is its position in the keyword list, and the range test above is what makes this
    // lookup valid.
    QString out = QStringLiteral("--bc\n\t-name %1\n\t-type %2\n").arg(name, keywords.at(int(type)));
    for (const SFenroBCParameter &parameter : kFenroBCParameters) {
        const double value = GetBCParameter(bcId, QLatin1String(parameter.key));
        if (value != kFenroBCUnset)
            out += QStringLiteral("\t-%1 %2\n").arg(QLatin1String(parameter.option), DorvaInputReal(value));
    }
    const double robinA = GetBCParameter(bcId, QStringLiteral("Robin_A"));
    const double robinG = GetBCParameter(bcId, QStringLiteral("Robin_G"));
    // The option takes both numbers on one line. With only Robin_A set, nothing is written, since
    // a lone value could not be told from its partner.
    if (robinA != kFenroBCUnset && robinG != kFenroBCUnset)
        out += QStringLiteral("\t-robin %1 %2\n").arg(DorvaInputReal(robinA), DorvaInputReal(robinG));
    stream << out;
    return true;
}
