#include "Labels/GraphLabelMarkups.h"

namespace GraphLabelMarkups_detail {

using L = GraphLabelIndicator;

DovraData boxFont()
{
    LOGFONTcrx f = MakeLOGFONTcrx(12, 400, QStringLiteral("Arial"), 0x000000);
    f.font.lfOutPrecision = 7;
    f.font.lfPitchAndFamily = 2;
    return DovrauiRecord_ToData(f);
}

// "PenBox", "FontBox", "BrushBox": the box cosmetics of the announcements, time
// lines and events.
const SGraphSettings& boxTable()
{
    constexpr unsigned checked = GSF_Checked | GSF_Copy;
    static const SGraphSettings t{
        {
            {.key = "PenBox", .kind = EGraphSettingKind::Pen, .member = L::Value<0>,
             .makeDefault = [] { return LabelDefaults::Pen(PS_SOLID, 0x000000); }, .caption = "Pen",
             .description = "Pen used to draw the events box", .flags = checked},
            {.key = "FontBox", .kind = EGraphSettingKind::Font, .member = L::Value<1>, .makeDefault = boxFont,
             .caption = "Font", .description = "Font used to label the events box", .flags = checked},
            {.key = "BrushBox", .kind = EGraphSettingKind::Brush, .member = L::Value<2>,
             .makeDefault = [] { return LabelDefaults::Brush(0x00FFFFFF); }, .caption = "Brush",
             .description = "Brush used to paint the box background", .flags = checked},
        },
        {
            {nullptr, "Cosmetics", "Events display cosmetics"},
            {"PenBox"},
            {"FontBox"},
            {"BrushBox"},
        },
    };
    return t;
}

// The events' table: the box cosmetics and the arrow length (0..200, a stored value
// kept).
const SGraphSettings& eventsTable()
{
    static const SGraphSettings t = [] {
        SGraphSettings e = boxTable();
        e.items.push_back({.key = "ArrowSize", .kind = EGraphSettingKind::Int, .member = L::Value<3>,
                           .makeDefault = [] { return DovraData(80); }, .clampMin = 0, .clampMax = 200,
                           .caption = "Arrow Size", .description = "Arrow size in pixels",
                           .flags = GSF_Checked | GSF_Copy});
        e.page.push_back({"ArrowSize"});
        return e;
    }();
    return t;
}

std::vector<VantroMenuItem> menu(UINT loadId, const char* loadText)
{
    using namespace LabelMenu;
    return {Cmd(ID_MarkupDrop, "Drop"),      Cmd(ID_MarkupHide, "Hide"),   Separator(), Cmd(loadId, loadText),
            Separator(),                     Cmd(ID_ObjectCopy, "Copy"),   Cmd(ID_ObjectPaste, "Paste"),
            Separator(),                     Cmd(ID_LabelProperties, "Properties...")};
}

}   // namespace GraphLabelMarkups_detail

const SIndicatorLabelDesc& MarkupLabel_Announce()
{
    using namespace GraphLabelMarkups_detail;
    static const SIndicatorLabelDesc desc{
        .name = "Announcements", .priority = 20201, .marker = "$LabelAnnounce", .settings = boxTable,
        .legend = {{"Events "}, {"({Tag})", -1, 2, "FontBox"}}, .legendValues = 0,
        .menu = menu(ID_AnnouncementsLoad, "Load Announcements..."), .isMarkup = true,
    };
    return desc;
}

const SIndicatorLabelDesc& MarkupLabel_Timelines()
{
    using namespace GraphLabelMarkups_detail;
    static const SIndicatorLabelDesc desc{
        .name = "Timelines", .priority = 2000, .marker = "$LabelTimelines", .settings = boxTable,
        .legend = {{"Timelines "}, {"({Tag})", -1, 2, "FontBox"}}, .legendValues = 0,
        .menu = menu(ID_TimelinesLoad, "Load Timelines..."), .isMarkup = true,
    };
    return desc;
}

const SIndicatorLabelDesc& MarkupLabel_Events()
{
    using namespace GraphLabelMarkups_detail;
    static const SIndicatorLabelDesc desc{
        .name = "Events", .priority = 20201, .marker = "$LabelEvents", .settings = eventsTable,
        .legend = {{"Events "}, {"({Tag})", -1, 2, "FontBox"}}, .legendValues = 0,
        .menu = menu(ID_EventSeriesLoad, "Load Events..."), .caption = "Events Markup", .isMarkup = true,
    };
    return desc;
}
