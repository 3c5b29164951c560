#pragma once
// Shaded periods: vertical bands over a range of dates in a pane, each filled with
// its own colour and optionally labelled with its text. GraphFormShades is one named
// set attached to a pane (GraphForm::AttachShades); GraphShadeItem is one band.
// Every chart control creates its own set named "Private".
//
// Stored form: the set's node is "DSeriesShades" under the node given to
// CreateGridProps; each band declares under it an item named by its text holding a
// 40-byte record (zeros; nothing reads it back).
#include "ObjectModel/GraphObject.h"
#include "DovrauiRecords.h"
#include "ObjectModel/EPUnits.h"
#include <cfloat>
#include <vector>

class QPainter;
class GraphAxis;
class GraphForm;

class GraphShadeItem : public GraphObject
{
public:
    static constexpr int kStoredRecordSize = 40;

    GraphShadeItem(unsigned key, const QString& text, bool showAll);
    GraphShadeItem(const GraphShadeItem& other);
    GraphShadeItem& operator=(const GraphShadeItem& other);
    ~GraphShadeItem() override;

    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    // "ItemTag", "Description", "Begin", "End" are claimed (1) and change nothing.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;

    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group);
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group);
    // Fills and outlines the visible part of the band from 4 pixels below the top of
    // the window down to 4 pixels above the Y axis's origin; with the show-all flag
    // also writes its text. Nothing when the band lies outside the X axis's scale; while
    // the pane's replay is on, nothing when it starts after the replay date, and a band
    // that runs past it ends there.
    virtual void DoDraw(QPainter& g);

    void Attach2Form(GraphForm* form);
    void SetMapAxisX(GraphAxis* axis) { m_axisX = axis; }
    void SetMapAxisY(GraphAxis* axis) { m_axisY = axis; }
    int SetEoD(int on) { return m_eod = on; }
    int GetEoD() const { return m_eod; }
    int& PeriodUnits() { return m_pUnits; }
    unsigned GetSeriesTag() const { return m_key; }
    const QString& GetItemTag() const { return m_text; }
    double& ValueXmin() { return m_xMin; }
    double& ValueXmax() { return m_xMax; }
    double& ValueYmin() { return m_yMin; }
    double& ValueYmax() { return m_yMax; }
    COLORREF& Colorref() { return m_colour; }
    LOGPEN& GetLogPen() { return m_pen; }
    LOGBRUSHcrx& GetLogBrush() { return m_brush; }
    LOGFONTcrx GetLogFont() const;
    bool IsShowAll() const { return m_showAll; }

private:
    bool m_showAll;
    int m_eod = 1;
    int m_pUnits = 0;
    unsigned m_key;
    QString m_text;
    GraphAxis* m_axisX = nullptr;
    GraphAxis* m_axisY = nullptr;
    GraphForm* m_form = nullptr;
    double m_xMin = -DBL_MAX;
    double m_xMax = -DBL_MAX;
    double m_yMin = -DBL_MAX;
    double m_yMax = -DBL_MAX;
    COLORREF m_colour = 0;
    LOGPEN m_pen;
    LOGBRUSHcrx m_brush;
    DovraData m_font;
};

class GraphFormShades : public GraphObject
{
public:
    GraphFormShades(const QString& tag, bool showAll);
    ~GraphFormShades() override;
    GraphFormShades(const GraphFormShades&) = delete;
    GraphFormShades& operator=(const GraphFormShades&) = delete;

    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;

    // Adds no rows and returns null.
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group);
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* window, CMFCPropertyGridProperty* group);
    // Each band in list order, when the set shows all or the band's EoD is set.
    virtual void DoDraw(QPainter& g);
    virtual int GetCount() const { return int(m_items.size()); }

    void Attach2Form(GraphForm* form);
    int AppendItem(unsigned key, const QString& text, double xMin, double xMax, double yMin, double yMax,
                   COLORREF colour, int eod);
    int UpdateItem(unsigned key, const QString& text, double xMin, double xMax, double yMin, double yMax,
                   COLORREF colour, int eod);
    // Deletes every band of that key whose text matches the wildcard; returns how many.
    // The pattern is a copy, so a band's own text may be passed.
    int RemoveItem(unsigned key, QString pattern);
    GraphShadeItem* GetItem(const QPoint& point) const;
    GraphShadeItem* GetItemAt(int index) const;

    const QString& GetTag() const { return m_tag; }
    bool IsShowAll() const { return m_showAll; }
    void SetMapAxisX(GraphAxis* axis) { m_axisX = axis; }
    void SetMapAxisY(GraphAxis* axis) { m_axisY = axis; }
    GraphAxis* GetMapAxisX() const { return m_axisX; }
    GraphAxis* GetMapAxisY() const { return m_axisY; }
    LOGPEN& GetLogPen() { return m_pen; }
    LOGBRUSHcrx& GetLogBrush() { return m_brush; }
    double& ValueXmin() { return m_xMin; }
    double& ValueXmax() { return m_xMax; }
    double& ValueYmin() { return m_yMin; }
    double& ValueYmax() { return m_yMax; }
    int& PeriodUnits() { return m_pUnits; }
    GraphForm* GetForm() const { return m_form; }

private:
    bool m_showAll;
    QString m_tag;
    std::vector<GraphShadeItem*> m_items;
    GraphAxis* m_axisX = nullptr;
    GraphAxis* m_axisY = nullptr;
    LOGPEN m_pen;
    LOGBRUSHcrx m_brush;
    DovraData m_font;
    double m_xMin = -DBL_MAX;
    double m_xMax = -DBL_MAX;
    double m_yMin = -DBL_MAX;
    double m_yMax = -DBL_MAX;
    int m_pUnits = 0;
    GraphForm* m_form = nullptr;
};
