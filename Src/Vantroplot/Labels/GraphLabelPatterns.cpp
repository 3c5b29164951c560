/*
 * Defines two price-overlay labels, zig-zag and reversals, mostly as data: each has a settings
 * table, a menu and a static descriptor that the generic indicator label is constructed with. The
 * option bits and the pattern mask are ordinary settings, so menu commands change them by reading
 * the stored value, altering bits and writing it back. Legend text and menu marks are derived from
 * those stored values on each call and not cached. A zig-zag command ends in a repaint, while a
 * reversals command also recalculates the owning series.
 */
#include "Labels/GraphLabelPatterns.h"

#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotCodes.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <cmath>

namespace GraphLabelPatterns_detail {

using L = GraphLabelIndicator;
using namespace LabelMenu;

constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

DovraData pen(uint32_t style, int width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(style, width, colour));
}
// Arial 12, weight 400, output precision 7, variable pitch, black text.
DovraData font12()
{
    return DovrauiRecord_ToData(MakeLOGFONTcrx(12, 400, QStringLiteral("Arial"), 0));
}

// Adjust hook of the "PercentZigZag" row: rewrites the value in place through the same rule that
// Percent() applies when reading, so the stored number and the number used agree. The object
// argument is not needed.
void keepPercent(GraphObject&, DovraData& value)
{
    value = DovraData(GraphLabelZigZag::KeptPercent(value.c_double()));
}

// Each row binds a key to a numbered value slot of the base class, so two rows of this table must
// not share an index. The second list lays out the page: an entry with a null key opens a heading
// and the keys after it become its rows. "ZigZagOptions" is left out there because the menu
// changes it.
const SGraphSettings& zigZagTable()
{
    // The options default of 15 is 1 + 2 + 4 + 8: both limits and the line shown, with the
    // absolute mode chosen. Options() falls back to the same number, so change both together.
    static const SGraphSettings t{
        {
            {.key = "PenZigZag", .kind = EGraphSettingKind::Pen, .member = L::Value<0>,
             .makeDefault = [] { return pen(PS_DASH, 2, 0); }, .caption = "Zig-Zag Pen",
             .description = "Pen used to draw Zig-Zag overlay", .flags = kCosmetic},
            {.key = "PenLimits", .kind = EGraphSettingKind::Pen, .member = L::Value<1>,
             .makeDefault = [] { return pen(PS_SOLID, 1, 0); }, .caption = "Limits Pen",
             .description = "Pen used to annotate the Zig-Zag limits", .flags = kCosmetic},
            {.key = "FontLimits", .kind = EGraphSettingKind::Font, .member = L::Value<2>, .makeDefault = font12,
             .caption = "Limits Font", .description = "Font used to label the Zig-Zag limits", .flags = kCosmetic},
            {.key = "ZigZagOptions", .kind = EGraphSettingKind::UInt, .member = L::Value<3>,
             .makeDefault = [] { return DovraData(15u); }, .flags = kPeriod},
            {.key = "PercentZigZag", .kind = EGraphSettingKind::Double, .member = L::Value<4>,
             .makeDefault = [] { return DovraData(GraphLabelZigZag::kDefaultPercent); }, .caption = "ZigZag Percent",
             .description = "Percentage variation, usually 5.0pc", .flags = kPeriod, .adjust = keepPercent,
             .after = L::RecalcOwner},
        },
        {
            {nullptr, "Calculations", "Zig-Zag overlay calculation parameters"},
            {"PercentZigZag"},
            {nullptr, "Cosmetics", "Zig-Zag overlay display cosmetics"},
            {"PenZigZag"},
            {"PenLimits"},
            {"FontLimits"},
        },
    };
    return t;
}

// Slot indexes start again at 0 because they belong to this label's own table. "FontBox" has
// neither a caption nor a layout entry, yet it is still a setting that UpdateGridProps accepts by
// name.
const SGraphSettings& reversalsTable()
{
    static const SGraphSettings t{
        {
            {.key = "Reversals", .kind = EGraphSettingKind::UInt, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(0u); }, .flags = kPeriod},
            {.key = "PenBox", .kind = EGraphSettingKind::Pen, .member = L::Value<1>,
             .makeDefault = [] { return pen(PS_SOLID, 1, 0x00FF00); }, .caption = "Pen",
             .description = "Pen used to draw the Reversals ellipse", .flags = kCosmetic},
            {.key = "FontBox", .kind = EGraphSettingKind::Font, .member = L::Value<2>, .makeDefault = font12,
             .flags = kCosmetic},
            {.key = "BrushBox", .kind = EGraphSettingKind::Brush, .member = L::Value<3>,
             .makeDefault = [] { return LabelDefaults::Brush(0x00FF00); }, .caption = "Brush",
             .description = "Brush used to paint the reversals ellipse background", .flags = kCosmetic},
        },
        {
            {nullptr, "Cosmetics", "Reversals overlay display cosmetics"},
            {"PenBox"},
            {"BrushBox"},
        },
    };
    return t;
}

struct PatternBit
{
    // The bit as held in the stored "Reversals" mask; renumbering it would make masks already
    // stored select other patterns.
    unsigned bit;
    const char* word;
    unsigned command;
    const char* menuText;
};

// One list feeds the menu, the command lookup and the legend, so its order is also the order of
// the menu items and of the legend words. A new pattern needs a bit not used here.
const PatternBit kPatterns[] = {
    {0x002, "HOOK_UP", ID_ReversalsHookUp, "Hook-Up"},
    {0x004, "HOOK_DOWN", ID_ReversalsHookDown, "Hook-Down"},
    {0x008, "BULL_ENGULF", ID_ReversalsBullEngulfing, "Bull Engulfing"},
    {0x010, "BEAR_ENGULF", ID_ReversalsBearEngulfing, "Bear Engulfing"},
    {0x020, "DOJI_GRAVESTONE", ID_ReversalsDojiGravestone, "Doji Gravestone"},
    {0x040, "HANGING_MAN", ID_ReversalsHangingMan, "Hanging Man"},
    {0x080, "HAMMER", ID_ReversalsHammer, "Hammer"},
    {0x100, "HAMMER_INVERTED", ID_ReversalsHammerInverted, "Hammer Inverted"},
};

// Null means the command is not a pattern command; both command handlers rely on that to ignore
// foreign ids.
const PatternBit* patternOf(unsigned command)
{
    for (const PatternBit& p : kPatterns)
        if (p.command == command)
            return &p;
    return nullptr;
}

// Builds the pattern items from kPatterns, so a pattern added there gets its menu entry without a
// change here.
std::vector<VantroMenuItem> reversalsMenu()
{
    std::vector<VantroMenuItem> m{Cmd(ID_Reversals, "Reversals"), Separator()};
    for (const PatternBit& p : kPatterns)
        m.push_back(Cmd(p.command, p.menuText));
    m.insert(m.end(), {Separator(), Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(),
                       Cmd(ID_LabelProperties, "Properties...")});
    return m;
}

// Option bits of the zig-zag commands: toggled (check marks) or chosen (radio marks).
struct ZigZagCommand
{
    unsigned command;
    unsigned bit;
    bool radio;
};

// The two radio entries form one group: choosing either clears the bits of both, which
// OnLabelContextRange does with a fixed mask. A third radio mode would have to join that mask too.
const ZigZagCommand kZigZagCommands[] = {
    {ID_ZigZagLimitHigh, ZigZagOption_LimitHigh, false}, {ID_ZigZagLine, ZigZagOption_Line, false},
    {ID_ZigZagLimitLow, ZigZagOption_LimitLow, false},   {ID_ZigZagAbsolute, ZigZagOption_Absolute, true},
    {ID_ZigZagPercentage, ZigZagOption_Percentage, true},
};

const ZigZagCommand* zigZagCommandOf(unsigned command)
{
    for (const ZigZagCommand& c : kZigZagCommands)
        if (c.command == command)
            return &c;
    return nullptr;
}

}   // namespace GraphLabelPatterns_detail

namespace PT = GraphLabelPatterns_detail;

// --- GraphLabelZigZag -------------------------------------------------------------------------------

const SIndicatorLabelDesc& GraphLabelZigZag::Desc()
{
    using namespace LabelMenu;
    // Built once, on the first call, and kept for the program's life, so the reference handed to
    // the base constructor stays valid for every label.
    static const SIndicatorLabelDesc d = [] {
        // The values are positional and must follow the member order of SIndicatorLabelDesc. The
        // settings entry is the table function itself, not its result.
        SIndicatorLabelDesc c{
            "ZigZag",
            20160,
            "$LabelZigZag",
            PT::zigZagTable,
            {},
            0,
            {Cmd(ID_ZigZag, "ZigZag"), Separator(), Cmd(ID_ZigZagLimitHigh, "Limit High"),
             Cmd(ID_ZigZagLine, "Line"), Cmd(ID_ZigZagLimitLow, "Limit Low"), Separator(),
             Cmd(ID_ZigZagAbsolute, "Absolute"), Cmd(ID_ZigZagPercentage, "Percentage"), Separator(),
             Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(),
             Cmd(ID_LabelProperties, "Properties...")},
            false,
            "ZigZag",
            "External (ZigZag) web references",
            "Zig-Zag Overlay, external web reference URL's",
            "ZigZag Overlay Label",
        };
        c.pageReturnsParent = true;
        return c;
    }();
    return d;
}

GraphLabelZigZag::GraphLabelZigZag(GraphDSeries* owner) : GraphLabelIndicator(owner, Desc()) {}

// The low end does not clamp to the nearest limit: 0.5 becomes 5.0, not 1.0, while 80 becomes 75
// and 7.5 stays.
double GraphLabelZigZag::KeptPercent(double percent)
{
    // Written as a negated comparison so that NaN, for which every ordered comparison is false,
    // also lands on 5.0.
    if (!(percent >= 1.0))
        return 5.0;
    return percent > 75.0 ? 75.0 : percent;
}

double GraphLabelZigZag::Percent()
{
    return KeptPercent(Double("PercentZigZag"));
}

unsigned GraphLabelZigZag::Options()
{
    DovraData* d = Setting("ZigZagOptions");
    return d ? d->c_uint() : 15u;
}

// Starts from the table's default font and replaces it when the stored record decodes.
LOGFONTcrx GraphLabelZigZag::FontLimits()
{
    LOGFONTcrx font = MakeLOGFONTcrx(12, 400, QStringLiteral("Arial"), 0);
    if (DovraData* d = Setting("FontLimits")) {
        // Decoded into a separate record so that a failed read leaves the default font untouched.
        LOGFONTcrx stored;
        if (DovrauiRecord_FromData(*d, stored))
            font = stored;
    }
    return font;
}

QString GraphLabelZigZag::LegendText()
{
    return CString_Printf("ZigZag (%.2f)", Percent());
}

void GraphLabelZigZag::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    BeginLegend(g);
    DrawLegendPiece(g, LegendText(), LabelTextColour());
    EndLegend();
}

// Toggling the line in the default 15 gives 15 ^ 2 = 13. Choosing percentage gives (15 & ~0x18) |
// 0x10 = 0x17, so the limit and line bits survive the mode change.
void GraphLabelZigZag::OnLabelContextRange(unsigned id)
{
    const PT::ZigZagCommand* c = PT::zigZagCommandOf(id);
    if (!c)
        return;
    unsigned options = Options();
    if (c->radio)
        options = (options & ~unsigned(ZigZagOption_Absolute | ZigZagOption_Percentage)) | c->bit;
    else
        options ^= c->bit;
    *Setting("ZigZagOptions") = DovraData(options);
    // The options act when the owner draws: a repaint, no recalculation.
    InvalidateParentWnd();
}

// Ids that are not zig-zag options return before the item is touched, so their state is left to
// others.
void GraphLabelZigZag::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    const PT::ZigZagCommand* c = PT::zigZagCommandOf(ui.m_nID);
    if (!c)
        return;
    const bool set = (Options() & c->bit) != 0;
    if (c->radio)
        ui.SetRadio(set);
    else
        ui.SetCheck(set ? 1 : 0);
}

// --- GraphLabelReversals ----------------------------------------------------------------------------

const SIndicatorLabelDesc& GraphLabelReversals::Desc()
{
    static const SIndicatorLabelDesc d = [] {
        SIndicatorLabelDesc c{
            "Reversals",
            20120,
            "$LabelReversals",
            PT::reversalsTable,
            {},
            0,
            PT::reversalsMenu(),
            false,
            "Reversals",
            "External (Reversals) web references",
            "Reversals Overlay, external web reference URL's",
            "Reversals Overlay Label",
        };
        c.pageReturnsParent = true;
        return c;
    }();
    return d;
}

GraphLabelReversals::GraphLabelReversals(GraphDSeries* owner) : GraphLabelIndicator(owner, Desc()) {}

// Any result of the table other than 1 is reported as 0. Other names go straight to GraphLabel,
// past the generic indicator label's own handling.
int GraphLabelReversals::UpdateGridProps(const DovraField& edited, unsigned how)
{
    if (!edited)
        return 0;
    const QString name = edited.GetName();
    for (const char* key : {"PenBox", "FontBox", "BrushBox"})
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return ApplySettingEdit(Desc().settings(), edited) == 1 ? 1 : 0;
    return GraphLabel::UpdateGridProps(edited, how);
}

unsigned GraphLabelReversals::Mask()
{
    DovraData* d = Setting("Reversals");
    return d ? d->c_uint() : 0u;
}

// Stores the mask without repainting or recalculating; the caller does both when they are needed.
void GraphLabelReversals::SetMask(unsigned mask)
{
    *Setting("Reversals") = DovraData(mask);
}

// Compares for equality, so 0 or a combination such as 0x006 gives null.
const char* GraphLabelReversals::PatternWord(unsigned bit)
{
    for (const PT::PatternBit& p : PT::kPatterns)
        if (p.bit == bit)
            return p.word;
    return nullptr;
}

// A mask of 0x088 lists BULL_ENGULF (0x008) and HAMMER (0x080) in table order; a mask of 0 leaves
// the brackets empty.
QString GraphLabelReversals::LegendText()
{
    QStringList words;
    const unsigned mask = Mask();
    for (const PT::PatternBit& p : PT::kPatterns)
        if (mask & p.bit)
            words << QString::fromLatin1(p.word);
    return QStringLiteral("Reversals%1 (%2)").arg(MakeEAsummary()).arg(words.join(QLatin1Char(',')));
}

void GraphLabelReversals::DoDraw(QPainter& g)
{
    if (!IsObjectEoD())
        return;
    BeginLegend(g);
    DrawLegendPiece(g, LegendText(), LabelTextColour());
    EndLegend();
}

// The new mask is stored before the recalculation is requested, so the owner can read the changed
// pattern set.
void GraphLabelReversals::OnLabelContextRange(unsigned id)
{
    const PT::PatternBit* p = PT::patternOf(id);
    if (!p)
        return;
    SetMask(Mask() ^ p->bit);
    InvalidateParentWnd();
    RecalcOwner(*this);
}

// Disables the item first and enables it again for a known pattern, so an id without a table entry
// ends up disabled.
void GraphLabelReversals::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    ui.Enable(false);
    if (const PT::PatternBit* p = PT::patternOf(ui.m_nID)) {
        ui.SetCheck((Mask() & p->bit) ? 1 : 0);
        ui.Enable(true);
    }
}
