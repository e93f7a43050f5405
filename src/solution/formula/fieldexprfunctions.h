#pragma once
// The built-in names of the formula language: scalar functions and
// constants, shape functions, differential operators, and the catalogue of
// documented functions that the expression dialog lays out by group.

#include <QString>
#include <QVector>
#include <QtGlobal>

// A scalar function or constant; its index in the table is what call
// instructions store, so the order of the table is fixed.
struct SFieldExprFunction
{
    const char *name;
    int arity;                       // 0 constant, 1 or 2 arguments
    double constant;                 // arity 0
    double (*one)(double);           // arity 1
    double (*two)(double, double);   // arity 2
};

// A vector or tensor function: opcode, argument shapes and result shape.
struct SFieldExprShapeFunction
{
    const char *name;
    quint8 arity;
    quint8 opcode;
    quint8 argumentShapes[3];        // entries past the arity are 0
    quint8 resultShape;
    quint8 group;
};

// curl (0), div (1), grad (2): they take one variable, never an expression.
struct SFieldExprOperator
{
    const char *name;
    quint8 code;
};

enum FieldExprOperatorCode_e
{
    FIELD_OPERATOR_CURL = 0,
    FIELD_OPERATOR_DIV = 1,
    FIELD_OPERATOR_GRAD = 2
};

// A box of the catalogue; the flag marks the tensor group.
struct SFieldExprGroup
{
    qint32 group;
    const char *title;
    qint32 flag;
};

// Name, arity and shapes of a documented function; -1 shapes stand for "a
// variable" (the differential operators).
struct SFieldExprSignature
{
    QString name;
    int arity = 0;
    int argumentShapes[3] = {0, 0, 0};
    int resultShape = 0;
    int group = 0;
};

// One button of the catalogue.
struct SFieldExprFunctionInfo
{
    QString name;
    QString signature;     // "mag()", "cross(,)", "vec(,,)"
    QString description;
    QString groupTitle;
    quint8 groupFlag = 0;
    qint32 group = 0;
};

// The tables, each sorted by name (byte order) for a binary search.
const SFieldExprFunction *FieldExprFunctions(int *count);
const SFieldExprShapeFunction *FieldExprShapeFunctions(int *count);
const SFieldExprOperator *FieldExprOperators(int *count);
const SFieldExprGroup *FieldExprGroups(int *count);

// Index of the name in its table, or -1.
int FindFieldExprFunction(const QByteArray &name);
int FindFieldExprShapeFunction(const QByteArray &name);
int FindFieldExprOperator(const QByteArray &name);

// Factorial, combinations and permutations over 32-bit unsigned integers:
// arguments are truncated, a product past 4294967295 is +infinity, a
// negative or NaN argument is NaN.
double FactorialOf(double x);
double CombinationsOf(double n, double r);
double PermutationsOf(double n, double r);

// The operators, then the shape functions, each in table order.
QVector<SFieldExprSignature> GetFieldExprSignatures();
// Description of a documented function, empty for any other name.
QString GetFieldExprFunctionDescription(const QString &name);
// The documented functions, group by group.
QVector<SFieldExprFunctionInfo> GetFieldExprFunctionCatalogue();
