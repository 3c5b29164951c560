#pragma once
// A markup class registers itself under its kind's class name from its own file,
// while the library loads, so that a saved markup group's child is rebuilt:
//
//   [[maybe_unused]] const bool kEventsRegistered = GraphMarkupKinds_Register<GraphMarkupEvents>();
//
// The class has `static const X& Kind()` naming its `className` and a constructor
// from the tag. Threads: static initialisation. "No value": none.
#include "ObjectModel/GraphMarkup.h"

template <class Markup>
bool GraphMarkupKinds_Register()
{
    GraphMarkupKinds_Register(QString::fromLatin1(Markup::Kind().className),
                              [](const QString& tag) -> GraphMarkup* { return new Markup(tag); });
    return true;
}
