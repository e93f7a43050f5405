// The Fenro input file. Its sections come with the writer of the record and
// the blocks; until then every write is refused, naming why.

#include "modules/fenro/fenrosimulation.h"

#include "core/prompt.h"

bool CFenroSimulation::WriteInputFile(QTextStream &stream, QString *error) const
{
    Q_UNUSED(stream)
    if (error)
        *error = QStringLiteral("The Fenro input file cannot be written yet");
    return false;
}

bool CFenroSimulation::ExportInputFile(const QString &path, bool showMessage)
{
    Q_UNUSED(path)
    Q_UNUSED(showMessage)
    Prompt::Critical(this, QStringLiteral("Write File"), QStringLiteral("The Fenro input file cannot be written yet"));
    return false;
}
