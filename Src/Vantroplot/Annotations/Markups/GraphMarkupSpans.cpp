/*
 * Keeps dated spans (begin, end, an optional level, a web reference and texts), draws them as text
 * boxes with a pointer and answers mouse hits on them. Records tied to children of the markup's
 * node go through bindItem, whether restored by CreateGridProps or added by AppendItem; CreateItem
 * makes records without a node child. DoDraw places the boxes and SelectItem tests the point
 * against the boxes so placed, so hits follow the last paint. The record a hit selects feeds the
 * property rows and takes their edits, which is why removals clear m_selected. The two kinds at
 * the end differ only in the descriptor they hand to the shared class.
 */
#include "Annotations/Markups/GraphMarkupSpans.h"

#include "Labels/GraphLabelIndicator.h"
#include "Labels/GraphLabelMarkups.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphMarkupKinds.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDate.h"
#include "DovrauiRecords.h"
#include "DovrauiWeb.h"

#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace GraphMarkupSpans_detail {

QString dayText(double date)
{
    // A date that is infinite or not a number gives an empty text, so the property row stays blank
    // instead of formatting an invalid date.
    if (!std::isfinite(date))
        return QString();
    return COleDateTime(DATE(date)).Format(QStringLiteral("%Y-%m-%d"));
}

}   // namespace GraphMarkupSpans_detail

// The descriptor is kept by address, so it must outlive the markup; the kinds pass a
// function-local static.
GraphMarkupSpans::GraphMarkupSpans(const QString& tag, const SSpanMarkupDesc& desc)
    : GraphMarkup(tag), m_desc(&desc)
{
}

// The label was made for this markup in Attach2Form and refers back to it, so it has to leave the
// form before the markup is gone.
GraphMarkupSpans::~GraphMarkupSpans()
{
    if (m_form)
        m_form->DropLabel(QString::fromLatin1(m_desc->labelTag), this);
}

// Finds or appends the record of values.tag, fills it and binds its fields to the node child.
// CreateGridProps passes flag 0 with blank values, to take what the child has stored; AppendItem
// passes 1 with the values to store. A known tag is updated in place, so one tag never yields two
// records here.
SSpanItem& GraphMarkupSpans::bindItem(const DovraField& child, int flag, const SSpanItem& values)
{
    SSpanItem* item = m_items.Find(values.tag);
    if (!item) {
        SSpanItem fresh;
        fresh.tag = values.tag;
        item = &m_items.Append(std::move(fresh));
    }
    item->valueX1 = values.valueX1;
    item->valueX2 = values.valueX2;
    item->valueY = values.valueY;
    item->url = values.url;
    item->desc = values.desc;
    item->comments = values.comments;
    child.BindItem(QStringLiteral("ValueX1"), item->valueX1, flag);
    child.BindItem(QStringLiteral("ValueX2"), item->valueX2, flag);
    // The box's level is never kept: re-created items start without one.
    child.BindItem(QStringLiteral("ValueY"), item->valueY, 1);
    child.BindItem(QStringLiteral("URL"), item->url, flag);
    child.BindItem(QStringLiteral("Desc"), item->desc, flag);
    child.BindItem(QStringLiteral("Comments"), item->comments, flag);
    // Read only after the binding, since that may have replaced the values with stored ones. x1
    // and x2 are the plain copies that drawing and the limits use, and the date index has to hear
    // that they changed.
    item->x1 = item->valueX1.c_double();
    item->x2 = item->valueX2.c_double();
    m_items.DatesChanged();
    return *item;
}

// Declares the markup's node on the first call and reuses it later; with neither a node nor a
// group it returns the null node and restores nothing.
DovraField GraphMarkupSpans::CreateGridProps(GraphObject* parent, DovraField& group)
{
    if (!m_markupNode && group)
        m_markupNode = group.DeclareItem(m_tag);
    if (!m_markupNode)
        return m_markupNode;
    m_markupNode.r_Attr().DeclareItem(QString::fromLatin1(m_desc->markupAttr));
    GraphMarkup::CreateGridProps(parent, m_markupNode);
    const QString itemAttr = QString::fromLatin1(m_desc->itemAttr);
    for (int i = 0; i < m_markupNode.GetCount(); ++i) {
        const DovraField child = m_markupNode.Child(i);
        // The markup's node also holds children that are not records; only those carrying the
        // kind's item attribute are restored.
        if (!child.r_Attr().Exists(itemAttr))
            continue;
        SSpanItem values;
        values.tag = child.GetName();
        bindItem(child, 0, values);
    }
    RequestRecalc();
    return m_markupNode;
}

// Adds or updates a record together with its node child, marked with the item attribute so that
// CreateGridProps recognises it later. Returns 0 without a node, as there is nothing to bind to,
// else 1.
int GraphMarkupSpans::AppendItem(const QString& tag, double begin, double end, const QString& url,
                                 const QString& desc, const QString& comments)
{
    if (!m_markupNode)
        return 0;
    const DovraField child = m_markupNode.DeclareItem(tag);
    child.r_Attr().DeclareItem(QString::fromLatin1(m_desc->itemAttr));
    SSpanItem values;
    values.tag = tag;
    values.valueX1 = DovraData(begin);
    values.valueX2 = DovraData(end);
    values.url = DovraData(url);
    values.desc = DovraData(desc);
    values.comments = DovraData(comments);
    bindItem(child, 1, values);
    RequestRecalc();
    return 1;
}

// Returns the listed record of that key, else one parked by RemoveItem("*") and reset, else a
// fresh one. New and reset records have NaN dates until the caller sets them.
SSpanItem& GraphMarkupSpans::CreateItem(const QString& key)
{
    if (SSpanItem* item = m_items.Find(key))
        return *item;
    if (!m_recycled.empty()) {
        auto it = m_recycled.find(key.toCaseFolded());
        if (it != m_recycled.end()) {
            // Back to what a new record holds; the laid-out text stays for its text.
            std::unique_ptr<SSpanItem> item = std::move(it->second);
            m_recycled.erase(it);
            // Both helpers assign only when the type or the value differs, so a record that
            // already holds the blank value is left untouched.
            const auto number = [](DovraData& d, double v) {
                if (d.c_type() != DovraType_Double || d.c_double() != v)
                    d = DovraData(v);
            };
            const auto text = [](DovraData& d) {
                if (d.c_type() != DovraType_WStr || !d.c_wstr().isEmpty())
                    d = DovraData(QString());
            };
            number(item->valueX1, 0.0);
            number(item->valueX2, 0.0);
            number(item->valueY, kMarkupNone);
            text(item->url);
            text(item->desc);
            text(item->comments);
            item->tag = key;
            item->x1 = item->x2 = std::numeric_limits<double>::quiet_NaN();
            item->box = QRect();
            item->shown = 1;
            return m_items.Append(std::move(item));
        }
    }
    SSpanItem fresh;
    fresh.tag = key;
    fresh.x1 = fresh.x2 = std::numeric_limits<double>::quiet_NaN();
    return m_items.Append(std::move(fresh));
}

bool GraphMarkupSpans::SelectPageRecord(const QString& key)
{
    m_selected = m_items.Find(key);
    return m_selected != nullptr;
}

// Returns how many records went. LosePage runs first, while m_selected still points to its record.
// The selection is dropped even if the pattern spares the selected record.
int GraphMarkupSpans::RemoveItem(const QString& pattern)
{
    LosePage();
    if (pattern == QLatin1String("*")) {
        m_selected = nullptr;
        m_hitPos = -1;
        const int removed = m_items.Count();
        // A full clear parks the records under their case-folded key instead of destroying them,
        // so a re-send of the same keys before the next completed paint gets them back with their
        // text already laid out. Removal by pattern parks nothing.
        for (auto& p : m_items.TakeAll())
            m_recycled.emplace(p->tag.toCaseFolded(), std::move(p));
        return removed;
    }
    // The converted expression is anchored at both ends: "AB*" matches "ab12" but not "xab1".
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);
    m_selected = nullptr;
    m_hitPos = -1;
    return m_items.RemoveIf([&](const SSpanItem& item) { return match.match(item.tag).hasMatch(); });
}

// Unlike RemoveItem, this also drops the record children from the node, so a later CreateGridProps
// does not bring them back.
void GraphMarkupSpans::ResetItems()
{
    m_selected = nullptr;
    m_hitPos = -1;
    m_items.Clear();
    const QString itemAttr = QString::fromLatin1(m_desc->itemAttr);
    // Runs backwards so that dropping a child does not shift the indexes still to be visited.
    if (m_markupNode)
        for (int i = m_markupNode.GetCount() - 1; i >= 0; --i)
            if (m_markupNode.Child(i).r_Attr().Exists(itemAttr))
                m_markupNode.Child(i).Drop();
    RequestRecalc();
}

// Rows without the kind's edit attribute belong to the base class. For the others, 1 means the row
// is known and 0 that it is not; the date rows answer 1 but change nothing, and a text edit with
// no record selected is likewise accepted without effect.
int GraphMarkupSpans::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (!edited || !edited.r_Attr().Exists(QString::fromLatin1(m_desc->editAttr)))
        return GraphMarkup::UpdateGridProps(edited, flags);
    const QString name = edited.GetName();
    const auto is = [&](const char* key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; };
    DovraData* target = nullptr;
    if (is("URL"))
        target = m_selected ? &m_selected->url : nullptr;
    else if (is("Desc"))
        target = m_selected ? &m_selected->desc : nullptr;
    else if (is("Comments"))
        target = m_selected ? &m_selected->comments : nullptr;
    else if (is("ValueX1") || is("ValueX2"))
        return 1;
    else
        return 0;
    if (target)
        *target = DovraData(edited.r_data().c_wstr());
    return 1;
}

int GraphMarkupSpans::ObjectEoD(int on)
{
    GraphMarkup::ObjectEoD(on);
    if (GraphLabelIndicator* l = label())
        l->ObjectEoD(on);
    return on;
}

CMFCPropertyGridProperty* GraphMarkupSpans::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty*)
{
    using namespace GraphMarkupSpans_detail;
    if (!m_selected || !pane)
        return nullptr;
    // The holder exists only to build the attribute list: it puts the edit attribute on the rows,
    // by which UpdateGridProps recognises their edits.
    DovraField holder(QStringLiteral("Rows"));
    holder.r_Attr().DeclareItem(QString::fromLatin1(m_desc->editAttr), DovraData(1));
    const QelpropsAttrList attrs(holder.r_Attr());
    // Uses the node item the value is bound to, else (a record from CreateItem) a free-standing
    // field. Its name must be one that UpdateGridProps compares with.
    const auto field = [](DovraData& d, const char* name) {
        DovraField f = d.BoundItem();
        return f ? f : DovraField(QString::fromLatin1(name), d);
    };
    CMFCPropertyGridProperty* heading = pane->AddGroup_HEADING(
        nullptr, QStringLiteral("%1 Details").arg(m_selected->tag), QString::fromLatin1(m_desc->headingDescription));
    pane->AddItem(heading, field(m_selected->url, "URL"), QStringLiteral("Web Reference"),
                  QStringLiteral("Markup event web reference"), attrs);
    pane->AddGroup(heading, dayText(m_selected->x1), QStringLiteral("Begins"),
                   QStringLiteral("Date at which event begins (yyyy-mm-dd)"));
    pane->AddGroup(heading, dayText(m_selected->x2), QStringLiteral("End"),
                   QStringLiteral("Date at which event ends (yyyy-mm-dd)"));
    pane->AddItem(heading, field(m_selected->desc, "Desc"), QStringLiteral("Description"),
                  QStringLiteral("Markup event description"), attrs);
    pane->AddItem(heading, field(m_selected->comments, "Comments"), QStringLiteral("Comments"),
                  QStringLiteral("Markup event comments"), attrs);
    return heading;
}

void GraphMarkupSpans::Attach2Form(GraphForm* form)
{
    GraphForm* old = m_form;
    // Must run before the base class call, after which m_form may no longer be the old form.
    // Attaching to the same form again keeps the label it already has.
    if (old && old != form)
        old->DropLabel(QString::fromLatin1(m_desc->labelTag), this);
    GraphMarkup::Attach2Form(form);
    if (!form || form == old)
        return;
    auto* made = new GraphLabelIndicator(static_cast<GraphMarkup*>(this), m_desc->label());
    made->CreateGridProps(this, m_markupNode);
    form->AttachLabel(made);
    // Gives up the creating reference; from here on the label is held by the form and found again
    // through label().
    made->Release();
}

// Asks for this markup's own label by passing itself; DoDraw leaves that argument out and so may
// get the label of another markup of the kind.
GraphLabelIndicator* GraphMarkupSpans::label() const
{
    return m_form ? dynamic_cast<GraphLabelIndicator*>(m_form->SelectLabel(QString::fromLatin1(m_desc->labelTag), this))
                  : nullptr;
}

void GraphMarkupSpans::SummariseLimitsX(double from, double to, double& minimum, double& maximum)
{
    minimum = kMarkupNone;
    maximum = kMarkupNone;
    for (const auto& p : m_items) {
        const SSpanItem& item = *p;
        const double y = item.valueY.c_double();
        // A span that starts before the range or ends after it does not count, even if it
        // overlaps: for 100 to 200, a span from 90 to 120 is left out. If no level qualifies, both
        // limits stay kMarkupNone.
        if (!item.shown || !std::isfinite(y) || y == kMarkupNone || item.x1 < from || item.x2 > to)
            continue;
        if (minimum == kMarkupNone || y < minimum)
            minimum = y;
        if (maximum == kMarkupNone || y > maximum)
            maximum = y;
    }
}

QMenu* GraphMarkupSpans::DoContextMenu(QWidget* window, QPoint&)
{
    return MarkupPopup(window, m_desc->popup);
}

void GraphMarkupSpans::DoDraw(QPainter& g)
{
    // The label holding the cosmetics may be another markup's of the same kind.
    auto* look = m_form ? dynamic_cast<GraphLabelIndicator*>(m_form->SelectLabel(QString::fromLatin1(m_desc->labelTag)))
                        : nullptr;
    if (!look || !m_axisX)
        return;
    look->ClearState();
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    QPen pen;
    GDIp_SetPenFromLogPen(pen, look->Pen("PenBox"));
    QBrush brush;
    GDIp_SetBrushFromLogBrushCrx(brush, look->Brush("BrushBox"));
    const LOGFONTcrx fontRecord = look->Font("FontBox");
    m_look.Update(g, pen, {brush}, LOGFONTW_ToQFont(fontRecord.font), COLORREF_ToQColor(fontRecord.crText));
    const QRect window = g.window();
    // The arrow's length as stored: 0 is a length (the pointer ends at row 0), not a
    // missing period.
    const DovraData* arrow = m_desc->arrowKey ? look->Setting(m_desc->arrowKey) : nullptr;
    // 80 is used when the kind names no arrow key or the label has no such setting.
    const int pointerRow = arrow ? arrow->c_int() : 80;

    // Only spans near the dates in view are looked at: a box reaches at most its own
    // width beyond its span's middle.
    const int left = m_axisX->GetOriginX();
    const int right = left + m_axisX->GetLength();
    double from = m_axisX->Device2worldX(left);
    double to = m_axisX->Device2worldX(right);
    // On a reversed axis the left edge carries the later date.
    if (from > to)
        std::swap(from, to);
    // The search is widened by one view width on each side: a view from 100 to 130 looks up 70 to
    // 160. A width that overflows adds nothing, and non-finite edges give an empty list.
    const double reach = std::isfinite(to - from) ? (to - from) : 0.0;
    const std::vector<int> inView = std::isfinite(from) && std::isfinite(to)
                                        ? m_items.InView(from - reach, to + reach)
                                        : std::vector<int>();
    // The boxes are placed on every paint (hit tests read them); what they draw is
    // the look, the pointer row and each box with its text, which is the memo's key.
    static const QString unnamed = QStringLiteral("?");
    std::vector<const SSpanItem*>& drawn = m_drawn;   // kept for its block
    drawn.clear();
    // Kept between paints: its block is reused (grown, never shrunk).
    std::vector<char>& key = m_key;
    size_t used = 0;
    // Room for `size` more bytes; the caller writes them.
    const auto room = [&key, &used](size_t size) {
        // key.size() is the room there is, `used` what this paint has written. An empty buffer
        // asked for 8 bytes grows to 4104. Growing may move the block, so a returned pointer holds
        // only until the next call.
        if (used + size > key.size())
            key.resize(std::max(key.size() * 2, used + size + 4096));
        char* at = key.data() + used;
        used += size;
        return at;
    };
    const auto put = [&room](const auto& v) { std::memcpy(room(sizeof v), &v, sizeof v); };
    put(m_look.Serial());
    put(pointerRow);
    for (int index : inView) {
        SSpanItem& item = m_items.At(index);
        // Cleared first, so that a record skipped by one of the tests below keeps a null box,
        // which SelectItem passes over.
        item.box = QRect();
        if (!item.shown)
            continue;
        // Under replay a span is known from its start on, and only up to the replay date.
        double x1 = item.x1, x2 = item.x2;
        // Index 0 means replay is off. With a replay date of 110, a span from 100 to 120 is drawn
        // as 100 to 110 with its middle at 105; at 95 it is not drawn.
        if (m_replayIndex != 0) {
            if (std::min(x1, x2) > m_replayDate)
                continue;
            x1 = std::min(x1, m_replayDate);
            x2 = std::min(x2, m_replayDate);
        }
        const QSize size = item.text.Prepare(g, m_look, item.tag.isEmpty() ? unnamed : item.tag);
        const int w = size.width();
        const int h = size.height();
        QPoint mid;
        if (!MarkupPoint((x1 + x2) * 0.5, 0.0, mid, false))
            continue;
        const double valueY = item.valueY.c_double();
        // Without a level the box sits two box heights below row 0. With one, its top is half a
        // height below the level's row: row 100 and height 14 give 107.
        int top = 2 * h;
        if (valueY != kMarkupNone) {
            QPoint at;
            if (!MarkupPoint(x1, valueY, at))
                continue;
            top = at.y() + h / 2;
        }
        const QRect box(mid.x() - w / 2, top, w, h);
        if (m_desc->cullToWindow && !box.intersects(window))
            continue;
        item.box = box;
        drawn.push_back(&item);
        const QString& text = item.text.Text();
        // The length goes in ahead of the text so that neighbouring records cannot run together
        // into the same bytes. Text counts two bytes per UTF-16 unit, so "ABC" adds 6.
        const qsizetype length = text.size();
        const size_t textBytes = size_t(length) * 2;
        char* at = room(sizeof box + sizeof length + textBytes);
        std::memcpy(at, &box, sizeof box);
        std::memcpy(at + sizeof box, &length, sizeof length);
        if (textBytes)
            std::memcpy(at + sizeof box + sizeof length, text.utf16(), textBytes);
    }
    // The drawing may depend only on what was put into the key; anything else it read could change
    // without the key changing.
    m_memo.Paint(g, QByteArrayView(key.data(), qsizetype(used)), [&](QPainter& p) {
        p.save();
        m_look.Begin(p);
        for (const SSpanItem* item : drawn)
            m_look.Draw(p, item->box.left(), item->box.top(), item->box.size(), pointerRow, 0, item->text);
        p.restore();
    });
    // The pointers must not outlast this paint, as records may be removed before the next one;
    // clearing keeps the block. Parked records that nobody asked for by now are destroyed.
    drawn.clear();
    m_recycled.clear();
    g.restore();
}

// Assigns new vectors because clear() would keep their blocks; the next paint builds them up
// again.
void GraphMarkupSpans::ReleasePaint()
{
    m_memo.Release();
    m_key = std::vector<char>();
    m_drawn = std::vector<const SSpanItem*>();
}

// Counts capacity, not size, since a cleared vector still holds its block.
qsizetype GraphMarkupSpans::PaintHeldBytes() const
{
    return m_memo.HeldBytes() + qsizetype(m_key.capacity() + m_drawn.capacity() * sizeof(const SSpanItem*));
}

// Tests records in list order and the first box containing the point wins. A miss returns null and
// leaves nothing selected.
GraphObject* GraphMarkupSpans::SelectItem(const QPoint& point, int mode)
{
    m_selected = nullptr;
    ForgetLostPage();
    m_hitMode = 0;
    m_hitPos = -1;
    for (int i = 0; i < m_items.Count(); ++i) {
        SSpanItem& item = m_items.At(i);
        if (!item.shown || item.box.isNull() || !item.box.contains(point))
            continue;
        m_hitPos = i;
        // Only modes 2 and 4 select the record; in other modes a hit sets m_hitPos but m_selected
        // stays null.
        if (mode == 2 || mode == 4) {
            m_hitMode = mode;
            m_selected = &item;
        }
        RenewGUID();
        // Mode 1 opens the record's web reference; without one the hit still counts and the markup
        // is returned.
        if (mode == 1) {
            const QString url = item.url.c_wstr();
            if (!url.isEmpty())
                CWndApp_PostHtmlURL(url, m_desc->external);
        }
        return this;
    }
    return nullptr;
}

// --- The two kinds ----------------------------------------------------------------------------

const SSpanMarkupDesc& GraphMarkupAnnounce::Kind()
{
    static const SSpanMarkupDesc desc{
        .className = "GraphMarkupAnnounce", .markupAttr = "$Announcements", .itemAttr = "$Announcement",
        .editAttr = "$MarkupAnnounce", .labelTag = "Announcements", .label = MarkupLabel_Announce,
        .headingDescription = "Markup announcement details", .popup = 1, .external = 0, .cullToWindow = false,
    };
    return desc;
}

GraphMarkupAnnounce::GraphMarkupAnnounce(const QString& tag) : GraphMarkupSpans(tag, Kind()) {}

// Initialising this constant registers the kind at program start; its value is not read.
[[maybe_unused]] const bool kAnnounceRegistered = GraphMarkupKinds_Register<GraphMarkupAnnounce>();

const SSpanMarkupDesc& GraphMarkupTimelines::Kind()
{
    // Unlike announcements, timelines whose box lies wholly outside the window are skipped, and so
    // cannot be hit either.
    static const SSpanMarkupDesc desc{
        .className = "GraphMarkupTimelines", .markupAttr = "$Timelines", .itemAttr = "$Timeline",
        .editAttr = "$MarkupTimelines", .labelTag = "Timelines", .label = MarkupLabel_Timelines,
        .headingDescription = "Markup time line details", .popup = 4, .external = 1, .cullToWindow = true,
    };
    return desc;
}

GraphMarkupTimelines::GraphMarkupTimelines(const QString& tag) : GraphMarkupSpans(tag, Kind()) {}

[[maybe_unused]] const bool kTimelinesRegistered = GraphMarkupKinds_Register<GraphMarkupTimelines>();
