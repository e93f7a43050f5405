#pragma once
// A Dorva simulation for the tests: the operations the display files and
// the run add to it do nothing here.

#include "modules/dorva/dorvasimulation.h"

class CTestDorvaSimulation : public CDorvaSimulation
{
public:
    using CDorvaSimulation::CDorvaSimulation;

    QByteArray WriteDisplayState(qint64) override { return QByteArray(); }
    bool ReadDisplayState(const QByteArray &, qint64, double) override { return false; }
    QJsonObject BuildDisplayJson(qint64) override { return QJsonObject(); }
    bool WriteDisplayFile(qint64) override { return false; }
    bool ChooseDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }
    void ActivateSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
};
