#pragma once
// A Dorva simulation for the tests: the operations the run adds to it do
// nothing here.

#include "modules/dorva/dorvasimulation.h"

class CTestDorvaSimulation : public CDorvaSimulation
{
public:
    using CDorvaSimulation::CDorvaSimulation;

    void ActivateSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
};
