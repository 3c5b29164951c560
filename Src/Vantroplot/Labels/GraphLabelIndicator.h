#pragma once
// GraphLabelIndicator: the one legend label of the indicator panes, driven by a
// descriptor (SIndicatorLabelDesc) per label kind: name, priority, menu, stored keys
// with their kind, default and clamp, which edits recalculate the owner, what a paste
// takes, the marker attribute of its page rows, the page and the legend pieces. Label
// kinds with quirks of their own subclass it (GraphLabelSignal, GraphLabelRSI).
//
// Settings: up to kMaxSettings values, bound by the descriptor's settings table under
// the label's own item (named by the label's name, under the owner series' item). A
// stored value of the wrong type or an undecodable record is replaced by the default
// when bound (GSF_Checked). Periods are read through Period(), which keeps a stored,
// pasted or edited value within the key's clamp range and at 1 or more.
//
// Legend: the label's legend values (GraphLabel::LegendValue) hold what the owner series
// drew in its last paint; the pane clears them (ClearState) before the owner paints, so a
// value never outlives the paint that drew it, and a legend piece shows "n/a" instead of
// a number for no value. Menu items of id ID_LabelNoAction are disabled.
// Legend texts are the descriptor's constant templates, never stored text.
//
// Ownership as every label (the pane holds it); descriptors are static and immutable.
// User-interface thread only.
#include "Calc/CalcNone.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphSettings.h"
#include "DovrauiCommands.h"
#include "DovrauiRecords.h"

#include <vector>

// Defaults of the label tables: a plain pen of width 1, a solid band brush (hatch 3,
// alpha 40, filling on).
namespace LabelDefaults {
inline DovraData Pen(uint32_t style, COLORREF colour) { return DovrauiRecord_ToData(MakeLOGPEN(style, 1, colour)); }
inline DovraData Brush(COLORREF colour) { return DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, colour, 3, 40, 1)); }
}   // namespace LabelDefaults

// Entries of the descriptors' menus.
namespace LabelMenu {
inline VantroMenuItem Cmd(UINT id, const char* text) { return VantroMenuItem{id, QString::fromLatin1(text), {}}; }
inline VantroMenuItem Separator() { return VantroMenuItem{}; }
}   // namespace LabelMenu

// Setting flag of the label tables: a period or level, pasted only with periods.
inline constexpr unsigned GSF_LabelPeriods = 0x10000;

// One piece of a legend entry. The template replaces "{EA}" by the lock marker
// (GraphLabel::MakeEAsummary), "{V}" by the legend value `value` with `decimals`
// decimals, "{Key}" by the int setting of that key, "{Key.1}" by the double setting of
// that key with one decimal, and "{Type}" by the owner series' draw-type text
// (GetDrawType_s), "{Tag}" by the owner markup's name. A piece's penKey may also name a
// font setting: the piece then takes that font's text colour.
struct SLabelLegendPiece
{
    const char* text;
    int value = -1;
    int decimals = 2;
    const char* penKey = nullptr;   // colour of the piece: that pen's (or colour setting's), else the label font's
    bool commas = false;            // the value rounded to a whole number with thousands separators
};

struct SIndicatorLabelDesc
{
    const char* name;
    int priority;
    const char* marker;                      // attribute of every page row, e.g. "$LabelRSI"
    const SGraphSettings& (*settings)();     // table over GraphLabelIndicator::Value(i)
    std::vector<SLabelLegendPiece> legend;
    int legendValues = 1;
    std::vector<VantroMenuItem> menu = {};   // popup 0 of the label's menu; empty: none
    bool expanding = true;                   // DoLabelProperties form
    const char* refKind = nullptr;           // reference links heading: kind, title, description
    const char* refTitle = nullptr;
    const char* refDescription = nullptr;
    const char* caption = nullptr;           // the property pane's caption while the page shows
    // Keys of an older layout and their names now: renamed in the stored item when bound
    // (a key already stored under the new name wins; the old one is dropped).
    std::vector<std::pair<const char*, const char*>> renames = {};
    // Popup 1, offered instead of popup 0 while the label is an overlay's (IsOverlay);
    // empty: popup 0 always.
    const char* overlayPopup = nullptr;
    std::vector<VantroMenuItem> overlayMenu = {};
    // The owner series (LatchWithQelpropsWnd_Label) or markup (LatchWithQelpropsWnd_FromLabel)
    // adds its own rows after the label's.
    bool ownerRows = false;
    bool pageReturnsParent = false;          // the page answers the parent row, not its first heading
    bool isMarkup = false;                   // a markup's label (IsMarkup)
};

class GraphLabelIndicator : public GraphLabel
{
public:
    static constexpr size_t kMaxSettings = 16;

    GraphLabelIndicator(GraphDSeries* owner, const SIndicatorLabelDesc& desc);
    // A markup's label: no owner series; "{Tag}" in the legend is the markup's name.
    GraphLabelIndicator(GraphMarkup* owner, const SIndicatorLabelDesc& desc);
    ~GraphLabelIndicator() override;

    // Declares the label's item (named by the label's name) under `tree` unless bound,
    // binds the shared font, then the descriptor's settings, and marks each bound item
    // with the descriptor's marker.
    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    // An item "GraphLabel" whose value names this label (AcceptsPasteOf): the copied
    // settings of the table, periods and levels only with `withPeriods`.
    void PasteGridProps(DovraField& item, int withPeriods) override;
    // Edits marked with the descriptor's marker: the table's keys (clamped, the owner
    // recalculated where the table says so) give 1, other keys 0. Unmarked edits go to
    // the base.
    int UpdateGridProps(const DovraField& edited, unsigned how) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;
    int IsMarkup() const override { return m_desc->isMarkup ? 1 : 0; }
    LOGFONTcrx Font(const char* key);

    const SIndicatorLabelDesc& Desc() const { return *m_desc; }
    // The setting of that key (case ignored) or null.
    DovraData* Setting(const char* key);
    // An int setting within its clamp range and at least 1 (0 for an unknown key).
    int Period(const char* key);
    double Double(const char* key);
    // A double setting within its clamp range when it has one (a stored non-finite value
    // reads as the default; 0.0 for an unknown key).
    double DoubleInRange(const char* key);
    LOGPEN Pen(const char* key);
    LOGBRUSHcrx Brush(const char* key);
    // The legend entry's pieces as drawn (texts and colours), for drawing and tests.
    struct Piece
    {
        QString text;
        COLORREF colour;
    };
    virtual std::vector<Piece> LegendPieces();

    // Element I of the value array, for the descriptors' tables.
    template <size_t I>
    static DovraData& Value(GraphObject& o)
    {
        return GraphSettings_Element<GraphLabelIndicator, kMaxSettings, &GraphLabelIndicator::m_values, I>(o);
    }
    // The `after` hook of a setting whose edit recalculates the owner (RecalcDSet(2, 1)).
    static void RecalcOwner(GraphObject& o);

protected:
    // Whether a pasted "GraphLabel" item of that name is taken (default: this name).
    virtual bool AcceptsPasteOf(const QString& name) const;
    // Switches to another descriptor of the same table layout (same settings array).
    void SetDesc(const SIndicatorLabelDesc& desc) { m_desc = &desc; }

    DovraData m_values[kMaxSettings];

private:
    COLORREF pieceColour(const char* key);

    const SIndicatorLabelDesc* m_desc;
};
