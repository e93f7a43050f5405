#pragma once
// A drawable double with a real picking tree: flat plates of nodes and
// triangles, a switchable show-holes flag, a pick description read from the
// node and the two points of a measuring line.

#include "viewdoubles.h"

#include "view/picking/glpicknode.h"

class CPickDrawable : public CLoggedDrawable
{
public:
    CPickDrawable(const QString &name, qint64 viewerId, qint64 simulationId)
        : CLoggedDrawable(name, viewerId, simulationId, nullptr, nullptr)
    {
    }

    SGLPickNode *GetPickTree() override { return &m_tree; }
    bool IsShowHoles() const override { return m_showHoles; }
    QList<ISelectable *> GetSelectables(qint64, bool) const override
    {
        return GetSelectable() ? QList<ISelectable *>{GetSelectable()} : QList<ISelectable *>();
    }
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override
    {
        if (const auto *node = dynamic_cast<const CGLPoint *>(item)) {
            point = node->GetPosition();
            ijk = node->GetIJK();
            value = node->GetValue();
        }
        variableName = m_variableName;
        valueText = m_valueText;
    }
    void SetPoint(qint64 index, const DVector3D &point) override
    {
        if (index >= 0 && index < 2)
            m_points[index] = point;
    }

    // Nodes on an n x n lattice over x0..x1, y0..y1 at height z (IJK from 1
    // unless noIJK), with value x + y, and the two triangles of the plate.
    void BuildPlate(double x0, double y0, double x1, double y1, double z, int n = 5, bool noIJK = false)
    {
        m_tree.Clear();
        m_tree.SetBounds(DVector3D(x0, y0, z), DVector3D(x1, y1, z));
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const DVector3D p(x0 + (x1 - x0) * i / (n - 1), y0 + (y1 - y0) * j / (n - 1), z);
                const IVector3D ijk = noIJK ? IVector3D() : IVector3D(i + 1, j + 1, 1);
                m_tree.Insert(new CGLPoint(j * n + i, false, p, ijk, p.x + p.y));
            }
        }
        AddTriangles(x0, y0, x1, y1, z);
        SetBounds(DVector3D(x0, y0, z), DVector3D(x1, y1, z));
    }
    void AddTriangles(double x0, double y0, double x1, double y1, double z)
    {
        m_tree.Insert(new CGLTriangle(-1, false, DVector3D(x0, y0, z), DVector3D(x1, y0, z), DVector3D(x1, y1, z)));
        m_tree.Insert(new CGLTriangle(-2, false, DVector3D(x0, y0, z), DVector3D(x1, y1, z), DVector3D(x0, y1, z)));
    }

    SGLPickNode m_tree;
    bool m_showHoles = false;
    QString m_variableName = QStringLiteral("Pressure");
    QString m_valueText;
    DVector3D m_points[2];
};

// A selectable with a status text and a double-click count, whose view input
// hooks can be switched on.
class CPickSelectable : public CSceneSelectable
{
public:
    CPickSelectable(qint64 viewerId, qint64 simulationId, QList<IDrawable *> drawables, const QString &text)
        : CSceneSelectable(viewerId, simulationId, std::move(drawables)), m_text(text)
    {
    }
    QString GetStatusbarString() const override { return m_text; }
    void NotifyDoubleClicked() override { ++m_doubleClicks; }
    bool AcceptsViewInput() const override { return m_acceptsInput; }
    bool OnViewKeyPress(QKeyEvent *) override
    {
        ++m_inputEvents;
        return true;
    }
    bool OnViewMousePress(QMouseEvent *) override
    {
        ++m_inputEvents;
        return true;
    }
    bool OnViewWheel(QWheelEvent *) override
    {
        ++m_inputEvents;
        return true;
    }

    QString m_text;
    int m_doubleClicks = 0;
    bool m_acceptsInput = false;
    int m_inputEvents = 0;
};

// Plates standing for their own selectables in one viewer and simulation.
class CPickScene
{
public:
    // simulation, when given, is handed to the simulation manager.
    explicit CPickScene(qint64 viewerId, CSceneSimulation *simulation = nullptr) : m_scene(viewerId)
    {
        m_simulation = simulation ? CSimulationManager::Instance()->AddSimulation(simulation, viewerId)
                                  : m_scene.AddSimulation();
        CSimulationManager::Instance()->SetActiveSimulation(viewerId, m_simulation);
    }

    CPickDrawable *AddPlate(const QString &name, double x0, double y0, double x1, double y1, double z)
    {
        m_drawables.push_back(std::make_unique<CPickDrawable>(name, m_scene.ViewerId(), m_simulation));
        CPickDrawable *drawable = m_drawables.back().get();
        drawable->BuildPlate(x0, y0, x1, y1, z);
        m_selectables.push_back(
            std::make_unique<CPickSelectable>(m_scene.ViewerId(), m_simulation, QList<IDrawable *>{drawable}, name));
        drawable->SetSelectable(m_selectables.back().get());
        return drawable;
    }
    CPickSelectable *SelectableOf(CPickDrawable *drawable) const
    {
        return static_cast<CPickSelectable *>(drawable->GetSelectable());
    }
    qint64 Simulation() const { return m_simulation; }

private:
    CViewScene m_scene;
    qint64 m_simulation = -1;
    std::vector<std::unique_ptr<CPickDrawable>> m_drawables;
    std::vector<std::unique_ptr<CPickSelectable>> m_selectables;
};
