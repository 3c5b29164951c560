/*
 * Draws a band of stored pixel height with one text centred in it, and lists its property rows;
 * placing, storing and hit testing are left to the shared bar class. DoDraw_Tool gets the band
 * from DeviceBand, paints the frame, then the text over it, and records their joint box before the
 * handles are drawn. The names in the key table are also used by the property rows, so the two
 * must stay in step.
 */
#include "Annotations/DTools/GraphDToolSRBar.h"

#include "DovrauiDC.h"
#include "ObjectModel/GDIpHelpers.h"

#include <QPainter>

using namespace DToolGeometry;

namespace {

GraphDToolItem* makeSRBar(const QString& set, const QString& tag)
{
    return new GraphDToolSRBar(set, tag);
}
[[maybe_unused]] const bool kSRBarRegistered =
    (GraphDToolKinds_Register({DToolItem_SRBar, QStringLiteral("$TrendSRBar"), &makeSRBar}), true);

// The null entries say that this bar has no second text and no address item; the property rows
// below accordingly offer neither.
const SDToolBarKeys kSRBarKeys = {
    "SRBarview", "SRBarHeight", "FontSRBar", {"SRBarText", nullptr}, {"Bar Message", nullptr},
    "SRBarBMask", "BrushSRBar", nullptr, false, "GraphDToolSRBar", "Attempt to paste non-support/resistance bar",
};

} // namespace

GraphDToolSRBar::GraphDToolSRBar(const QString& setName, const QString& tag)
    : GraphDToolBar(setName, tag, DToolItem_SRBar, kSRBarKeys)
{
}

void GraphDToolSRBar::DoDraw_Tool(QPainter& g)
{
    SBarBand band;
    // The stored height goes in here, so the band needs no reshaping afterwards.
    if (!DeviceBand(Height(), band))
        return;
    DrawBandFrame(g, band);
    // The text is drawn also when empty (it then draws nothing), centred on the middle row.
    const LOGFONTcrx font = Font();
    // Set before measuring, because BarTextRect gets just the painter and the text and so depends
    // on the painter's font.
    g.setFont(DToolQFont(font.font));
    const int t = BarTextRect(g, Text(0)).height();
    QRect box(QPoint(std::min(band.xl, band.xr), band.top), QPoint(std::max(band.xl, band.xr), band.bottom));
    // Half the text height above the middle: with the middle at row 150 and t = 17, the integer
    // division gives 8 and the text starts at row 142.
    box |= DrawBarText(g, Text(0), band, band.Middle() - t / 2);
    RecordBox(box);
    DrawBarHandles(g, band);
}

CMFCPropertyGridProperty* GraphDToolSRBar::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    window->SetComboTag(QStringLiteral("Support-Resistance Bar Drawing Tool"));
    const QelpropsAttrList attrs = RowAttrs();
    CMFCPropertyGridProperty* look =
        window->AddGroup_HEADING(nullptr, QStringLiteral("Cosmetics"), QStringLiteral("Pens colors and associated details"));
    window->AddItem(look, OwnItem("SRBarHeight"), QStringLiteral("Height"),
                    QStringLiteral("Fixed height of the Support-Resistance bar"), attrs);
    window->AddItem_PEN(look, m_common.SelectItem(QStringLiteral("PenEdit")), QStringLiteral("Edit Pen"),
                        QStringLiteral("Pen used to draw Support-Resistance bar edit boundary"), attrs);
    window->AddItem_BRUSHcrx(look, OwnItem("BrushSRBar"), QStringLiteral("Fill Brush"),
                             QStringLiteral("Brush used to fill the Support-Resistance bar"), attrs);
    window->AddItem_FONTcrx(look, OwnItem("FontSRBar"), QStringLiteral("Text Font"),
                            QStringLiteral("Font used to generate Supprot-Resistance bar text"), attrs);
    window->AddItem(look, OwnItem("SRBarText"), QStringLiteral("Text"), QStringLiteral("Support-Resistance bar labeling text"),
                    attrs);
    AddTitleOffsetRow(window, look, QStringLiteral("Title Offset"),
                      QStringLiteral("Offset that will be used for Support-Resistance bar title"));
    return nullptr;
}
