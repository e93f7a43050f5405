#include "app/startwindow.h"
#include "app/vornamain.h"

int main(int argc, char **argv)
{
    return VornaMain(argc, argv, [] { return std::make_unique<CStartWindow>(); });
}
