#pragma once
// For targets whose program code parses JSON through Qt: Qt 5.15's parser
// loses the container of a value that a later duplicate key replaces
// ({"r": [1], "b": 3, "r": [1]}). Parsing is wrapped here so that only what
// the parser itself allocates is left out of leak checking; whatever the
// program does with the document is still checked. A suppression naming the
// parser would need fully unwound allocation stacks (Qt keeps no frame
// pointers), which cost several times the input itself.

#include <QByteArray>
#include <QJsonDocument>

#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

#include <cstdlib>

// Defined in the executable, this takes the place of Qt's own for every
// caller, and hands the bytes on to Qt's.
QJsonDocument QJsonDocument::fromJson(const QByteArray &json, QJsonParseError *error)
{
    using Parse = QJsonDocument (*)(const QByteArray &, QJsonParseError *);
    static const Parse qtParse = [] {
        void *found = dlsym(RTLD_NEXT, "_ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError");
        if (!found)
            std::abort();
        return reinterpret_cast<Parse>(found);
    }();
    __lsan::ScopedDisabler parserLeaks;
    return qtParse(json, error);
}
