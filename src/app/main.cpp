#include "app/mainwindowentry.h"
#include "app/vornamain.h"

int main(int argc, char **argv)
{
    return VornaMain(argc, argv, [] {
        SMainWindowServices services;
        return std::make_unique<CMainWindowEntry>(std::move(services));
    });
}
