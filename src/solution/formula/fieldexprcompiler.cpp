/*
 * Compiles formula text in a single pass by recursive descent, without building a syntax tree.
 * Next keeps one token of lookahead, the Parse methods follow the grammar from comma list down to
 * primaries, and Combine and Emit check shapes and append instructions as soon as the operands are
 * known. What passes between them is an SOperand, a first register with a shape. The first error
 * is kept in the program; it turns the current token into the end token, so the open parse calls
 * unwind. Run expects the program just reset, as CFieldExpr::Compile leaves it.
 */
#include "solution/formula/fieldexprcompiler.h"

#include "solution/formula/fieldexprfunctions.h"

#include <cstring>

namespace {

// At most this many primaries may be open at once, which bounds the
// recursion whatever the text.
constexpr int kMaxDepth = 256;

bool IsDigit(ushort c) { return c >= '0' && c <= '9'; }
bool IsNameStart(ushort c) { return c >= 'a' && c <= 'z'; }
// Capitals are in neither set, so a name stops before one and no token can start with one.
bool IsNamePart(ushort c) { return IsNameStart(c) || IsDigit(c) || c == '_'; }
bool IsBlank(ushort c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

QString ShapeName(int shape)
{
    switch (shape) {
    case FIELD_EXPR_VECTOR:
        return QStringLiteral("a vector");
    case FIELD_EXPR_TENSOR:
        return QStringLiteral("a tensor");
    default:
        return QStringLiteral("a scalar");
    }
}

QString ScalarNeeded(const QString &function, int shape)
{
    // Called for vectors and tensors only, hence two hints and none for a scalar.
    const QString hint = shape == FIELD_EXPR_TENSOR ? QStringLiteral(" - reduce it with norm() first")
                                                    : QStringLiteral(" - reduce it with mag() first");
    return QStringLiteral("%1() needs a scalar, got %2%3").arg(function, ShapeName(shape), hint);
}

} // namespace

// The Latin-1 copy is cut at the same positions as the text and supplies the bytes for number
// conversion and name lookup.
CFieldExprCompiler::CFieldExprCompiler(CFieldExpr &program, const QString &formula, const IFieldExprNames *names)
    : m_program(program)
    , m_text(formula)
    , m_latin1(formula.toLatin1())
    , m_names(names)
{
}

bool CFieldExprCompiler::Run()
{
    // Loads the first token; the Parse methods expect the token they start on to be current
    // already.
    Next();
    // Text of blanks alone ends up here too, and is reported at position 0.
    if (!m_failed && m_kind == TOKEN_END)
        Fail(0, QString(), QStringLiteral("the formula is empty"));
    SOperand result;
    if (!m_failed)
        result = ParseList();
    // The grammar has no implied multiplication: in "2(3)" the list ends after 2 and the bracket
    // is reported here.
    if (!m_failed && m_kind != TOKEN_END)
        Fail(m_start, TokenOrCharacter(), QStringLiteral("this is left over at the end of the formula"));
    // Drops the half-built program so nothing can run it. The error record stays, and the result
    // register is still the -1 that Compile set.
    if (m_failed) {
        m_program.m_instructions.clear();
        m_program.m_gradientRequests.clear();
        m_program.m_gradientRegisters.clear();
        m_program.m_compiled = false;
        return false;
    }
    m_program.m_resultRegister = result.reg;
    m_program.m_resultShape = result.shape;
    m_program.m_compiled = true;
    return true;
}

// ---- Lexer -----------------------------------------------------------------

void CFieldExprCompiler::Next()
{
    // Every field of the previous token is reset, so a caller that needs its name, number or
    // position must copy it before calling Next. The end token is also what remains when lexing
    // fails.
    m_kind = TOKEN_END;
    m_number = 0.0;
    m_functionIndex = m_shapeIndex = m_operatorIndex = -1;
    m_operator = 0;
    m_token.clear();

    const int length = m_text.size();
    while (m_position < length && IsBlank(m_text.at(m_position).unicode()))
        ++m_position;
    m_start = m_position;
    if (m_position >= length)
        return;

    const QChar c = m_text.at(m_position);
    const ushort u = c.unicode();
    if (IsDigit(u) || u == '.') {
        LexNumber();
        return;
    }
    if (u == '<') {
        LexVariable();
        return;
    }
    if (IsNameStart(u)) {
        LexName();
        return;
    }
    // Single-character tokens step past themselves here; the three Lex methods instead set
    // m_position from m_start.
    ++m_position;
    m_token = QString(c);
    switch (u) {
    case '%':
    case '*':
    case '+':
    case '-':
    case '/':
    case '^':
        m_kind = TOKEN_OPERATOR;
        m_operator = char(u);
        return;
    case '(':
        m_kind = TOKEN_OPEN;
        return;
    case ')':
        m_kind = TOKEN_CLOSE;
        return;
    case ',':
        m_kind = TOKEN_COMMA;
        return;
    default:
        Fail(m_start, m_token, QStringLiteral("'%1' cannot be used here").arg(c));
        m_token.clear();
        return;
    }
}

// Accepts digits with an optional point and exponent, so "5.", ".5" and "1.5e-3" are each one
// number, while a lone "." has no digits and fails. Signs in front are left to ParseUnary.
void CFieldExprCompiler::LexNumber()
{
    const int length = m_text.size();
    int p = m_start;
    bool digits = false;
    while (p < length && IsDigit(m_text.at(p).unicode())) {
        ++p;
        digits = true;
    }
    if (p < length && m_text.at(p) == QLatin1Char('.')) {
        ++p;
        while (p < length && IsDigit(m_text.at(p).unicode())) {
            ++p;
            digits = true;
        }
    }
    // The exponent belongs to the number only with a digit after it: "2e" is
    // the number 2 and the constant e.
    if (p < length && (m_text.at(p) == QLatin1Char('e') || m_text.at(p) == QLatin1Char('E'))) {
        // Looks ahead with q and moves p only once a digit is found, so the "e+" in "2e+" is not
        // swallowed.
        int q = p + 1;
        if (q < length && (m_text.at(q) == QLatin1Char('+') || m_text.at(q) == QLatin1Char('-')))
            ++q;
        if (q < length && IsDigit(m_text.at(q).unicode())) {
            while (q < length && IsDigit(m_text.at(q).unicode()))
                ++q;
            p = q;
        }
    }
    m_position = p;
    if (!digits) {
        Fail(m_start, QString(), QStringLiteral("this is not a number"));
        return;
    }
    m_token = m_text.mid(m_start, p - m_start);
    // C-locale conversion; out of range gives an infinity or zero, as strtod.
    m_number = m_latin1.mid(m_start, p - m_start).toDouble();
    m_kind = TOKEN_NUMBER;
}

// The name is everything up to the first '>', blanks and operator characters included, and reaches
// the resolver untrimmed. A name therefore cannot contain '>'.
void CFieldExprCompiler::LexVariable()
{
    const int close = m_text.indexOf(QLatin1Char('>'), m_start + 1);
    if (close < 0) {
        m_position = m_text.size();
        Fail(m_start, m_text.mid(m_start), QStringLiteral("missing '>' after a variable name"));
        return;
    }
    m_token = m_text.mid(m_start + 1, close - m_start - 1);
    m_position = close + 1;
    m_kind = TOKEN_VARIABLE;
}

void CFieldExprCompiler::LexName()
{
    const int length = m_text.size();
    int p = m_start;
    while (p < length && IsNamePart(m_text.at(p).unicode()))
        ++p;
    m_position = p;
    const QString name = m_text.mid(m_start, p - m_start);
    const QByteArray bytes = m_latin1.mid(m_start, p - m_start);
    // The three tables are searched in turn and the search stops at the first hit, so just one
    // index is set. ParsePrimary tells the kinds of function apart by which index is not negative.
    m_functionIndex = FindFieldExprFunction(bytes);
    if (m_functionIndex < 0)
        m_shapeIndex = FindFieldExprShapeFunction(bytes);
    if (m_functionIndex < 0 && m_shapeIndex < 0)
        m_operatorIndex = FindFieldExprOperator(bytes);
    if (m_functionIndex < 0 && m_shapeIndex < 0 && m_operatorIndex < 0) {
        Fail(m_start, name, QStringLiteral("unknown function '%1'").arg(name));
        return;
    }
    m_token = name;
    m_kind = TOKEN_FUNCTION;
}

QString CFieldExprCompiler::TokenOrCharacter() const
{
    // The end token and a rejected character leave m_token empty; then the character at the token
    // start is used, or nothing at the end of the text.
    if (!m_token.isEmpty())
        return m_token;
    return m_start < m_text.size() ? QString(m_text.at(m_start)) : QString();
}

// ---- Grammar ---------------------------------------------------------------

CFieldExprCompiler::SOperand CFieldExprCompiler::ParseList()
{
    // The value of a list is its last expression: "1, 2" gives 2. Earlier ones are still compiled,
    // so an error in them fails the formula. A trailing comma fails in ParsePrimary, which finds
    // no operand.
    SOperand value = ParseExpression();
    while (!m_failed && m_kind == TOKEN_COMMA) {
        Next();
        value = ParseExpression();
    }
    return m_failed ? SOperand() : value;
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParseExpression()
{
    return ParseLevel(&CFieldExprCompiler::ParseTerm, "+-");
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParseTerm()
{
    return ParseLevel(&CFieldExprCompiler::ParsePower, "*/%");
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParsePower()
{
    // Signs bind tighter than '^' because the operands are unary: -2^2 is (-2)^2 = 4. The level
    // also groups from the left, so 2^3^2 is (2^3)^2 = 64.
    return ParseLevel(&CFieldExprCompiler::ParseUnary, "^");
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParseLevel(SOperand (CFieldExprCompiler::*operand)(),
                                                            const char *operators)
{
    // One loop serves all binary levels. Folding each new operand into a makes them
    // left-associative: 8-3-2 is (8-3)-2 = 3.
    SOperand a = (this->*operand)();
    // The kind is tested before strchr because m_operator is 0 for other tokens, and strchr would
    // match that 0 with the end of the string.
    while (!m_failed && m_kind == TOKEN_OPERATOR && std::strchr(operators, m_operator)) {
        // Operator and position are saved first, as Next overwrites both; the position is where
        // Combine reports a shape error.
        const char op = m_operator;
        const int at = m_start;
        Next();
        const SOperand b = (this->*operand)();
        a = Combine(op, at, a, b);
    }
    return m_failed ? SOperand() : a;
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParseUnary()
{
    // Signs are counted in a loop, not by recursion, so a long run of them uses no depth. An even
    // number of minuses emits nothing, an odd number a single negation: "---2" is -2.
    int minus = 0;
    while (IsSign()) {
        if (m_operator == '-')
            ++minus;
        Next();
    }
    if (m_failed)
        return SOperand();
    // Brackets and nested function arguments lead back through this method, so counting here
    // limits the recursion through them all.
    if (m_depth >= kMaxDepth)
        return Fail(m_start, TokenOrCharacter(),
                    QStringLiteral("the formula is nested more than %1 levels deep").arg(kMaxDepth));
    ++m_depth;
    const SOperand a = ParsePrimary();
    --m_depth;
    if (m_failed)
        return SOperand();
    if (minus % 2 == 0)
        return a;
    return Emit(FIELD_OP_NEGATE, a.shape, FieldExprShapeWidth(a.shape), a.reg);
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParsePrimary()
{
    switch (m_kind) {
    case TOKEN_NUMBER: {
        // The register must be taken before Next, which sets m_number back to 0. Each literal gets
        // a register of its own, even when the same value was used before.
        const int reg = NewRegisters(1, m_number);
        Next();
        return SOperand{reg, FIELD_EXPR_SCALAR};
    }
    case TOKEN_VARIABLE:
        return ParseVariable();
    case TOKEN_FUNCTION:
        if (m_functionIndex >= 0)
            return ParseScalarFunction();
        if (m_shapeIndex >= 0)
            return ParseShapeFunction();
        return ParseDifferential();
    case TOKEN_OPEN: {
        Next();
        // Brackets hold a whole list, so "(1, 2)" is 2. This also applies to the brackets after a
        // one-argument scalar function, whose argument is read by ParseUnary.
        const SOperand value = ParseList();
        if (m_failed)
            return SOperand();
        if (m_kind != TOKEN_CLOSE)
            return Fail(m_start, m_token, QStringLiteral("missing ')'"));
        Next();
        return value;
    }
    default:
        return Fail(m_start, TokenOrCharacter(), QStringLiteral("something is missing here"));
    }
}

bool CFieldExprCompiler::ResolveVariable(int position, int &index, int &shape, const QString &cannotUseMessage)
{
    const QString name = m_token;
    const QString token = QLatin1Char('<') + name + QLatin1Char('>');
    const int count = m_names ? m_names->GetCount() : 0;
    // Starts as an invalid shape, so a resolver that returns an index without setting the shape is
    // refused below.
    shape = -1;
    // Without a resolver the index is -1 and the variable is reported as unknown.
    index = m_names ? m_names->Resolve(name, shape) : -1;
    // A name added after the register file was sized has no registers.
    if (index < 0 || index >= count || index >= m_program.m_nameCount) {
        Fail(position, token, QStringLiteral("unknown variable '<%1>'").arg(name));
        return false;
    }
    if (shape != FIELD_EXPR_SCALAR && shape != FIELD_EXPR_VECTOR) {
        Fail(position, token, cannotUseMessage);
        return false;
    }
    return true;
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParseVariable()
{
    int index = -1;
    int shape = -1;
    if (!ResolveVariable(m_start, index, shape,
                         QStringLiteral("'<%1>' has a shape this formula cannot use").arg(m_token)))
        return SOperand();
    Next();
    // Reading a variable needs no instruction: the operand points straight at its registers, 6 for
    // index 2. A scalar uses the first of the three.
    return SOperand{3 * index, shape};
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParseScalarFunction()
{
    int count = 0;
    const SFieldExprFunction &row = FieldExprFunctions(&count)[m_functionIndex];
    // The row index goes into the instruction's extra field; like the position and name it is
    // taken before Next replaces the token.
    const int index = m_functionIndex;
    const int at = m_start;
    const QString name = m_token;
    Next();

    if (row.arity == 0) {
        // A constant becomes a preset register, not an instruction. It may be written bare or with
        // empty brackets.
        const int reg = NewRegisters(1, row.constant);
        if (m_kind == TOKEN_OPEN) {
            Next();
            if (m_kind != TOKEN_CLOSE)
                return Fail(at, name, QStringLiteral("'%1' takes no arguments").arg(name));
            Next();
        }
        return m_failed ? SOperand() : SOperand{reg, FIELD_EXPR_SCALAR};
    }

    if (row.arity == 1) {
        // The argument is a single signed primary, so brackets are optional and later operators
        // apply to the result: with a one-argument f, "f 4 ^ 2" is (f 4)^2.
        const SOperand a = ParseUnary();
        if (m_failed)
            return SOperand();
        if (a.shape != FIELD_EXPR_SCALAR)
            return Fail(at, name, ScalarNeeded(name, a.shape));
        return Emit(FIELD_OP_CALL1, FIELD_EXPR_SCALAR, 1, a.reg, -1, -1, index);
    }

    if (m_kind != TOKEN_OPEN)
        return Fail(at, name, QStringLiteral("'%1' needs its arguments in brackets").arg(name));
    Next();
    // An expression, not a list, so that the comma is left to separate the arguments. If parsing
    // fails inside, the token is the end token; the Fail below then keeps the first error and just
    // returns an empty operand.
    const SOperand a = ParseExpression();
    if (m_kind != TOKEN_COMMA)
        return Fail(at, name, QStringLiteral("'%1' needs 2 arguments").arg(name));
    Next();
    const SOperand b = ParseExpression();
    if (m_kind != TOKEN_CLOSE)
        return Fail(at, name, QStringLiteral("'%1' needs exactly 2 arguments").arg(name));
    Next();
    if (m_failed)
        return SOperand();
    if (a.shape != FIELD_EXPR_SCALAR)
        return Fail(at, name, ScalarNeeded(name, a.shape));
    if (b.shape != FIELD_EXPR_SCALAR)
        return Fail(at, name, ScalarNeeded(name, b.shape));
    return Emit(FIELD_OP_CALL2, FIELD_EXPR_SCALAR, 1, a.reg, b.reg, -1, index);
}

CFieldExprCompiler::SOperand CFieldExprCompiler::ParseShapeFunction()
{
    int count = 0;
    const SFieldExprShapeFunction &row = FieldExprShapeFunctions(&count)[m_shapeIndex];
    const int at = m_start;
    const QString name = m_token;
    const int arity = row.arity;
    Next();

    SOperand args[3];
    // Without brackets the argument is one signed primary, as for scalar functions. With them it
    // is an expression, so unlike there a comma inside is an error.
    if (arity == 1 && m_kind != TOKEN_OPEN) {
        args[0] = ParseUnary();
    } else if (arity == 1) {
        Next();
        args[0] = ParseExpression();
        if (m_kind != TOKEN_CLOSE)
            return Fail(at, name, QStringLiteral("'%1' takes exactly 1 argument").arg(name));
        Next();
    } else {
        if (m_kind != TOKEN_OPEN)
            return Fail(at, name, QStringLiteral("'%1' needs its arguments in brackets").arg(name));
        Next();
        // With three arguments a comma must follow the first two and a closing bracket the third;
        // the Next at the end of each turn consumes that separator.
        for (int i = 0; i < arity && !m_failed; ++i) {
            args[i] = ParseExpression();
            if (i < arity - 1 && m_kind != TOKEN_COMMA)
                return Fail(at, name, QStringLiteral("'%1' needs %2 arguments").arg(name).arg(arity));
            if (i == arity - 1 && m_kind != TOKEN_CLOSE)
                return Fail(at, name, QStringLiteral("'%1' needs exactly %2 arguments").arg(name).arg(arity));
            Next();
        }
    }
    if (m_failed)
        return SOperand();

    // Shapes must match exactly; a scalar is not widened to a vector. The first mismatch from the
    // left is reported, at the function name.
    for (int i = 0; i < arity; ++i) {
        const int wanted = row.argumentShapes[i];
        const int got = args[i].shape;
        if (got == wanted)
            continue;
        QString hint;
        if (wanted == FIELD_EXPR_VECTOR && got == FIELD_EXPR_TENSOR)
            hint = QStringLiteral(" - use norm() for a tensor");
        else if (wanted == FIELD_EXPR_TENSOR && got == FIELD_EXPR_VECTOR)
            hint = QStringLiteral(" - use mag() for a vector");
        return Fail(at, name, QStringLiteral("%1() needs %2, got %3%4").arg(name, ShapeName(wanted), ShapeName(got), hint));
    }
    // The component comes from the first letter of the name: 'x' gives 0, 'y' 1 and 'z' 2. Other
    // opcodes get 0.
    const int component = row.opcode == FIELD_OP_COMPONENT ? name.at(0).unicode() - 'x' : 0;
    // Operands a function does not have are passed as -1, the mark for an unused source.
    return Emit(row.opcode, row.resultShape, FieldExprShapeWidth(row.resultShape), args[0].reg,
                arity > 1 ? args[1].reg : -1, arity > 2 ? args[2].reg : -1, component);
}

// The derivative is not computed by the program. A request is recorded for whoever runs it, and
// its registers must be filled before the instructions start. This is why the argument has to be a
// plain variable: a request can name a variable index but not an expression.
CFieldExprCompiler::SOperand CFieldExprCompiler::ParseDifferential()
{
    int count = 0;
    const SFieldExprOperator &op = FieldExprOperators(&count)[m_operatorIndex];
    const int at = m_start;
    const QString name = m_token;
    const QString usage = QStringLiteral("%1() needs a single variable, as in %2(<P>)").arg(name, name)
                          + QStringLiteral(" - for an expression, define an intermediate variable first");
    Next();
    if (m_kind != TOKEN_OPEN)
        return Fail(at, name, usage);
    Next();
    if (m_kind != TOKEN_VARIABLE)
        return Fail(m_start, TokenOrCharacter(), usage);
    int index = -1;
    int shape = -1;
    if (!ResolveVariable(m_start, index, shape,
                         QStringLiteral("'<%1>' has a shape %2() cannot differentiate").arg(m_token, name)))
        return SOperand();
    Next();
    if (m_kind != TOKEN_CLOSE)
        return Fail(at, name, usage);
    // Divergence and curl read nine registers, which exist only for a vector variable; the
    // gradient accepts both shapes.
    if (op.code != FIELD_OPERATOR_GRAD && shape == FIELD_EXPR_SCALAR)
        return Fail(at, name, QStringLiteral("%1() needs a vector variable, got %2").arg(name, ShapeName(shape)));
    Next();
    if (m_failed)
        return SOperand();

    // One request, and one register block, per differentiated variable.
    int reg = -1;
    // For one variable grad, div and curl all start from the same gradient, so using several of
    // them on it costs one request and one block of registers.
    const auto &requests = m_program.m_gradientRequests;
    for (size_t k = 0; k < requests.size() && reg < 0; ++k) {
        if (requests[k].variableIndex == index)
            reg = m_program.m_gradientRegisters[k];
    }
    if (reg < 0) {
        reg = NewRegisters(shape == FIELD_EXPR_VECTOR ? 9 : 3);
        SFieldExprGradientRequest request;
        request.variableIndex = index;
        request.shape = shape;
        m_program.m_gradientRequests.push_back(request);
        m_program.m_gradientRegisters.push_back(reg);
    }
    // The divergence is the trace of the gradient and the curl its vorticity, one instruction
    // each. The gradient itself is the filled block, so its operand is returned directly: a tensor
    // for a vector variable, a vector for a scalar one.
    switch (op.code) {
    case FIELD_OPERATOR_DIV:
        return Emit(FIELD_OP_TRACE, FIELD_EXPR_SCALAR, 1, reg);
    case FIELD_OPERATOR_CURL:
        return Emit(FIELD_OP_VORT, FIELD_EXPR_VECTOR, 3, reg);
    default:
        return SOperand{reg, shape == FIELD_EXPR_VECTOR ? FIELD_EXPR_TENSOR : FIELD_EXPR_VECTOR};
    }
}

CFieldExprCompiler::SOperand CFieldExprCompiler::Combine(char op, int position, const SOperand &a, const SOperand &b)
{
    // An operand that failed has no valid register, so nothing may be emitted from it.
    if (m_failed || a.Failed() || b.Failed())
        return SOperand();
    const QString token(QLatin1Char{op});
    switch (op) {
    case '+':
    case '-':
        if (a.shape != b.shape)
            return Fail(position, token,
                        QStringLiteral("'%1' needs both sides to be the same shape, got %2 and %3")
                            .arg(token, ShapeName(a.shape), ShapeName(b.shape)));
        return Emit(op == '+' ? FIELD_OP_ADD : FIELD_OP_SUBTRACT, a.shape, FieldExprShapeWidth(a.shape), a.reg, b.reg);
    case '*':
        // FIELD_OP_SCALE takes its factor from the second source, so with the scalar on the left
        // the operands are swapped: 2*<v> scales <v> by 2. Two scalars take this first branch with
        // width 1.
        if (b.shape == FIELD_EXPR_SCALAR)
            return Emit(FIELD_OP_SCALE, a.shape, FieldExprShapeWidth(a.shape), a.reg, b.reg);
        if (a.shape == FIELD_EXPR_SCALAR)
            return Emit(FIELD_OP_SCALE, b.shape, FieldExprShapeWidth(b.shape), b.reg, a.reg);
        if (a.shape == FIELD_EXPR_TENSOR && b.shape == FIELD_EXPR_TENSOR)
            return Emit(FIELD_OP_TENSOR_TENSOR, FIELD_EXPR_TENSOR, 9, a.reg, b.reg);
        // Scalars and tensor pairs are dealt with above, so b is a vector here. Two vectors match
        // none of the branches and reach the error.
        if (a.shape == FIELD_EXPR_TENSOR)
            return Emit(FIELD_OP_TENSOR_VECTOR, FIELD_EXPR_VECTOR, 3, a.reg, b.reg);
        if (b.shape == FIELD_EXPR_TENSOR)
            return Emit(FIELD_OP_VECTOR_TENSOR, FIELD_EXPR_VECTOR, 3, a.reg, b.reg);
        return Fail(position, token,
                    QStringLiteral("'*' between %1 and %2 is ambiguous - use dot(), cross() or outer()")
                        .arg(ShapeName(a.shape), ShapeName(b.shape)));
    case '/':
        if (b.shape != FIELD_EXPR_SCALAR)
            return Fail(position, token,
                        QStringLiteral("cannot divide by %1 - divide by mag() or norm() instead").arg(ShapeName(b.shape)));
        return Emit(FIELD_OP_DIVIDE, a.shape, FieldExprShapeWidth(a.shape), a.reg, b.reg);
    case '%':
        if (a.shape != FIELD_EXPR_SCALAR || b.shape != FIELD_EXPR_SCALAR)
            return Fail(position, token, QStringLiteral("'%' needs scalars on both sides"));
        return Emit(FIELD_OP_REMAINDER, FIELD_EXPR_SCALAR, 1, a.reg, b.reg);
    // Only '^' is left, since ParseLevel passes no operators beyond those in its three lists.
    default:
        if (a.shape != FIELD_EXPR_SCALAR || b.shape != FIELD_EXPR_SCALAR)
            return Fail(position, token, QStringLiteral("'^' needs scalars on both sides"));
        return Emit(FIELD_OP_POWER, FIELD_EXPR_SCALAR, 1, a.reg, b.reg);
    }
}

// ---- Emitter ---------------------------------------------------------------

int CFieldExprCompiler::NewRegisters(int width, double value)
{
    // Registers are only ever appended, so numbers handed out earlier stay valid and no two
    // results overlap. The value goes into the first register and the others start at 0.0.
    std::vector<double> &registers = m_program.m_registers;
    const int first = int(registers.size());
    registers.resize(registers.size() + size_t(width), 0.0);
    registers[size_t(first)] = value;
    return first;
}

CFieldExprCompiler::SOperand CFieldExprCompiler::Emit(int opcode, int resultShape, int width, int a, int b, int c,
                                                      int extra)
{
    if (m_failed)
        return SOperand();
    SFieldExprInstruction instruction;
    instruction.opcode = quint8(opcode);
    instruction.width = quint8(width);
    instruction.source1 = a;
    instruction.source2 = b;
    instruction.source3 = c;
    // The new block lies behind every source, so running the instructions in order finds their
    // operands ready.
    instruction.destination = NewRegisters(FieldExprShapeWidth(resultShape));
    instruction.extra = extra;
    m_program.m_instructions.push_back(instruction);
    return SOperand{instruction.destination, resultShape};
}

CFieldExprCompiler::SOperand CFieldExprCompiler::Fail(int position, const QString &token, const QString &message)
{
    // Later calls made while the parser unwinds do not overwrite the first error, which is the one
    // that caused them.
    if (!m_failed) {
        m_failed = true;
        m_program.m_errorPosition = position;
        m_program.m_errorToken = token;
        m_program.m_errorMessage = message;
    }
    // The end token matches no operator, comma or bracket test, which stops the parsing loops. The
    // empty operand lets callers fail and return in one statement.
    m_kind = TOKEN_END;
    return SOperand();
}
