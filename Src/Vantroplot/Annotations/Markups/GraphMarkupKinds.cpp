// The markup kinds the chart rebuilds from a saved markup group, registered by class
// name when the library loads.
#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Annotations/Markups/GraphMarkupSpans.h"

namespace GraphMarkupKinds_detail {

template <class T>
GraphMarkup* make(const QString& tag)
{
    return new T(tag);
}

const bool registered = [] {
    GraphMarkupKinds_Register(QString::fromLatin1(GraphMarkupAnnounce::Kind().className), make<GraphMarkupAnnounce>);
    GraphMarkupKinds_Register(QString::fromLatin1(GraphMarkupTimelines::Kind().className), make<GraphMarkupTimelines>);
    GraphMarkupKinds_Register(QString::fromLatin1(GraphMarkupEvents::Kind().className), make<GraphMarkupEvents>);
    GraphMarkupKinds_Register(QString::fromLatin1(GraphMarkupDivns::Kind().className), make<GraphMarkupDivns>);
    GraphMarkupKinds_Register(QString::fromLatin1(GraphMarkupTrades::Kind().className), make<GraphMarkupTrades>);
    GraphMarkupKinds_Register(QString::fromLatin1(GraphMarkupModels::Kind().className), make<GraphMarkupModels>);
    return true;
}();

}   // namespace GraphMarkupKinds_detail
