// The description of a variable (IVariable::Serialize) and its test
// (IVariable::Matches). Inputs are described by their own descriptions and
// simulations by their data references, so nothing in it depends on ids.

#include "solution/variables/descriptionreader.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include "core/documenthost.h"
#include "core/simulation.h"

#include <QDataStream>
#include <QIODevice>

namespace
{

// An input to describe by its own description: listed, and not one of the
// variables whose description is being written.
const IVariable *DescribedInput(const SVariableInput &input, const VariableIdList &path)
{
    const IVariable *variable = CVariableManager::Lookup(input.VariableId());
    return variable && !path.contains(variable->GetId()) ? variable : nullptr;
}

ISimulation *OpenSimulation(qint64 simulationId)
{
    IDocumentHost *host = DocumentHost::Get();
    return host ? host->GetSimulation(simulationId) : nullptr;
}

} // namespace

QByteArray IVariable::Serialize() const
{
    VariableIdList path;
    return Describe(path);
}

bool IVariable::Matches(const QByteArray &description) const
{
    VariableIdList path;
    return MatchesDescription(description, path);
}

QByteArray IVariable::Describe(VariableIdList &path) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // MatchesDescription reads these fields back in exactly this order. The integers are widened
    // to 64 bits here because it takes each of them with ReadInt64.
    out << m_fileVariable << m_name << qint64(m_gradientShape) << qint64(m_shape) << qint64(m_location)
        << m_blanking << m_flagC;

    out << qint64(m_inputs.size());
    // The variable stands on the path while its inputs are written, which ends a cycle: if A reads
    // B and B reads A, A's bytes hold B's description, and in that one A appears as empty bytes.
    path.append(m_id);
    for (const SVariableInput &input : m_inputs) {
        const IVariable *variable = DescribedInput(input, path);
        // The time is written even after an empty description, so each input takes up the same two
        // fields and the reader stays in step.
        out << (variable ? variable->Describe(path) : QByteArray()) << input.time;
    }
    // Only the variables still being described remain on the path, so one that feeds two inputs is
    // written out in full both times.
    path.removeLast();

    const VariableIdList simulations = GetSimulationIds();
    out << qint64(simulations.size());
    for (const qint64 simulationId : simulations) {
        const ISimulation *simulation = OpenSimulation(simulationId);
        out << (simulation ? simulation->WriteDataReference() : QByteArray());
    }
    return bytes;
}

bool IVariable::MatchesDescription(const QByteArray &description, VariableIdList &path) const
{
    CDescriptionReader in(description);
    bool fileVariable = false;
    QString name;
    qint64 gradientShape = 0;
    qint64 shape = 0;
    qint64 location = 0;
    bool blanking = false;
    bool flagC = false;
    if (!in.ReadBool(fileVariable) || fileVariable != m_fileVariable || !in.ReadString(name) || name != m_name ||
        !in.ReadInt64(gradientShape) || gradientShape != m_gradientShape || !in.ReadInt64(shape) ||
        shape != m_shape || !in.ReadInt64(location) || location != m_location || !in.ReadBool(blanking) ||
        blanking != m_blanking || !in.ReadBool(flagC) || flagC != m_flagC)
        return false;

    // Comparing the count with the variable's own inputs first means a damaged count never drives
    // the loop. Inputs then match by position, so the same inputs in another order do not.
    qint64 inputCount = 0;
    if (!in.ReadInt64(inputCount) || inputCount != m_inputs.size())
        return false;
    path.append(m_id);
    bool inputsMatch = true;
    for (const SVariableInput &input : m_inputs) {
        QByteArray inputDescription;
        double time = 0.0;
        if (!in.ReadBytes(inputDescription) || !in.ReadDouble(time)) {
            inputsMatch = false;
            break;
        }
        const IVariable *variable = DescribedInput(input, path);
        // A vanished or cyclic input has nothing to compare and matches only the empty bytes that
        // Describe writes for one.
        const bool same = variable ? variable->MatchesDescription(inputDescription, path) : inputDescription.isEmpty();
        // A NaN time matches nothing.
        if (!same || !(time == input.time)) {
            inputsMatch = false;
            break;
        }
    }
    // The loop above breaks instead of returning so that this line also runs after a mismatch; the
    // caller goes on using the same path.
    path.removeLast();
    if (!inputsMatch)
        return false;

    const VariableIdList simulations = GetSimulationIds();
    qint64 simulationCount = 0;
    if (!in.ReadInt64(simulationCount) || simulationCount != simulations.size())
        return false;
    for (const qint64 simulationId : simulations) {
        QByteArray reference;
        const ISimulation *simulation = OpenSimulation(simulationId);
        // Unlike a vanished input, a simulation that cannot be opened fails the match, even
        // against the empty reference Describe writes for one.
        if (!in.ReadBytes(reference) || !simulation || !simulation->MatchesDataReference(reference))
            return false;
    }
    return true;
}
