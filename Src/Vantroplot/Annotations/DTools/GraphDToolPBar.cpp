/*
 * Draws a horizontal bar with end ticks and two texts on top of the shared bar class, and lists
 * its property rows. The key table gives the base the names of the stored items, and the row code
 * asks for the same names, so the two must change together. Drawing takes the band from
 * DeviceBand, reshapes it to the font, paints frame, lines and texts, and records the box they
 * cover before the handles are added.
 */
#include "Annotations/DTools/GraphDToolPBar.h"

#include "ObjectModel/GDIpHelpers.h"

#include <QPainter>

using namespace DToolGeometry;

namespace {

GraphDToolItem* makePBar(const QString& set, const QString& tag)
{
    return new GraphDToolPBar(set, tag);
}
// The comma expression drops the call's result and yields true, so the kind is registered as this
// constant is initialised.
[[maybe_unused]] const bool kPBarRegistered =
    (GraphDToolKinds_Register({DToolItem_PBar, QStringLiteral("$TrendPBar"), &makePBar}), true);

// Filled by position, so the order has to follow the members of SDToolBarKeys. In each pair the
// first entry belongs to the upper text and the second to the lower one.
const SDToolBarKeys kPBarKeys = {
    "PBarview", "PBarHeight", "FontPBar", {"PBarText1", "PBarText2"}, {"Bar Message1", "Bar Message2"},
    "PBarBMask", "BrushPBar", "URL", true, "GraphDToolPBar", "Attempt to paste non-Period bar",
};

} // namespace

GraphDToolPBar::GraphDToolPBar(const QString& setName, const QString& tag)
    : GraphDToolBar(setName, tag, DToolItem_PBar, kPBarKeys)
{
}

void GraphDToolPBar::DoDraw_Tool(QPainter& g)
{
    SBarBand band;
    if (!DeviceBand(0, band))
        return;
    // The band is as high as twice the font, whatever the height item says.
    const int f = int(GDIp_GetFontHeight(g, DToolQFont(Font().font)) + 0.5);
    // With height 0 the band's top serves as the bar's own row. A font height of 13.4 rounds to f
    // = 13, so row 200 gives a band from 187 to 213.
    const int y = band.top;
    band.top = y - f;
    band.bottom = y + f;
    const int m = band.Middle();
    DrawBandFrame(g, band);
    g.setPen(LinePen());
    g.drawLine(band.xl, m, band.xr, m);
    g.drawLine(band.xl, band.top, band.xl, band.bottom);
    g.drawLine(band.xr, band.top, band.xr, band.bottom);
    const int p = EditPen().lopnWidth.x;
    // The ends may lie in either order, so the smaller x is taken as the left side.
    QRect box = QRect(QPoint(std::min(band.xl, band.xr), band.top), QPoint(std::max(band.xl, band.xr), band.bottom));
    // The pen width p keeps both texts off the line: with m = 200, p = 2 and f = 13 the upper text
    // starts at row 185 and the lower one at 202. Each returned rectangle widens the box, as the
    // texts can reach beyond the band.
    box |= DrawBarText(g, Text(0), band, m - p - f);
    box |= DrawBarText(g, Text(1), band, m + p);
    RecordBox(box);
    DrawBarHandles(g, band);
}

CMFCPropertyGridProperty* GraphDToolPBar::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    window->SetComboTag(QStringLiteral("Period Bar Drawing Tool"));
    const QelpropsAttrList attrs = RowAttrs();
    CMFCPropertyGridProperty* look =
        window->AddGroup_HEADING(nullptr, QStringLiteral("Cosmetics"), QStringLiteral("Pens colors and associated details"));
    window->AddItem(look, OwnItem("PBarHeight"), QStringLiteral("Height"), QString(), attrs);
    window->AddItem_PEN(look, m_common.SelectItem(QStringLiteral("PenDraw")), QStringLiteral("Draw Pen"),
                        QStringLiteral("Pen used to draw Period bar normal annotations"), attrs);
    window->AddItem_PEN(look, m_common.SelectItem(QStringLiteral("PenEdit")), QStringLiteral("Edit Pen"),
                        QStringLiteral("Pen used to draw Period bar edit annotations"), attrs);
    window->AddItem_BRUSHcrx(look, OwnItem("BrushPBar"), QStringLiteral("Fill Brush"), QString(), attrs);
    window->AddItem_FONTcrx(look, OwnItem("FontPBar"), QStringLiteral("Text Font"),
                            QStringLiteral("Font used to generate Period bar text"), attrs);
    CMFCPropertyGridProperty* content =
        window->AddGroup_HEADING(nullptr, QStringLiteral("Content"), QStringLiteral("Period content and offsets"));
    window->AddItem(content, OwnItem("PBarText1"), QStringLiteral("Upper Text"),
                    QStringLiteral("Upper or above bar labeling text"), attrs);
    window->AddItem(content, OwnItem("PBarText2"), QStringLiteral("Lower Text"),
                    QStringLiteral("Lower or below bar labeling text"), attrs);
    AddTitleOffsetRow(window, content, QStringLiteral("Title Offsets"), QStringLiteral("Offset that will be used for Label bar title"));
    window->AddItem_URL(content, OwnItem("URL"), QStringLiteral("Reference URL"),
                        QStringLiteral("Reference URL with direct relationship to Period Bar"), attrs);
    return nullptr;
}
