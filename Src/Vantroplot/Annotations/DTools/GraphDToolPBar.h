#pragma once
// GraphDToolPBar: the period bar: a horizontal line between two ends at one level, with
// end ticks, an upper and a lower text and a reference address. Its band is as high as
// twice its font (the height item only sizes the handles' hit test). Saved under the mark
// "$TrendPBar" with "PBarview", "PBarHeight", "FontPBar", "PBarText1" ("Bar Message1"),
// "PBarText2" ("Bar Message2"), "PBarBMask", "BrushPBar" and "URL".
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolBar.h"

class GraphDToolPBar : public GraphDToolBar
{
public:
    GraphDToolPBar(const QString& setName, const QString& tag);

    void DoDraw_Tool(QPainter& g) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
};
