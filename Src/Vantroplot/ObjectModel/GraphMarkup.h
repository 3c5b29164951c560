#pragma once
// GraphMarkup: the base of the markups a pane lays over its series (announcements,
// time lines, events, dividends, portfolio and modelled trades). The pane and the
// chart window call only what is declared here; the kinds live in
// Annotations/Markups.
//
// Ownership: a kind is created with one reference; GraphForm::AttachMarkup adds the
// pane's and hands the markup its pane (one reference on the pane, released when
// the markup goes or moves). The axes are the pane's (not owned).
//
// Identity: GetMarkupID is a process-wide 32-bit serial number (the "wParam" of the
// requests), not reused before 2^32 markups were made, which the
// workspace subscriptions name the markup by (an address is no identity).
//
// Recalculation: whatever changes what a markup shows (a reply, an appended set, a
// draw style, a period unit) calls RequestRecalc; the work itself (RecalcDSet) runs
// once, in EnsureCalculated, before the next paint or query.
//
// "No value": the limits and an item's value are kMarkupNone (-DBL_MAX) when absent.
// A date or value that is not finite, a value at or below 0 on a log axis or a
// missing axis never reaches the axis transforms: MarkupPoint answers false and the
// record is listed, not drawn and not hit.
//
// User-interface thread only.
#include "ObjectModel/GraphObject.h"

#include <QPointer>
#include <QUuid>
#include <cfloat>
#include <vector>

class QPainter;
class QMenu;
class GraphAxis;
class GraphForm;
class VantroCmdUI;

inline constexpr double kMarkupNone = -DBL_MAX;

// One dated value of the base's generic list. Every field has a value: a record
// appended before any paint has no client x yet (INT_MIN).
struct SMarkupItem
{
    double date = 0.0;
    int clientX = INT_MIN;
    bool dateValid = false;
    double value = kMarkupNone;
    bool valueValid = false;
    signed char pUnits = 0;
};

class GraphMarkup : public GraphObject
{
public:
    explicit GraphMarkup(const QString& tag, int calcType = 0, int drawStyle = 0);
    ~GraphMarkup() override;
    GraphMarkup(const GraphMarkup&) = delete;
    GraphMarkup& operator=(const GraphMarkup&) = delete;

    // --- GraphObject -------------------------------------------------------------------
    // Binds "PlotStyle", "CalcStyle" and "LabelUserTag" on the markup's node (a node
    // of the old layout, with "BuySignals", loses its attributes and its "Events" item
    // first).
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    // "$Markup" edits: "LabelUserTag" renames the markup; always 0 (not handled).
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // GRM_Reload asks for a recalculation (run before the next paint or query).
    unsigned RecalcLayout(unsigned flags) override;
    DovraField& r_Props() override { return m_markupNode; }
    // Shown: flag 0x001 set and a recalculation asked for.
    int ObjectEoD(int on) override;

    // --- What the pane and the chart window call --------------------------------------
    // One reference on the new pane, the old one released.
    virtual void Attach2Form(GraphForm* form);
    // The label user tag ("LabelUserTag") copied into the tag and returned: the name
    // the pane finds the markup by.
    virtual const QString& RefreshTag();
    // Hit test: mode 1 a double click (the only mode that may open an address), 2
    // before a context menu, 4 on a button release. Base: hits nothing.
    virtual GraphObject* SelectItem(const QPoint& point, int flag);
    // Base: nothing to draw.
    virtual void DoDraw(QPainter& g);
    virtual void DoDrawSignals(QPainter&) {}
    virtual void SetReplayCursor(int index, double date);
    // The pane took a new set of bars: what the markup works out from them is worked
    // out again, and the page of its selected record, when shown, follows.
    void BarsLatched();
    virtual int GetPUnits() const { return m_pUnits; }
    // A new unit asks for a recalculation.
    virtual int SetPUnits(int units);
    // The kind's recalculation; run through EnsureCalculated.
    virtual void RecalcDSet() {}
    virtual void RecalcDSet_Signals() {}
    // The workspace request of a subscribed kind (events, trades, models, dividends).
    virtual int Register4WS() { return 0; }
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
    {
        return LatchWithQelpropsWnd(pane, parent);
    }
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_FromLabel(CQelpropertiesWnd* pane,
                                                                     CMFCPropertyGridProperty* parent)
    {
        return LatchWithQelpropsWnd(pane, parent);
    }
    // The popup of the kind in the markups' menu, its commands posted to `window` (the
    // chart that shows it). Base: position 0, a plain entry, so no menu (null).
    virtual QMenu* DoContextMenu(QWidget* window, QPoint& point);
    virtual QUuid GetGUID() const { return m_guid; }
    virtual int Drop() { return 0; }
    // Appends a generic record (the markup's unit); a valid date or value widens the
    // limits. Non-finite values are listed but never widen them.
    virtual void AppendDSet(double date, bool dateValid, double value, bool valueValid);
    // The Y range of what the markup shows within [from, to]; base: outputs untouched.
    virtual void SummariseLimitsX(double from, double to, double& minimum, double& maximum);
    virtual int GetCount() const { return int(m_values.size()); }
    // Whether the markup's workspace subscription failed (the labels show "In-Error").
    virtual bool IsInError() const { return IsObjectinError() != 0; }
    // What a markup keeps from its last paint to speed the next one, given back while
    // its pane is not shown, and its size in bytes; base: nothing kept.
    virtual void ReleasePaint() {}
    virtual qsizetype PaintHeldBytes() const { return 0; }

    // Item commands ("Copy", "Paste", "Delete...", "Edit..."); base: disabled, nothing
    // done. Copy and Paste stay disabled for every kind.
    virtual void OnObjectCopy() {}
    virtual void OnUpdateObjectCopy(VantroCmdUI& ui);
    virtual void OnObjectPaste() {}
    virtual void OnUpdateObjectPaste(VantroCmdUI& ui);
    virtual void OnObjectDelete() {}
    virtual void OnUpdateObjectDelete(VantroCmdUI& ui);
    virtual void OnObjectEdit() {}
    virtual void OnUpdateObjectEdit(VantroCmdUI& ui);

    // --- Plain members -----------------------------------------------------------------
    quint32 GetMarkupID() const { return m_markupId; }
    const QString& GetTag() const { return m_tag; }
    GraphForm* GetForm() const { return m_form; }
    void SetMapAxisX(GraphAxis* axis) { m_axisX = axis; }
    void SetMapAxisY(GraphAxis* axis) { m_axisY = axis; }
    GraphAxis* GetMapAxisX() const { return m_axisX; }
    GraphAxis* GetMapAxisY() const { return m_axisY; }
    int GetReplayIndex() const { return m_replayIndex; }
    double GetReplayDate() const { return m_replayDate; }

    int GetDrawStyle() const { return m_drawStyle.c_int(); }
    int GetCalcType() const { return m_calcType.c_int(); }
    // A changed value is stored and asks for a recalculation; returns the stored value.
    int SetDrawStyle(int style);
    int SetCalcType(int type);
    int GetBuySignals() const { return m_buySignals; }
    int SetBuySignals(int n);
    int GetSellSignals() const { return m_sellSignals; }
    int SetSellSignals(int n);

    unsigned& BarSize() { return m_barSize; }
    unsigned& BarGap() { return m_barGap; }
    // (bar size + bar gap + 1) / 2: 4 with the defaults.
    unsigned BarCenterOS() const { return (m_barSize + m_barGap + 1) / 2; }

    double ValueXmin() const { return m_xMin; }
    double ValueXmax() const { return m_xMax; }
    double ValueYmin() const { return m_yMin; }
    double ValueYmax() const { return m_yMax; }
    const std::vector<SMarkupItem>& Values() const { return m_values; }
    // Of the records of the markup's unit with a client x, in list order: the last
    // whose x lies left of x; the first when it already lies at or right of x; null
    // when there is none.
    const SMarkupItem* Client2DSetItem(int x) const;
    // The Y axis's value of a client y; kMarkupNone without an axis.
    double Client2valueY(int y) const;

    // Asks for one recalculation before the next paint or query and for a repaint.
    void RequestRecalc();
    // Repaints what shows the markup: the chart window it is drawn in (the nearest
    // window up its chain) and the chain's root window (the legend with its label).
    // The root alone is not enough: in a view's stack it is the legend, a sibling of
    // the charts, whose repaint leaves the charts' last image on screen.
    void RepaintShown();
    // Runs the asked-for recalculation (attached markups only). Returns true when it ran.
    bool EnsureCalculated();
    bool IsRecalcPending() const { return m_recalcPending; }
    int GetHitMode() const { return m_hitMode; }

    // Device point of (date, value) on the markup's axes; false (and nothing
    // transformed) for a missing axis, a non-finite number or a value at or below 0
    // on a log axis. `needValue` false maps only the date (y left 0).
    bool MarkupPoint(double date, double value, QPoint& out, bool needValue = true) const;
    // Clips to the pane's plot area (the two axes' rectangle); false without axes.
    bool GDIp_SetClip(QPainter& g) const;
    // Where a read-out box of size `box` goes for a point inside `pane`: away from the
    // pane's centre, kept inside it. Returns the box's anchor (the point the caller
    // draws at).
    static QPoint LegendBoxPlace(const QRect& pane, const QPoint& p, const QSize& box);

protected:
    // The property page of the selected record follows the records (kinds with records
    // call these): LosePage before records go (a page showing the selected one is
    // emptied and its key, owner and code remembered); FollowPage after they changed
    // (a page showing the selected record is filled again with it as it is now; a lost
    // record that is back is selected again and its page shown again, by the chart that
    // showed it and only while the pane has shown nothing since; `changed` names the one
    // record that changed, so a publication of many renews the page once, or is empty
    // for any); ForgetLostPage when the user picks anew.
    virtual QString PageRecordKey() const { return QString(); }
    virtual bool SelectPageRecord(const QString& key)
    {
        (void)key;
        return false;
    }
    void LosePage();
    void FollowPage(const QString& changed = QString());
    // A record was hit: the markup's list takes a new id, and a page showing the markup
    // is filled again under it with the record now selected (emptied when none is).
    void RenewGUID();
    void ForgetLostPage() { m_lostPage.clear(); }

    // The popup at `position` of the markups' menu resource, counted over all its
    // top-level entries (position 0 is a plain entry: null). The menu is loaded for
    // `window`, which its commands are posted to, and kept while that window stays.
    QMenu* MarkupPopup(QWidget* window, int position);

    // The markup's own node: the kinds bind their item (named by the tag) before they
    // call CreateGridProps.
    DovraField m_markupNode;
    QString m_tag;
    GraphForm* m_form = nullptr;
    GraphAxis* m_axisX = nullptr;
    GraphAxis* m_axisY = nullptr;
    std::vector<SMarkupItem> m_values;
    double m_xMin = kMarkupNone;
    double m_xMax = kMarkupNone;
    double m_yMin = kMarkupNone;
    double m_yMax = kMarkupNone;
    DovraData m_drawStyle;
    DovraData m_calcType;
    DovraData m_labelTag;
    int m_buySignals = 0;
    int m_sellSignals = 0;
    unsigned m_barSize = 6;
    unsigned m_barGap = 1;
    int m_hitPos = -1;
    int m_hitMode = 0;
    int m_replayIndex = 0;
    double m_replayDate = 0.0;
    int m_pUnits = 0;
    QUuid m_guid;
    QMenu* m_markupMenu = nullptr;
    QPointer<QWidget> m_menuOwner;

private:
    quint32 m_markupId;
    bool m_recalcPending = false;
    QString m_lostPage;                  // LosePage: the record's key, the page's owner and code
    QelpeerTarget* m_lostOwner = nullptr;
    unsigned m_lostCode = 0;
};

// Markup kinds by class name ("GraphMarkupEvents", ...): how a saved markup group's
// child is rebuilt. The markups' library registers its classes; a name nobody
// registered builds nothing (the saved child stays untouched).
using FMarkupMake = GraphMarkup* (*)(const QString& tag);
void GraphMarkupKinds_Register(const QString& className, FMarkupMake make);
// The constructor of that class name, or null.
FMarkupMake GraphMarkupKinds_Find(const QString& className);
