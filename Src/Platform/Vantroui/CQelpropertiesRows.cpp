// The property pane's rows and their value codecs: how each kind of row reads its
// data-tree item, shows it as text and takes an edit back. The window that holds the
// rows is CQelpropertiesWnd.cpp.
#include "CQelpropertiesWnd.h"
#include "CQelpropertiesCodecs.h"

#include "DovrauiRecords.h"
#include "DovrauiWeb.h"
#include "Vantrohub.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <limits>

namespace CQelpropertiesWnd_detail {

// Captions paired with the GDI pen style numbers that the record stores. The list is built on the
// first call and lives until exit, so the returned reference stays valid. A caption may change
// freely, but its number must keep matching the stored value.
const QList<QPair<QString, qint64>>& penStyles()
{
    static const QList<QPair<QString, qint64>> v = {
        {QStringLiteral("Solid"), 0}, {QStringLiteral("Dash"), 1}, {QStringLiteral("Dot"), 2},
        {QStringLiteral("Dash Dot"), 3}, {QStringLiteral("Dash Dot Dot"), 4}, {QStringLiteral("Null"), 5}};
    return v;
}

// The numbers are the GDI brush styles: solid 0, null 1, hatched 2.
const QList<QPair<QString, qint64>>& brushStyles()
{
    static const QList<QPair<QString, qint64>> v = {
        {QStringLiteral("Solid"), 0}, {QStringLiteral("Null"), 1}, {QStringLiteral("Hatched"), 2}};
    return v;
}

// The numbers are the GDI hatch styles, which have meaning for a hatched brush.
const QList<QPair<QString, qint64>>& hatches()
{
    static const QList<QPair<QString, qint64>> v = {
        {QStringLiteral("Horizontal"), 0}, {QStringLiteral("Vertical"), 1}, {QStringLiteral("Forward Diagonal"), 2},
        {QStringLiteral("Backward Diagonal"), 3}, {QStringLiteral("Cross"), 4}, {QStringLiteral("Diagonal Cross"), 5}};
    return v;
}

// Falling back to the number keeps a stored value outside the list visible instead of showing an
// empty cell.
QString optionText(const QList<QPair<QString, qint64>>& options, qint64 value)
{
    for (const auto& o : options)
        if (o.second == value)
            return o.first;
    return QString::number(value);
}

// A COLORREF holds red in its lowest byte, so the channels are picked out one by one: 0x0000FF is
// pure red and gives "#FF0000". Each channel is padded to two digits, which keeps the text
// readable by parseColor.
QString colorText(COLORREF c)
{
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(c), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QIcon colorIcon(COLORREF c)
{
    QPixmap pm(12, 12);
    pm.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // With a one-pixel pen the outline reaches one pixel past the given width and height, so 11 by
    // 11 frames the whole 12 by 12 pixmap.
    p.drawRect(0, 0, 11, 11);
    return QIcon(pm);
}

// "#RRGGBB", "RRGGBB" or "R, G, B" (each 0..255).
bool parseColor(const QString& text, COLORREF& out)
{
    const QString t = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    static const QRegularExpression rgb(QStringLiteral("^(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})$"));
    QRegularExpressionMatch m = hex.match(t);
    if (m.hasMatch()) {
        // The text has red first while a COLORREF has it last, so the bytes are split and rebuilt:
        // "FF8000" becomes red 255, green 128, blue 0.
        const uint v = m.captured(1).toUInt(nullptr, 16);
        out = RGB(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
        return true;
    }
    m = rgb.match(t);
    if (m.hasMatch()) {
        const int r = m.captured(1).toInt(), g = m.captured(2).toInt(), b = m.captured(3).toInt();
        // The pattern lets through three-digit numbers up to 999, so the upper limit is tested
        // here. On failure out keeps its former value.
        if (r > 255 || g > 255 || b > 255)
            return false;
        out = RGB(r, g, b);
        return true;
    }
    return false;
}

// Accepts the "True" and "False" that the rows display, in any case, along with a few common
// words. Unknown text returns false and leaves out untouched, so it is never mistaken for a "no".
bool parseBool(const QString& text, bool& out)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") || t == QLatin1String("on")) {
        out = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") || t == QLatin1String("off")) {
        out = false;
        return true;
    }
    return false;
}

bool isNumberType(int t)
{
    return t == DovraType_Int || t == DovraType_UInt || t == DovraType_Double;
}

// An integer written in the item's own numeric type; false when it does not fit.
bool integerData(const DovraField& field, qint64 v, DovraData& out)
{
    // The item's present type decides the type of the result, so an edit does not turn an unsigned
    // or double item into another kind. For example, 3000000000 fits an unsigned item but is
    // refused for an int item, and -1 is the reverse.
    switch (field.r_data().c_type()) {
    case DovraType_UInt:
        if (v < 0 || v > qint64(std::numeric_limits<quint32>::max()))
            return false;
        out = DovraData(unsigned(v));
        return true;
    case DovraType_Double:
        out = DovraData(double(v));
        return true;
    default:
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return false;
        out = DovraData(int(v));
        return true;
    }
}

bool variantInteger(const QVariant& v, qint64& out)
{
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::Bool: out = v.toBool() ? 1 : 0; return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Only whole, finite numbers pass: 2.0 gives 2, while 2.5 is refused instead of being
        // rounded. The 9.0e18 limit lies below the largest qint64, about 9.22e18, which keeps the
        // cast below defined.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18)
            return false;
        out = qint64(d);
        return true;
    }
    default:
        out = v.toLongLong(&ok);
        if (!ok && v.canConvert<qulonglong>()) {
            const qulonglong u = v.toULongLong(&ok);
            if (ok && u > qulonglong(std::numeric_limits<qint64>::max()))
                return false;
            out = qint64(u);
        }
        return ok;
    }
}

// SetValue uses this to decide whether a value has to be parsed as text first.
bool isTextVariant(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}


// A font item is a LOGFONTcrx (96 bytes) or a plain LOGFONTW (92).
bool readFont(const DovraField& field, LOGFONTcrx& out, bool& withColour)
{
    const DovraData d = field.r_data();
    if (d.c_type() != DovraType_Blob || d.IsNull())
        return false;
    const QByteArray bytes = d.c_blob();
    // The byte count alone tells the two layouts apart, and withColour passes the answer on so
    // that fontData can write back the same layout.
    if (bytes.size() == kLOGFONTcrxSize) {
        withColour = true;
        return DovrauiRecord_Decode(bytes, out);
    }
    LOGFONTW lf;
    if (bytes.size() == kLOGFONTWSize && DovrauiRecord_Decode(bytes, lf)) {
        withColour = false;
        // Starts from a default record, so the fields a plain font lacks hold defaults and not
        // leftovers from the caller.
        out = LOGFONTcrx();
        out.font = lf;
        return true;
    }
    return false;
}

// Must be given the withColour that readFont returned; otherwise an edit would change the size of
// the stored record.
DovraData fontData(const LOGFONTcrx& r, bool withColour)
{
    return withColour ? DovrauiRecord_ToData(r) : DovrauiRecord_ToData(r.font);
}

} // namespace CQelpropertiesWnd_detail

// --- rows ----------------------------------------------------------------------
CMFCPropertyGridProperty::CMFCPropertyGridProperty(CQelpropertiesWnd* wnd, Kind kind, const QString& title,
                                                   const QString& description)
    : m_wnd(wnd), m_kind(kind), m_title(title), m_description(description)
{
}

CMFCPropertyGridProperty::~CMFCPropertyGridProperty() = default;

CMFCPropertyGridProperty* CMFCPropertyGridProperty::GetSubItem(int index) const
{
    return index >= 0 && index < int(m_children.size()) ? m_children[size_t(index)] : nullptr;
}

// Looks at direct children only and returns the first match, so of two rows with the same title
// the later one cannot be reached this way.
CMFCPropertyGridProperty* CMFCPropertyGridProperty::FindSubItem(const QString& title) const
{
    for (CMFCPropertyGridProperty* c : m_children)
        if (c->m_title.compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// Does nothing while the row has no tree item; the request is not remembered for later.
void CMFCPropertyGridProperty::Expand(bool expand)
{
    if (m_item)
        m_item->setExpanded(expand);
}

bool CMFCPropertyGridProperty::IsExpanded() const
{
    return m_item && m_item->isExpanded();
}

// The refresh also runs through the child rows, whose own editability depends on this row.
void CMFCPropertyGridProperty::AllowEdit(bool allow)
{
    m_allowEdit = allow;
    refresh();
}

// Tells which plain kind of row a part of a pen, brush or font behaves like. Both memberText and
// commitMember go by it, so a new member needs a case here as well as in the record switches. A
// row without a member falls through to ReadOnly.
CMFCPropertyGridProperty::Kind CMFCPropertyGridProperty::memberKind() const
{
    switch (m_member) {
    case M_PenStyle:
    case M_BrushStyle:
    case M_BrushHatch: return Enum;
    case M_PenWidth:
    case M_PenAlpha:
    case M_BrushAlpha:
    case M_FontHeight:
    case M_FontWeight: return Spin;
    case M_PenColor:
    case M_BrushColor:
    case M_FontColor: return Color;
    case M_PenEnabled:
    case M_BrushEnabled:
    case M_FontItalic:
    case M_FontUnderline:
    case M_FontStrikeOut: return Bool;
    case M_FontFace: return Value;
    case M_None: break;
    }
    return ReadOnly;
}

bool CMFCPropertyGridProperty::IsEditable() const
{
    namespace D = CQelpropertiesWnd_detail;
    if (!m_allowEdit)
        return false;
    // Option rows are created with a void field and member rows work on the parent's record, so
    // both ask the parent here, before the void test below would turn them away.
    switch (m_kind) {
    case Heading:
    case ReadOnly: return false;
    case Member:
    case BMaskOption: return m_parent && m_parent->IsEditable();
    default: break;
    }
    if (m_field.IsVoid())
        return false;
    const int type = m_field.r_data().c_type();
    switch (m_kind) {
    // The stored type must suit the row. This keeps commit from writing a number or text over data
    // of another sort.
    case Value: return D::isNumberType(type) || type == DovraType_WStr;
    // An item with no data yet is accepted too, so a first address can be entered.
    case Url: return type == DovraType_WStr || type == DovraType_None;
    case Spin:
    case Bool:
    case Enum:
    case BMask:
    case Color: return D::isNumberType(type);
    // A record row is editable only while its bytes decode, because an edit changes one field and
    // writes back the rest as it was read.
    case Pen: { LOGPEN r; return D::readRecord(m_field, r); }
    case PenCrx: { LOGPENcrx r; return D::readRecord(m_field, r); }
    case Brush: { LOGBRUSHcrx r; return D::readRecord(m_field, r); }
    case Font: { LOGFONTcrx r; bool c = false; return D::readFont(m_field, r, c); }
    default: return false;
    }
}

// Decodes the parent's record afresh on every call, so a member row holds no copy that could go
// stale. An invalid QVariant means that the record cannot be read or has no such member.
QVariant CMFCPropertyGridProperty::memberValue() const
{
    namespace D = CQelpropertiesWnd_detail;
    if (!m_parent)
        return QVariant();
    const DovraField& f = m_parent->m_field;
    if (m_parent->m_kind == Pen || m_parent->m_kind == PenCrx) {
        LOGPENcrx r;
        // A plain pen is decoded into the pen part of the larger record, which lets one switch
        // serve both kinds. The alpha and enabled fields then keep their defaults.
        if (m_parent->m_kind == Pen) {
            if (!D::readRecord(f, r.pen))
                return QVariant();
        } else if (!D::readRecord(f, r)) {
            return QVariant();
        }
        switch (m_member) {
        case M_PenStyle: return qint64(r.pen.lopnStyle);
        case M_PenWidth: return qint64(r.pen.lopnWidth.x);
        case M_PenColor: return qint64(r.pen.lopnColor);
        case M_PenAlpha: return qint64(LOGPENcrx_Alpha(r));
        case M_PenEnabled: return r.enabled != 0;
        default: return QVariant();
        }
    }
    if (m_parent->m_kind == Brush) {
        LOGBRUSHcrx r;
        if (!D::readRecord(f, r))
            return QVariant();
        switch (m_member) {
        case M_BrushStyle: return qint64(r.lbStyle);
        case M_BrushColor: return qint64(r.lbColor);
        case M_BrushHatch: return qint64(r.lbHatch);
        case M_BrushAlpha: return qint64(LOGBRUSHcrx_Alpha(r));
        case M_BrushEnabled: return r.enabled != 0;
        default: return QVariant();
        }
    }
    if (m_parent->m_kind == Font) {
        LOGFONTcrx r;
        bool withColour = false;
        if (!D::readFont(f, r, withColour))
            return QVariant();
        switch (m_member) {
        case M_FontFace: return LOGFONTW_FaceName(r.font);
        case M_FontHeight: return qint64(r.font.lfHeight);
        case M_FontWeight: return qint64(r.font.lfWeight);
        case M_FontItalic: return r.font.lfItalic != 0;
        case M_FontUnderline: return r.font.lfUnderline != 0;
        case M_FontStrikeOut: return r.font.lfStrikeOut != 0;
        case M_FontColor: return qint64(r.crText);
        default: return QVariant();
        }
    }
    return QVariant();
}

// Edits one field of the parent's record: the value is checked, the whole record is read, the
// field is replaced, and the result goes through the parent's commit. Everything else in the
// record is carried over as read.
bool CMFCPropertyGridProperty::commitMember(const QVariant& value)
{
    namespace D = CQelpropertiesWnd_detail;
    if (!m_parent || !IsEditable())
        return false;
    const Kind k = memberKind();
    qint64 n = 0;
    QString text;
    // The font face is the one member kept as text; the others must convert to a whole number.
    if (k == Value) {
        text = value.toString();
    } else if (!D::variantInteger(value, n)) {
        return false;
    }
    // A number outside the range is pulled to the nearest limit, whereas an unknown option or
    // colour further down is refused.
    if (k == Spin)
        n = qBound(qint64(m_min), n, qint64(m_max));
    if (k == Enum) {
        bool known = false;
        for (const auto& o : m_options)
            known = known || o.second == n;
        if (!known)
            return false;
    }
    // A colour uses the low 24 bits, so anything above 0xFFFFFF is not a plain RGB value.
    if (k == Color && (n < 0 || n > 0xFFFFFF))
        return false;
    // Reduced to 0 or 1 before it is narrowed: 256 counts as true, yet cast straight to uint8_t it
    // would become 0.
    if (k == Bool)
        n = n != 0 ? 1 : 0;
    // An alpha row shows the alpha as drawn (a brush's stored 0 draws as 40): the
    // value shown, given back, leaves the record as it is stored.
    if ((m_member == M_PenAlpha || m_member == M_BrushAlpha) && memberValue() == QVariant(n))
        return true;

    const DovraField& f = m_parent->m_field;
    const Kind pk = m_parent->m_kind;
    if (pk == Pen || pk == PenCrx) {
        LOGPENcrx r;
        if (pk == Pen ? !D::readRecord(f, r.pen) : !D::readRecord(f, r))
            return false;
        switch (m_member) {
        case M_PenStyle: r.pen.lopnStyle = uint32_t(n); break;
        case M_PenWidth: r.pen.lopnWidth.x = int32_t(n); break;
        case M_PenColor: r.pen.lopnColor = COLORREF(n); break;
        case M_PenAlpha: r.alpha = int32_t(n); break;
        case M_PenEnabled: r.enabled = int32_t(n); break;
        default: return false;
        }
        // Converts back from the same part that was decoded, so a plain pen stays a plain pen
        // record.
        return m_parent->commit(pk == Pen ? DovrauiRecord_ToData(r.pen) : DovrauiRecord_ToData(r));
    }
    if (pk == Brush) {
        LOGBRUSHcrx r;
        if (!D::readRecord(f, r))
            return false;
        switch (m_member) {
        case M_BrushStyle: r.lbStyle = uint32_t(n); break;
        case M_BrushColor: r.lbColor = COLORREF(n); break;
        case M_BrushHatch: r.lbHatch = uint32_t(n); break;
        case M_BrushAlpha: r.alpha = int32_t(n); break;
        case M_BrushEnabled: r.enabled = int32_t(n); break;
        default: return false;
        }
        return m_parent->commit(DovrauiRecord_ToData(r));
    }
    if (pk == Font) {
        LOGFONTcrx r;
        bool withColour = false;
        if (!D::readFont(f, r, withColour))
            return false;
        switch (m_member) {
        case M_FontFace:
            // A blank name is refused and the old face stays; other names are stored without
            // surrounding spaces.
            if (text.trimmed().isEmpty())
                return false;
            LOGFONTW_SetFaceName(r.font, text.trimmed());
            break;
        case M_FontHeight: r.font.lfHeight = int32_t(n); break;
        case M_FontWeight: r.font.lfWeight = int32_t(n); break;
        case M_FontItalic: r.font.lfItalic = uint8_t(n); break;
        case M_FontUnderline: r.font.lfUnderline = uint8_t(n); break;
        case M_FontStrikeOut: r.font.lfStrikeOut = uint8_t(n); break;
        case M_FontColor:
            // A plain LOGFONTW has no colour field, so the edit is refused; the record is not
            // converted to the larger layout.
            if (!withColour)
                return false;
            r.crText = COLORREF(n);
            break;
        default: return false;
        }
        return m_parent->commit(D::fontData(r, withColour));
    }
    return false;
}

// The other setters end here, so this is where an item is written and the window is told. It
// returns true when the row accepts the value, even if nothing had to change.
bool CMFCPropertyGridProperty::commit(const DovraData& value)
{
    if (!IsEditable())
        return false;
    DovraData bound = m_field.r_data();
    // Giving back the value already stored causes neither a refresh nor a notification.
    if (!(bound == value)) {
        bound = value;
        // The mask text and the option rows are drawn from m_mask, so it has to follow the item
        // before refresh runs.
        if (m_kind == BMask)
            static_cast<CMFCPropertyGridBnumProperty*>(this)->m_mask = bound.c_uint();
        refresh();
        // Comes last, so the row already shows the new value when the window hears of the edit.
        m_wnd->notifyEdit(this);
    }
    return true;
}

bool CMFCPropertyGridProperty::SetValue(const QVariant& value)
{
    namespace D = CQelpropertiesWnd_detail;
    if (!IsEditable() || !value.isValid())
        return false;
    // Text for a number, flag, option or colour is parsed by SetValueText, which comes back here
    // with a number or bool, so the two do not call each other endlessly. Value and Url rows take
    // the text as it is.
    if (D::isTextVariant(value) && editKind() != Value && editKind() != Url)
        return SetValueText(value.toString());
    if (m_kind == Member)
        return commitMember(value);

    qint64 n = 0;
    DovraData data;
    switch (m_kind) {
    case Value: {
        const int type = m_field.r_data().c_type();
        // A text item takes the string form of whatever is given, so the number 12 is stored as
        // "12".
        if (type == DovraType_WStr)
            return commit(DovraData(value.toString()));
        if (type == DovraType_Double) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            // NaN and infinities are refused even though they convert to double without an error.
            return ok && std::isfinite(d) && commit(DovraData(d));
        }
        return D::variantInteger(value, n) && D::integerData(m_field, n, data) && commit(data);
    }
    case Url:
        return commit(DovraData(value.toString()));
    case Spin:
        if (!D::variantInteger(value, n))
            return false;
        // With limits 1 and 10, a value of 50 is stored as 10 and the call still succeeds.
        n = qBound(qint64(m_min), n, qint64(m_max));
        return D::integerData(m_field, n, data) && commit(data);
    case Bool:
        if (!D::variantInteger(value, n))
            return false;
        // Any non-zero number is stored as 1, in the item's own numeric type.
        return D::integerData(m_field, n != 0 ? 1 : 0, data) && commit(data);
    case Enum: {
        if (!D::variantInteger(value, n))
            return false;
        // Only listed values can be set, although a stored value outside the list is still
        // displayed.
        bool known = false;
        for (const auto& o : m_options)
            known = known || o.second == n;
        return known && D::integerData(m_field, n, data) && commit(data);
    }
    case BMask:
        // The mask may use all 32 bits, but integerData narrows that by item type: 0x80000000 fits
        // an unsigned item and not an int one.
        return D::variantInteger(value, n) && n >= 0 && n <= qint64(std::numeric_limits<quint32>::max())
            && D::integerData(m_field, n, data) && commit(data);
    case BMaskOption: {
        if (!D::variantInteger(value, n))
            return false;
        // An option row stores nothing itself. It works out the parent's new mask and submits
        // that, so the parent's checks, write and refresh apply. With mask 5, switching on bit 2
        // gives 7 and switching off bit 4 gives 1.
        auto* mask = static_cast<CMFCPropertyGridBnumProperty*>(m_parent);
        const quint32 next = n != 0 ? (mask->m_mask | m_bit) : (mask->m_mask & ~m_bit);
        return mask->SetValue(QVariant::fromValue<qint64>(next));
    }
    case Color:
        return D::variantInteger(value, n) && n >= 0 && n <= 0xFFFFFF && D::integerData(m_field, n, data) && commit(data);
    default:
        return false;
    }
}

// Turns typed text into a number or flag and passes it to SetValue, so ranges and option lists are
// enforced in one place. Numbers are read in the C locale, which makes the result independent of
// the user's regional settings.
bool CMFCPropertyGridProperty::SetValueText(const QString& text)
{
    namespace D = CQelpropertiesWnd_detail;
    if (!IsEditable())
        return false;
    const Kind k = editKind();
    const QString t = text.trimmed();
    switch (k) {
    case Value: {
        if (m_kind == Member)
            return commitMember(text);
        const int type = m_field.r_data().c_type();
        // Stored with its spaces; the trimmed copy is used just for parsing.
        if (type == DovraType_WStr)
            return commit(DovraData(text));
        bool ok = false;
        if (type == DovraType_Double) {
            const double d = QLocale::c().toDouble(t, &ok);
            return ok && std::isfinite(d) && commit(DovraData(d));
        }
        const qint64 n = QLocale::c().toLongLong(t, &ok);
        DovraData data;
        return ok && D::integerData(m_field, n, data) && commit(data);
    }
    case Url:
        return commit(DovraData(text));
    case Spin:
    case BMask: {
        bool ok = false;
        const qint64 n = QLocale::c().toLongLong(t, &ok);
        return ok && SetValue(QVariant::fromValue<qint64>(n));
    }
    case Bool:
    case BMaskOption: {
        bool b = false;
        return D::parseBool(t, b) && SetValue(QVariant(b));
    }
    case Enum: {
        // Captions are tried before numbers, so a caption that looks like a number wins. A number
        // typed directly must still be among the options, because SetValue checks it.
        for (const auto& o : m_options)
            if (o.first.compare(t, Qt::CaseInsensitive) == 0)
                return SetValue(QVariant::fromValue<qint64>(o.second));
        bool ok = false;
        const qint64 n = QLocale::c().toLongLong(t, &ok);
        return ok && SetValue(QVariant::fromValue<qint64>(n));
    }
    case Color: {
        COLORREF c = 0;
        return D::parseColor(t, c) && SetValue(QVariant::fromValue<qint64>(c));
    }
    default:
        return false;
    }
}

QString CMFCPropertyGridProperty::memberText() const
{
    namespace D = CQelpropertiesWnd_detail;
    const QVariant v = memberValue();
    // An unreadable parent record leaves the member cell empty; the parent row itself shows the
    // "(invalid ...)" text.
    if (!v.isValid())
        return QString();
    switch (memberKind()) {
    case Enum: return D::optionText(m_options, v.toLongLong());
    case Color: return D::colorText(COLORREF(v.toLongLong()));
    case Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Value: return v.toString();
    default: return QString::number(v.toLongLong());
    }
}

QString CMFCPropertyGridProperty::GetValueText() const
{
    namespace D = CQelpropertiesWnd_detail;
    // These kinds do not read an item of their own, so they are answered before the void test that
    // follows.
    switch (m_kind) {
    case Heading: return QString();
    case ReadOnly: return m_readOnlyText;
    case Member: return memberText();
    case BMaskOption: {
        const auto* mask = static_cast<const CMFCPropertyGridBnumProperty*>(m_parent);
        // An option made of several bits shows True only when all of them are set: with option
        // value 6, a mask of 4 gives False.
        return mask && (mask->m_mask & m_bit) == m_bit ? QStringLiteral("True") : QStringLiteral("False");
    }
    case BMask: {
        const quint32 mask = static_cast<const CMFCPropertyGridBnumProperty*>(this)->m_mask;
        QStringList names;
        // A zero option is skipped because it would match every mask. With options A=1, B=2 and
        // C=4, a mask of 5 reads "A, C".
        for (const auto& o : m_options)
            if (o.second != 0 && (mask & quint32(o.second)) == quint32(o.second))
                names << o.first;
        return names.isEmpty() ? QStringLiteral("None") : names.join(QStringLiteral(", "));
    }
    default: break;
    }
    if (m_field.IsVoid())
        return QString();
    const DovraData d = m_field.r_data();
    switch (m_kind) {
    case Value:
    case Url:
        // Twelve significant digits hide binary rounding noise: the sum of 0.1 and 0.2 reads
        // "0.3". The stored number keeps its full precision.
        if (d.c_type() == DovraType_Double)
            return QString::number(d.c_double(), 'g', 12);
        if (d.c_type() == DovraType_Int || d.c_type() == DovraType_UInt || d.c_type() == DovraType_WStr)
            return d.c_wstr();
        // Data that is neither a number nor text is shown by its size; an item without data shows
        // nothing.
        return d.IsNull() ? QString() : QStringLiteral("(%1 bytes)").arg(d.c_size());
    case Spin: return QString::number(d.c_int());
    case Bool: return d.c_int() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    // An unsigned item is read as unsigned, so an option value above 2147483647 still finds its
    // caption.
    case Enum: return D::optionText(m_options, d.c_type() == DovraType_UInt ? qint64(d.c_uint()) : qint64(d.c_int()));
    // Masked to the 24 colour bits, since a stored number may have its top byte in use.
    case Color: return D::colorText(COLORREF(d.c_uint()) & 0xFFFFFF);
    case Pen:
    case PenCrx: {
        LOGPENcrx r;
        if (m_kind == Pen ? !D::readRecord(m_field, r.pen) : !D::readRecord(m_field, r))
            return QStringLiteral("(invalid pen)");
        QString s = QStringLiteral("%1, %2 px, %3").arg(D::optionText(D::penStyles(), r.pen.lopnStyle))
                        .arg(r.pen.lopnWidth.x).arg(D::colorText(r.pen.lopnColor));
        // A plain pen record has no alpha or enabled field, so neither is mentioned for it.
        if (m_kind == PenCrx) {
            s += QStringLiteral(", alpha %1").arg(LOGPENcrx_Alpha(r));
            if (!r.enabled)
                s += QStringLiteral(", off");
        }
        return s;
    }
    case Brush: {
        LOGBRUSHcrx r;
        if (!D::readRecord(m_field, r))
            return QStringLiteral("(invalid brush)");
        QString s = QStringLiteral("%1, %2, alpha %3").arg(D::optionText(D::brushStyles(), r.lbStyle))
                        .arg(D::colorText(r.lbColor)).arg(LOGBRUSHcrx_Alpha(r));
        if (!r.enabled)
            s += QStringLiteral(", off");
        return s;
    }
    case Font: {
        LOGFONTcrx r;
        bool withColour = false;
        if (!D::readFont(m_field, r, withColour))
            return QStringLiteral("(invalid font)");
        // Weights from 600 up read as Bold, so 700 is Bold and 400 is Normal; the exact weight is
        // not part of this text.
        QString s = QStringLiteral("%1, %2, %3").arg(LOGFONTW_FaceName(r.font)).arg(r.font.lfHeight)
                        .arg(r.font.lfWeight >= 600 ? QStringLiteral("Bold") : QStringLiteral("Normal"));
        if (r.font.lfItalic)
            s += QStringLiteral(", Italic");
        if (withColour)
            s += QStringLiteral(", ") + D::colorText(r.crText);
        return s;
    }
    default: return QString();
    }
}

// Redraws the row from its current data: flags, text, check mark, colour swatch and text colour,
// then the same for its children. Call it after any change to the item, the mask or the edit
// permission.
void CMFCPropertyGridProperty::refresh()
{
    namespace D = CQelpropertiesWnd_detail;
    if (!m_item)
        return;
    // Changing a tree item makes the tree widget signal a change, so the flag marks these as the
    // program's own. The old value is put back at the end instead of false, because children
    // refresh inside the parent's call and must not clear the flag early.
    const bool was = m_wnd->m_updating;
    m_wnd->m_updating = true;
    const Kind k = editKind();
    const bool editable = IsEditable();
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool checkable = k == Bool || m_kind == BMaskOption;
    if (editable && checkable)
        flags |= Qt::ItemIsUserCheckable;
    else if (editable && k != Heading && k != ReadOnly && k != Pen && k != PenCrx && k != Brush && k != Font && k != BMask)
        flags |= Qt::ItemIsEditable;
    m_item->setFlags(flags);
    m_item->setText(1, GetValueText());
    if (checkable) {
        // Reads the displayed text back, so the check mark cannot disagree with the wording.
        // Changing the "True" text elsewhere would break this comparison.
        const bool on = GetValueText() == QLatin1String("True");
        m_item->setCheckState(1, on ? Qt::Checked : Qt::Unchecked);
    }
    QVariant colour;
    if (k == Color) {
        if (m_kind == Member)
            colour = memberValue();
        else if (!m_field.IsVoid())
            colour = qint64(m_field.r_data().c_uint() & 0xFFFFFF);
    }
    // An invalid colour gives an empty icon, which also clears a swatch left from an earlier
    // value.
    m_item->setIcon(1, colour.isValid() ? D::colorIcon(COLORREF(colour.toLongLong())) : QIcon());
    // Rows that cannot be edited are greyed, except read-only rows, whose text is meant to be read
    // normally.
    m_item->setForeground(1, editable || k == ReadOnly ? QBrush() : m_item->treeWidget()->palette().brush(QPalette::Disabled, QPalette::Text));
    // An edit of one member rewrites the parent's record, so every child is redrawn, not just the
    // one edited.
    for (CMFCPropertyGridProperty* c : m_children)
        c->refresh();
    m_wnd->m_updating = was;
}

// --- bit-mask rows --------------------------------------------------------------
CMFCPropertyGridBnumProperty::CMFCPropertyGridBnumProperty(CQelpropertiesWnd* wnd, const QString& title,
                                                           const QString& description)
    : CMFCPropertyGridProperty(wnd, BMask, title, description)
{
}

// Registers the option twice: in the list from which the mask's text is built, and as a child row
// that toggles it.
CMFCPropertyGridProperty* CMFCPropertyGridBnumProperty::AddOptionBMask(const QString& text, quint32 bit)
{
    m_options.append({text, qint64(bit)});
    auto* row = m_wnd->addRow(BMaskOption, this, DovraField(), text, m_description, nullptr);
    row->m_bit = bit;
    // Has to follow the assignment of m_bit, since the option's True or False is worked out from
    // it.
    refresh();
    return row;
}

// Sets the mask that is displayed and does not write the item or notify the window; commit is the
// path that does both.
void CMFCPropertyGridBnumProperty::SetBMask(quint32 mask)
{
    m_mask = mask;
    refresh();
}
