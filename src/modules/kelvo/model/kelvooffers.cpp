/*
 * Holds one process-wide set of four value lists, copied from the tables' order lists at the first
 * access of any kind. The getters hand out references into that set, and narrowing or restoring
 * changes it in place. A reference taken earlier therefore shows the new contents, but positions
 * remembered from before no longer fit.
 */
#include "modules/kelvo/model/kelvooffers.h"

#include "modules/kelvo/model/chemistrytables.h"
#include "modules/kelvo/model/schemetables.h"

namespace
{
struct SKelvoOfferLists
{
    QVector<int> convectionFlux;
    QVector<int> transportModel;
    QVector<int> chemicalEquillibrium;
    QVector<int> neqScheme;
};

SKelvoOfferLists WholeOfferLists()
{
    // The initialisers follow the member order of the struct. All four have the same type, so a
    // swapped pair would still compile.
    return {GetConvectionFluxOrder(), GetTransportModelOrder(), GetChemicalEquillibriumOrder(), GetNeqSchemeOrder()};
}

SKelvoOfferLists &OfferLists()
{
    static SKelvoOfferLists lists = WholeOfferLists();
    return lists;
}

// From the last entry to the first, as the offers were always narrowed.
template<class Drop>
void DropOffered(QVector<int> &offer, Drop drop)
{
    // Going backwards, a removal shifts just the entries already tested; going forwards would skip
    // the one after each removal.
    for (int i = offer.size() - 1; i >= 0; --i) {
        if (drop(offer.at(i)))
            offer.remove(i);
    }
}
} // namespace

namespace KelvoOffers
{
const QVector<int> &ConvectionFlux()
{
    return OfferLists().convectionFlux;
}

const QVector<int> &TransportModel()
{
    return OfferLists().transportModel;
}

const QVector<int> &ChemicalEquillibrium()
{
    return OfferLists().chemicalEquillibrium;
}

const QVector<int> &NeqScheme()
{
    return OfferLists().neqScheme;
}

void Narrow()
{
    SKelvoOfferLists &lists = OfferLists();
    DropOffered(lists.convectionFlux, [](int value) { return value == 4 || value == 6 || value == 11; });
    DropOffered(lists.transportModel, [](int value) { return value == 3; });
    DropOffered(lists.chemicalEquillibrium, [](int value) { return value == 3; });
    DropOffered(lists.neqScheme, [](int value) { return value != 0; });
}

void Restore()
{
    OfferLists() = WholeOfferLists();
}
} // namespace KelvoOffers
