/*
 * Keeps the table of fitted-curve kinds and manages one pane's set of such curves. Saved curves
 * are looked up by attribute and new ones by code, and both are then built by the make function of
 * the kind found. A new curve is only joined to the set at first; AttachItem later lists it and
 * declares its node. Refits are deferred: GRM_Curves is set on the curves, and the next
 * RecalcLayout passes over them.
 */
#include "ObjectModel/GraphFormDCurves.h"

#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "DovraKindRegistry.h"
#include "Qelpevent.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

DovraKindRegistry<SDCurveKindEntry>& curveKinds()
{
    // Built on the first call, so kinds registered from static objects in other source files find
    // it ready whatever order those start in. Entries count as the same kind when their codes are
    // equal.
    static DovraKindRegistry<SDCurveKindEntry> registry(
        [](const SDCurveKindEntry& a, const SDCurveKindEntry& b) { return a.code == b.code; });
    return registry;
}

// Older kind marks and the names they carry now. An item marked "$TrendCircle"
// afterwards is a drawing tool's and matches no curve kind.
struct SCurveKindRename
{
    const char* from;
    const char* to;
};
// Neither new name is an old name in the other pair, so the order of the pairs does not matter.
constexpr SCurveKindRename kCurveKindRenames[] = {
    {"$TrendShape", "$TrendCircle"},
    {"$TrendLine", "$DCurveLinear"},
};

} // namespace

void GraphDCurveKinds_Register(const SDCurveKindEntry& entry)
{
    curveKinds().Register(entry);
}

const SDCurveKindEntry* GraphDCurveKinds_Find(const QString& attribute)
{
    return curveKinds().FindIf([&](const SDCurveKindEntry& e) { return e.attribute.compare(attribute, Qt::CaseInsensitive) == 0; });
}

const SDCurveKindEntry* GraphDCurveKinds_Find(unsigned code)
{
    return curveKinds().FindIf([&](const SDCurveKindEntry& e) { return e.code == code; });
}

std::vector<SDCurveKindEntry> GraphDCurveKinds_All()
{
    // Registration order depends on the order static objects start in; the codes do not.
    std::vector<SDCurveKindEntry> all;
    // The sort works on a copy and leaves the registry's own order alone: codes registered as 16,
    // 2, 8 come back as 2, 8, 16.
    for (const SDCurveKindEntry& e : curveKinds().Entries())
        all.push_back(e);
    std::sort(all.begin(), all.end(), [](const SDCurveKindEntry& a, const SDCurveKindEntry& b) { return a.code < b.code; });
    return all;
}

GraphFormDCurves::GraphFormDCurves(const QString& tag) : GraphFormDItems(tag)
{
    SetObjectType(QStringLiteral("DCurves"));
}

GraphFormDCurves::~GraphFormDCurves() = default;

DovraField GraphFormDCurves::CreateGridProps(GraphObject* parent, DovraField& node)
{
    return DeclareSetNode(parent, node, QStringLiteral("DCurves"));
}

// A null form still reaches the base class, but nothing is re-created for it.
void GraphFormDCurves::Attach2Form(GraphForm* form)
{
    GraphFormDItems::Attach2Form(form);
    if (!form)
        return;
    // The curves follow their series: the set's layout refits them.
    SetRecalcMask(GRM_Curves, 0);
    const QString module = QStringLiteral("GraphFormDCurves::Attach2Form");
    const std::vector<SDCurveKindEntry> all = GraphDCurveKinds_All();
    // The pane's curve series comes first; its main series stands in while that tag is empty.
    const QString defaultSeries = form->r_CurveSeriesTag().isEmpty() ? form->r_MainSeriesTag() : form->r_CurveSeriesTag();
    RecreateItems([&](const DovraField& item) -> SRecreated {
        const DovraAttr attrs = item.r_Attr();
        // Must run before the kind lookup, so that an item marked "$TrendLine" is looked up as
        // "$DCurveLinear".
        for (const SCurveKindRename& r : kCurveKindRenames)
            RenameAttribute(attrs, QString::fromLatin1(r.from), QString::fromLatin1(r.to));
        const SDCurveKindEntry* kind = nullptr;
        // The entries ascend by code, so an item carrying the attributes of codes 2 and 8 becomes
        // a curve of code 2.
        for (const SDCurveKindEntry& e : all)
            if (attrs.Exists(e.attribute)) {
                kind = &e;
                break;
            }
        if (!kind) {
            item.Print(stdout, 0);
            return {};
        }
        GraphDCurveItem* curve = kind->make(m_tag, item.GetName());
        curve->SetDSeries(defaultSeries);
        // CreateGridProps takes its node by non-const reference; the local copy keeps m_setNode
        // from being reassigned.
        DovraField setNode = m_setNode;
        curve->CreateGridProps(this, setNode);
        // Tested once the node is bound and before Attach2Form, so a refused curve never joins the
        // set; Release drops the reference held since make.
        if (curve->IsBroken()) {
            // Reported by the curve; the node stays for a later version to read.
            curve->Release();
            return {};
        }
        curve->Attach2Form(this);
        curve->SetRecalcMask(GRM_Curves, 0);
        return KeepRecreated(curve, module, QStringLiteral("Curve"));
    });
}

GraphDItem* GraphFormDCurves::SelectItem(int flags, const QPoint& point, int context)
{
    return SelectBoundItem(flags, point, context);
}

void GraphFormDCurves::DoDraw(QPainter& g)
{
    for (GraphDItem* item : m_items)
        item->DoDraw(g);
}

int GraphFormDCurves::DoDraw_Focus(QPainter&)
{
    return 0;
}

unsigned GraphFormDCurves::RecalcLayout(unsigned flags)
{
    for (GraphDItem* item : m_items)
        item->RecalcLayout(flags);
    // Read after the curves' layout, so a mark they put on the set meanwhile is returned and
    // cleared too.
    const unsigned was = m_recalcMask;
    m_recalcMask = 0;
    return was;
}

// Fits nothing itself; the mark waits on each curve for RecalcLayout.
void GraphFormDCurves::RefitItems()
{
    for (GraphDItem* item : m_items)
        item->SetRecalcMask(GRM_Curves, 0);
}

// The curve must not be listed yet, as a second call would list and count it twice;
// AttachPlacedItem checks this with Holds.
bool GraphFormDCurves::AttachItem(GraphDCurveItem* curve)
{
    if (!curve)
        return false;
    if (curve->GetTag().isEmpty()) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GraphFormDCurves::AttachItem"))
            .Message(QStringLiteral("Curve without a tag: every tag of its kind is taken"))
            .Advice(QStringLiteral("Delete a curve of that kind first"))
            .Cancel();
        return false;
    }
    // This is the set's own reference; the caller keeps its own and still has to release it.
    curve->AddRef();
    m_items.push_back(curve);
    DovraField setNode = m_setNode;
    curve->CreateGridProps(this, setNode);
    curve->Attach2Form(this);
    return true;
}

GraphDItem* GraphFormDCurves::NewItem(unsigned code, const QString& tag)
{
    // Looked up before the tag test because the error message needs the kind's prefix.
    const SDCurveKindEntry* kind = GraphDCurveKinds_Find(code);
    if (!kind)
        return nullptr;
    if (tag.isEmpty()) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GraphFormDCurves::NewItem"))
            .Message(QStringLiteral("Every tag of \"%1\" is taken: no new curve").arg(kind->prefix))
            .Advice(QStringLiteral("Delete a curve of that kind first"))
            .Cancel();
        return nullptr;
    }
    GraphDCurveItem* curve = kind->make(m_tag, tag);
    curve->Attach2Form(this);
    return curve;
}

bool GraphFormDCurves::AttachPlacedItem(GraphDItem* item)
{
    // The cast gives null for a null item as well as for one that is no curve, and both end in
    // false.
    auto* curve = dynamic_cast<GraphDCurveItem*>(item);
    return curve && !Holds(curve) && AttachItem(curve);
}

GraphDItem* GraphFormDCurves::CreateItem(unsigned code, int periodUnit)
{
    const SDCurveKindEntry* kind = GraphDCurveKinds_Find(code);
    if (!kind || !m_form)
        return nullptr;
    // When no tag is free the empty one goes to NewItem, which reports it and returns null.
    GraphDItem* curve = NewItem(code, GetUniqueItemTag(kind->prefix));
    if (!curve)
        return nullptr;
    QString xTag, yTag;
    const QString seriesTag = m_form->r_MainSeriesTag();
    // Without a main series, or where it has no axis mapped, the tag concerned stays empty and is
    // passed on so.
    if (GraphDSeries* series = m_form->SelectDSeries(seriesTag)) {
        if (GraphAxis* x = series->GetMapAxisX())
            xTag = x->GetTag();
        if (GraphAxis* y = series->GetMapAxisY())
            yTag = y->GetTag();
    }
    curve->SetMapAxisX(xTag);
    curve->SetMapAxisY(yTag);
    curve->SetDSeries(seriesTag);
    curve->SetItemPUnits(periodUnit);
    curve->RenewItemGUID();
    curve->FocusEoD(0);
    curve->DoItemEdit(1);
    return curve;
}
