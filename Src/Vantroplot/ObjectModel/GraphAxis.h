#pragma once
// GraphAxis: base of every axis of a pane (linear, log10, period, point-and-figure)
// and, as it stands, the plain "Top" and "Right" axes that draw only their base
// line and title.
//
// The pane owns its axes (deletes them); an axis holds one reference to every
// series mapped to it and to its pre-transform series.
//
// Coordinates: world value -> Transform -> Scale2axis (pixels along the axis) ->
// Axis2devX/Y (device pixels, with an offset across the axis; negative offsets lie
// outward, in the pane's margin). The plain axis' virtual Axis2devX/Y take a
// position along the axis; every derived axis overrides them to take a world value
// (World2devX/Y). AxisPos2devX/Y are the position forms for every axis.
//
// Settings live in the data tree under "GraphAxis" (per axis: title, style, masks,
// base-line pen, manual limits), declared once in Settings(); derived axes bind fonts, annotation pens and tic
// sizes to nodes that several axes of a chart share. Records read from the tree or
// the clipboard are checked for type and size; a bad one is refused and the
// default drawn instead.
//
// Value labels are queued while an axis draws (DoLabel) and drawn by DoLabelFlush,
// which DoDraw always ends with: overlapping labels are settled in the queue, the
// lower level winning and, among equals, the first placed. The queue is one for the
// process and belongs to the user-interface thread.
//
// Files: GraphAxis.cpp (records, series, scale, transforms, layout), GraphAxisDraw.cpp
// (painting and the label queue), GraphAxisSettings.cpp (settings, property page,
// clipboard, menu and commands; the only one that includes the property pane).
#include "ObjectModel/GraphObject.h"
#include "DovrauiCommands.h"
#include "DovrauiRecords.h"
#include <QFont>
#include <QPen>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

class QByteArray;
class QPainter;
class QMenu;
class GraphDSeries;
class CMFCPropertyGridBnumProperty;
struct SGraphSettings;

// Geometry of an axis's margin, all in pixels.
struct SAxisGeometry
{
    int direction = 0;          // +1 bottom and left, -1 top and right
    int reserved[5] = {0, 0, 0, 0, 0};
    int labelHeight = 0;        // largest label font height
    int fontHeight[4] = {0, 0, 0, 0};
    int labelGap = 0;
    int labelExtent = 0;
    int labelDepth = 0;
    int labelExtent2 = 0;
    int titleOffset = 0;
    int titleHeight = 0;
    int titleDepth = 0;
    int marginDepth = 0;        // label depth + title depth: what the axis needs
    int availableDepth = 0;     // what the pane gave it in the last SetSize
};

// Everything the world-to-device mapping of an axis depends on: two axes with equal
// keys map every value to the same pixel (a cache of device positions stays valid).
struct SAxisMappingKey
{
    double d[6] = {};
    int i[4] = {};
    bool operator==(const SAxisMappingKey&) const = default;
};

struct SAxisOrigin
{
    int x = 0;
    int y = 0;
    int yEnd = 0;
};

// StyleBMask bits.
enum : unsigned {
    GAS_LabelsAlways = 0x20,
    GAS_LabelsMapped = 0x40,
    GAS_LabelsLeft = 0x80,
    GAS_LabelsCentre = 0x100,
    GAS_LabelsRight = 0x200,
    GAS_Landscape = 0x400,
    GAS_Portrait = 0x800,
    GAS_TitleVisible = 0x1000,
    GAS_TitleShown2 = 0x2000,
    GAS_TitleStart = 0x4000,
    GAS_TitleCentre = 0x8000,
    GAS_TitleEnd = 0x10000,
    GAS_ScaleDynamic = 0x40000,
    GAS_ScaleSeries = 0x80000,
    GAS_ScaleManual = 0x100000,
    GAS_ScaleMask = 0x1C0000,
};

// What an axis' DoDraw leaves behind besides pixels (the hit rectangle and the last
// label), kept with the pixels a pane writes back in place of drawing the axis.
struct SAxisPaintState
{
    RECT hit;
    RECT lastLabel;
    int lastLevel = 0;
};

// One pending value label.
struct SAxisLabel
{
    QString text;
    RECT rect;
    bool horizontal = true;
    int level = 1;
    QFont font;
    float x = 0.f;
    float y = 0.f;
    unsigned code = 0;
    COLORREF colour = 0;   // of the label font of the level, taken when queued
};

namespace GraphAxis_detail {
// Device coordinates are ints: keep wild values (a series far off scale) finite
// and inside the int range before converting.
inline int toDevice(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -1.0e9, 1.0e9));
}
}   // namespace GraphAxis_detail

class GraphAxis : public GraphObject
{
    QELP_DECLARE_SNKMAP()

public:
    explicit GraphAxis(const QString& tag);
    ~GraphAxis() override;
    GraphAxis(const GraphAxis&) = delete;
    GraphAxis& operator=(const GraphAxis&) = delete;

    // Sink SNK_Properties: an edit of the axis' own property list.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

    // --- GraphObject overrides --------------------------------------------------------
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    void CopyGridProps(DovraField& field, int flag) override;
    void PasteGridProps(DovraField& field, int flag) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // RecalcScale, RecalcLabels, RecalcTitles, margin depth; returns the mask as it
    // stood and clears it.
    unsigned RecalcLayout(unsigned flags) override;

    // --- Virtual operations, in slot order -------------------------------------------
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);
    virtual QString Encode(double value);
    virtual double WorldValueShift(double value, double shift);
    virtual double Transform(double value);
    virtual double Detransform(double value);
    virtual double Scale2axis(double t);
    virtual int Scale2device(double t);
    virtual double Descale(double a);
    // Device x of a position along the axis (plain axis) or of a world value (derived).
    virtual int Axis2devX(double a, int offset);
    virtual double Axis2devX_d(double a, int offset);
    virtual int World2devX(double x, int offset);
    virtual int Axis2devY(double a, int offset);
    virtual int World2devY(double y, int offset);
    virtual double Dev2ValueX(int px);
    virtual double Dev2ValueY(int py);
    virtual double Device2axisX(int px);
    virtual double Device2axisY(int py);
    virtual double Device2worldX(int px);
    virtual double Device2worldY(int py);
    // Where a drawing tool keeps a point along X: the world value of a pixel and back,
    // so that a tool's end stays under the pixel it was placed at. A period axis keeps
    // the place inside a bar's slot; other axes are World2devX / Device2worldX.
    virtual double Device2placeX(int px) { return Device2worldX(px); }
    virtual int Place2devX(double x) { return World2devX(x, 0); }
    // The state World2devX/Y read (offset 0); a derived axis adds its own.
    virtual SAxisMappingKey MappingKey() const;
    // Placement by the pane's layout.
    virtual void SetSize(int side, int originX, int originY, int length, int availableDepth);
    virtual unsigned SetPercentEffective(unsigned percent);
    virtual unsigned SetStyle(unsigned set, unsigned clear);
    virtual unsigned SetAnnotations(unsigned set, unsigned clear);
    virtual unsigned SetLabellings(unsigned set, unsigned clear);
    virtual void SetScale(int flags, double min, double max);
    virtual void DoAxisProperties_(QelpeerTarget* owner, unsigned sinkCode, bool force);
    // The axis' popup of menu 4065 (null for the plain axis); the axis keeps it.
    virtual QMenu* DoContextMenu(QWidget* window, const QPoint& point);
    virtual void DoDraw(QPainter& g);
    // Appends everything DoDraw reads apart from the painter and the pixels beneath
    // (placement, scale, settings) to `key`: equal keys draw equal pixels, so a pane
    // may keep what the axis drew. False when the drawing depends on more than that
    // (the pane then draws it every time).
    virtual bool AppendPaintKey(QByteArray& key);
    virtual int RecalcLabels();
    virtual void RecalcScale();
    // The text of a value label before abbreviation; the label margin is measured on
    // the texts of the two limits.
    virtual QString LabelText(double value) const;
    virtual int GetType() const;
    virtual void OnDAxisContextRange(unsigned command);
    virtual void OnUpdateDAxisContextRange(VantroCmdUI& ui);
    virtual void OnObjectCopy();
    virtual void OnUpdateObjectCopy(VantroCmdUI& ui);
    virtual void OnObjectPaste();
    virtual void OnUpdateObjectPaste(VantroCmdUI& ui);

    // --- Plain members ------------------------------------------------------------------
    int RecalcTitles();
    void NegotiateMarginSpace();

    // Series mapped to the axis (one reference each).
    void AttachDSeries(GraphDSeries* series);
    // The tag is a copy, so a series' own tag may be passed.
    int RemoveDSeries(QString tag);
    GraphDSeries* GetDSeries(const QString& tag) const;
    int EnumDSeries() const { return m_series.empty() ? 0 : 1; }
    GraphDSeries* GetNextDSeries(int& pos) const;
    bool IsNull() const { return m_series.empty(); }
    GraphDSeries* SetDSeriesPretrans(GraphDSeries* series);
    GraphDSeries* GetDSeriesPretrans() const { return m_pretrans; }

    const QString& GetTag() const { return m_tag; }
    int GetSide() const { return m_side; }
    int GetLength() const { return m_length; }
    int GetOriginX() const { return m_origin.x; }
    int GetOriginY() const { return m_origin.y; }
    const SAxisOrigin& GetOrigin() const { return m_origin; }
    const SAxisGeometry& GetAxisGeometry() const { return m_geometry; }
    // Label depth + title depth.
    int GetMarginDepth() const { return m_geometry.marginDepth; }
    int GetAvailableDepth() const { return m_geometry.availableDepth; }
    int SetGridWidth(int width) { return m_gridWidth = width; }
    int GetGridWidth() const { return m_gridWidth; }
    unsigned GetStyle() const;
    unsigned GetAnnotations() const;
    unsigned GetLabellings() const;
    bool IsVert() const { return m_side == 1 || m_side == 3; }
    bool IsHorz() const { return m_side == 0 || m_side == 2; }
    int GetLengthEffective() const { return int(m_percentEffective * unsigned(m_length) / 100u); }
    const QUuid& GetGUID() const { return m_guid; }
    const QString& GetKindName() const { return m_kindName; }
    double GetAngle() const { return m_angle; }
    double GetUnitsPerPixel() const { return m_unitsPerPixel; }
    double GetScaleStep() const { return m_scaleStep; }
    int GetDigits() const { return m_digits; }
    const RECT& GetLastLabelRect() const { return m_lastLabelRect; }
    int GetLastLabelLevel() const { return m_lastLabelLevel; }
    SAxisPaintState GetPaintState() const { return SAxisPaintState{m_rect, m_lastLabelRect, m_lastLabelLevel}; }
    void RestorePaintState(const SAxisPaintState& s)
    {
        m_rect = s.hit;
        m_lastLabelRect = s.lastLabel;
        m_lastLabelLevel = s.lastLevel;
    }

    // Title: stored as "Title" (printf-style formatting is the caller's).
    QString SetTitle(const QString& title);
    QString GetTitle();

    double& ViewLimitMin() { return m_viewLimitMin; }
    double& ViewLimitMax() { return m_viewLimitMax; }
    // The limits the scaling mode asks for.
    double GetViewLimitMin();
    double GetViewLimitMax();
    double SetViewLimitMin(double x);
    double SetViewLimitMax(double x);
    // The limits the scale shows.
    double ScaledLimitMin() const { return m_scaledLimitMin; }
    double ScaledLimitMax() const { return m_scaledLimitMax; }
    double& DSeriesLimitMin() { return m_dseriesLimitMin; }
    double& DSeriesLimitMax() { return m_dseriesLimitMax; }
    int& NSDigitsMin() { return m_digitsMin; }
    int ScaleDoS() const;
    double GetManualLimitMin() const { return m_manualLimitMin.c_double(); }
    double GetManualLimitMax() const { return m_manualLimitMax.c_double(); }

    // Records in force (checked; the defaults when a stored one is refused).
    LOGFONTcrx GetFontTitle() const;
    // level 1 to 5.
    LOGFONTcrx GetFontLabel(int level) const;
    LOGPEN GetPenAxis() const;
    LOGPEN GetPenAnno1() const;
    LOGPEN GetPenAnno2() const;
    int GetTicAnno1() const { return m_ticAnno1.c_int(); }
    int GetTicAnno2() const { return m_ticAnno2.c_int(); }
    // Bound data-tree items (void until CreateGridProps).
    const DovraField& r_AxisProps() const { return m_axisProps; }

    // Device point of a position along the axis, offset across it. Inline: series
    // map every drawn value through them.
    int AxisPos2devX(double a, int offset) const
    {
        const double across = offset ? double(offset) * m_geometry.direction * m_sin : 0.0;
        int along = GraphAxis_detail::toDevice(std::floor(across + a * m_cos + 0.4));
        // A position short of a horizontal axis' end keeps to its last pixel: the rounding
        // would carry one within 0.4 of the end onto the pixel beyond, which the plot clips
        // (a window of years of days puts its last bars there).
        if (m_cos > 0.0 && across == 0.0 && m_length > 0 && a < double(m_length) && along >= m_length)
            along = m_length - 1;
        return along + m_origin.x;
    }
    int AxisPos2devY(double a, int offset) const
    {
        const double across = offset ? double(offset) * m_geometry.direction * m_cos : 0.0;
        return m_origin.y - GraphAxis_detail::toDevice(std::floor(across + a * m_sin + 0.4));
    }

    void DoAnnotation(QPainter& g, double value, int inner, int outer, const QPen& pen);
    void DrawGridLine(QPainter& g, double value, const QPen& pen);
    bool DoLabel(QPainter& g, const QFont& font, double value, const QString& text, int level, bool measureOnly);
    bool DoLabel(QPainter& g, double value, const QString& text, int level, bool measureOnly);
    // Labels drawn at once (the point-and-figure series): a label overlapping the
    // last one at a higher level wipes it with the background first.
    bool DoLabelGDI(QPainter& dc, const QFont& font, double value, const QString& text, int level, bool measureOnly);
    bool DoLabelGDI(QPainter& dc, double value, const QString& text, int level, bool measureOnly);
    // True when a one-line label of `level` at `value`, whatever its text (at least
    // `minWidth` pixels long), would be turned away by the last queued label and erase
    // nothing: callers may then skip making it. `lineSpacing` is LabelLineSpacing of the
    // label's font.
    bool DoLabelTurnedAway(int lineSpacing, double value, int level, int minWidth = 0);
    // True when the one-line label at `value`, `width` long as drawn in a font of line
    // spacing `textSpacing`, crowds every one-line label at least `minWidth` long and
    // `lineSpacing` high placed at `from` or after it, up to `value` (along a horizontal
    // axis, `from` before `value`): queued at a higher level, those are all erased by it,
    // whether or not it is kept.
    bool DoLabelCrowdsFrom(double value, int width, int textSpacing, double from, int lineSpacing, int minWidth);
    // A label's anchor as labelBox places it at an axis position: the device point, the
    // anchor code and whether the text lies along the axis. Kept by callers that judge
    // the same positions many times; valid while the scale, placement and style stand.
    struct SLabelPoint
    {
        int x = 0;
        int y = 0;
        unsigned code = 0;
        bool landscape = true;
    };
    // The anchor of labels at axis position `a` (Scale2axis(Transform(value))).
    SLabelPoint labelPoint(double a) const;
    // The same two questions from kept anchors: `p` that of `value`, `fromP` of `from`.
    bool DoLabelTurnedAwayAt(int lineSpacing, const SLabelPoint& p, int level, int minWidth = 0);
    bool DoLabelCrowdsFromAt(double value, const SLabelPoint& p, int width, int textSpacing, double from,
                             const SLabelPoint& fromP, int lineSpacing, int minWidth);
    static int LabelLineSpacing(QPainter& g, const QFont& font);
    static bool DoLabelReset();
    static bool DoLabelFlush(QPainter& g);
    // The pending labels (read-only view of the shared queue), and the labels the
    // last flush drew.
    static const std::vector<SAxisLabel>& LabelQueue();
    static const std::vector<SAxisLabel>& LastFlushedLabels();

    void OnDAxisProperties();
    void OnUpdateDAxisProperties(VantroCmdUI& ui);
    // The shared axis settings under the object's "Globals" ("GraphAxis" child).
    static CMFCPropertyGridProperty* LatchWithQelpropsWnd(GraphObject* object, CQelpropertiesWnd* pane,
                                                          CMFCPropertyGridProperty* parent);

    // Qt forms of the records, as the axes draw them.
    static QFont MakeFont(const LOGFONTcrx& record, bool portrait);
    static QPen MakePen(const LOGPEN& record);

    // A bit-mask row on a bound mask with its named options, showing the current mask.
    struct BMaskOption {
        const char* text;
        unsigned bits;
    };
    static CMFCPropertyGridBnumProperty* AddBMaskRow(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* group,
                                                     const DovraData& mask, const QString& title,
                                                     const QString& description, std::initializer_list<BMaskOption> options);

    // The axis' settings: bound under "GraphAxis", carried by copy and paste, edited
    // from the pane (GraphSettings.h).
    static const SGraphSettings& Settings();
    static LOGFONTcrx DefaultTitleFont();
    static LOGFONTcrx DefaultLabelFont();

protected:
    // The box of a label `width` long and `height` across at `value`, placed with the
    // line spacing as DoLabel places it; the anchor point and code when asked for.
    RECT labelBox(double value, int width, int height, int spacing, int* anchorX, int* anchorY, unsigned* code);
    // The same from the label's anchor (labelPoint).
    static RECT labelBoxAt(const SLabelPoint& p, int width, int height, int spacing);
    // Decoders with fallbacks.
    static LOGFONTcrx fontOf(const DovraData& value, const LOGFONTcrx& fallback);
    static LOGPEN penOf(const DovraData& value, const LOGPEN& fallback);
    // The root's "Globals" node as seen from a parent object (or from this axis'
    // own node when it is the root).
    DovraField globalsFor(GraphObject* parent, const DovraField& ownNode);
    // Drawing of title, base line, hit rectangle and label flush.
    void DoDrawBase(QPainter& g);
    // The primary (level 1) or secondary (level 2) annotation at a value, by mask.
    bool DoAnnotationLevel(QPainter& g, double value, unsigned mask, int level, const QPen& pen, int tic);
    bool labelsShown() const;
    int labelHeightOf(const LOGFONTcrx& font) const;
    void applyScalingRule();
    // A plain value's bytes appended to a paint key.
    static void appendKeyBytes(QByteArray& key, const void* data, size_t size);
    template <class T>
    static void appendKey(QByteArray& key, const T& v)
    {
        appendKeyBytes(key, &v, sizeof v);
    }

    QUuid m_guid;
    DovraField m_axisProps;
    DovraData m_title;
    DovraData m_fontTitle;
    DovraData m_fontLabel[5];
    DovraData m_styleBMask;
    DovraData m_annoBMask;
    DovraData m_labelBMask;
    DovraData m_penAxis;
    DovraData m_penAnno1;
    DovraData m_ticAnno1;
    DovraData m_penAnno2;
    DovraData m_ticAnno2;
    DovraData m_scaleDoS;
    SAxisGeometry m_geometry;
    SAxisOrigin m_origin;
    double m_dseriesLimitMin;
    double m_dseriesLimitMax;
    double m_viewLimitMin;
    double m_viewLimitMax;
    double m_scaledLimitMin;
    double m_scaledLimitMax;
    DovraData m_manualLimitMin;
    DovraData m_manualLimitMax;
    double m_scaleStep = 0.0;
    double m_unitsPerPixel = 0.0;
    int m_gridWidth = 100;
    int m_digits = 0;
    int m_digitsMin = 0;
    int m_type = 0;
    QString m_kindName;
    GraphDSeries* m_pretrans = nullptr;
    std::vector<GraphDSeries*> m_series;
    QString m_tag;
    RECT m_lastLabelRect;
    int m_lastLabelLevel = 0;
    int m_side = 0;
    int m_length = 0;
    unsigned m_percentEffective = 100;
    double m_angle = 0.0;
    double m_cos = 1.0;
    double m_sin = 0.0;
    int m_start = 0;
    int m_end = 0;
};
