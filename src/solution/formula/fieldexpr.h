#pragma once
// A compiled formula: a straight-line program over a file of double
// registers, filled by CFieldExpr::Compile and run by SFieldExprInstance and
// CFieldExprBlock. Compilation never throws; a failure is one error record.

#include <QString>
#include <QtGlobal>

#include <vector>

// Shape of an operand; its width is 1, 3 or 9 registers (tensors row by row).
enum FieldExprShape_e
{
    FIELD_EXPR_SCALAR = 0,
    FIELD_EXPR_VECTOR = 1,
    FIELD_EXPR_TENSOR = 2
};

// Number of registers an operand of the shape occupies.
inline int FieldExprShapeWidth(int shape)
{
    return shape == FIELD_EXPR_TENSOR ? 9 : shape == FIELD_EXPR_VECTOR ? 3 : 1;
}

// The 29 instructions. a, b, c are sources 1 to 3, d the destination.
enum FieldExprOpcode_e
{
    FIELD_OP_ADD = 0,             // d[k] = a[k] + b[k], k < width
    FIELD_OP_SUBTRACT = 1,        // d[k] = a[k] - b[k]
    FIELD_OP_NEGATE = 2,          // d[k] = -a[k] (sign flip: 0.0 gives -0.0)
    FIELD_OP_SCALE = 3,           // d[k] = a[k] * b[0]
    FIELD_OP_DIVIDE = 4,          // d[k] = a[k] / b[0]
    FIELD_OP_REMAINDER = 5,       // fmod(a, b)
    FIELD_OP_POWER = 6,           // pow(a, b)
    FIELD_OP_CALL1 = 7,           // scalar-function row `extra` of a
    FIELD_OP_CALL2 = 8,           // scalar-function row `extra` of (a, b)
    FIELD_OP_MAG = 9,             // length of a vector
    FIELD_OP_DOT = 10,
    FIELD_OP_CROSS = 11,
    FIELD_OP_OUTER = 12,          // d(i, j) = a[i] * b[j]
    FIELD_OP_VEC = 13,            // (a, b, c)
    FIELD_OP_COMPONENT = 14,      // a[extra]
    FIELD_OP_TRACE = 15,
    FIELD_OP_DET = 16,
    FIELD_OP_NORM = 17,           // Frobenius norm
    FIELD_OP_TRANSPOSE = 18,
    FIELD_OP_SYM = 19,            // 0.5 (A + A^T)
    FIELD_OP_SKEW = 20,           // 0.5 (A - A^T)
    FIELD_OP_EIG = 21,            // eigenvalues of sym(A), largest first
    FIELD_OP_Q = 22,              // Q-criterion
    FIELD_OP_LAMBDA2 = 23,        // middle eigenvalue of S.S + W.W
    FIELD_OP_VORT = 24,           // vorticity of a velocity gradient
    FIELD_OP_COSANGLE = 25,
    FIELD_OP_TENSOR_VECTOR = 26,  // d[i] = sum_j A(i, j) b[j]
    FIELD_OP_VECTOR_TENSOR = 27,  // d[j] = sum_i a[i] B(i, j)
    FIELD_OP_TENSOR_TENSOR = 28   // d(i, j) = sum_k A(i, k) B(k, j)
};

constexpr int FIELD_OP_COUNT = 29;

// One instruction; every instruction writes registers no other one writes.
struct SFieldExprInstruction
{
    quint8 opcode = 0;
    quint8 width = 1;       // components of the element-wise opcodes 0 to 4
    qint32 source1 = -1;    // first register of each operand, -1 when unused
    qint32 source2 = -1;
    qint32 source3 = -1;
    qint32 destination = -1;
    qint32 extra = 0;       // scalar-function row (7, 8) or component (14)
};

// A curl, div or grad of a variable: its resolver index and shape.
struct SFieldExprGradientRequest
{
    qint32 variableIndex = -1;
    qint32 shape = FIELD_EXPR_SCALAR;  // of the variable: scalar or vector

    bool operator==(const SFieldExprGradientRequest &o) const
    {
        return variableIndex == o.variableIndex && shape == o.shape;
    }
};

// The names a formula may refer to between "<" and ">"; the variable layer
// implements it.
class IFieldExprNames
{
public:
    virtual ~IFieldExprNames() = default;
    // Number N of names offered; name i owns registers 3i to 3i + 2.
    virtual int GetCount() const = 0;
    // Index 0 to N - 1 of the text written between the brackets, or -1;
    // shape is set to 0 for a scalar variable, 1 for a vector variable.
    virtual int Resolve(const QString &name, int &shape) const = 0;
};

class CFieldExprCompiler;

// A formula compiled into instructions over a register file. Shared between
// its owner and the instances that run it; a recompilation takes a new
// serial, by which older register copies know they are stale.
class CFieldExpr
{
public:
    CFieldExpr();
    CFieldExpr(const CFieldExpr &) = delete;
    CFieldExpr &operator=(const CFieldExpr &) = delete;

    // Compiles the text; names may be null (every variable is then unknown).
    // Returns false with the error record set on failure.
    bool Compile(const QString &formula, const IFieldExprNames *names);

    const std::vector<SFieldExprInstruction> &Instructions() const { return m_instructions; }
    // The initial register file: variables 0.0, constants their values.
    const std::vector<double> &Registers() const { return m_registers; }
    const std::vector<SFieldExprGradientRequest> &GradientRequests() const { return m_gradientRequests; }
    // First register of each gradient request, in request order.
    const std::vector<qint32> &GradientRegisters() const { return m_gradientRegisters; }
    // Character index of the error in the formula, -1 when there is none.
    int ErrorPosition() const { return m_errorPosition; }
    const QString &ErrorToken() const { return m_errorToken; }
    const QString &ErrorMessage() const { return m_errorMessage; }
    int ResultRegister() const { return m_resultRegister; }
    qint64 Serial() const { return m_serial; }
    int NameCount() const { return m_nameCount; }
    int ResultShape() const { return m_resultShape; }
    bool IsCompiled() const { return m_compiled; }

private:
    friend class CFieldExprCompiler;

    std::vector<SFieldExprInstruction> m_instructions;
    std::vector<double> m_registers;
    std::vector<SFieldExprGradientRequest> m_gradientRequests;
    std::vector<qint32> m_gradientRegisters;
    int m_errorPosition = -1;
    QString m_errorToken;
    QString m_errorMessage;
    int m_resultRegister = -1;
    qint64 m_serial = 0;
    int m_nameCount = 0;
    int m_resultShape = FIELD_EXPR_SCALAR;
    bool m_compiled = false;
};
