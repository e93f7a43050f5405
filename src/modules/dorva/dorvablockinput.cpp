/*
 * Turns the stored values of a block and the solver record of its simulation into input file text.
 * The two public writers find the simulation through the document host, let BlockSection and
 * BCSection build the text in a string, and touch the stream only after every part has been
 * accepted. Both builders check names before using them and let the solver add its own lines for
 * the block or condition at hand. BCKeyword serves the writer and LeftOutBCNames alike, so both
 * agree on which conditions are dropped.
 */
#include "modules/dorva/dorvablockinput.h"

#include "core/debuglog.h"
#include "core/documenthost.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/dorvainputtext.h"
#include "modules/dorva/model/dorvaoptiontables.h"
#include "modules/dorva/model/dorvasolverkeys.h"
#include "modules/solverfiles/model/inputpaths.h"
#include "modules/unstructured/unsblock.h"

#include <QTextStream>

#include <cmath>

namespace
{
// A parameter holding this value counts as not given and gets no line.
constexpr double kBlockInputUnset = 999999.0;
// Fills the third place of a block's scope, where the scope of a boundary condition has the
// condition's id.
constexpr qint64 kBlockInputAnyPlace = 999999;

struct SBCFlowParameter
{
    const char *name;
    const char *keyword;
};

QString BlockBCKey(qint64 bcId, const char *field)
{
    return QStringLiteral("BC.%1.%2").arg(bcId).arg(QLatin1String(field));
}

// Element index of list, or an empty text outside it.
QString BlockListElement(const QStringList &list, qint64 index)
{
    return index >= 0 && index < list.size() ? list.at(int(index)) : QString();
}

// The stored entry truncated toward zero; -1 (no list) for what is no
// whole number in range.
qint64 FlowConditionEntry(double stored)
{
    // An entry that was never stored counts as 0, as in the dock, so Mach, alpha and beta are
    // written.
    if (stored == kBlockInputUnset)
        return 0;
    // Tested before the cast, because converting NaN or a number too large for qint64 is undefined
    // in C++. A stored 2.7 gives 2, while NaN gives -1 and thus no flow lines.
    if (!std::isfinite(stored) || std::fabs(stored) > 1.0e9)
        return -1;
    return qint64(std::trunc(stored));
}

QVector<SBCFlowParameter> FlowParametersOfEntry(qint64 entry)
{
    switch (entry) {
    case 0:
        return {{"Mach", "mach"}, {"Alpha", "alpha"}, {"Beta", "beta"}};
    case 1:
    case 2:
        return {{"Velocity", "velocity.magnitude"}, {"Alpha", "alpha"}, {"Beta", "beta"}};
    case 3:
        return {{"Vx", "u"}, {"Vy", "v"}, {"Vz", "w"}};
    default:
        return {};
    }
}

qint64 SolverInt(const CDorvaSolver &solver, const char *key)
{
    const QString name = QLatin1String(key);
    // A key missing from the record falls back to the default table; a default that is not a whole
    // number reads as 0.
    return solver.GetInt64(name, GetDorvaSolverDefault(name).toLongLong());
}

// The scope lines of scope appended to out; false on a refusal.
bool AppendScopeLines(const CDorvaSolver &solver, const IVector3D &scope, QString &out, QString *error)
{
    // The lines are gathered in their own string, so a refusal leaves out unchanged.
    QString lines;
    QTextStream stream(&lines);
    if (!solver.WriteScopeOutputs(scope, stream, error))
        return false;
    stream.flush();
    out += lines;
    return true;
}
} // namespace

QString CDorvaBlockInput::PrefixDirectory(const QString &gridPath)
{
    return InputFilePrefixDirectory(gridPath);
}

QString CDorvaBlockInput::BCKeyword(qint64 type, int subType, qint64 flowRegime, qint64 wallFunction,
                                    int *resolvedSubType)
{
    // Sub-type 1 is resolved for types 0 and 1 only. For type 0 the flow regime decides: 0 gives
    // 2, 1 gives 3 and anything else gives 4. Type 1 always gets 5.
    int s = subType;
    if (type == 0 && s == 1)
        s = flowRegime == 0 ? 2 : flowRegime == 1 ? 3 : 4;
    else if (type == 1 && s == 1)
        s = 5;
    if (resolvedSubType)
        *resolvedSubType = s;
    // The type's own keyword wins; the sub-type is consulted only when the type has none.
    QString keyword = BlockListElement(GetDorvaBCTypeKeywords(), type);
    if (keyword.isEmpty())
        keyword = BlockListElement(GetDorvaBCSubTypeKeywords(), s);
    // Comes last because the wall function replaces whatever keyword was found above. A choice
    // outside its list empties the keyword, and the condition is then left out.
    if (s == 4)
        keyword = BlockListElement(GetDorvaWallFunctionKeywords(), wallFunction);
    return keyword;
}

QStringList CDorvaBlockInput::LeftOutBCNames() const
{
    QStringList names;
    const CDorvaSimulation *simulation = Simulation();
    if (!simulation)
        return names;
    const CDorvaSolver &solver = simulation->GetSolver();
    for (const qint64 bcId : m_block.GetSubPackIds(QStringLiteral("BC"))) {
        // Keys and defaults have to match those in BCSection, or the names listed here would
        // differ from the conditions actually skipped.
        const QString keyword = BCKeyword(m_block.GetInt64(BlockBCKey(bcId, "BCType"), 0),
                                          int(m_block.GetInt64(BlockBCKey(bcId, "BCSubType"), 1)),
                                          SolverInt(solver, "Physical.FlowRegime"),
                                          SolverInt(solver, "Turb.WallFunction"));
        if (keyword.isEmpty())
            names.append(m_block.GetString(BlockBCKey(bcId, "Name"), QString()));
    }
    return names;
}

const CDorvaSimulation *CDorvaBlockInput::Simulation() const
{
    const IDocumentHost *host = DocumentHost::Get();
    // Without a host, or for a simulation of another class, the result is null. The writers treat
    // that as nothing to write, not as a failure.
    return host ? dynamic_cast<const CDorvaSimulation *>(host->GetSimulation(m_block.GetSimulationId())) : nullptr;
}

bool CDorvaBlockInput::WriteInputSection(QTextStream &stream, QString *error) const
{
    const CDorvaSimulation *simulation = Simulation();
    if (!simulation)
        return true;
    QString text = BlockSection(*simulation, error);
    // BlockSection signals a refusal with a null string; an accepted section has at least its
    // "--uns" line.
    if (text.isNull())
        return false;
    for (const qint64 bcId : m_block.GetSubPackIds(QStringLiteral("BC"))) {
        if (!BCSection(*simulation, bcId, text, error))
            return false;
    }
    stream << text;
    return true;
}

bool CDorvaBlockInput::WriteBCSection(qint64 bcId, QTextStream &stream, QString *error) const
{
    const CDorvaSimulation *simulation = Simulation();
    if (!simulation)
        return true;
    QString text;
    if (!BCSection(*simulation, bcId, text, error))
        return false;
    stream << text;
    return true;
}

QString CDorvaBlockInput::BlockSection(const CDorvaSimulation &simulation, QString *error) const
{
    CDorvaInputCheck check;
    const QString name = m_block.GetNamePart(0);
    const bool remote = simulation.GetBool(QStringLiteral("Run.IsRemoteServer"), false);
    const QString pathKey = remote ? QStringLiteral("Grid.RemoteFileName") : QStringLiteral("Grid.AbsoluteFileName");
    const QString directory = PrefixDirectory(m_block.GetString(pathKey, QString()));
    // The name is checked first because the message for the directory quotes it.
    if (check.AcceptText(name, QStringLiteral("the name of block %1").arg(m_block.GetItemId())))
        check.AcceptText(directory, QStringLiteral("%1 of block %2").arg(pathKey, name));
    if (!check.IsOk()) {
        if (error)
            *error = check.Error();
        return QString();
    }

    QString out = DorvaInputBanner(QStringLiteral("UNS"));
    out += QStringLiteral("--uns\n");
    out += QStringLiteral("\t-name %1\n").arg(name);
    // With directory /data/run and block name wing the prefix is /data/run/wing, so the grid files
    // have to be named after the block.
    out += QStringLiteral("\t-prefix.starcd %1/%2\n").arg(directory, name);
    if (!AppendScopeLines(simulation.GetSolver(), IVector3D(0, m_block.GetItemId(), kBlockInputAnyPlace), out,
                          error))
        return QString();
    const double scale = m_block.GetScale();
    if (scale != CUnsBlock::kNoScale)
        out += QStringLiteral("\t-scale %1 %1 %1\n").arg(DorvaInputReal(scale));
    return out;
}

bool CDorvaBlockInput::BCSection(const CDorvaSimulation &simulation, qint64 bcId, QString &out,
                                 QString *error) const
{
    const CDorvaSolver &solver = simulation.GetSolver();
    const qint64 type = m_block.GetInt64(BlockBCKey(bcId, "BCType"), 0);
    const int storedSubType = int(m_block.GetInt64(BlockBCKey(bcId, "BCSubType"), 1));
    int subType = storedSubType;
    // Passes subType to receive the resolved value, which the mass flow test below uses; the log
    // message reports the stored one.
    const QString keyword = BCKeyword(type, storedSubType, SolverInt(solver, "Physical.FlowRegime"),
                                      SolverInt(solver, "Turb.WallFunction"), &subType);
    if (keyword.isEmpty()) {
        CDebugLog::Instance()->Log(QStringLiteral("Dorva input file: boundary condition %1 of block %2 (type %3, "
                                                  "sub-type %4) has no keyword and is left out")
                                       .arg(bcId)
                                       .arg(m_block.GetItemId())
                                       .arg(type)
                                       .arg(storedSubType),
                                   1);
        // Returns true so that one condition without a keyword does not stop the whole file.
        return true;
    }

    const QString name = m_block.GetString(BlockBCKey(bcId, "Name"), QString());
    CDorvaInputCheck check;
    if (!check.AcceptText(name, QStringLiteral("the name of boundary condition %1 of block %2")
                                    .arg(bcId)
                                    .arg(m_block.GetNamePart(0)))) {
        if (error)
            *error = check.Error();
        return false;
    }

    QString text = QStringLiteral("--bc\n");
    text += QStringLiteral("\t-name %1\n").arg(name);
    text += QStringLiteral("\t-type %1\n").arg(keyword);
    if (type == 0) {
        const qint64 distance = m_block.GetInt64(BlockBCKey(bcId, "IsDistance"), 2);
        if (distance != 2)
            text += QStringLiteral("\t-%1wall.distance\n").arg(distance == 0 ? QStringLiteral("no.") : QString());
    }
    const qint64 entry = FlowConditionEntry(m_block.GetBCParameter(bcId, QStringLiteral("FlowConditionEntry")));
    // Values of other entries may still be stored but are ignored. With entry 1, a set velocity
    // and alpha and a beta of 999999, two lines are written and beta is omitted.
    for (const SBCFlowParameter &parameter : FlowParametersOfEntry(entry)) {
        const double value = m_block.GetBCParameter(bcId, QLatin1String(parameter.name));
        if (value != kBlockInputUnset)
            text += QStringLiteral("\t-%1 %2\n").arg(QLatin1String(parameter.keyword), DorvaInputReal(value));
    }
    if (subType == 12) {
        const double massFlow = m_block.GetBCParameter(bcId, QStringLiteral("MassFlowRate"));
        if (massFlow != kBlockInputUnset)
            text += QStringLiteral("\t-mass.flow %1 \n").arg(DorvaInputReal(massFlow));
    }
    if (!AppendScopeLines(solver, IVector3D(1, m_block.GetItemId(), bcId), text, error))
        return false;
    // Appended only now, so a refusal above adds no half-finished section to the caller's text.
    out += text;
    return true;
}
