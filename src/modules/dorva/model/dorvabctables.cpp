#include "modules/dorva/model/dorvabctables.h"

const QStringList &GetDorvaBCTypeNames()
{
    static const QStringList names = {QStringLiteral("Wall"), QStringLiteral("Farfield"),
                                      QStringLiteral("Symmetry"), QStringLiteral("2D"), QString()};
    return names;
}

QString DorvaBCTypeText(qint64 type)
{
    const QStringList &names = GetDorvaBCTypeNames();
    return type >= 0 && type < names.size() ? names.at(int(type)) : QString();
}
