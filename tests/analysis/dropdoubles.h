#pragma once
// Doubles for adding and dropping data on analysis items: a surface whose
// box, shown variable, filter kinds and tree texts the test chooses, listed
// with the selectable manager while it lives, and a filter whose column
// texts the test lays out, of any length.

#include "../core/plaindoubles.h"
#include "datafilterdoubles.h"
#include "frame/selectablemanager.h"

#include <QMap>
#include <QStringList>

class CDropSurface : public CPlainSelectable
{
public:
    CDropSurface(qint64 id, qint64 simulationId, qint64 viewerId, const QVector<qint64> &filterTypes)
        : CPlainSelectable(id, simulationId, viewerId, id, 8)
        , filterList(filterTypes)
    {
        CSelectableManager::Instance()->AddSelectable(this);
    }
    ~CDropSurface() override { CSelectableManager::Instance()->DeleteSelectable(this, false); }
    CDropSurface(const CDropSurface &) = delete;
    CDropSurface &operator=(const CDropSurface &) = delete;

    void GetBoundingBoxMin(DVector3D &lower) const override { lower = boxMin; }
    void GetBoundingBoxMax(DVector3D &upper) const override { upper = boxMax; }
    qint64 GetScalarVariableId() const override { return variableId; }
    QVector<qint64> GetAnalyzeDataFilterList() const override { return filterList; }
    bool SupportsPlaneIntersection() const override { return planeCuttable; }
    bool CanCalculatePlaneIntersection() const override { return planeCuttable; }
    QString GetColumnText(qint64 column) const override { return texts.value(int(column)); }

    DVector3D boxMin;
    DVector3D boxMax;
    qint64 variableId = -1;
    QVector<qint64> filterList;
    bool planeCuttable = false;
    QStringList texts;
};

// Registered with the installed registry; its texts are the test's, column
// by column, and need not be of one length.
class CTextColumnsFilter : public CTableDataFilter
{
public:
    CTextColumnsFilter()
        : CTableDataFilter(1, DataFilter_Tabular, true)
    {
        BuildInfoProperties();
    }
    void AddTexts(qint64 column, const QString &name, const QStringList &texts)
    {
        AddColumn(column, name, {});
        m_texts.insert(column, texts);
    }
    QStringList GetColumnTexts(qint64 column, bool onlyRemaining) const override
    {
        askedRemaining = onlyRemaining;
        return m_texts.value(column);
    }

    mutable bool askedRemaining = false;

private:
    QMap<qint64, QStringList> m_texts;
};
