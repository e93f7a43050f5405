#pragma once
// A resolver double for formula tests: a fixed list of names with shapes.

#include "solution/formula/fieldexpr.h"

#include <QString>
#include <QVector>

#include <utility>

class CTestNames : public IFieldExprNames
{
public:
    // P scalar, U and V vectors, T a shape formulas cannot use.
    CTestNames()
        : m_names{{QStringLiteral("P"), 0}, {QStringLiteral("U"), 1}, {QStringLiteral("V"), 1}, {QStringLiteral("T"), 2}}
    {
    }
    explicit CTestNames(QVector<std::pair<QString, int>> names) : m_names(std::move(names)) {}

    int GetCount() const override { return m_names.size(); }
    int Resolve(const QString &name, int &shape) const override
    {
        for (int i = 0; i < m_names.size(); ++i) {
            if (m_names[i].first == name) {
                shape = m_names[i].second;
                return i;
            }
        }
        return -1;
    }

private:
    QVector<std::pair<QString, int>> m_names;
};
