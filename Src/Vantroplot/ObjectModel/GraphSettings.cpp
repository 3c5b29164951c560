/*
 * Carries an element's settings between its members, the stored node, the clipboard list and the
 * property pane, all driven by one table. BindSettings has to come before AddSettingRows, which
 * shows rows only for bound members. A pane edit runs through Find, decodeEdit, the adjust hook,
 * the member, the recalculation bits and the after hook, in that order. A paste is judged by Fits
 * instead and stored straight into the member, with no clamp and no hooks. Either way a refused
 * value leaves the member as it was.
 */
#include "ObjectModel/GraphSettings.h"
#include "ObjectModel/GraphObject.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiRecords.h"
#include "Qelpevent.h"

#include <algorithm>
#include <optional>

namespace GraphSettings_detail {

bool isNumberType(int type)
{
    return type == DovraType_Int || type == DovraType_UInt;
}

// Pens, fonts and brushes all arrive as blobs, so comparing types cannot tell them apart; callers
// use this to choose a decode test instead.
bool isRecord(EGraphSettingKind kind)
{
    return kind == EGraphSettingKind::Pen || kind == EGraphSettingKind::Font || kind == EGraphSettingKind::Brush;
}

// The type is tested first, so a value that is not a blob never reaches the decoder. The record
// itself is thrown away; only success counts.
template <class R>
bool decodes(const DovraData& value)
{
    R record;
    return value.c_type() == DovraType_Blob && DovrauiRecord_FromData(value, record);
}

bool recordDecodes(EGraphSettingKind kind, const DovraData& value)
{
    switch (kind) {
    case EGraphSettingKind::Pen:
        return decodes<LOGPEN>(value);
    case EGraphSettingKind::Font:
        return decodes<LOGFONTcrx>(value);
    case EGraphSettingKind::Brush:
        return decodes<LOGBRUSHcrx>(value);
    default:
        return false;
    }
}

// Binding and dropping both pick the list here, so a setting is deleted from the same list it was
// bound in.
DovraList listOf(const SGraphSetting& s, const DovraField& node)
{
    if (s.flags & GSF_Attr)
        return node.r_Attr();
    return node.r_Desc();
}

double clamped(const SGraphSetting& s, double v)
{
    // std::clamp is undefined when the low bound exceeds the high one, so the test must stay. The
    // default range 1.0 to 0.0 passes v through; a range 1 to 10 turns 25 into 10.
    return s.clampMin <= s.clampMax ? std::clamp(v, s.clampMin, s.clampMax) : v;
}

// The edited value in the form the member stores, or a null DovraData when refused.
std::optional<DovraData> decodeEdit(const SGraphSetting& s, const DovraData& value)
{
    switch (s.kind) {
    case EGraphSettingKind::Text:
        return DovraData(value.c_wstr());
    case EGraphSettingKind::Int:
        // The clamp works on doubles and the cast then cuts toward zero: with a range from 0.5 to
        // 10, an edit of 0 becomes 0.5 and is stored as 0. Give whole-number settings whole
        // bounds.
        return DovraData(int(clamped(s, value.c_int())));
    case EGraphSettingKind::UInt:
    case EGraphSettingKind::BMask:
        return DovraData(unsigned(clamped(s, value.c_uint())));
    case EGraphSettingKind::Double:
        return DovraData(clamped(s, value.c_double()));
    case EGraphSettingKind::Pen: {
        LOGPEN pen;
        if (!DovrauiRecord_FromData(value, pen))
            return std::nullopt;
        return DovrauiRecord_ToData(pen);
    }
    case EGraphSettingKind::Font: {
        LOGFONTcrx font;
        if (value.c_type() != DovraType_Blob || !DovrauiRecord_FromData(value, font))
            return std::nullopt;
        // Set on the decoded record before it is encoded again, so the stored blob carries it.
        if (s.flags & GSF_TTFont)
            font.font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        return DovrauiRecord_ToData(font);
    }
    case EGraphSettingKind::Brush: {
        LOGBRUSHcrx brush;
        if (!DovrauiRecord_FromData(value, brush))
            return std::nullopt;
        return DovrauiRecord_ToData(brush);
    }
    }
    return std::nullopt;
}

void reportRefused(const SGraphSettings& table, const QString& module, const QString& key, const DovraData& value)
{
    // An empty module only silences the event; the caller has refused the value already.
    if (module.isEmpty())
        return;
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(module)
        .Message(QStringLiteral("\"%1\" holds no %2").arg(key, QString::fromLatin1(table.refusedSubject)))
        .Advice(QString::fromLatin1(table.refusedAdvice))
        .SetFParam(QStringLiteral("Type"), value.c_type())
        .SetFParam(QStringLiteral("Size"), qlonglong(value.c_size()))
        .Cancel();
}

}   // namespace GraphSettings_detail

// The first match wins, so two keys differing only in case would hide the second entry. The
// pointer aims into `items` and lasts only while that vector is unchanged.
const SGraphSetting* SGraphSettings::Find(const QString& key) const
{
    for (const SGraphSetting& s : items)
        if (key.compare(QLatin1String(s.key), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool GraphSettings::Fits(EGraphSettingKind kind, const DovraData& value, const DovraData& member)
{
    using namespace GraphSettings_detail;
    // The size is compared with what the member holds now, so the member needs a record, such as
    // its default, before a paste can fit.
    if (isRecord(kind))
        return value.c_type() == DovraType_Blob && value.c_size() == member.c_size() && recordDecodes(kind, value);
    // Signed and unsigned numbers fit each other, and PasteSettings converts them. A Double member
    // is not a number type here and takes only its own type.
    if (isNumberType(member.c_type()))
        return isNumberType(value.c_type()) && !value.IsNull();
    return value.c_type() == member.c_type();
}

void GraphObject::ResetSettings(const SGraphSettings& table)
{
    for (const SGraphSetting& s : table.items)
        if (s.makeDefault)
            s.member(*this) = s.makeDefault();
}

void GraphObject::BindSettings(const SGraphSettings& table, const DovraField& node)
{
    if (!node)
        return;
    for (const SGraphSetting& s : table.items) {
        DovraData& member = s.member(*this);
        const QString key = QString::fromLatin1(s.key);
        const DovraList list = GraphSettings_detail::listOf(s, node);
        // Tested before GSF_KeepShared: with both flags set, a bound member is left alone and the
        // node's own item is not deleted.
        if ((s.flags & GSF_BindOnce) && member.IsBound())
            continue;
        if ((s.flags & GSF_KeepShared) && member.IsBound() && member.BoundItem().GetParent() != node) {
            // Bound to a node several elements share: the own copy would only go stale.
            list.Delete(key);
            continue;
        }
        // Has to precede BindItem, since the stored value is measured against the type the member
        // has before binding. A key not stored yet skips the check.
        if (s.flags & GSF_Checked) {
            if (DovraField stored = list.SelectItem(key)) {
                const DovraData value = stored.r_data();
                const bool fits = GraphSettings_detail::isRecord(s.kind)
                                      ? GraphSettings_detail::recordDecodes(s.kind, value)
                                      : value.c_type() == member.c_type();
                if (!fits) {
                    DovraData cell = stored.r_data();
                    cell = s.makeDefault ? s.makeDefault() : DovraData(member);
                }
            }
        }
        list.BindItem(key, member, 0);
    }
}

void GraphObject::DropSettings(const SGraphSettings& table, const DovraField& node)
{
    if (!node)
        return;
    for (const SGraphSetting& s : table.items)
        GraphSettings_detail::listOf(s, node).Delete(QString::fromLatin1(s.key));
}

void GraphObject::CopySettings(const SGraphSettings& table, const DovraField& into)
{
    // Appends without looking for an existing key, so `into` should not already hold these
    // settings.
    for (const SGraphSetting& s : table.items)
        if (s.flags & GSF_Copy)
            into.r_Desc().PushBack(QString::fromLatin1(s.key), DovraData(s.member(*this)));
}

int GraphObject::PasteSettings(const SGraphSettings& table, const DovraField& from, const QString& module)
{
    int taken = 0;
    for (const SGraphSetting& s : table.items) {
        if (!(s.flags & GSF_Copy))
            continue;
        const QString key = QString::fromLatin1(s.key);
        const DovraField item = from.SelectItem(key);
        if (!item)
            continue;
        const DovraData value = item.r_data();
        DovraData& member = s.member(*this);
        // One refused value does not stop the paste; the remaining settings are still tried.
        if (!GraphSettings::Fits(s.kind, value, member)) {
            GraphSettings_detail::reportRefused(table, module, key, value);
            continue;
        }
        // Converting keeps the member's own type: a signed 5 pasted into an unsigned member is
        // stored as unsigned 5. Fits and the GSF_Checked test rely on that type staying put.
        if (member.c_type() == DovraType_UInt)
            member = value.c_uint();
        else if (member.c_type() == DovraType_Int)
            member = value.c_int();
        else
            member = value;
        ++taken;
    }
    return taken;
}

// Answers 0 when the key is not this table's to edit, so the caller can pass it on, 1 when stored,
// and the table's refusedResult when the value was refused.
int GraphObject::ApplySettingEdit(const SGraphSettings& table, const DovraField& edited, const QString& module)
{
    if (!edited)
        return 0;
    const SGraphSetting* s = table.Find(edited.GetName());
    if (!s || (s->flags & GSF_NoEdit))
        return 0;
    std::optional<DovraData> value = GraphSettings_detail::decodeEdit(*s, edited.r_data());
    if (!value) {
        GraphSettings_detail::reportRefused(table, module, edited.GetName(), edited.r_data());
        return table.refusedResult;
    }
    // The hook runs after the clamp and its result is not clamped again, so it must keep the range
    // itself.
    if (s->adjust)
        s->adjust(*this, *value);
    s->member(*this) = *value;
    if (s->recalc)
        SetRecalcMask(s->recalc, 0);
    if (s->after)
        s->after(*this);
    return 1;
}

CMFCPropertyGridProperty* GraphObject::AddSettingRows(const SGraphSettings& table, CQelpropertiesWnd* pane,
                                                      CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    CMFCPropertyGridProperty* first = nullptr;
    // Rows listed before the first heading go directly under `parent`; later ones go under the
    // latest heading.
    CMFCPropertyGridProperty* group = parent;
    for (const SGraphSettingRow& row : table.page) {
        const QString caption = QString::fromLatin1(row.caption ? row.caption : "");
        const QString description = QString::fromLatin1(row.description ? row.description : "");
        if (!row.key) {
            group = pane->AddGroup_HEADING(parent, caption, description);
            if (!first)
                first = group;
            continue;
        }
        const SGraphSetting* s = table.Find(QString::fromLatin1(row.key));
        if (!s)
            continue;
        DovraData& member = s->member(*this);
        const DovraField field = member.BoundItem();
        if (!field)
            continue;   // a setting this element does not keep
        const QString title = row.caption ? caption : QString::fromLatin1(s->caption ? s->caption : s->key);
        const QString text = row.description ? description : QString::fromLatin1(s->description ? s->description : "");
        switch (s->kind) {
        case EGraphSettingKind::BMask: {
            CMFCPropertyGridBnumProperty* bnum = pane->AddItem_BNUM(group, field, title, text);
            if (!bnum)
                break;
            for (const SBMaskOption& o : row.options)
                bnum->AddOptionBMask(QString::fromLatin1(o.text), o.bits);
            // The row gets the whole mask, even bits it has no option for: with options 1 and 2
            // and a member of 5, it is handed 5.
            bnum->SetBMask(member.c_uint());
            break;
        }
        case EGraphSettingKind::Pen:
            pane->AddItem_PEN(group, field, title, text);
            break;
        case EGraphSettingKind::Font:
            pane->AddItem_FONTcrx(group, field, title, text);
            break;
        case EGraphSettingKind::Brush:
            pane->AddItem_BRUSHcrx(group, field, title, text);
            break;
        default:
            pane->AddItem(group, field, title, text);
            break;
        }
    }
    // Without any heading in the page the answer is `parent`, which may be null.
    return first ? first : parent;
}
