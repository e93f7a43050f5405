// libFuzzer target for the result-file readers: the input is read as an echo
// file (through a file, as a run leaves it) and parsed as a column table.
// A table is either invalid and empty or one whose rows all have a cell per
// column, and a column called numeric holds no "not a number" value.

#include "fuzz_core_checks.h"

#include "modules/unstructured/results/columntable.h"
#include "modules/unstructured/results/echofile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
using FuzzCore::Require;

void CheckTable(const SLogFileData &table)
{
    if (!table.isValid) {
        Require(table.columnNames.isEmpty() && table.isNumericColumn.isEmpty() && table.textRows.isEmpty()
                && table.valueRows.isEmpty());
        return;
    }
    const int columns = table.columnNames.size();
    Require(columns > 0 && table.isNumericColumn.size() == columns);
    Require(table.textRows.size() == table.valueRows.size());
    for (int r = 0; r < table.valueRows.size(); ++r) {
        Require(table.textRows.at(r).size() == columns && table.valueRows.at(r).size() == columns);
        for (int c = 0; c < columns; ++c)
            Require(!table.isNumericColumn.at(c) || table.valueRows.at(r).at(c) != SLogFileData::kNoValue);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzCore::Input(data, size);
    static QTemporaryDir run;
    if (!run.isValid())
        return 0;
    const QString path = run.filePath(QStringLiteral("log/run.echo"));
    static const bool made = QDir(run.path()).mkpath(QStringLiteral("log"));
    Require(made);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            return 0;
    }

    SEchoFile echo;
    Require(echo.Read(path));
    echo.GetPlotDirectory();
    for (const SEchoLog &log : qAsConst(echo.logs))
        Require(log.prefix.isEmpty() == log.path.isEmpty());
    Require(FindNewestEchoFile(run.path()) == path);

    CheckTable(ReadColumnTableFile(path));
    CheckTable(ParseColumnTable(QString::fromUtf8(input).split(QLatin1Char('\n'))));
    return 0;
}
