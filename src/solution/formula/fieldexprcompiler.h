#pragma once
// The one-pass compiler behind CFieldExpr::Compile: a lexer and a
// recursive-descent parser that checks operand shapes as it goes and appends
// instructions in evaluation order. One object per compilation.

#include "solution/formula/fieldexpr.h"

#include <QByteArray>
#include <QString>

class CFieldExprCompiler
{
public:
    CFieldExprCompiler(CFieldExpr &program, const QString &formula, const IFieldExprNames *names);

    bool Run();

private:
    enum Token_e
    {
        TOKEN_END = 0,
        TOKEN_NUMBER = 1,
        TOKEN_VARIABLE = 2,
        TOKEN_FUNCTION = 3,
        TOKEN_OPERATOR = 4,
        TOKEN_OPEN = 5,
        TOKEN_CLOSE = 6,
        TOKEN_COMMA = 7
    };

    struct SOperand
    {
        int reg = -1;
        int shape = FIELD_EXPR_SCALAR;
        bool Failed() const { return reg < 0; }
    };

    // Lexer.
    void Next();
    void LexNumber();
    void LexVariable();
    void LexName();
    // Text of the current token, or its first character when that is empty.
    QString TokenOrCharacter() const;
    bool IsSign() const { return m_kind == TOKEN_OPERATOR && (m_operator == '+' || m_operator == '-'); }

    // Grammar, loosest binding first.
    SOperand ParseList();
    SOperand ParseExpression();
    SOperand ParseTerm();
    SOperand ParsePower();
    SOperand ParseUnary();
    // Operands of the next tighter level joined left to right by any of the
    // operator characters.
    SOperand ParseLevel(SOperand (CFieldExprCompiler::*operand)(), const char *operators);
    SOperand ParsePrimary();
    SOperand ParseVariable();
    SOperand ParseScalarFunction();
    SOperand ParseShapeFunction();
    SOperand ParseDifferential();
    SOperand Combine(char op, int position, const SOperand &a, const SOperand &b);

    // Resolves a variable token; false after recording the error.
    bool ResolveVariable(int position, int &index, int &shape, const QString &cannotUseMessage);
    int NewRegisters(int width, double value = 0.0);
    SOperand Emit(int opcode, int resultShape, int width, int a, int b = -1, int c = -1, int extra = 0);
    SOperand Fail(int position, const QString &token, const QString &message);

    CFieldExpr &m_program;
    const QString m_text;
    const QByteArray m_latin1;
    const IFieldExprNames *const m_names;

    int m_position = 0;
    int m_start = 0;
    Token_e m_kind = TOKEN_END;
    double m_number = 0.0;
    int m_functionIndex = -1;
    int m_shapeIndex = -1;
    int m_operatorIndex = -1;
    char m_operator = 0;
    QString m_token;
    bool m_failed = false;
    int m_depth = 0;
};
