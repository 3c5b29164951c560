#pragma once
// GraphDCurve: the base of the fitted curves a user lays over a chart pane. A curve is
// fitted by least squares to the items of one series between a left and a right limit
// on the time axis, drawn across that range and prolonged by an extension past the
// right limit. It keeps one fit per period unit (1 Year .. 5 Day); every refit computes
// all five and drawing uses the unit the series shows. The kinds (regressions, LPPL)
// add the fit itself, its parameters and their property page.
//
// Saved form: under the set's node, one item named by the tag (value: the tag, one
// kind attribute) holding the kind's keys and "DCurveItem": "Tag", "AxisTagX" and
// "AxisTagY" with "Type", "DSeriesTag" with "Mask", "Unit", "Draw", "Calc", the pens
// "PenDraw", "PenEdit" (16-byte records), "PenCurve", "PenCextn" (28-byte records) and
// "ViewDCurve" (24 bytes: left, right, extension length). Fitted values are never
// saved: a re-created curve fits at its first layout. A stored record of the wrong
// type or size, or with a value that is not finite, makes the curve refuse its node
// (IsBroken, reported): the set then skips it and the node stays as it is. Pasted
// records are checked the same way, all before any is taken.
//
// Shown only while the series has the plot and calc style and the axes the types the
// curve latched when it first resolved them, and in the units of its mask; a unit
// without a fit shows projection bars at the foot of the plot instead.
//
// Limits are edited over a copy of the pane image taken when they are drawn: moving a
// limit puts the copy back and draws the lines again, it never repaints the chart.
//
// Ownership: reference counted; the curve holds one reference on its pane, its set, its
// axes and its series (resolved lazily by tag). User-interface thread only.
// "No value": without both axes or a series a curve draws nothing and hits nothing;
// Calculate answers kCalcNone where a unit has no value (the drawn line breaks).
#include "Annotations/DCurves/DCurveKinds.h"
#include "Annotations/DCurves/DCurveLimits.h"
#include "Annotations/DCurves/DCurveStrokes.h"
#include "ObjectModel/GraphDItemBinding.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "DovrauiRecords.h"

#include <QImage>
#include <QUuid>
#include <functional>
#include <vector>

class GraphDSeries;
class VantroCmdUI;
class QMenu;
class QWidget;

// The chart window's curve kind codes.
enum DCurveItem_e : unsigned {
    DCurveItem_None = 0,
    DCurveItem_Linear = 2,
    DCurveItem_Polyn = 4,
    DCurveItem_Exponential = 8,
    DCurveItem_Bubble = 16,
    DCurveItem_AntiBubble = 32,
};

// One read-only row of a kind's page, and the texts that differ between the pages.
struct SDCurveRow
{
    QString value, title, description;
};
struct SDCurvePage
{
    QString caption, calculations, cosmetics, curvePen, extensionPen;
};

class GraphDCurve : public GraphDCurveItem
{
public:
    GraphDCurve(const QString& setName, const QString& tag, EDCurveKind kind);
    ~GraphDCurve() override;
    GraphDCurve(const GraphDCurve&) = delete;
    GraphDCurve& operator=(const GraphDCurve&) = delete;

    // --- Binding ---------------------------------------------------------------------
    // Declares the kind's item under the set's node (kind attribute, the kind's keys),
    // then "DCurveItem"; a broken stored record refuses the node (IsBroken). Takes the
    // escape copy. Returns the kind's item.
    DovraField CreateGridProps(GraphObject* parent, DovraField& setNode) override;
    DovraField& r_Props() override { return m_own; }
    void Attach2Form(GraphFormDCurves* set) override;
    void SetMapAxisX(const QString& tag) override;
    void SetMapAxisY(const QString& tag) override;
    GraphAxis* GetMapAxisX() override;
    GraphAxis* GetMapAxisY() override;
    void SetDSeries(const QString& tag) override;
    GraphDSeries* GetDSeries();
    QString GetDSeriesTag() const override { return m_bind.SeriesTag(); }
    bool IsMapped() { return m_bind.IsMapped(); }
    bool IsAttached() const override { return bool(m_common); }
    bool IsBroken() const override { return m_broken; }
    int IsVisibleDragDrop() const override { return IsAttached() ? 0 : IsFocusEoD(); }
    unsigned GetItemKind() const override { return Kind().code; }
    QString GetSetTag() const override { return m_setName; }

    // --- Fits ------------------------------------------------------------------------
    // Sets the mask; with bit 4 set and `force`, orders the stored limits, fits units
    // 1..5, renews the GUID, asks the axes to rescale and posts SNK_DSeriesRecalc.
    virtual void RecalcDSet(unsigned mask, int force);
    unsigned RecalcLayout(unsigned flags) override;
    virtual void RecalcDSetPUnits(int unit) = 0;
    // The fitted value of a unit at world X; kCalcNone where there is none.
    virtual double Calculate(int unit, double x) = 0;
    double WorldX2WorldY(double x) { return Calculate(m_periodUnit, x); }
    // Unit < 1: the current unit.
    virtual int IsIndeterminate(int unit);

    // --- Drawing and editing ---------------------------------------------------------
    void DoDraw(QPainter& g) override;
    // Keeps a copy of the whole image the painter draws on (a QImage device).
    void DoDraw_Save(QPainter& g, const RECT* rect) override;
    // Puts the copy back; nothing without one.
    void DoDraw_Undo(QPainter& g);
    void DoMouseMove(QPainter& g, const QPoint& point) override;
    int DoItemEdit(int on) override;
    int FocusEoD(int on) override;
    // Combines the kind's node with its escape copy (an edit survives), then ends the
    // edit of an attached curve. Returns the edit flag.
    int DoItemEscape() override;
    int EditHitTest(unsigned flags, const QPoint& point) override;
    // A drawn curve is hit within its pen's reach of the line the last paint drew (half a
    // pen of 12 px or more, else 5 px); one not drawn, at its projection bars.
    int ContextHitTest(unsigned flags, const QPoint& point, int context) override;
    using GraphDCurveItem::ContextHitTest;
    int SetDrawStyle(int style);
    int GetDrawStyle() const { return m_drawStyle; }

    // --- Menus, properties, clipboard --------------------------------------------------
    // The kind's popup of the curves' menu (the curve keeps the menu).
    QMenu* DoContextMenu(QWidget* window, QPoint& point) override;
    void OnDCurveContextRange(unsigned command) override;
    void OnUpdateDCurveContextRange(VantroCmdUI& ui) override;
    // The kind's page; base: nothing, null.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;
    // The pens by name; a value that is no pen record is refused with an error event
    // and the curve keeps its pen (1). Any other name: printed, 0.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // Sets one item of "DCurveItem" by name; throws an error event for an unknown name,
    // another type or a record that does not fit.
    void UpdateGridProp(const QString& name, const DovraData& value);
    // A node named "GraphDCurve" whose value the kind accepts: its pens and limits,
    // every one checked before any is taken (a refused paste throws and changes nothing).
    void PasteGridProps(DovraField& node, int flag) override;
    // The kind's own copy: the kind's node under "GraphDCurve" with the kind's copy text.
    int Copy2Clipboard() override;
    void OnObjectCopy() override;
    void OnObjectPaste() override;
    void OnUpdateObjectCopy(VantroCmdUI& ui) override;
    void OnUpdateObjectPaste(VantroCmdUI& ui) override;

    // --- Accessors -----------------------------------------------------------------------
    const SDCurveKind& Kind() const { return DCurveKind_Info(m_kind); }
    QString GetDCurveType() const { return QString::fromLatin1(Kind().kindName); }
    const QString& GetDCurveTag() const { return m_setName; }
    const QUuid& GetGUID() const { return m_guid; }
    QUuid GetItemGUID() const override { return m_guid; }
    void RenewItemGUID() override { RenewGUID(); }
    // A new id after every refit and unit change; a property page showing the curve
    // is filled again under it, so it shows the fit as it is now.
    void RenewGUID();
    int PeriodUnits() const { return m_periodUnit; }
    int SetItemPUnits(int unit) override { return m_periodUnit = unit; }
    int IsEditEoD() const { return m_editor.IsEditing() ? 1 : 0; }
    int IsItemEdit() const override { return IsEditEoD(); }
    int IsVisibleCurve() const { return m_visible; }
    int EditTarget() const { return m_editor.Target(); }
    unsigned DisplayMask() const { return m_bind.Mask(); }
    unsigned RememberedUnit() const { return m_bind.Unit(); }
    // The stored limits (the record as it stands).
    SViewDCurve View() const;
    void SetView(const SViewDCurve& view);
    LOGPEN DrawPen() const;
    LOGPEN EditPen() const;
    LOGPENcrx CurvePen() const;
    LOGPENcrx ExtensionPen() const;
    const QImage& SavedBackground() const { return m_save; }
    // Device x of the three limit lines as last drawn (-1: not on screen).
    int LimitLineX(int index) const { return m_lineX[index]; }
    // The plot rectangle of the curve's axes (empty without both).
    QRect PlotRect();

protected:
    // The kind's own items under m_own, declared before "DCurveItem"; base: none.
    virtual void DeclareKind() {}
    // Whether the kind deletes the keys of earlier versions from its item.
    virtual bool DropsLegacyKeys() const { return true; }
    // A pasted node's value the kind takes (its kind name, case ignored).
    virtual bool AcceptsPaste(const QString& value) const;
    // The unit's items as contiguous dates and values (all of them; the fits pick
    // their window): each item's main value as its series answers it (a series that
    // keeps its results in columns leaves the items' value y unset). False without a
    // series.
    bool UnitArrays(int unit, std::vector<double>& dates, std::vector<double>& values);
    // Whether the curve may draw now (series, styles, mask, axis types, shown).
    bool Drawable();
    void DoDraw_Curve(QPainter& g);
    void DoDraw_Limits(QPainter& g);
    void DoDraw_ProjBars(QPainter& g);
    // The fit window: the stored limits, the right one held at the pane's replay cursor
    // while replay is on (a fit takes no bar the replay hides; no number when the
    // cursor lies before the left one). The extension keeps its stored length.
    SViewDCurve WorkingLimits() const;
    DCurveLimitEditor::SMapping Mapping();
    // A kind's page: the caption, `before` (rows ahead of the calculations), the heading
    // "Calculations" with `editable` then `rows`, and "Cosmetics" with the four pens.
    void LatchPage(CQelpropertiesWnd* window, const SDCurvePage& page, const std::vector<SDCurveRow>& rows,
                   const std::function<void(CMFCPropertyGridProperty*)>& editable = {},
                   const std::function<void()>& before = {});

    EDCurveKind m_kind;
    QUuid m_guid;
    DovraField m_own;
    DovraField m_escape;
    DovraField m_common;
    QString m_setName;
    int m_periodUnit = 0;
    int m_drawStyle = 0;
    int m_visible = 0;
    int m_indeterminate[6] = {1, 1, 1, 1, 1, 1};
    bool m_broken = false;
    bool m_linesOnScreen = false;
    int m_lineX[3] = {-1, -1, -1};
    DCurveLimitEditor m_editor;
    DovraData m_tagData;
    DovraData m_penDraw, m_penEdit, m_penCurve, m_penCextn;
    DovraData m_view;
    GraphDItemBinding m_bind;
    GraphFormDCurves* m_set = nullptr;
    QImage m_save;
    DCurveStrokes m_strokes;
    // The device lines of the last paint, each of the curve's or the extension's pen:
    // what the context hit test measures against.
    struct SDrawnRun
    {
        QPolygon points;
        bool extension;
    };
    std::vector<SDrawnRun> m_drawnRuns;
};

// Registers a curve class under its kind's code, attribute and prefix (a static
// initialiser of the kind's file calls it).
template <class Curve>
bool GraphDCurve_RegisterKind(EDCurveKind kind)
{
    const SDCurveKind& k = DCurveKind_Info(kind);
    GraphDCurveKinds_Register({k.code, QString::fromLatin1(k.attribute), QString::fromLatin1(k.prefix),
                               [](const QString& set, const QString& tag) -> GraphDCurveItem* { return new Curve(set, tag); }});
    return true;
}
