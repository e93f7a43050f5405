// The Dorva input file as a whole: the header and the parallel section,
// then the solver record's sections and the blocks; and its export to disk.

#include "modules/dorva/dorvablockinput.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/dorva/model/dorvainputtext.h"
#include "modules/unstructured/unsblock.h"

#include "core/filequestion.h"
#include "core/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>

namespace
{
const char kInputFileProduct[] = "VORNA";
const char kInputFileVersion[] = "2026.2.0-0";

QString InputFileText(const char *text)
{
    return QCoreApplication::translate("CDorvaSimulation", text);
}

QString InputFileHeader(const QString &simulationName, const QDateTime &created)
{
    QString name = simulationName;
    name.remove(QLatin1Char('-'));
    const QLocale c = QLocale::c();
    QString out = QStringLiteral("!%1 Version %2\n").arg(QLatin1String(kInputFileProduct),
                                                         QLatin1String(kInputFileVersion));
    out += QStringLiteral("!Created on %1 %2\n")
               .arg(c.toString(created.date(), QStringLiteral("dd.MM.yy")),
                    c.toString(created.time(), QStringLiteral("hh:mm")));
    out += QStringLiteral("!Simulation Name: %1\n").arg(name);
    out += QStringLiteral("\n"
                          "--def PATH ./\n"
                          "--def PATHPLOT $PATH/plot\n"
                          "--def PATHLOG $PATH/log\n"
                          "--def PATHTABLE $PATH/table\n"
                          "--def PATHSAVE $PATH/save\n");
    return out;
}
} // namespace

bool CDorvaSimulation::WriteInputFile(QTextStream &stream, QString *error) const
{
    CDorvaInputCheck check;
    if (!check.AcceptText(GetName(), QStringLiteral("the simulation name"))) {
        if (error)
            *error = check.Error();
        return false;
    }
    const QDateTime created = InputFileCreationTime();
    QString text = InputFileHeader(GetName(), created);

    text += DorvaInputBanner(QStringLiteral("Parallel"));
    text += QStringLiteral("--parallel\n");
    const qint64 threads = GetInt64(QStringLiteral("Run.ParallelMethod"), 0) == 0
                               ? 1
                               : GetInt64(QStringLiteral("Run.ThreadPerRank"), 1);
    text += QStringLiteral("\t-all.ranks -threads %1\n").arg(threads);
    text += QStringLiteral("\t-parts %1\n").arg(threads);

    QString rest;
    QTextStream body(&rest);
    if (!m_solver.WriteInputSections(body, error))
        return false;
    for (const CItem *item : GetItemsOfKind(kBlockKind)) {
        const auto *block = dynamic_cast<const CUnsBlock *>(item);
        if (block && !CDorvaBlockInput(*block).WriteInputSection(body, error))
            return false;
    }
    body.flush();
    stream << text << rest;
    stream.flush();
    return true;
}

bool CDorvaSimulation::ExportInputFile(const QString &path, bool showMessage)
{
    QString target = path;
    const QString directory = GetString(QStringLiteral("Directory"), QString());
    if (target.isEmpty() && directory.isEmpty()) {
        SPromptFiles request;
        request.mode = PromptFile_Save;
        request.title = InputFileText("Export Input File Name");
        target = FileQuestion::AskOne(this, request);
        if (target.isEmpty())
            return false;
    }
    if (target.isEmpty())
        target = QStringLiteral("%1%2dorva_input").arg(directory, QDir::separator());

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        Prompt::Critical(this, InputFileText("Write File"),
                         InputFileText("Failed to open input file %1 for writing").arg(target));
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString error;
    bool ok = WriteInputFile(stream, &error);
    if (ok) {
        stream.flush();
        ok = stream.status() == QTextStream::Ok && file.commit();
        if (!ok)
            error = file.errorString();
    } else {
        file.cancelWriting();
    }
    if (!ok) {
        // The old file, if any, is left as it was.
        Prompt::Critical(this, InputFileText("Write File"),
                         Prompt::AboutFile(InputFileText("Failed to write input file"), target, error));
        return false;
    }
    if (showMessage) {
        SPromptMessage message;
        message.icon = PromptIcon_Information;
        message.title = InputFileText("Export Input File");
        message.text = InputFileText("The input file was exported successfully %1").arg(target);
        Prompt::Message(this, message);
    }
    return true;
}
