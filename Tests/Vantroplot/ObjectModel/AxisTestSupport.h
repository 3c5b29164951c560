#pragma once
// Helpers of the axis tests: a root object with its "Globals", axes bound to a
// tree, and a painter on a 96-dpi image.
#include "ObjectModel/GraphAxis.h"
#include "DovraField.h"
#include "DovrauiDC.h"

#include <QImage>
#include <QPainter>
#include <memory>

namespace AxisTest {

// The chart's root element: owns the tree the axes bind into.
struct Root
{
    Root() : tree(QStringLiteral("Chart")), object(new GraphObject(nullptr, nullptr, 0))
    {
        object->CreateGridProps(nullptr, tree);
    }
    ~Root() { object->Release(); }
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    // Binds the axis under the root's node, as a pane does with its own node.
    template <class Axis>
    Axis* bind(Axis* axis)
    {
        axis->CreateGridProps(object, tree);
        return axis;
    }

    DovraField tree;
    GraphObject* object;
};

// Axes are reference counted: release, do not delete.
struct AxisReleaser
{
    void operator()(GraphAxis* a) const { a->Release(); }
};
template <class Axis>
using AxisPtr = std::unique_ptr<Axis, AxisReleaser>;

struct Canvas
{
    Canvas(int w = 800, int h = 600) : image(Dovraui_CreateImage(w, h)), painter(&image) {}
    QImage image;
    QPainter painter;
};

inline bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace AxisTest
