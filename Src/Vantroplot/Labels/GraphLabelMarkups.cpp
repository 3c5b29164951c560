/*
 * Describes the legend labels of the chart markups as tables of settings, legend pieces and menu
 * entries, and makes the label that fits a given table. Announcements, time lines and events need
 * nothing beyond their descriptor and run on GraphLabelIndicator. Dividends, models and trades add
 * a bit mask, kept in the "Positions" setting, that says which entries are shown. Menu commands
 * flip its bits, and the same mask gives the menu ticks and the words in the legend. Descriptors
 * and tables are built at first use and handed out by reference, and MarkupLabel_Make depends on
 * their addresses staying the same.
 */
#include "Labels/GraphLabelMarkups.h"

#include "ObjectModel/GraphMarkup.h"

namespace GraphLabelMarkups_detail {

using L = GraphLabelIndicator;

// Passed to the tables as a function, so the black Arial default is built when a default is asked
// for. It is packed into a DovraData because that is the form in which settings are kept.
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
    // Value<0> to Value<2> are the slots that hold the values. A row added here needs a slot of
    // its own, and eventsTable already takes 3. The page rows below refer to the items by key, so
    // a key has to be changed in both lists.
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
        // Works on a copy, so the arrow row does not appear for announcements and time lines,
        // which use boxTable itself. Changes to the box rows still reach the events through this
        // copy.
        SGraphSettings e = boxTable();
        e.items.push_back({.key = "ArrowSize", .kind = EGraphSettingKind::Int, .member = L::Value<3>,
                           .makeDefault = [] { return DovraData(80); }, .clampMin = 0, .clampMax = 200,
                           .caption = "Arrow Size", .description = "Arrow size in pixels",
                           .flags = GSF_Checked | GSF_Copy});
        // The item alone holds the value; this entry is what gives it a row on the property page.
        e.page.push_back({"ArrowSize"});
        return e;
    }();
    return t;
}

// The three simple markups differ only in their load command and its text, so the caller supplies
// just these two.
std::vector<VantroMenuItem> menu(UINT loadId, const char* loadText)
{
    using namespace LabelMenu;
    return {Cmd(ID_MarkupDrop, "Drop"),      Cmd(ID_MarkupHide, "Hide"),   Separator(), Cmd(loadId, loadText),
            Separator(),                     Cmd(ID_ObjectCopy, "Copy"),   Cmd(ID_ObjectPaste, "Paste"),
            Separator(),                     Cmd(ID_LabelProperties, "Properties...")};
}

}   // namespace GraphLabelMarkups_detail

// The legend names "FontBox", a key of boxTable; renaming that key means changing the legends of
// all three simple markups as well.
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

// Takes its rows from the same function as the announcements, so a default changed in boxTable
// changes for both labels.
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

// Differs from the announcements in its settings by the arrow length, which comes from
// eventsTable.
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

// --- The position markups' labels --------------------------------------------------------------

namespace GraphLabelMarkups_detail {

// "Positions" of a new markup: every entry the user made is drawn (the summary, which
// the markup adds, is switched on by the user). Dividends: buys and sells (3). Trades:
// buys open and closed, sells matched and pending. Modelled trades: buys and sells.
// A value stored with the chart is kept.
constexpr unsigned kDivnsShown = 0x001 | 0x002;
// The bits add up to 0x7E; the summary bit 0x200 is left out. A bit has a meaning only together
// with its label: 0x004 is BUY here but SUMMARY for dividends, and 0x002 is SELL here but CLOSED
// for dividends.
constexpr unsigned kTradesShown = 0x004 | 0x008 | 0x010 | 0x002 | 0x020 | 0x040;
constexpr unsigned kModelsShown = 0x008 | 0x010;

// Each mask gives a function with a table of its own, and the tables differ only in the default of
// "Positions". The mask is a template argument because makeDefault is a lambda without captures
// and can use it only as a constant. "Positions" has no entry in the page list: it is changed from
// the menu.
template <unsigned Shown>
const SGraphSettings& positionsTable()
{
    constexpr unsigned checked = GSF_Checked | GSF_Copy;
    static const SGraphSettings t{
        {
            {.key = PositionsLabelKey::Positions, .kind = EGraphSettingKind::UInt, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(Shown); }, .caption = "Positions",
             .description = "Which entries are shown", .flags = checked | GSF_LabelPeriods | GSF_NoEdit},
            {.key = "PenBox", .kind = EGraphSettingKind::Pen, .member = L::Value<1>,
             .makeDefault = [] { return LabelDefaults::Pen(PS_SOLID, 0x000000); }, .caption = "Pen",
             .description = "Pen used to draw the box", .flags = checked},
            {.key = "FontBox", .kind = EGraphSettingKind::Font, .member = L::Value<2>, .makeDefault = boxFont,
             .caption = "Font", .description = "Font used to label the box", .flags = checked},
            {.key = "BrushProfit", .kind = EGraphSettingKind::Brush, .member = L::Value<3>,
             .makeDefault = [] { return LabelDefaults::Brush(0x0000FF00); }, .caption = "Brush - Profit",
             .description = "Brush used to paint the box background for profitable positions", .flags = checked},
            {.key = "BrushLoss", .kind = EGraphSettingKind::Brush, .member = L::Value<4>,
             .makeDefault = [] { return LabelDefaults::Brush(0x000000FF); }, .caption = "Brush - Loss",
             .description = "Brush used to paint the box background for losing positions", .flags = checked},
        },
        {
            {nullptr, "Cosmetics", "Trade positions display cosmetics"},
            {"PenBox"},
            {"FontBox"},
            {"BrushProfit"},
            {"BrushLoss"},
        },
    };
    return t;
}

// Puts a label's own toggles between the load command and the copy and paste group; the title
// becomes the text of the hide command. Each toggle passed in also needs a row in toggles() for
// that label, otherwise ToggleBit answers 0 and the entry stays disabled.
std::vector<VantroMenuItem> positionsMenu(const char* title, UINT loadId, const char* loadText,
                                          std::vector<VantroMenuItem> toggles)
{
    using namespace LabelMenu;
    std::vector<VantroMenuItem> m{Cmd(ID_MarkupHide, title), Cmd(ID_MarkupDrop, "Drop..."), Separator(),
                                  Cmd(loadId, loadText), Separator()};
    m.insert(m.end(), toggles.begin(), toggles.end());
    for (VantroMenuItem i : {Separator(), Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(),
                             Cmd(ID_LabelProperties, "Properties...")})
        m.push_back(i);
    return m;
}

// Ties a menu command to the bit it flips in the "Positions" mask.
struct SToggle
{
    unsigned command;
    unsigned bit;
};

// Bits by command, per label name.
const std::vector<SToggle>& toggles(const QString& name)
{
    // Dividends and trades share command ids but not bits: ID_TradesOpen is 0x001 for dividends
    // and 0x008 for trades, so a command can be resolved only together with the label's name.
    static const std::vector<SToggle> divns{{ID_TradesOpen, 0x001}, {ID_TradesClosed, 0x002}, {ID_TradesSummary, 0x004}};
    static const std::vector<SToggle> models{
        {ID_ModelTradesOpen, 0x008}, {ID_ModelTradesClosed, 0x010}, {ID_ModelTradesSummary, 0x200}};
    static const std::vector<SToggle> trades{{ID_TradesOpen, 0x008},   {ID_TradesClosed, 0x010}, {ID_TradesSummary, 0x200},
                                             {ID_TradesBuy, 0x004},    {ID_TradesSell, 0x002},   {ID_TradesMatched, 0x020},
                                             {ID_TradesPending, 0x040}};
    // Any name other than these two falls to the trades table, so a new kind of positions label
    // needs its own case here.
    return name == QLatin1String("Divns") ? divns : name == QLatin1String("Models") ? models : trades;
}

}   // namespace GraphLabelMarkups_detail

// The legend is empty because GraphLabelPositions::LegendPieces composes it from the mask. The
// name is more than a caption: toggles() compares it to pick the bits, so the two strings must
// stay equal.
const SIndicatorLabelDesc& MarkupLabel_Divns()
{
    using namespace GraphLabelMarkups_detail;
    using namespace LabelMenu;
    static const SIndicatorLabelDesc desc{
        .name = "Divns", .priority = 20501, .marker = "$LabelDivns", .settings = positionsTable<kDivnsShown>, .legend = {},
        .legendValues = 0,
        .menu = positionsMenu("Dividends", ID_DivnPaymentsLoad, "Load Trades...",
                              {Cmd(ID_TradesOpen, "Trades OPEN"), Cmd(ID_TradesClosed, "Trades CLOSED"),
                               Cmd(ID_TradesSummary, "Trades SUMMARY")}),
        .refKind = "Divns", .refTitle = "Dividend - Dividend payment markups",
        .refDescription = "Dividends markup reference URL's, calculation and cosmetic parameters",
        .caption = "Dividends Markup Label", .ownerRows = true, .isMarkup = true,
    };
    return desc;
}

// Has command ids of its own, though its three bits have the same values as the trades' open,
// closed and summary bits. Both toggles() and LegendPieces look for the name "Models".
const SIndicatorLabelDesc& MarkupLabel_Models()
{
    using namespace GraphLabelMarkups_detail;
    using namespace LabelMenu;
    static const SIndicatorLabelDesc desc{
        .name = "Models", .priority = 20401, .marker = "$LabelModels", .settings = positionsTable<kModelsShown>, .legend = {},
        .legendValues = 0,
        .menu = positionsMenu("Models", ID_ModelPositionsLoad, "Load Model Trades...",
                              {Cmd(ID_ModelTradesOpen, "Model Trades OPEN"), Cmd(ID_ModelTradesClosed, "Model Trades CLOSED"),
                               Cmd(ID_ModelTradesSummary, "Model Trades SUMMARY")}),
        .refKind = "Models", .refTitle = "External (Models) web references",
        .refDescription = "Models Markup reference URL's, calculation and cosmetic parameters",
        .caption = "Models Markup Label", .ownerRows = true, .isMarkup = true,
    };
    return desc;
}

// The separators group BUY with OPEN and CLOSED, and SELL with PENDING and MATCHED, the same
// pairing that OnUpdateLabelContextRange checks. The name "Trades" is compared there and in
// LegendPieces.
const SIndicatorLabelDesc& MarkupLabel_Trades()
{
    using namespace GraphLabelMarkups_detail;
    using namespace LabelMenu;
    static const SIndicatorLabelDesc desc{
        .name = "Trades", .priority = 20301, .marker = "$LabelTrades", .settings = positionsTable<kTradesShown>, .legend = {},
        .legendValues = 0,
        .menu = positionsMenu("Trades", ID_TradePositionsLoad, "Load Trades...",
                              {Cmd(ID_TradesBuy, "Trades BUY"), Cmd(ID_TradesOpen, "Trades OPEN"),
                               Cmd(ID_TradesClosed, "Trades CLOSED"), Separator(), Cmd(ID_TradesSell, "Trades SELL"),
                               Cmd(ID_TradesPending, "Trades PENDING"), Cmd(ID_TradesMatched, "Trades MATCHED"),
                               Separator(), Cmd(ID_TradesSummary, "Trades SUMMARY")}),
        .refKind = "Trades", .refTitle = "External (Trades) web references",
        .refDescription = "Trades Markup reference URL's", .caption = "Trades Markup Label", .ownerRows = true,
        .isMarkup = true,
    };
    return desc;
}

GraphLabelPositions::GraphLabelPositions(GraphMarkup* owner, const SIndicatorLabelDesc& desc)
    : GraphLabelIndicator(owner, desc)
{
}

// The old brush is removed only while the label has no item yet, and before the base class takes
// over the stored one. With no tree, or no item of this name in it, nothing is removed.
DovraField GraphLabelPositions::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    // The boxes had one brush before profit and loss were told apart.
    if (!m_labelItem && tree)
        if (DovraField item = tree.SelectItem(m_name))
            item.Delete(QStringLiteral("BrushBox"));
    return GraphLabelIndicator::CreateGridProps(owner, tree);
}

// Without the setting the mask reads as 0, which means that no entry is selected.
unsigned GraphLabelPositions::Positions()
{
    const DovraData* bits = Setting(PositionsLabelKey::Positions);
    return bits ? bits->c_uint() : 0u;
}

// Zero means that the command is not a toggle of this label. Both menu handlers rely on this, so
// no table row may carry a zero bit.
unsigned GraphLabelPositions::ToggleBit(unsigned commandId) const
{
    for (const auto& t : GraphLabelMarkups_detail::toggles(m_name))
        if (t.command == commandId)
            return t.bit;
    return 0;
}

std::vector<GraphLabelIndicator::Piece> GraphLabelPositions::LegendPieces()
{
    // The title in the legend font's colour, the filter words in the box font's.
    GraphMarkup* owner = GetOwnerMarkup();
    const unsigned bits = Positions();
    const bool inError = owner && owner->IsInError();
    QString title;
    QString words;
    if (m_name == QLatin1String("Trades")) {
        title = QStringLiteral("Trades (%1) ").arg(owner ? owner->RefreshTag() : QString());
        bool any = false;
        // Adds a word when its bit is set and the owner is not in error. The first word gets a
        // leading blank and later ones a comma: mask 0x0C gives " BUY,OPEN", and the default 0x7E
        // gives " BUY,SELL,OPEN,CLOSED,PENDING,MATCHED".
        const auto word = [&](unsigned bit, const char* w, bool on) {
            if (!on || !(bits & bit))
                return;
            words += (any ? QStringLiteral(",") : QStringLiteral(" ")) + QString::fromLatin1(w);
            any = true;
        };
        word(0x004, "BUY", !inError);
        word(0x002, "SELL", !inError);
        word(0x008, "OPEN", !inError);
        word(0x010, "CLOSED", !inError);
        word(0x040, "PENDING", !inError);
        // In error the calls above have added nothing, so the text is " In-Error" alone whatever
        // the mask holds.
        if (inError)
            words += (any ? QStringLiteral(",") : QStringLiteral(" ")) + QStringLiteral("In-Error");
        else
            word(0x020, "MATCHED", true);
    } else {
        const bool models = m_name == QLatin1String("Models");
        title = models ? QStringLiteral("Models%1 (%2) ").arg(MakeEAsummary()).arg(owner ? owner->GetTag() : QString())
                       : QStringLiteral("Dividends (%1) ").arg(owner ? owner->GetTag() : QString());
        const unsigned open = models ? 0x008 : 0x001;
        const unsigned closed = models ? 0x010 : 0x002;
        // Decides the separator as well as the word. For models, mask 0x18 gives "OPEN, CLOSED"
        // and 0x10 gives "CLOSED"; in error this is false, so "In-Error" stands without a comma
        // before it.
        const bool openDrawn = (bits & open) && !inError;
        if (openDrawn)
            words += QStringLiteral("OPEN");
        const QString sep = openDrawn ? QStringLiteral(", ") : QString();
        if (inError)
            words += sep + QStringLiteral("In-Error");
        else if (bits & closed)
            words += sep + QStringLiteral("CLOSED");
    }
    // The title is drawn in every case; with mask 0 and no error it is the only piece.
    std::vector<Piece> pieces{{title, LabelTextColour()}};
    if (!words.isEmpty())
        pieces.push_back({words, Font("FontBox").crText});
    return pieces;
}

// Flips one bit with an exclusive or, so choosing the same command twice restores the mask: 0x7E
// becomes 0x76 on OPEN and then 0x7E again. The result is written through the pointer into the
// setting itself, where Positions() reads it.
void GraphLabelPositions::OnLabelContextRange(unsigned commandId)
{
    const unsigned bit = ToggleBit(commandId);
    DovraData* bits = Setting(PositionsLabelKey::Positions);
    if (!bit || !bits)
        return;
    *bits = DovraData(bits->c_uint() ^ bit);
    // The new mask is already stored when the repaint and the recalculation are asked for, so both
    // work with it. Without an owner only the windows are refreshed.
    InvalidateRootWnd();
    InvalidateParentWnd();
    if (GraphMarkup* owner = GetOwnerMarkup())
        owner->RequestRecalc();
}

void GraphLabelPositions::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    // Starts disabled, so a command without a bit for this label needs no further handling.
    ui.Enable(false);
    const unsigned bit = ToggleBit(ui.m_nID);
    if (!bit)
        return;
    const unsigned bits = Positions();
    ui.SetCheck((bits & bit) != 0);
    ui.Enable(true);
    // A trade is drawn only with its side's bit and one of its state bits: the menu
    // says so when the mask draws no buy (or no sell) at all.
    if (m_name != QLatin1String("Trades") || (ui.m_nID != ID_TradesBuy && ui.m_nID != ID_TradesSell))
        return;
    const bool buy = ui.m_nID == ID_TradesBuy;
    // The state bits that go with each side. Mask 0x24 (BUY and MATCHED) has the BUY bit but
    // neither 0x008 nor 0x010, so that entry reads "Trades BUY (no buy drawn without OPEN or
    // CLOSED)"; the SELL entry reads "Trades SELL (no sell drawn)".
    const unsigned states = buy ? 0x008u | 0x010u : 0x020u | 0x040u;
    QString text = QString::fromLatin1(buy ? "Trades BUY" : "Trades SELL");
    if (!(bits & bit))
        text += QString::fromLatin1(buy ? " (no buy drawn)" : " (no sell drawn)");
    else if (!(bits & states))
        text += QString::fromLatin1(buy ? " (no buy drawn without OPEN or CLOSED)"
                                        : " (no sell drawn without PENDING or MATCHED)");
    // Set on every update, also without an addition, so that an earlier remark disappears once the
    // mask draws that side again.
    ui.SetText(text);
}

GraphLabelTrades::GraphLabelTrades(GraphMarkup* owner) : GraphLabelPositions(owner, MarkupLabel_Trades()) {}

// Offers the edit to the owning markup first. Only when there is no owner, or it answers something
// other than 1, does the label try the edit on its own settings.
int GraphLabelTrades::UpdateGridProps(const DovraField& edited, unsigned how)
{
    if (GraphMarkup* owner = GetOwnerMarkup(); owner && owner->UpdateGridProps(edited, how) == 1)
        return 1;
    return GraphLabelPositions::UpdateGridProps(edited, how);
}

// Compares addresses, not names, which works because each descriptor function returns the same
// static object every time. A copy of the trades descriptor would get a plain GraphLabelIndicator,
// without the mask handling. The label is created with new and no pointer to it is kept here, so
// it belongs to whoever takes the result.
GraphLabelIndicator* MarkupLabel_Make(GraphMarkup* owner, const SIndicatorLabelDesc& desc)
{
    if (&desc == &MarkupLabel_Trades())
        return new GraphLabelTrades(owner);
    if (&desc == &MarkupLabel_Divns() || &desc == &MarkupLabel_Models())
        return new GraphLabelPositions(owner, desc);
    return new GraphLabelIndicator(owner, desc);
}
