#pragma once
// GraphDToolSRBar: the support-resistance bar: a band of fixed pixel height between two
// ends at one level, with one text centred in it (by default). Saved under the mark
// "$TrendSRBar" with "SRBarview", "SRBarHeight", "FontSRBar", "SRBarText" ("Bar
// Message"), "SRBarBMask" and "BrushSRBar". It draws nothing with "PenDraw".
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolBar.h"

class GraphDToolSRBar : public GraphDToolBar
{
public:
    GraphDToolSRBar(const QString& setName, const QString& tag);

    void DoDraw_Tool(QPainter& g) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
};
