/*
 * Starts the program with a window factory, so the main window is built only when VornaMain needs
 * one.
 */
#include "app/mainwindowentry.h"
#include "app/vornamain.h"
#include "ui/itempanel/itempanel.h"

int main(int argc, char **argv)
{
    return VornaMain(argc, argv, [] {
        SMainWindowServices services;
        services.makeItemPanel = CreateItemPanelFactory();
        return std::make_unique<CMainWindowEntry>(std::move(services));
    });
}
