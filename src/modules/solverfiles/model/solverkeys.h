#pragma once
// The scalar keys of a solver record, each with its one type and one
// default, as data: the docks, the input-file writers and the run start all
// read a key with the default its table lists, and a setter given it
// removes the key. Each solver module keeps one table; this is the shape
// they share and the builders of its rows.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

struct SSolverKey
{
    enum Type_e
    {
        Type_Int,
        Type_Double,
        Type_Bool,
        Type_String,
        Type_DVector3D
    };

    QString key;
    Type_e type = Type_Int;
    // qint64, double, bool, QString or DVector3D, as the type says.
    QVariant defaultValue;
};

namespace SolverKeys
{
// "Not set" of integer and double settings.
constexpr qint64 kNotSetInt = 999999;
constexpr double kNotSetDouble = 999999.0;

SSolverKey Int(const char *key, qint64 value);
SSolverKey Double(const char *key, double value);
SSolverKey Bool(const char *key, bool value);
SSolverKey String(const char *key, const char *value = "");
// Three not-set components by default.
SSolverKey NotSetVector(const char *key);

// The defaults of a table by key.
QHash<QString, QVariant> DefaultsByKey(const QVector<SSolverKey> &keys);
} // namespace SolverKeys
