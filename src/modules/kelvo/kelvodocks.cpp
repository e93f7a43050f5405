#include "modules/kelvo/kelvodocks.h"

#include "modules/kelvo/bcdatadock.h"
#include "modules/kelvo/bodydatadock.h"
#include "modules/kelvo/envelopedatadock.h"
#include "modules/kelvo/forcingdatadock.h"
#include "modules/kelvo/formationdatadock.h"
#include "modules/kelvo/integratordatadock.h"
#include "modules/kelvo/logdatadock.h"
#include "modules/kelvo/possibleforceoverlapdock.h"
#include "modules/kelvo/solverdatadock.h"
#include "modules/kelvo/vertexdatadock.h"
#include "modules/kelvo/zonedatadock.h"
#include "ui/dock/dockwidget.h"

#include <QString>

namespace
{
const char *const kKelvoDockClassNames[KelvoDock_Count] = {
    "CBCDataDock",        "CBodyDataDock",      "CCylinderDataDock",         "CEllipseDataDock",
    "CEllipsoidDataDock", "CEnvelopeDataDock",  "CFanDataDock",              "CForcingDataDock",
    "CFormationDataDock", "CIntegratorDataDock", "CLogDataDock",             "CPossibleForceOverlapDock",
    "CRegionDataDock",    "CVertexDataDock",    "CZoneDataDock",             "CSolverDataDock"};

bool IsKelvoDockSlot(KelvoDock_e dock)
{
    return dock >= 0 && dock < KelvoDock_Count;
}

// Holds a slot whose dock is not built yet: no contents, no title of its own.
std::unique_ptr<CDockWidget> MakePlaceholderDock(KelvoDock_e dock)
{
    auto placeholder = std::make_unique<CDockWidget>();
    placeholder->setObjectName(QLatin1String(kKelvoDockClassNames[dock]));
    return placeholder;
}
} // namespace

const char *KelvoDockClassName(KelvoDock_e dock)
{
    return IsKelvoDockSlot(dock) ? kKelvoDockClassNames[dock] : "";
}

std::unique_ptr<CDockWidget> MakeKelvoDock(KelvoDock_e dock)
{
    if (!IsKelvoDockSlot(dock))
        return nullptr;
    switch (dock) {
    // One case per dock that exists.
    case KelvoDock_BC:
        return std::make_unique<CBCDataDock>();
    case KelvoDock_Vertex:
        return std::make_unique<CVertexDataDock>();
    case KelvoDock_Integrator:
        return std::make_unique<CIntegratorDataDock>();
    case KelvoDock_Body:
        return std::make_unique<CBodyDataDock>();
    case KelvoDock_Formation:
        return std::make_unique<CFormationDataDock>();
    case KelvoDock_Solver:
        return std::make_unique<CSolverDataDock>();
    case KelvoDock_Envelope:
        return std::make_unique<CEnvelopeDataDock>();
    case KelvoDock_Forcing:
        return std::make_unique<CForcingDataDock>();
    case KelvoDock_Log:
        return std::make_unique<CLogDataDock>();
    case KelvoDock_PossibleForceOverlap:
        return std::make_unique<CPossibleForceOverlapDock>();
    case KelvoDock_Zone:
        return std::make_unique<CZoneDataDock>();
    default:
        return MakePlaceholderDock(dock);
    }
}
