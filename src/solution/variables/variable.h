#pragma once
// IVariable: a named quantity of a simulation that solutions deliver, the
// base of the file, grid-coordinate and derived variables, with the walks
// over the graph of inputs between them.

#include "core/geometry.h"
#include "solution/formula/fieldexpr.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// Where a variable's values sit.
enum VariableLocation_e
{
    VariableLocation_Constant = 0, // one value for the whole simulation
    VariableLocation_Vertex = 1,   // one value per grid point
    VariableLocation_CellCentre = 2 // one value per cell
};

// One input of a derived variable. The id is kept as a double, as the
// formula registers hold it, and truncated back at every use.
struct SVariableInput
{
    double id = -1.0;
    // -1.0: the time currently shown; any other value a fixed time.
    double time = -1.0;

    SVariableInput() = default;
    SVariableInput(double inputId, double inputTime) : id(inputId), time(inputTime) {}

    // The id as an integer; -1 for a value no id can have (NaN, infinite or
    // beyond the 64-bit range).
    qint64 VariableId() const;

    bool operator==(const SVariableInput &o) const { return id == o.id && time == o.time; }
};

using VariableInputList = QVector<SVariableInput>;
using VariableIdList = QVector<qint64>;
// Minimum and maximum.
using ValueRange = QPair<double, double>;

class IVariable
{
public:
    // Registers the variable with the variable manager at once when asked;
    // the manager then owns it and gives it its id. The derived kinds pass
    // false and register at the end of their own constructors.
    IVariable(qint64 simulationId, bool registerVariable);
    // Releases the drawables that use it and asks the manager to drop its id
    // (a registered variable is destroyed only by the manager, which has
    // unlinked it by then).
    virtual ~IVariable();

    IVariable(const IVariable &) = delete;
    IVariable &operator=(const IVariable &) = delete;

    // The bytes by which a saved state finds the variable again in a later
    // run, when every id is new: what the variable is, its inputs'
    // descriptions and its simulations' data references, but no id.
    QByteArray Serialize() const;
    // Whether the description denotes this variable; damaged or short bytes
    // never do.
    bool Matches(const QByteArray &description) const;

    qint64 GetId() const { return m_id; }
    void SetId(qint64 id) { m_id = id; }
    qint64 GetSimulationId() const { return m_simulationId; }
    void SetSimulationId(qint64 simulationId) { m_simulationId = simulationId; }
    QString GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    // Whether the variable lists of the dialogs show it.
    bool IsListed() const { return m_listed; }
    void SetListed(bool listed) { m_listed = listed; }
    // Whether storing a change of the variable saves the preferences, which
    // keep the user's variables across runs.
    bool IsPersistent() const { return m_persistent; }
    void SetPersistent(bool persistent) { m_persistent = persistent; }
    // Stored and given back only: cleared for the variables of solution files
    // and for the derived variables a simulation builds from its formulas.
    bool IsFlagA() const { return m_flagA; }
    void SetFlagA(bool flag) { m_flagA = flag; }
    // Values are the grid's coordinates.
    bool IsGridCoordinate() const { return m_gridCoordinate; }
    void SetGridCoordinate(bool gridCoordinate) { m_gridCoordinate = gridCoordinate; }
    // 1 for a vector gradient (vorticity), else 0.
    int GetGradientShape() const { return m_gradientShape; }
    // FIELD_EXPR_SCALAR or FIELD_EXPR_VECTOR; never a tensor.
    int GetShape() const { return m_shape; }
    // A VariableLocation_e value.
    int GetLocation() const { return m_location; }
    void SetLocation(int location) { m_location = location; }
    // Clear while a derived variable cannot be evaluated; no solution is made
    // for it then.
    bool IsValid() const { return m_valid; }
    bool IsFileVariable() const { return m_fileVariable; }
    void SetFileVariable(bool fileVariable) { m_fileVariable = fileVariable; }
    // The simulation's blanking variable for its location: 0 at a point
    // blanks the point.
    bool IsBlanking() const { return m_blanking; }
    void SetBlanking(bool blanking) { m_blanking = blanking; }
    // Values are ids of the simulation's items: pick read-outs name the item.
    bool IsItemReference() const { return m_itemReference; }
    void SetItemReference(bool itemReference) { m_itemReference = itemReference; }
    // Stored and given back only.
    bool IsFlagB() const { return m_flagB; }
    void SetFlagB(bool flag) { m_flagB = flag; }
    // Stored, given back and part of the variable's description.
    bool IsFlagC() const { return m_flagC; }
    void SetFlagC(bool flag) { m_flagC = flag; }
    // An explanation shown with the variable.
    QString GetWarning() const { return m_warning; }
    void SetWarning(const QString &warning) { m_warning = warning; }
    bool HasWarning() const { return !m_warning.isEmpty(); }

    virtual bool IsExpression() const;
    virtual bool IsVector() const;
    virtual bool IsGradientScalar() const;
    virtual bool UsesGradients() const;

    // False for a file variable; otherwise whether every input that still
    // exists is constant (no inputs: constant).
    bool IsConstant() const;
    // Whether any input, directly or through its own inputs, is taken at a
    // fixed time.
    bool UsesFixedTime() const;

    // Before the variable goes away or changes shape: the drawables that
    // use it, and those of its dependents, drop it; their viewers redraw.
    void ReleaseUsers();
    // After its values changed: the drawables that show it, and those of its
    // dependents, prepare again; their viewers redraw.
    void NotifyUsers();

    // In the order the evaluation expects the input values.
    VariableInputList GetInputs() const { return m_inputs; }
    // The input ids without repeats; recursive: followed by the inputs of
    // each of them, depth first.
    VariableIdList GetInputVariableIds(bool recursive) const;
    // The simulations whose data the variable needs, its own first.
    VariableIdList GetSimulationIds() const;
    // Every input naming the old id names the new one, at the same time.
    virtual void ReplaceInputId(qint64 oldId, qint64 newId);
    // The variables that name this one (recursive: through any chain), in
    // the manager's order.
    VariableIdList GetDependentVariableIds(bool recursive) const;
    bool DependsOn(qint64 variableId) const;

    // Empties the cached value ranges of the variable and its dependents.
    void ClearValueRanges();
    // The minimum and maximum over the items of a simulation (item -1: all)
    // at the time the viewer shows, blanked points left out; the empty range
    // (largest double, its negative) when no item has data. Cached per
    // simulation, time and item; GUI thread only.
    ValueRange GetValueRange(qint64 viewerId, qint64 simulationId, qint64 itemId);
    // The cache key: "simulation@time@item", the time to 6 significant digits.
    static QString ValueRangeKey(qint64 simulationId, double time, qint64 itemId);

    // Formulas. The base has none: compiling fails and the text is empty.
    virtual bool Compile(const QString &formula, bool withSimulation, bool withTime);
    virtual QString GetFormulaText(bool withSimulation, bool withTime) const;
    // Compiles the variable again from its own formula text with the flags
    // of its last compilation; what the manager does for the dependents of a
    // recompiled variable. False in the base.
    virtual bool Recompile();

    // One value from the values of the inputs at one point: value i at
    // position i, or with vectorInputs three values at 3i .. 3i + 2; count is
    // the number of inputs given. The forms without values use what was
    // loaded last. The base gives zeros.
    virtual double EvaluateScalar(const double *values, int count, bool vectorInputs);
    virtual double EvaluateScalar();
    // What EvaluateVectorInto writes.
    DVector3D EvaluateVector(const double *values, int count, bool vectorInputs);
    DVector3D EvaluateVector();
    virtual void EvaluateVectorInto(const double *values, int count, bool vectorInputs, DVector3D &out);
    virtual void EvaluateVectorInto(DVector3D &out);

protected:
    // The description of the kind, and its test. path holds the variables
    // being described or matched: an input among them (a cycle of inputs)
    // is described, and matched, as a vanished one.
    virtual QByteArray Describe(VariableIdList &path) const;
    virtual bool MatchesDescription(const QByteArray &description, VariableIdList &path) const;

    void SetShape(int shape) { m_shape = shape; }
    void SetGradientShape(int gradientShape) { m_gradientShape = gradientShape; }
    void SetValid(bool valid) { m_valid = valid; }
    void SetInputList(const VariableInputList &inputs) { m_inputs = inputs; }
    // The inputs become (id, shown time) for each of the three component ids
    // that the manager lists, in order, and present tells which those are;
    // the location becomes the first present one's, a vertex when none is.
    void SetComponentInputs(const qint64 (&ids)[3], bool (&present)[3]);
    // Keyed by simulation, time and item.
    QMap<QString, ValueRange> &ValueRangeCache() { return m_valueRanges; }
    // Hands the variable to the manager, which gives it its id and owns it.
    void Register();

private:
    // The walks carry the ids being expanded, so that a variable reached
    // again through a cycle of inputs adds nothing and the walk ends.
    void AppendInputIds(bool recursive, VariableIdList &result, VariableIdList &path) const;
    VariableIdList SimulationIds(VariableIdList &path) const;
    bool IsConstant(VariableIdList &path) const;
    bool UsesFixedTime(VariableIdList &path) const;
    enum UsersAction_e
    {
        UsersAction_Release,
        UsersAction_Notify
    };
    // Acts on the drawables using the variable, then on those of each direct
    // dependent, then redraws each viewer noted here once.
    void VisitUsers(UsersAction_e action, VariableIdList &path);
    void ClearValueRanges(VariableIdList &path);

    qint64 m_id = -1;
    qint64 m_simulationId = -1;
    QString m_name = QStringLiteral("NONAME");
    bool m_listed = true;
    bool m_persistent = true;
    bool m_flagA = true;
    bool m_gridCoordinate = false;
    int m_gradientShape = FIELD_EXPR_SCALAR;
    int m_shape = FIELD_EXPR_SCALAR;
    int m_location = VariableLocation_Vertex;
    bool m_valid = true;
    bool m_fileVariable = true;
    bool m_blanking = false;
    bool m_itemReference = false;
    bool m_flagB = false;
    bool m_flagC = false;
    QString m_warning;
    VariableInputList m_inputs;
    QMap<QString, ValueRange> m_valueRanges;
};
