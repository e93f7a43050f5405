#pragma once
// What the Kelvo fuzz targets that read one run file share: an application,
// a scripted prompt that answers every question and the path of the file
// each input is written to. It lives as long as the run; each input reads
// into a simulation of its own, so nothing of one input reaches the next.

#include "fuzzworld.h"

#include "core/prompt.h"

#include "../tests/modules/kelvo/kelvotestsimulation.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

struct SKelvoFileFuzzWorld : SFuzzWorldBase
{
    explicit SKelvoFileFuzzWorld(const QString &fileName)
    {
        Prompt::Install(&prompt);
        path = directory.filePath(fileName);
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    CScriptedPromptService prompt;
    QTemporaryDir directory;
    QString path;
};
