/*
 * Adds the turning angle and the span to what the base dock does for an axis phantom. The axis
 * points and B go through the base, which calls back StoreAxisPoint and StoreB with the phantom to
 * change; angle and span go from their boxes through ApplyBoxValue. Refreshing and clearing run
 * the base's part first, then these two boxes.
 */
#include "modules/kelvo/docks/ellipsedatadock.h"
#include "ui_ellipsegeometry.h"

#include <limits>

namespace
{
CPhantomDataDock::SFormStyle EllipseFormStyle()
{
    CPhantomDataDock::SFormStyle style;
    style.frameSize = QSize(319, 806);
    style.descriptionSpacer = 545;
    style.parametersSpacer = 373;
    style.dragRows = false;
    style.fractionClearButtonsOnly = true;
    return style;
}
} // namespace

CEllipseDataDock::CEllipseDataDock(QWidget *parent)
    : CAxisPhantomDataDock(CPhantom::kEllipseShape, QStringLiteral("CEllipseDataDock"), EllipseFormStyle(), parent),
      m_geometry(std::make_unique<Ui::CEllipseGeometry>())
{
    m_geometry->setupUi(GeometryPage());
    const Ui::CEllipseGeometry &g = *m_geometry;
    SetAxisWidgets(g.m_pA1T, g.m_pA1E, g.m_pA2T, g.m_pA2E, g.m_pBE);
    Initialize({g.m_pA1E, g.m_pA1B, g.m_pA2E, g.m_pA2B, g.m_pBE, g.m_pAngleE, g.m_pSpanE});
}

CEllipseDataDock::~CEllipseDataDock() = default;

void CEllipseDataDock::StoreAxisPoint(CPhantom &phantom, const DVector3D &point, bool isA1)
{
    // The base hands over a plain CPhantom; one that is no ellipse is left as it is.
    if (auto *ellipse = dynamic_cast<CEllipsePhantom *>(&phantom))
        isA1 ? ellipse->SetA1(point) : ellipse->SetA2(point);
}

void CEllipseDataDock::StoreB(CPhantom &phantom, double b)
{
    if (auto *ellipse = dynamic_cast<CEllipsePhantom *>(&phantom))
        ellipse->SetB(b);
}

void CEllipseDataDock::RefreshGeometry(CPhantom &phantom)
{
    CAxisPhantomDataDock::RefreshGeometry(phantom);
    m_geometry->m_pAngleE->setSingleStep(1.0);
    m_geometry->m_pAngleE->setValue(phantom.GetDouble(QStringLiteral("AngleDeg"), 0.0));
    const double span = phantom.GetDouble(QStringLiteral("Span"), 1.0);
    // lowest() is the most negative double, where min() would be the smallest positive one and
    // shut out negative spans. The range is set before the value, which would otherwise be clamped
    // to the old one.
    m_geometry->m_pSpanE->setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    // The magnitude keeps the step from going negative: a span of -4 steps by 0.4.
    m_geometry->m_pSpanE->setSingleStep(qAbs(span) * 0.1);
    m_geometry->m_pSpanE->setValue(span);
}

void CEllipseDataDock::ClearGeometry()
{
    CAxisPhantomDataDock::ClearGeometry();
    m_geometry->m_pAngleE->setValue(0.0);
    // An empty form shows the same defaults, angle 0 and span 1, that RefreshGeometry reads for a
    // phantom without these values.
    m_geometry->m_pSpanE->setValue(1.0);
}

QList<QWidget *> CEllipseDataDock::GeometryWidgets() const
{
    const Ui::CEllipseGeometry &g = *m_geometry;
    return {g.m_pA1T, g.m_pA1E, g.m_pA1B, g.m_pA2T,     g.m_pA2E,   g.m_pA2B,
            g.m_pBT,  g.m_pBE,  g.m_pAngleT, g.m_pAngleE, g.m_pSpanT, g.m_pSpanE};
}

void CEllipseDataDock::on_m_pAngleE_editingFinished()
{
    // The setter stores without comparing: comparing here keeps an unchanged
    // angle from becoming a step.
    ApplyBoxValue(m_geometry->m_pAngleE, QStringLiteral("AngleDeg"), 0.0, false, [](CPhantom &phantom, double angle) {
        if (auto *ellipse = dynamic_cast<CEllipsePhantom *>(&phantom))
            ellipse->SetAngle(angle);
    });
}

void CEllipseDataDock::on_m_pAngleE_valueChanged(double)
{
    on_m_pAngleE_editingFinished();
}

void CEllipseDataDock::on_m_pSpanE_editingFinished()
{
    ApplyBoxValue(m_geometry->m_pSpanE, QStringLiteral("Span"), 1.0, true,
                  [](CPhantom &phantom, double span) { phantom.SetSpan(span); });
}

void CEllipseDataDock::on_m_pSpanE_valueChanged(double)
{
    on_m_pSpanE_editingFinished();
}
