/*
 * Puts one entry in the chart legend for the result series and keeps two groups of settings: a
 * blob of display masks held per series, and brushes, pens and fonts shared by the whole chart.
 * CreateGridProps ties both groups to the settings tree, and the getters then hand out decoded
 * records. The owner's period unit picks which mask counts: DoDraw turns it into text, while the
 * menu handlers flip its bits and show them as check marks. The order of the six shade kinds is
 * shared by mask bits, brush array, names and menu commands, so it must change in all of them
 * together.
 */
#include "Labels/GraphLabelCTA.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotMenus.h"

#include <QPainter>
#include <cstring>

namespace GraphLabelCTA_detail {

// Packs a solid brush as a stored record, because a makeDefault callback has to hand back a
// DovraData. Colours are COLORREF with red in the lowest byte: 0x003399FF is red FF, green 99,
// blue 33, an orange.
DovraData CtaBrushData(COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, colour, 3, 20, 1));
}

DovraData CtaPenData()
{
    return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0));
}

// Default of both font settings and also the fallback in fontSetting, so a change here moves both.
DovraData CtaFontData()
{
    LOGFONTcrx f = MakeLOGFONTcrx(12, 400, QStringLiteral("Arial"), 0);
    f.font.lfOutPrecision = 7;
    f.font.lfPitchAndFamily = 2;
    return DovrauiRecord_ToData(f);
}

// 32 bytes. Options and SetOptions compare the blob with this before touching an entry, because
// the memcpy at unit * 4 has no bounds check of its own; entry 5 covers bytes 20 to 23.
constexpr unsigned kOptionsSize = 8 * sizeof(int32_t);

const char* const kKindNames[GraphLabelCTA::kShadeTypes] = {"Bullish", "OBought", "Sell", "Bearish", "OSold", "Buy"};

}   // namespace GraphLabelCTA_detail

using namespace GraphLabelCTA_detail;

GraphLabelCTA::GraphLabelCTA(GraphDSeries* owner)
    : GraphLabelTable(owner, QStringLiteral("CTA"), QStringLiteral("$LabelCTA")),
      m_options(DefaultOptions(), DovraType_Blob)
{
    // The mask blob has no row in Settings(), so it gets its defaults in the initialiser list; the
    // table reset concerns the cosmetic records.
    ResetSettings(Settings());
    SetUniqueTag(m_name);
    m_priority = 30000;
}

QByteArray GraphLabelCTA::DefaultOptions()
{
    // Entry u holds all six shade bits (0x3F) plus bit 8 + u, so a pane starts out drawing only
    // the shading of its own unit. Entry 3, Month, is 0x800 (bit 11) + 0x3F = 0x83F. Entries 0, 6
    // and 7 cannot be reached through Options or SetOptions.
    int32_t v[8] = {0, 0x23F, 0x43F, 0x83F, 0x103F, 0x203F, 0, 0};
    return QByteArray(reinterpret_cast<const char*>(v), sizeof(v));
}

// Built once on first use and shared by all CTA labels, so a row holds an accessor to the member
// and not a value. The first list declares the keys; the second lays out the property page, where
// a null key makes a section heading. A new key must be added to both to appear on the page.
const SGraphSettings& GraphLabelCTA::Settings()
{
    using L = GraphLabelCTA;
    constexpr unsigned f = GSF_Copy | GSF_Checked;
    // All rows describe looks only and carry no GSF_Periods, so an edit needs a repaint but no
    // recalculation of the series.
    auto repaint = &GraphLabelTable::Repaint;
    static const SGraphSettings table{
        {
            {.key = "BrushBullish", .kind = EGraphSettingKind::Brush,
             .member = GraphSettings_Element<L, 6, &L::m_shades, 0>,
             .makeDefault = [] { return CtaBrushData(0x0000FF00); }, .caption = "Bullish Shades Brush",
             .description = "Common chart stack Brush used for bullish shade zones, all period units", .flags = f,
             .after = repaint},
            {.key = "BrushOBought", .kind = EGraphSettingKind::Brush,
             .member = GraphSettings_Element<L, 6, &L::m_shades, 1>,
             .makeDefault = [] { return CtaBrushData(0x000000FF); }, .caption = "Over Bought Brush",
             .description = "Common chart stack brush used for over bought zones, all period units", .flags = f,
             .after = repaint},
            {.key = "BrushSell", .kind = EGraphSettingKind::Brush,
             .member = GraphSettings_Element<L, 6, &L::m_shades, 2>,
             .makeDefault = [] { return CtaBrushData(0x000000FF); }, .caption = "Sell Brush",
             .description = "Common chart stack brush used for sell zones, all period units", .flags = f,
             .after = repaint},
            {.key = "BrushBearish", .kind = EGraphSettingKind::Brush,
             .member = GraphSettings_Element<L, 6, &L::m_shades, 3>,
             .makeDefault = [] { return CtaBrushData(0x003399FF); }, .caption = "Bearish Shades Brush",
             .description = "Common chart stack Brush used for bearish shade zones, all period units", .flags = f,
             .after = repaint},
            {.key = "BrushOSold", .kind = EGraphSettingKind::Brush,
             .member = GraphSettings_Element<L, 6, &L::m_shades, 4>,
             .makeDefault = [] { return CtaBrushData(0x00CC0099); }, .caption = "Over Sold Brush",
             .description = "Common chart stack brush used for over sold zones, all period units", .flags = f,
             .after = repaint},
            {.key = "BrushBuy", .kind = EGraphSettingKind::Brush,
             .member = GraphSettings_Element<L, 6, &L::m_shades, 5>,
             .makeDefault = [] { return CtaBrushData(0x0000C000); }, .caption = "Buy Brush",
             .description = "Common chart stack brush used for buy zones, all period units", .flags = f,
             .after = repaint},
            {.key = "PenTag", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penTag>,
             .makeDefault = &CtaPenData, .caption = "Tag Pen", .description = "Pen used to generate tag", .flags = f,
             .after = repaint},
            {.key = "FontTag", .kind = EGraphSettingKind::Font, .member = GraphSettings_Member<L, &L::m_fontTag>,
             .makeDefault = &CtaFontData, .caption = "Text Font", .description = "Font used to generate tag text",
             .flags = f, .after = repaint},
            {.key = "BrushEntry", .kind = EGraphSettingKind::Brush, .member = GraphSettings_Member<L, &L::m_brushEntry>,
             .makeDefault = [] { return CtaBrushData(0x0000C000); }, .caption = "Entry Brush",
             .description = "Brush used to fill the entry tags", .flags = f, .after = repaint},
            {.key = "BrushExit", .kind = EGraphSettingKind::Brush, .member = GraphSettings_Member<L, &L::m_brushExit>,
             .makeDefault = [] { return CtaBrushData(0x000000FF); }, .caption = "Exit Brush",
             .description = "Brush used to fill the exit tags", .flags = f, .after = repaint},
            {.key = "PenModel", .kind = EGraphSettingKind::Pen, .member = GraphSettings_Member<L, &L::m_penModel>,
             .makeDefault = &CtaPenData, .caption = "Model Pen", .description = "Pen used to generate model tag",
             .flags = f, .after = repaint},
            {.key = "FontModel", .kind = EGraphSettingKind::Font, .member = GraphSettings_Member<L, &L::m_fontModel>,
             .makeDefault = &CtaFontData, .caption = "Model Font", .description = "Font used to generate model text",
             .flags = f, .after = repaint},
            {.key = "BrushModelBuy", .kind = EGraphSettingKind::Brush,
             .member = GraphSettings_Member<L, &L::m_brushModelBuy>,
             .makeDefault = [] { return CtaBrushData(0x0000C000); }, .caption = "Buy Brush",
             .description = "Brush used to fill the model buy tags", .flags = f, .after = repaint},
            {.key = "BrushModelSell", .kind = EGraphSettingKind::Brush,
             .member = GraphSettings_Member<L, &L::m_brushModelSell>,
             .makeDefault = [] { return CtaBrushData(0x000000FF); }, .caption = "Sell Brush",
             .description = "Brush used to fill the model sell tags", .flags = f, .after = repaint},
        },
        {
            {nullptr, "Cosmetics - Shades", "Custom Expert Advisor (CEA) shading cosmetics"},
            {"BrushBullish"}, {"BrushOBought"}, {"BrushSell"}, {"BrushBearish"}, {"BrushOSold"}, {"BrushBuy"},
            {nullptr, "Cosmetics - Tags", "Custom Expert Advisor (CEA) Tag cosmetics"},
            {"PenTag"}, {"FontTag"}, {"BrushEntry"}, {"BrushExit"},
            {nullptr, "Cosmetics - Modelling", "Custom Expert Advisor (CEA) Modelling cosmetics"},
            {"PenModel"}, {"FontModel"}, {"BrushModelBuy"}, {"BrushModelSell"},
        },
    };
    return table;
}

const SGraphSettings& GraphLabelCTA::Table() const
{
    return Settings();
}

DovraField GraphLabelCTA::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    // Declared on the first call only; later calls keep using the same item, whatever tree is
    // passed in.
    if (!m_labelItem)
        m_labelItem = tree.DeclareItem(m_name, DovraData(), 0);
    GraphLabel::CreateGridProps(owner, m_labelItem);
    // Without an owner the label serves as its own root. A null root leaves globals empty, which
    // leads to the fallback below.
    GraphObject* root = owner ? owner->GetRootObject() : this;
    DovraField globals = root ? root->r_GridPropsGlobal() : DovraField();
    if (!globals)   // a tree without globals keeps the chart-wide settings with the label
        globals = m_labelItem;
    DovraField shared = globals.DeclareItem(QStringLiteral("GraphLabelCTA"), DovraData(), 0);
    // Must run before BindSettings: the table knows only BrushEntry, so a brush stored under
    // BrushTag would otherwise not be picked up.
    DovraRefactor_Rename(shared, QStringLiteral("BrushTag"), QStringLiteral("BrushEntry"));
    BindSettings(Settings(), shared);
    MarkItems(Settings());
    if (m_labelItem) {
        if (DovraField stored = m_labelItem.SelectItem(QStringLiteral("CTAoptions"))) {
            const DovraData value = stored.r_data();
            if (value.c_type() != DovraType_Blob || value.c_size() != qsizetype(kOptionsSize)) {
                DovraData cell = stored.r_data();
                cell = DovraData(DefaultOptions(), DovraType_Blob);
            }
        }
        m_labelItem.BindItem(QStringLiteral("CTAoptions"), m_options, 0);
    }
    return m_labelItem;
}

unsigned GraphLabelCTA::Options(int unit) const
{
    if (unit < 1 || unit > 5)
        return 0;
    const QByteArray bytes = m_options.c_blob();
    // A blob of the wrong size is not indexed at all. The temporary from DefaultOptions lives
    // until the end of the return statement, so reading through its pointer is valid.
    if (bytes.size() != qsizetype(kOptionsSize))
        return unsigned(reinterpret_cast<const int32_t*>(DefaultOptions().constData())[unit]);
    int32_t v = 0;
    std::memcpy(&v, bytes.constData() + unit * sizeof(int32_t), sizeof(v));
    return unsigned(v);
}

bool GraphLabelCTA::SetOptions(int unit, unsigned mask)
{
    if (unit < 1 || unit > 5)
        return false;
    // Works on a local copy: the non-const data() detaches a shared QByteArray, so m_options keeps
    // its old bytes until the whole blob is replaced below. If the size is wrong the copy starts
    // from the defaults, which gives the other four units usable masks along with the edited one.
    QByteArray bytes = m_options.c_blob();
    if (bytes.size() != qsizetype(kOptionsSize))
        bytes = DefaultOptions();
    const int32_t v = int32_t(mask);
    std::memcpy(bytes.data() + unit * sizeof(int32_t), &v, sizeof(v));
    m_options = DovraData(bytes, DovraType_Blob);
    return true;
}

// Joins the names of the set shade bits, then writes five places for Year to Day, a letter where
// the unit's bit is set and a star where it is not. 0x1003 has bits 0, 1 and 12 and gives "CTA†
// (Bullish,OBought  ***W*)"; a mask of 0, as without an owner, gives "CTA† (  *****)".
QString GraphLabelCTA::EntryText(unsigned mask)
{
    QStringList kinds;
    for (int t = 0; t < kShadeTypes; ++t)
        if (mask & (1u << t))
            kinds << QString::fromLatin1(kKindNames[t]);
    QString units;
    const char letters[] = "YQMWD";
    // Units count from 1, so the bits tested are 9 to 13; bits 6 to 8 belong to neither group and
    // do not show.
    for (int u = 1; u <= 5; ++u)
        units += (mask & (1u << (8 + u))) ? QChar(letters[u - 1]) : QChar(u'*');
    return QStringLiteral("CTA") + QChar(0x2020) + QStringLiteral(" (") + kinds.join(u',') + QStringLiteral("  ") +
           units + QStringLiteral(")");
}

int GraphLabelCTA::ownerUnit() const
{
    // The 0 is outside the range that Options and SetOptions accept, so callers need no null
    // check.
    return m_ownerSeries ? m_ownerSeries->GetPUnits() : 0;
}

LOGBRUSHcrx GraphLabelCTA::ShadeBrush(int type) const
{
    static const char* const keys[kShadeTypes] = {"BrushBullish", "BrushOBought", "BrushSell",
                                                  "BrushBearish", "BrushOSold",   "BrushBuy"};
    // An out-of-range type yields an empty record instead of reading past the key list.
    return type >= 0 && type < kShadeTypes ? BrushSetting(keys[type]) : LOGBRUSHcrx{};
}

// Decodes the bound record and falls back to CtaFontData when that fails. An unknown key skips
// both and returns the font as constructed. The cast is there because the table's accessor takes a
// non-const label; nothing is written through it here.
LOGFONTcrx GraphLabelCTA::fontSetting(const char* key) const
{
    const SGraphSetting* s = Settings().Find(QString::fromLatin1(key));
    LOGFONTcrx font;
    if (s && !DovrauiRecord_FromData(s->member(const_cast<GraphLabelCTA&>(*this)), font))
        DovrauiRecord_FromData(CtaFontData(), font);
    return font;
}

CMFCPropertyGridProperty* GraphLabelCTA::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    return AddTablePage(pane, parent, QStringLiteral("CEA Label"), QStringLiteral("CEA - Custom Expert Advisor"),
                        QStringLiteral("Custom Expert Advisor (CEA) shading and cosmetic parameters"), m_name,
                        Settings());
}

void GraphLabelCTA::DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force)
{
    DoLabelProperties_Page(target, sinkCode, force, false);
}

QMenu* GraphLabelCTA::DoContextMenu(QWidget* wnd, QPoint&)
{
    return LoadLabelMenu(IDR_CTA_LABEL_MENU, wnd);
}

void GraphLabelCTA::DoDraw(QPainter& g)
{
    // Tested before BeginLegend so that an early return never leaves a legend open without its
    // EndLegend.
    if (!IsObjectEoD())
        return;
    BeginLegend(g);
    DrawLegendPiece(g, EntryText(Options(ownerUnit())), LabelTextColour());
    EndLegend();
}

// Flips one bit in the mask of the owner's current unit and leaves the other units' masks alone.
// The command ids must run without gaps in bit order: ID_CTAYear + 2 flips bit 11, Month. Without
// a valid unit SetOptions writes nothing and only the repaint request remains.
void GraphLabelCTA::OnLabelContextRange(unsigned id)
{
    const int unit = ownerUnit();
    unsigned mask = Options(unit);
    if (id >= ID_CTABullish && id <= ID_CTABuy)
        mask ^= 1u << (id - ID_CTABullish);
    else if (id >= ID_CTAYear && id <= ID_CTADay)
        mask ^= 1u << (9 + (id - ID_CTAYear));
    SetOptions(unit, mask);
    if (GraphObject* root = GetRootObject())
        root->InvalidateRootWnd();
}

void GraphLabelCTA::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    const int unit = ownerUnit();
    const unsigned mask = Options(unit);
    const unsigned id = ui.m_nID;
    if (id >= ID_CTABullish && id <= ID_CTABuy) {
        ui.SetCheck((mask & (1u << (id - ID_CTABullish))) ? 1 : 0);
    } else if (id >= ID_CTAYear && id <= ID_CTADay) {
        // Made 1-based, so 8 + itemUnit names the same bit as 9 + offset in OnLabelContextRange.
        const int itemUnit = int(id - ID_CTAYear) + 1;
        ui.SetCheck((mask & (1u << (8 + itemUnit))) ? 1 : 0);
        // Only units at least as long as the pane's own can be chosen: in a Month pane (3) Year,
        // Quarter and Month are enabled, Week and Day are not. A disabled item still shows its
        // check if the bit is stored.
        ui.Enable(itemUnit <= unit);
    }
}
