/*
 * Keeps a label's members, its stored fields and its property rows in step through one settings
 * table supplied by the derived class. Binding comes first: it declares the label's item, attaches
 * the settings, brings numbers into range and stamps the marker that later tells table edits from
 * those of the base label. Pastes are filtered by name and by periods, then pass the same
 * clamping. Pens and brushes are read back through the table, with the table's default standing in
 * when a stored record can't be decoded.
 */
#include "Labels/GraphLabelTable.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphDSeries.h"

#include <algorithm>

GraphLabelTable::GraphLabelTable(GraphDSeries* owner, const QString& name, const QString& marker)
    : GraphLabel(owner, name, nullptr), m_marker(marker)
{
}

DovraField GraphLabelTable::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    // A later call reuses the item declared first, so the settings stay bound to one place even if
    // another tree is passed.
    if (!m_labelItem)
        m_labelItem = tree.DeclareItem(GetUniqueTag(), DovraData(), 0);
    GraphLabel::CreateGridProps(owner, m_labelItem);
    BindSettings(Table(), m_labelItem);
    // Clamping has to follow the binding, since that is what brings the stored values into the
    // members.
    ClampNumbers(Table());
    MarkItems(Table());
    return m_labelItem;
}

void GraphLabelTable::ClampNumbers(const SGraphSettings& table)
{
    for (const SGraphSetting& s : table.items) {
        // A minimum above the maximum means the setting has no range; std::clamp must not be
        // called with such a pair.
        if (s.clampMin > s.clampMax)
            continue;
        DovraData& member = s.member(*this);
        switch (s.kind) {
        case EGraphSettingKind::Int: {
            const int v = member.c_int();
            const int c = int(std::clamp(double(v), s.clampMin, s.clampMax));
            // Written only on a change: with a range of 5..50 a stored 70 becomes 50, while 14 is
            // left untouched.
            if (c != v)
                member = c;
            break;
        }
        case EGraphSettingKind::UInt: {
            const unsigned v = member.c_uint();
            const unsigned c = unsigned(std::clamp(double(v), s.clampMin, s.clampMax));
            if (c != v)
                member = c;
            break;
        }
        case EGraphSettingKind::Double: {
            const double v = member.c_double();
            const double c = std::clamp(v, s.clampMin, s.clampMax);
            if (c != v)
                member = c;
            break;
        }
        default:
            break;
        }
    }
}

void GraphLabelTable::MarkItems(const SGraphSettings& table)
{
    for (const SGraphSetting& s : table.items) {
        DovraField item = s.member(*this).BoundItem();
        // A setting without a bound item is skipped, and the marker is declared only where it is
        // absent, so binding again is harmless.
        if (item && !item.r_Attr().Exists(m_marker))
            item.r_Attr().DeclareItem(m_marker);
    }
}

void GraphLabelTable::PasteGridProps(DovraField& item, int withPeriods)
{
    if (!item || item.r_name().c_wcsicmp(QStringLiteral("GraphLabel")) != 0)
        return;
    if (item.r_data().c_wstr() != m_name) {
        std::fprintf(stdout, "%s: settings of \"%s\" not pasted\n", qPrintable(m_name),
                     qPrintable(item.r_data().c_wstr()));
        return;
    }
    // Works on a copy, because Table() returns a const reference and dropping the period settings
    // must not alter the label's own table.
    SGraphSettings taken = Table();
    if (!withPeriods)
        taken.items.erase(std::remove_if(taken.items.begin(), taken.items.end(),
                                         [](const SGraphSetting& s) { return (s.flags & GSF_Periods) != 0; }),
                          taken.items.end());
    PasteSettings(taken, item, QStringLiteral("GraphLabel::PasteGridProps"));
    ClampNumbers(taken);
    GraphLabel::PasteGridProps(item, withPeriods);
}

int GraphLabelTable::UpdateGridProps(const DovraField& edited, unsigned how)
{
    if (!edited)
        return 0;
    if (!edited.r_Attr().Exists(m_marker))
        return GraphLabel::UpdateGridProps(edited, how);
    return ApplySettingEdit(Table(), edited, QStringLiteral("GraphLabel::UpdateGridProps"));
}

void GraphLabelTable::RecalcOwner(GraphObject& label)
{
    if (GraphDSeries* owner = static_cast<GraphLabel&>(label).GetOwnerSeries())
        owner->RecalcDSet(GRM_DSet, 1);
}

void GraphLabelTable::Repaint(GraphObject& label)
{
    label.InvalidateParentWnd();
}

LOGPEN GraphLabelTable::PenSetting(const char* key) const
{
    const SGraphSetting* s = Table().Find(QString::fromLatin1(key));
    LOGPEN pen;
    if (!s)
        return pen;
    // The member accessors take a non-const object; the cast serves reading here, and no member is
    // assigned.
    auto& self = const_cast<GraphLabelTable&>(*this);
    if (!DovrauiRecord_FromData(s->member(self), pen) && s->makeDefault)
        DovrauiRecord_FromData(s->makeDefault(), pen);
    return pen;
}

LOGBRUSHcrx GraphLabelTable::BrushSetting(const char* key) const
{
    const SGraphSetting* s = Table().Find(QString::fromLatin1(key));
    LOGBRUSHcrx brush;
    if (!s)
        return brush;
    auto& self = const_cast<GraphLabelTable&>(*this);
    if (!DovrauiRecord_FromData(s->member(self), brush) && s->makeDefault)
        DovrauiRecord_FromData(s->makeDefault(), brush);
    return brush;
}

CMFCPropertyGridProperty* GraphLabelTable::AddTablePage(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent,
                                                        const QString& caption, const QString& refTitle,
                                                        const QString& refDescription, const QString& refKind,
                                                        const SGraphSettings& rows)
{
    // Without a pane no rows are added and the caller gets its parent back.
    if (!pane)
        return parent;
    pane->SetComboTag(caption);
    CMFCPropertyGridProperty* refs = pane->AddGroup_HEADING(parent, refTitle, refDescription);
    LatchWithQelpropsWnd_OHLCvRefURLs(pane, refs, refKind);
    if (refs)
        refs->Expand(false);
    AddSettingRows(rows, pane, parent);
    LatchWithQelpropsWnd_Common(pane, parent);
    return parent;
}
