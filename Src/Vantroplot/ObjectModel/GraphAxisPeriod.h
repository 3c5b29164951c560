#pragma once
// GraphAxisPeriod: the time axis at the bottom of every pane. World values are
// dates (linear day counts); the scale counts whole periods of the chart's unit
// (Year, Quarter, Month) or days (Week, Day; with a five-day week the weekend is
// squeezed onto Friday's position). Along the axis it marks every calendar
// boundary from the year down to the chart's unit with grid lines or tics and a
// date label; labels that collide are settled by the base's label queue.
//
// Settings: fonts, pens and tic sizes are shared by every period axis of a chart
// ("Globals" / "GraphAxisPeriod"); the annotation and labelling masks are kept per
// unit under "PeriodUnits" there, so each unit remembers its own look. The year
// and quarter pens and tics and the five level fonts are the base's PenAnno1/2,
// TicAnno1/2 and FontLabel1..5.
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/SPeriodStepper.h"

class GraphAxisPeriod : public GraphAxis
{
    QELP_DECLARE_SNKMAP()

public:
    GraphAxisPeriod(const QString& tag, unsigned daysInWeek);

    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    void CopyGridProps(DovraField& field, int flag) override;
    void PasteGridProps(DovraField& field, int flag) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    unsigned RecalcLayout(unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    double WorldValueShift(double value, double shift) override;
    double Transform(double value) override;
    double Detransform(double value) override;
    double Scale2axis(double t) override;
    SAxisMappingKey MappingKey() const override;
    double Descale(double a) override;
    int Axis2devX(double x, int offset) override { return World2devX(x, offset); }
    // A tool's point as the date of its bar slot plus the part of the unit passed.
    double Device2placeX(int px) override;
    int Place2devX(double x) override;
    int Axis2devY(double y, int offset) override { return World2devY(y, offset); }
    double Axis2devX_d(double x, int offset) override;
    double Dev2ValueX(int px) override;
    double Dev2ValueY(int py) override;
    void SetSize(int side, int originX, int originY, int length, int availableDepth) override;
    void SetScale(int flags, double min, double max) override;
    void DoDraw(QPainter& g) override;
    bool AppendPaintKey(QByteArray& key) override;
    void RecalcScale() override;
    void OnDAxisContextRange(unsigned command) override;
    void OnUpdateDAxisContextRange(VantroCmdUI& ui) override;
    // Label margin from the level fonts, recorded per side in the root's registry
    // when it is the largest among the period axes. Returns the depth.
    virtual int NegotiateLabels();

    int GetPUnits() const { return m_pUnits; }
    // Skips in the boundary walk (on by default): labels the queue would turn away are not
    // made, and weeks that can add nothing are not visited. Off, every boundary the walk
    // reaches is marked and labelled: the plain form the skipping one matches pixel for pixel.
    void SetWalkSkips(bool on) { m_walkSkips = on; }
    // Rebinds the masks to the unit's node; returns the units now in force.
    int SetPUnits(int units);
    unsigned DaysinWeek() const { return m_daysInWeek; }
    unsigned& DaysinWeek() { return m_daysInWeek; }
    // level 0 (Year) to 4 (Day).
    LOGPEN GetLevelPen(int level) const;
    int GetLevelTic(int level) const;
    // Fonts, pens and tic sizes per level, bound in the chart's shared
    // "GraphAxisPeriod" node (GraphSettings.h).
    static const SGraphSettings& SharedSettings();

protected:
    int setPUnits(int units, bool force);
    // Transform(ScaledLimitMin), kept for the units and week it was made for.
    double transformedMin();

    DovraField m_periodProps;
    DovraField m_sharedProps;     // "Globals" / "GraphAxisPeriod"
    int m_pUnits = EPUnits_Week;
    unsigned m_daysInWeek = 7;
    double m_periodUpp = 0.0;
    double m_tMin = 0.0;
    double m_tMinOf = 0.0;
    int m_tMinUnits = -1;
    unsigned m_tMinDays = 0;
    bool m_walkSkips = true;
    // Month starts the walk's look-aheads meet, kept per paint by month number from
    // `m_monthBase` (each is judged from many stops): its first day, the day the walk
    // lands on and the anchor of labels there, and the anchor of the week label of the
    // day before it.
    struct SMonthStart
    {
        unsigned paint = 0;     // the paint that made it (0: none)
        bool weekMade = false;
        double first = 0.0;
        double at = 0.0;
        SLabelPoint point;      // labelPoint(Scale2axis(Transform(at)))
        SLabelPoint weekPoint;
    };
    std::vector<SMonthStart> m_monthStarts;   // capacity kept between paints
    long long m_monthBase = 0;
    unsigned m_monthPaint = 0;
    // Month, week and day pens and tics (year and quarter are the base's).
    DovraData m_penLevel[3];
    DovraData m_ticLevel[3];
};
