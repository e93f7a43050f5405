/*
 * Checks a set of boundary-condition names against the length limit and, on failure, reports them
 * all in one message, so that the user can correct them in a single pass. An empty set passes.
 */
#include "modules/unstructured/bcnamecheck.h"

#include "core/prompt.h"

#include <QCoreApplication>
#include <QStringList>

namespace
{
constexpr int kLongestBCName = 32;
}

bool CheckBCNameLengths(const QSet<QString> &names, const CDataPack *record)
{
    QStringList tooLong;
    for (const QString &name : names) {
        // A name of exactly 32 units passes and one of 33 fails.
        if (name.size() > kLongestBCName)
            tooLong.append(name);
    }
    if (tooLong.isEmpty())
        return true;
    // The set has no order; sorted, the message reads the same every time.
    tooLong.sort();

    QString text = QCoreApplication::translate("BCNameCheck",
                                               "The following BC names exceed %1 characters and are not valid:\n\n")
                       .arg(kLongestBCName);
    // Both values go in with one arg call, so a name that itself contains "%2" is shown unchanged.
    for (const QString &name : qAsConst(tooLong))
        text += QStringLiteral("\u2022 \"%1\" (%2 characters)\n").arg(name, QString::number(name.size()));
    text += QCoreApplication::translate("BCNameCheck",
                                        "\nPlease rename these boundary conditions in Pointwise or your mesh "
                                        "generation tool to be %1 characters or less, then re-import the grid.")
                .arg(kLongestBCName);
    Prompt::Critical(record, QCoreApplication::translate("BCNameCheck", "Invalid BC Names"), text);
    return false;
}
