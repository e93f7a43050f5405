#pragma once
// A Dorva simulation for the tests: the operations that read display data
// back do nothing here.

#include "modules/dorva/dorvasimulation.h"

class CTestDorvaSimulation : public CDorvaSimulation
{
public:
    using CDorvaSimulation::CDorvaSimulation;

    bool ReadDisplayState(const QByteArray &, qint64, double) override { return false; }
    bool ChooseDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }
};
