#pragma once
// Announcement and time-line markups: dated spans, each drawn as a callout box with
// its tag centred on the middle of the span, pushed by the main program's loaders
// (AppendItem) from an "$AnnounceSet" or "$TimeSet" and re-created from the chart's
// saved markup group. The two kinds differ only by their descriptor.
//
// Saved layout: the markup's node (named by its tag, "$Announcements" /
// "$Timelines") holds one child per item (named by the item's tag, "$Announcement" /
// "$Timeline") with "ValueX1", "ValueX2", "ValueY", "URL", "Desc", "Comments".
// Items are bound to their child, so edits write through.
//
// While replay is on a span that starts after the replay date is not drawn, and one
// that runs past it is drawn as ending there.
//
// A tag is one item: AppendItem of a listed tag updates that item. ResetItems empties
// the markup and its node (the loaders' overwrite). A span whose dates are not finite
// is listed, never drawn nor hit. The address of an item opens only on a double
// click (mode 1), through the program's checked opener (http and https only).
//
// Ownership: the items are the markup's; the label is the pane's (dropped with the
// markup). User-interface thread only. "No value": ValueY kMarkupNone.
#include "Annotations/Markups/MarkupBoxes.h"
#include "Annotations/Markups/MarkupRecords.h"
#include "ObjectModel/GraphMarkup.h"
#include "ObjectModel/GraphPaintMemo.h"

#include <memory>
#include <unordered_map>
#include <vector>

class GraphLabelIndicator;
struct SIndicatorLabelDesc;

struct SSpanItem
{
    QString tag;
    double x1 = 0.0;
    double x2 = 0.0;
    DovraData valueX1 = DovraData(0.0);
    DovraData valueX2 = DovraData(0.0);
    DovraData valueY = DovraData(kMarkupNone);
    DovraData url = DovraData(QString());
    DovraData desc = DovraData(QString());
    DovraData comments = DovraData(QString());
    QRect box;
    int shown = 1;
    MarkupBoxText text;   // the tag laid out for drawing
};

// What tells the two kinds apart.
struct SSpanMarkupDesc
{
    const char* className;       // the registry's name
    const char* markupAttr;      // "$Announcements"
    const char* itemAttr;        // "$Announcement"
    const char* editAttr;        // "$MarkupAnnounce" on the page rows
    const char* labelTag;        // "Announcements"
    const SIndicatorLabelDesc& (*label)();
    const char* headingDescription;
    int popup;                   // position in the markups' menu
    int external;                // the opener's external flag
    bool cullToWindow;           // only boxes overlapping the window are drawn
    const char* arrowKey = nullptr;   // the label's int setting giving the callout's pointer row (else 80)
};

class GraphMarkupSpans : public GraphMarkup
{
public:
    GraphMarkupSpans(const QString& tag, const SSpanMarkupDesc& desc);
    ~GraphMarkupSpans() override;

    DovraField CreateGridProps(GraphObject* parent, DovraField& group) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    int ObjectEoD(int on) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void Attach2Form(GraphForm* form) override;
    void SummariseLimitsX(double from, double to, double& minimum, double& maximum) override;
    QMenu* DoContextMenu(QWidget* window, QPoint& point) override;
    void DoDraw(QPainter& g) override;
    GraphObject* SelectItem(const QPoint& point, int mode) override;
    int GetCount() const override { return m_items.Count(); }

    // Adds an item, or updates the listed item of that tag; returns 1.
    int AppendItem(const QString& tag, double begin, double end, const QString& url, const QString& desc,
                   const QString& comments);
    // Empties the list and the markup's node.
    void ResetItems();

    const SSpanMarkupDesc& Desc() const { return *m_desc; }
    const MarkupRecords<SSpanItem>& Items() const { return m_items; }
    const SSpanItem* GetSelected() const { return m_selected; }
    const GraphPaintMemo& PaintMemo() const { return m_memo; }
    // The next paint draws every box (what the memo kept is dropped).
    void ForgetPaint() { m_memo.Clear(); }
    void ReleasePaint() override;
    qsizetype PaintHeldBytes() const override;

protected:
    // The record of that key (case ignored), else a new one appended: records that
    // come from replies, not bound into the saved node.
    SSpanItem& CreateItem(const QString& key);
    // Removes the records whose key matches the pattern ('*', '?'); returns how many.
    int RemoveItem(const QString& pattern);
    QString PageRecordKey() const override { return m_selected ? m_selected->tag : QString(); }
    bool SelectPageRecord(const QString& key) override;
    GraphLabelIndicator* label() const;

    MarkupRecords<SSpanItem> m_items;
    SSpanItem* m_selected = nullptr;
    MarkupBoxLook m_look;
    // The boxes' pixels of the last paint, written back while the same boxes are drawn
    // over the same pixels.
    GraphPaintMemo m_memo;
    // The memo's key and the boxes of the paint in progress, kept for their blocks.
    std::vector<char> m_key;
    std::vector<const SSpanItem*> m_drawn;
    // The records a removal of all took, by case-folded key, for the records published
    // again before the next paint (a pane re-publishes its whole set after each change):
    // taken back with their laid-out text; emptied by the paint.
    std::unordered_map<QString, std::unique_ptr<SSpanItem>> m_recycled;

private:
    SSpanItem& bindItem(const DovraField& child, int flag, const SSpanItem& values);

    const SSpanMarkupDesc* m_desc;
};

class GraphMarkupAnnounce : public GraphMarkupSpans
{
public:
    explicit GraphMarkupAnnounce(const QString& tag);
    static const SSpanMarkupDesc& Kind();
};

class GraphMarkupTimelines : public GraphMarkupSpans
{
public:
    explicit GraphMarkupTimelines(const QString& tag);
    static const SSpanMarkupDesc& Kind();
};
