#pragma once
// Internal to the store's files: the error-event builders and the one walk
// over a subtree's folders.
#include "DovraField.h"
#include "Qelpevent.h"

#include <QStringList>

namespace ZQStoreEvents {
// An error event of module "ZQStoreView::<member>".
Qelpevent Event(const QString& member);
// Raises an event with the lines, the advice (when not empty) and errno's text.
[[noreturn]] void ThrowDisk(const QString& member, const QStringList& lines, const QString& advice, int err);

// Visits `top` and the nodes below it; `visit` returns whether to descend into
// the node it was given (folders only, so a data set's bars are never walked).
template <typename Visit>
void WalkTree(const DovraField& top, Visit&& visit)
{
    if (top.IsVoid() || !visit(top))
        return;
    for (VantroRecurs r(top); !r.IsEoRecurs(); ++r)
        if (visit(r.r_item()))
            r.Push();
}
} // namespace ZQStoreEvents
