#pragma once
// What a Kelvo benchmark with viewers and selectables needs for the life of
// the process: a Qt application and the Kelvo tests' environment (document
// host, main window double, scripted prompts). The application is made
// first, so that it goes last. Run such benchmarks with
// QT_QPA_PLATFORM=offscreen.

#include "../tests/modules/kelvo/kelvofixture.h"

#include <QApplication>

inline void KelvoBenchEnvironment()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    static KelvoFixture::CEnvironment environment;
}
