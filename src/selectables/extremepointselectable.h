#pragma once
// CExtremePointSelectable: where one variable is smallest and largest over
// a set of selectables of its view (its subjects). It keeps one search
// result per subject, searches a subject again only when it changes, and
// marks the overall minimum and maximum with two point drawables.

#include "core/extremeinfo.h"
#include "selectables/selectable.h"

#include <QColor>
#include <QJsonObject>
#include <QVector>

class CPointDrawable;

class CExtremePointSelectable : public CSelectable
{
    Q_OBJECT

public:
    CExtremePointSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerNow);
    // Stops listening first: the manager announces the deletion from the
    // base destructor, when this kind's part is gone.
    ~CExtremePointSelectable() override;

    // Replaces the subjects (repeats are kept), searches every one again
    // and moves the points.
    void SetSubjects(const QVector<qint64> &selectableIds);
    // Appends a subject that is not one yet, searches it and moves the points.
    void AddSubject(qint64 selectableId);
    // Drops the listed subjects; the points are updated even when none was one.
    void RemoveSubjects(const QVector<qint64> &selectableIds);
    const QVector<qint64> &GetSubjects() const { return m_subjects; }
    // One flag and one result per subject, in subject order.
    const QVector<bool> &GetComputedFlags() const { return m_computed; }
    const QVector<SExtremeInfo> &GetResults() const { return m_results; }

    // A new variable makes every subject pending and searches them again.
    virtual void SetExtremeVariable(qint64 variableId);
    virtual qint64 GetExtremeVariable() const { return m_extremeVariable; }
    // Kept with the records; nothing here reads it.
    virtual void SetExtremeOperator(qint32 op);
    virtual qint32 GetExtremeOperator() const { return m_extremeOperator; }

    // Searches every subject whose result is not current.
    void ComputePendingExtremes();
    // Searches one subject; nothing when the id is not a subject. A subject
    // whose selectable is gone counts as searched, with no result.
    void ComputeSubjectExtreme(qint64 selectableId);
    // The index of the subject holding the overall minimum (0) or maximum
    // (1); the earlier of equal subjects wins; -1 when none, or for any
    // other which.
    int FindExtremeSubject(int which) const;
    // Where the overall minimum (0) or maximum (1) lies; (0, 0, 0) when none.
    DVector3D GetExtremePoint(int which) const;
    // The overall minimum (0) or maximum (1); the largest double, or its
    // negative, when there is none.
    double GetExtremeValue(int which) const;
    // The selectable that holds the overall minimum (0) or maximum (1); -1
    // when there is none.
    qint64 GetExtremeSubjectId(int which) const;
    // Moves both points to the overall extremes, hides those that do not
    // exist or are not shown, and announces the change.
    void UpdatePointDrawables();

    // Display settings; each announces the change.
    void SetMinPointColor(const QColor &color);
    QColor GetMinPointColor() const { return m_minPointColor; }
    void SetMaxPointColor(const QColor &color);
    QColor GetMaxPointColor() const { return m_maxPointColor; }
    void SetPointSize(double size);
    // -1.0 until a size is set.
    double GetPointSize() const { return m_pointSize; }
    void SetShowLabel(bool show);
    bool IsShowLabel() const { return m_showLabel; }
    void SetShowMin(bool show);
    bool IsShowMin() const { return m_showMin; }
    void SetShowMax(bool show);
    bool IsShowMax() const { return m_showMax; }
    // The view draws circles and labels only while this is set.
    bool IsExtremeVisible() const { return m_visible; }
    // Stores the flag and passes it to every drawable; announces nothing.
    void SetVisible(bool visible, bool includeSubItems) override;

    CPointDrawable *GetMinPointDrawable() const { return m_minPoint; }
    CPointDrawable *GetMaxPointDrawable() const { return m_maxPoint; }

    // Hover and item-panel texts (selectabletexts.cpp) and the copy for
    // another view (selectableclones.cpp).
    QString GetStatusbarString() const override;
    QString GetColumnText(qint64 column) const override;
    ISelectable *CloneForViewer(qint64 viewerId, qint64 itemId) override;
    // The record adds the subjects, the variable, the operator and the
    // point settings (extremepointstate.cpp). A record that ends after the
    // operator, or within the three flags, keeps the settings it lacks.
    // The points are not moved: callers update them afterwards.
    QByteArray SaveState() const override;
    bool LoadState(const QByteArray &bytes, double version) override;
    // Display-file record (extremepointjson.cpp): subjects by item name or
    // list position, the variable by name, the point settings. Reading
    // searches again; the caller moves the points.
    QJsonObject ToJson() const;
    bool FromJson(const QJsonObject &record, double version);

public slots:
    // Ids only: the selectable is being destroyed.
    void SlotSelectableDeleted(ISelectable *selectable);
    // A subject changed: it alone is searched again.
    void SlotSelectableChanged(ISelectable *selectable);
    // The view shows another time of the simulation: every subject is
    // searched again, as the other selectables follow the time.
    void SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId);

private:
    void ComputeSubjectAt(int index);
    // The result holding the overall minimum (0) or maximum (1), or an
    // empty one.
    SExtremeInfo OverallResult(int which) const;
    void RemoveSubjectEntries(qint64 selectableId);
    // Makes the ids (repeats dropped) the subjects, all pending, unsearched.
    void ResetSubjects(const QVector<qint64> &selectableIds);
    // Hands the show flags, colours and size of the points to their drawables.
    void ApplyPointSettings();
    // Hides the point unless it is shown and its extreme exists.
    void ShowPoint(CPointDrawable *point, bool show, int which);
    void Announce();

    CPointDrawable *m_minPoint = nullptr;
    CPointDrawable *m_maxPoint = nullptr;
    QVector<qint64> m_subjects;
    qint64 m_extremeVariable = -1;
    qint32 m_extremeOperator = 0;
    QVector<bool> m_computed;
    QVector<SExtremeInfo> m_results;
    double m_pointSize = -1.0;
    QColor m_minPointColor = Qt::red;
    QColor m_maxPointColor = Qt::blue;
    bool m_showLabel = true;
    bool m_showMin = true;
    bool m_showMax = true;
    bool m_visible = true;
    // Set while a change of a subject is handled, so that an extreme point
    // among its own subjects (or two that search each other) cannot make
    // their announcements call back without end.
    bool m_handlingChange = false;
};
