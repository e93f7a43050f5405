/*
 * Fits the axis editing of the base dock to an ellipsoid: the form supplies the two axis points
 * and B, and StoreAxisPoint and StoreB write an edit into the phantom. It adds no editing slots of
 * its own. What differs is the enabling of the initial values, where the fractions stay open.
 */
#include "modules/kelvo/docks/ellipsoiddatadock.h"
#include "ui_ellipsoidgeometry.h"
#include "ui_phantomdatadock.h"

namespace
{
CPhantomDataDock::SFormStyle EllipsoidFormStyle()
{
    CPhantomDataDock::SFormStyle style;
    style.frameSize = QSize(368, 574);
    style.descriptionSpacer = 313;
    style.parametersSpacer = 40;
    style.fractionClearButtonsOnly = true;
    return style;
}
} // namespace

CEllipsoidDataDock::CEllipsoidDataDock(QWidget *parent)
    : CAxisPhantomDataDock(CPhantom::kEllipsoidShape, QStringLiteral("CEllipsoidDataDock"), EllipsoidFormStyle(),
                           parent),
      m_geometry(std::make_unique<Ui::CEllipsoidGeometry>())
{
    m_geometry->setupUi(GeometryPage());
    const Ui::CEllipsoidGeometry &g = *m_geometry;
    SetAxisWidgets(g.m_pA1T, g.m_pA1E, g.m_pA2T, g.m_pA2E, g.m_pBE);
    Initialize({g.m_pA1E, g.m_pA1B, g.m_pA2E, g.m_pA2B, g.m_pBE});
}

CEllipsoidDataDock::~CEllipsoidDataDock() = default;

void CEllipsoidDataDock::StoreAxisPoint(CPhantom &phantom, const DVector3D &point, bool isA1)
{
    // A phantom of another shape is left unchanged.
    if (auto *ellipsoid = dynamic_cast<CEllipsoidPhantom *>(&phantom))
        isA1 ? ellipsoid->SetA1(point) : ellipsoid->SetA2(point);
}

void CEllipsoidDataDock::StoreB(CPhantom &phantom, double b)
{
    if (auto *ellipsoid = dynamic_cast<CEllipsoidPhantom *>(&phantom))
        ellipsoid->SetB(b);
}

QList<QWidget *> CEllipsoidDataDock::GeometryWidgets() const
{
    const Ui::CEllipsoidGeometry &g = *m_geometry;
    return {g.m_pA1T, g.m_pA1E, g.m_pA1B, g.m_pA2T, g.m_pA2E, g.m_pA2B, g.m_pBT, g.m_pBE};
}

void CEllipsoidDataDock::SetInitialParametersEnabled(bool enabled)
{
    CAxisPhantomDataDock::SetInitialParametersEnabled(enabled);
    const Ui::CPhantomDataDock &f = Form();
    // Comes after the base call, so that whatever state that gave the fractions is overridden. The
    // casts give the braced list one element type, which could not be deduced from a mix of label
    // and box pointers.
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pGasFractionT), static_cast<QWidget *>(f.m_pGasFractionE),
                            static_cast<QWidget *>(f.m_pVaporFractionT),
                            static_cast<QWidget *>(f.m_pVaporFractionE)})
        widget->setEnabled(true);
}
