/*
 * Looks up a boundary condition's name, checking the 64-bit range before narrowing the index.
 */
#include "modules/dorva/model/dorvabctables.h"

#include "modules/dorva/model/dorvaoptiontables.h"

QString DorvaBCTypeText(qint64 type)
{
    const QStringList &names = GetDorvaBCTypeNames();
    return type >= 0 && type < names.size() ? names.at(int(type)) : QString();
}
