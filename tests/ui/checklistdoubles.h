#pragma once
// Doubles for the check-list tests: selectables with a name, an item order
// and a plane-cut answer, a module that names kinds by bit index, and a
// simulation that builds no selectables of its own.

#include "../frame/doubles/managerdoubles.h"

#include "frame/moduleinterface.h"

#include <QIcon>
#include <QPixmap>
#include <QStringList>

// Registered on construction; the column texts start with the name.
class CListedSelectable : public CFakeSelectable
{
public:
    CListedSelectable(qint64 viewerId, qint64 simulationId, qint64 itemId, qint64 mask, const QString &name)
        : CFakeSelectable(viewerId, simulationId, itemId, mask), m_order(itemId), m_columns{name}
    {
        m_baseMask = mask;
    }

    qint64 GetItemOrder() const override { return m_order; }
    qint64 GetColumnCount() const override { return m_columns.size(); }
    QString GetColumnText(qint64 column) const override { return m_columns.value(int(column)); }
    bool SupportsPlaneIntersection() const override { return m_cuttable; }
    QVector<qint64> GetIntersectedItems() const override { return m_intersected; }

    qint64 m_order;
    QStringList m_columns;
    bool m_cuttable = false;
    QVector<qint64> m_intersected;
};

// Names and icons by the mask's bit index, a fixed default mask and the
// kinds a coordinate surface may cut.
class CKindModule : public CPlainModule
{
public:
    CKindModule(int id, const QStringList &names) : CPlainModule(id, QStringLiteral("Kinds")), m_names(names)
    {
        for (int i = 0; i < names.size(); ++i) {
            QPixmap pixmap(8, 8);
            pixmap.fill(QColor::fromHsv(i * 40, 255, 255));
            m_icons.append(QIcon(pixmap));
        }
    }

    QString GetCategoryName(qint64 mask) const override { return m_names.value(GetBitIndex(mask)); }
    QIcon GetCategoryIcon(qint64 mask) const override { return m_icons.value(GetBitIndex(mask)); }
    qint64 GetDefaultMask(qint64) const override { return m_defaultMask; }
    QVector<qint64> GetIntersectionKinds(qint64) const override { return m_intersectionKinds; }

    QStringList m_names;
    QList<QIcon> m_icons;
    qint64 m_defaultMask = 0;
    QVector<qint64> m_intersectionKinds;
};

// Its selectables are only those a test makes.
class CBareSimulation : public CFakeSimulation
{
public:
    CBareSimulation(const QString &name, qint64 moduleId) : CFakeSimulation(name, moduleId) {}
    void BuildSelectables(qint64, qint64) override {}
};
