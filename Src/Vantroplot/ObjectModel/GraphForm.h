#pragma once
// GraphForm: one plot area of a chart control (a "pane").
//
// Ownership (who frees what):
//   - the pane OWNS its four axes (one per side) and its curve sets (deleted with it);
//   - it holds ONE REFERENCE to each series, label, markup, shade set and tool set
//     attached to it and releases it when they are removed or the pane dies;
//   - a series holds a reference to its pane (AttachDSeries adds one to the pane);
//   - the pane holds a reference to the shared bars latched into it.
// Calling rules: a chart control creates a member with one reference, attaches it
// (the pane adds its own) and releases its own, so that the pane holds the only one.
// Series and markups are mapped onto two axes by tag; an unknown tag maps to null.
//
// Layout: RecalcLayout(flags) runs the series, curve sets and axes, then
// RecalcLayout_Margins, which sizes the axes round by round until the margins they
// need (label depth + title depth, at least the synchronised geometry) stop changing.
// Painting order (the chart control's): DoDraw_Bckground, DoDraw_Shades, DoDraw_Form
// (axes), DoDraw_Series (each series after its labels' ClearState, so a legend holds
// only what that paint drew; then the labels stacked top-left), DoDraw_DTools,
// DoDraw_Markups, DoDraw_DCurves, DoDraw_Focus. All for the user-interface thread.
// The first three together are the backdrop (DoDraw_Backdrop): the pane keeps the
// pixels they gave and writes them back while nothing they read has changed.
#include "ObjectModel/GraphObject.h"
#include "DovrauiRecords.h"
#include "ObjectModel/EPUnits.h"
#include "StoreExtract.h"
#include <QBrush>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class GraphAxis;
class GraphDSeries;
class GraphLabel;
class GraphMarkup;
class GraphFormShades;
class GraphPaintMemo;
struct SAxisPaintState;
class QByteArray;
class GraphFormDTools;
class GraphFormDCurves;
class GraphOHLCvsDSet;
class GraphDSet;

// Sides of a pane, index of its axes.
enum GraphSide_e : int { GraphSide_Bottom = 0, GraphSide_Left = 1, GraphSide_Top = 2, GraphSide_Right = 3 };

// Margin widths in pixels.
struct SFormGeometry
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const SFormGeometry& a, const SFormGeometry& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

class GraphForm : public GraphObject
{
    QELP_DECLARE_SNKMAP()

public:
    // Safety bound of the margin negotiation.
    static constexpr int kMaxMarginRounds = 64;

    struct MappedEntry {
        GraphObject* object;   // GraphDSeries*, GraphMarkup* or GraphFormShades*
        QString xTag;
        QString yTag;
    };

    GraphForm(const QString& name, const RECT* rect);
    ~GraphForm() override;
    GraphForm(const GraphForm&) = delete;
    GraphForm& operator=(const GraphForm&) = delete;

    // --- GraphObject -------------------------------------------------------------
    // Declares "GraphForm" under node (when unbound), the shared "GraphForm" under the
    // root's globals with "IBGBrush"/"OBGBrush" (legacy "BGBrush" renamed first).
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    // "IBGBrush"/"OBGBrush": takes the brush, repaints, 1; anything else 0.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    unsigned RecalcLayout(unsigned flags) override;
    DovraField& r_Props() override { return m_formProps; }

    // style = (style | set) & ~clear; returns it.
    virtual unsigned SetStyle(unsigned set, unsigned clear);
    unsigned GetStyle() const { return m_style; }

    // Lets every member go (series, markups, shade and tool sets detach from the pane,
    // dropping their references on it), releases labels and curve sets, deletes the
    // axes and releases the shared bars. The owner calls it before its last Release:
    // members hold references on their pane, so the count alone never reaches 0.
    void DetachAll();

    // --- Chain ---------------------------------------------------------------------
    GraphForm* GetNextForm() const { return m_next; }
    GraphForm* GetPrevForm() const { return m_prev; }
    void UnlinkForm();
    const QString& GetName() const { return m_name; }

    QString& r_MainSeriesTag() { return m_mainSeriesTag; }
    QString& r_MainMarkupTag() { return m_mainMarkupTag; }
    QString& r_CurveSeriesTag() { return m_curveSeriesTag; }
    int GetPUnits() const { return m_pUnits; }
    int SetPUnits(int units) { return m_pUnits = units; }
    LOGBRUSHcrx GetInnerBrush() const;
    LOGBRUSHcrx GetOuterBrush() const;

    // --- Axes ------------------------------------------------------------------------
    // Raises an error event ("Axis already attached to axis %i") when the side is
    // taken and replace is 0; with replace the old axis is removed and deleted.
    // Takes ownership. Returns the axis.
    GraphAxis* AttachAxis(GraphAxis* axis, int side, int replace = 0);
    // Takes the axis off its side; ownership passes to the caller.
    GraphAxis* RemoveAxis(const QString& tag);
    // Replaces the attached axis of the same tag, moving its series over.
    GraphAxis* ReplaceAxis(GraphAxis* axis);
    GraphAxis* SelectAxis(const QString& tag) const;
    GraphAxis* SelectAxis(int side) const;
    GraphAxis* SelectAxis(const QPoint& point, int flag) const;
    // Positions 1..4 stand for sides 0..3; GetNextAxis moves on, 0 after side 3.
    int EnumAxis() const { return 1; }
    GraphAxis* GetNextAxis(int& pos) const;

    // --- Series ----------------------------------------------------------------------
    GraphDSeries* AttachDSeries(GraphDSeries* series, const QString& xTag, const QString& yTag);
    GraphDSeries* SelectDSeries(const QString& tag) const;
    GraphDSeries* SelectDSeries(const QPoint& point, int flag) const;
    GraphDSeries* SelectDSeries(unsigned id) const;
    // Returns the pointer for comparison only (the pane's reference is released).
    GraphDSeries* RemoveDSeries(const QString& tag);
    // pos: 0 at the end; EnumDSeries gives the first position.
    int EnumDSeries() const { return m_series.empty() ? 0 : 1; }
    GraphDSeries* GetNextDSeries(int& pos) const;
    int GetDSeriesCount() const { return int(m_series.size()); }
    const std::vector<MappedEntry>& DSeriesEntries() const { return m_series; }
    // Maps every series onto the axes of its tags (done before painting).
    void RemapDSeries();

    // --- Markups -----------------------------------------------------------------------
    GraphMarkup* AttachMarkup(GraphMarkup* markup, const QString& xTag, const QString& yTag);
    GraphMarkup* SelectMarkup(const QString& tag) const;
    GraphMarkup* SelectMarkup(const QPoint& point, int flag) const;
    // The pane's reference passes to the caller.
    GraphMarkup* RemoveMarkup(const QString& tag);
    int EnumMarkups() const { return m_markups.empty() ? 0 : 1; }
    GraphMarkup* GetNextMarkup(int& pos) const;

    // --- Tool and curve sets -----------------------------------------------------------
    GraphFormDTools* AttachDTools(GraphFormDTools* set, const QString& xTag = QString(), const QString& yTag = QString());
    GraphFormDCurves* AttachDCurves(GraphFormDCurves* set, const QString& xTag = QString(), const QString& yTag = QString());
    GraphFormDTools* SelectDTools(const QString& tag) const;
    GraphFormDCurves* SelectDCurves(const QString& tag) const;
    GraphObject* SelectDTools(int kind, const QPoint& point, int flag) const;
    GraphObject* SelectDCurves(int kind, const QPoint& point, int flag) const;
    // The reference passes to the caller.
    GraphFormDTools* RemoveDTools(const QString& tag);
    GraphFormDCurves* RemoveDCurves(const QString& tag);

    // --- Shades -----------------------------------------------------------------------
    GraphFormShades* AttachShades(GraphFormShades* set, const QString& xTag, const QString& yTag);
    void DetachShades(GraphFormShades* set);
    GraphFormShades* SelectShades(const QString& tag) const;
    GraphFormShades* SelectShades(const QPoint& point) const;

    // --- Labels -----------------------------------------------------------------------
    // Inserted before the first label of equal or higher priority; adds a reference.
    GraphLabel* AttachLabel(GraphLabel* label);
    // owner: a series or markup; null matches any owner.
    GraphLabel* SelectLabel(const QString& tag, const GraphObject* owner = nullptr) const;
    GraphLabel* SelectLabel(const QPoint& point) const;
    // Removes and releases every label whose tag matches the wildcard; returns how many.
    // The pattern is a copy, so a label's own tag may be passed.
    int DropLabel(QString pattern, const GraphObject* owner = nullptr);
    int DropLabel(GraphLabel* label);
    // ObjectEoD(on) on every label whose tag matches; returns how many.
    int EoDLabel(int on, const QString& pattern);
    const std::vector<GraphLabel*>& Labels() const { return m_labels; }

    // --- Layout -------------------------------------------------------------------------
    // The series and curve sets alone (recalculated where marked); what they found.
    // A chart that sets its zoom from the series' values runs this first, then its
    // zoom, then RecalcLayout once (whose series pass then finds nothing to do).
    unsigned RecalcLayout_DSeries(unsigned flags);
    // Runs only with mask 0x010 or 0x040; true when a margin changed.
    bool RecalcLayout_Margins();
    void SetClientRect(const RECT& rect);
    int SynchroniseStack(int left, int top, int right, int bottom);
    const SFormGeometry& GetCalcGeometry() const { return m_calcGeometry; }
    const SFormGeometry& GetSyncGeometry() const { return m_syncGeometry; }
    const RECT& GetClientRectGraph() const { return m_clientRect; }
    // Normalises rect and returns its intersection with the graph client rectangle.
    RECT ClipClientRect(RECT& rect) const;

    // --- Shared bars and scripts --------------------------------------------------------------
    GraphOHLCvsDSet* LatchOHLCvsDSet(GraphOHLCvsDSet* set);
    GraphOHLCvsDSet* GetOHLCvsDSet() const { return m_bars; }
    // The replay cursor (index non-zero: on) of everything the pane draws: kept here and
    // stored into every series and markup, those attached later included; curve sets
    // read it from the pane when they draw and fit (a change refits their curves).
    // Nothing dated after it is drawn while on. The series hold the shared bars as they
    // stood at the cursor's end (GraphOHLCvsDSet::LoadOHLCvsDSet): whenever that makes
    // a coarse bar other than the one they hold, the pane loads them again.
    void SetReplayCursor(int index, double date);
    bool IsReplayOn() const { return m_replayIndex != 0; }
    double GetReplayDate() const { return m_replayDate; }
    // -DBL_MAX leaves that limit.
    void SetLimitEA(double low, double high);
    int CustomAnalyzer(int unit, int step);
    int QzPyw_FastForward(int unit);
    int EA_SetShadeBars(int unit, int offset, unsigned type, int value);
    int EA_ClearShadeBar(int key);
    unsigned CA_MaskShadeBars(int unit, unsigned mask);

    // --- Painters -----------------------------------------------------------------------
    void DoDraw_Bckground(QPainter& g);
    void DoDraw_Form(QPainter& g);
    void DoDraw_Shades(QPainter& g);
    void DoDraw_Series(QPainter& g);
    void DoDraw_DTools(QPainter& g);
    void DoDraw_Markups(QPainter& g);
    void DoDraw_DCurves(QPainter& g);
    void DoDraw_Focus(QPainter& g);
    // Background, shades and axes (grid lines, marks, labels): the pixels kept from
    // an earlier paint where the backdrop key (pane rectangles, margins, brushes and
    // each axis' paint key) and the painter's state and pixels beneath are what they
    // were, drawn otherwise. Panes with shade bands or an axis that cannot be kept
    // draw every time.
    void DoDraw_Backdrop(QPainter& g);
    // Draws and write-backs of the backdrop so far (for tests and benchmarks), and the
    // kept pixels dropped (the next paint draws).
    int BackdropDraws() const;
    int BackdropReuses() const;
    void ForgetBackdrop();
    // Every memo of the pane's paint (backdrop, tool sets, markups) dropped with the
    // memory it held, for a pane that is not shown; the next paint draws all. And the
    // bytes those memos hold now.
    void ReleasePaintMemos();
    qsizetype PaintMemoBytes() const;
    // Everything in the chart control's order.
    void DoDraw_All(QPainter& g);

private:
    void remapEntry(MappedEntry& entry);
    GraphAxis* axisByTag(const QString& tag) const;
    bool backdropKey(QByteArray& key);
    // The cursor the shared bars are loaded at: the replay cursor while replay is on.
    std::optional<double> barsCursor() const;
    // The shared bars loaded into every series again, at barsCursor().
    void reloadSharedBars();
    // The series' coarse bars made again where `cuts` (the cursor's now) differ from the
    // ones they hold, each series in place where it can (GraphDSeries::ReplaceBars), else
    // loaded; false, with nothing done, when only a load of every series gives them.
    bool remakeCutBars(const std::vector<OHLCvsPeriodCut>& cuts);
    // The brush of the plot's inner background, none while it is switched off.
    std::optional<QBrush> innerBrush() const;

    GraphForm* m_next = nullptr;
    GraphForm* m_prev = nullptr;
    QString m_name;
    QString m_mainSeriesTag;
    QString m_mainMarkupTag;
    QString m_curveSeriesTag;
    DovraData m_innerBrush;
    DovraData m_outerBrush;
    int m_pUnits = 0;
    DovraField m_formProps;
    DovraField m_sharedProps;
    SFormGeometry m_calcGeometry;
    SFormGeometry m_syncGeometry;
    RECT m_clientRect;
    GraphOHLCvsDSet* m_bars = nullptr;
    int m_replayIndex = 0;
    double m_replayDate = 0.0;
    // The coarse bars the series were last loaded with otherwise than the shared list.
    std::vector<OHLCvsPeriodCut> m_barCuts;
    uint64_t m_barCutsRevision = 0;   // the shared bars' revision they were taken at
    std::vector<MappedEntry> m_series;
    std::vector<GraphLabel*> m_labels;
    std::vector<MappedEntry> m_shades;
    std::vector<MappedEntry> m_markups;
    std::vector<GraphFormDTools*> m_dtools;
    std::vector<GraphFormDCurves*> m_dcurves;
    GraphAxis* m_axes[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<GraphPaintMemo> m_backdrop;   // 32-bit copies of the pane's pixels
    std::vector<SAxisPaintState> m_backdropStates;   // per side, of the kept pixels
};
