#include "CQelpropertiesWnd.h"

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

CQelpropertiesWnd* g_defaultWnd = nullptr;

const int kRowRole = Qt::UserRole + 1;

const QList<QPair<QString, qint64>>& penStyles()
{
    static const QList<QPair<QString, qint64>> v = {
        {QStringLiteral("Solid"), 0}, {QStringLiteral("Dash"), 1}, {QStringLiteral("Dot"), 2},
        {QStringLiteral("Dash Dot"), 3}, {QStringLiteral("Dash Dot Dot"), 4}, {QStringLiteral("Null"), 5}};
    return v;
}

const QList<QPair<QString, qint64>>& brushStyles()
{
    static const QList<QPair<QString, qint64>> v = {
        {QStringLiteral("Solid"), 0}, {QStringLiteral("Null"), 1}, {QStringLiteral("Hatched"), 2}};
    return v;
}

const QList<QPair<QString, qint64>>& hatches()
{
    static const QList<QPair<QString, qint64>> v = {
        {QStringLiteral("Horizontal"), 0}, {QStringLiteral("Vertical"), 1}, {QStringLiteral("Forward Diagonal"), 2},
        {QStringLiteral("Backward Diagonal"), 3}, {QStringLiteral("Cross"), 4}, {QStringLiteral("Diagonal Cross"), 5}};
    return v;
}

QString optionText(const QList<QPair<QString, qint64>>& options, qint64 value)
{
    for (const auto& o : options)
        if (o.second == value)
            return o.first;
    return QString::number(value);
}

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
        const uint v = m.captured(1).toUInt(nullptr, 16);
        out = RGB(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
        return true;
    }
    m = rgb.match(t);
    if (m.hasMatch()) {
        const int r = m.captured(1).toInt(), g = m.captured(2).toInt(), b = m.captured(3).toInt();
        if (r > 255 || g > 255 || b > 255)
            return false;
        out = RGB(r, g, b);
        return true;
    }
    return false;
}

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

bool isTextVariant(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

template <class R>
bool readRecord(const DovraField& field, R& out)
{
    const DovraData d = field.r_data();
    if (d.c_type() != DovraType_Blob || d.IsNull())
        return false;
    return DovrauiRecord_Decode(d.c_blob(), out);
}

// A font item is a LOGFONTcrx (96 bytes) or a plain LOGFONTW (92).
bool readFont(const DovraField& field, LOGFONTcrx& out, bool& withColour)
{
    const DovraData d = field.r_data();
    if (d.c_type() != DovraType_Blob || d.IsNull())
        return false;
    const QByteArray bytes = d.c_blob();
    if (bytes.size() == kLOGFONTcrxSize) {
        withColour = true;
        return DovrauiRecord_Decode(bytes, out);
    }
    LOGFONTW lf;
    if (bytes.size() == kLOGFONTWSize && DovrauiRecord_Decode(bytes, lf)) {
        withColour = false;
        out = LOGFONTcrx();
        out.font = lf;
        return true;
    }
    return false;
}

DovraData fontData(const LOGFONTcrx& r, bool withColour)
{
    return withColour ? DovrauiRecord_ToData(r) : DovrauiRecord_ToData(r.font);
}

} // namespace CQelpropertiesWnd_detail

// ---------------------------------------------------------------------------
QUuid Qelprops_GUIDFromParams(WPARAM wParam, LPARAM lParam)
{
    static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8, "a GUID travels in wParam and lParam");
    char bytes[16];
    std::memcpy(bytes, &wParam, 8);
    std::memcpy(bytes + 8, &lParam, 8);
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

void Qelprops_GUIDToParams(const QUuid& guid, WPARAM& wParam, LPARAM& lParam)
{
    const QByteArray bytes = guid.toRfc4122();
    std::memcpy(&wParam, bytes.constData(), 8);
    std::memcpy(&lParam, bytes.constData() + 8, 8);
}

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

CMFCPropertyGridProperty* CMFCPropertyGridProperty::FindSubItem(const QString& title) const
{
    for (CMFCPropertyGridProperty* c : m_children)
        if (c->m_title.compare(title, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void CMFCPropertyGridProperty::Expand(bool expand)
{
    if (m_item)
        m_item->setExpanded(expand);
}

bool CMFCPropertyGridProperty::IsExpanded() const
{
    return m_item && m_item->isExpanded();
}

void CMFCPropertyGridProperty::AllowEdit(bool allow)
{
    m_allowEdit = allow;
    refresh();
}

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
    case Value: return D::isNumberType(type) || type == DovraType_WStr;
    case Url: return type == DovraType_WStr || type == DovraType_None;
    case Spin:
    case Bool:
    case Enum:
    case BMask:
    case Color: return D::isNumberType(type);
    case Pen: { LOGPEN r; return D::readRecord(m_field, r); }
    case PenCrx: { LOGPENcrx r; return D::readRecord(m_field, r); }
    case Brush: { LOGBRUSHcrx r; return D::readRecord(m_field, r); }
    case Font: { LOGFONTcrx r; bool c = false; return D::readFont(m_field, r, c); }
    default: return false;
    }
}

QVariant CMFCPropertyGridProperty::memberValue() const
{
    namespace D = CQelpropertiesWnd_detail;
    if (!m_parent)
        return QVariant();
    const DovraField& f = m_parent->m_field;
    if (m_parent->m_kind == Pen || m_parent->m_kind == PenCrx) {
        LOGPENcrx r;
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
        case M_PenAlpha: return qint64(r.alpha);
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
        case M_BrushAlpha: return qint64(r.alpha);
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

bool CMFCPropertyGridProperty::commitMember(const QVariant& value)
{
    namespace D = CQelpropertiesWnd_detail;
    if (!m_parent || !IsEditable())
        return false;
    const Kind k = memberKind();
    qint64 n = 0;
    QString text;
    if (k == Value) {
        text = value.toString();
    } else if (!D::variantInteger(value, n)) {
        return false;
    }
    if (k == Spin)
        n = qBound(qint64(m_min), n, qint64(m_max));
    if (k == Enum) {
        bool known = false;
        for (const auto& o : m_options)
            known = known || o.second == n;
        if (!known)
            return false;
    }
    if (k == Color && (n < 0 || n > 0xFFFFFF))
        return false;
    if (k == Bool)
        n = n != 0 ? 1 : 0;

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

bool CMFCPropertyGridProperty::commit(const DovraData& value)
{
    if (!IsEditable())
        return false;
    DovraData bound = m_field.r_data();
    if (!(bound == value)) {
        bound = value;
        if (m_kind == BMask)
            static_cast<CMFCPropertyGridBnumProperty*>(this)->m_mask = bound.c_uint();
        refresh();
        m_wnd->notifyEdit(this);
    }
    return true;
}

bool CMFCPropertyGridProperty::SetValue(const QVariant& value)
{
    namespace D = CQelpropertiesWnd_detail;
    if (!IsEditable() || !value.isValid())
        return false;
    if (D::isTextVariant(value) && editKind() != Value && editKind() != Url)
        return SetValueText(value.toString());
    if (m_kind == Member)
        return commitMember(value);

    qint64 n = 0;
    DovraData data;
    switch (m_kind) {
    case Value: {
        const int type = m_field.r_data().c_type();
        if (type == DovraType_WStr)
            return commit(DovraData(value.toString()));
        if (type == DovraType_Double) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            return ok && std::isfinite(d) && commit(DovraData(d));
        }
        return D::variantInteger(value, n) && D::integerData(m_field, n, data) && commit(data);
    }
    case Url:
        return commit(DovraData(value.toString()));
    case Spin:
        if (!D::variantInteger(value, n))
            return false;
        n = qBound(qint64(m_min), n, qint64(m_max));
        return D::integerData(m_field, n, data) && commit(data);
    case Bool:
        if (!D::variantInteger(value, n))
            return false;
        return D::integerData(m_field, n != 0 ? 1 : 0, data) && commit(data);
    case Enum: {
        if (!D::variantInteger(value, n))
            return false;
        bool known = false;
        for (const auto& o : m_options)
            known = known || o.second == n;
        return known && D::integerData(m_field, n, data) && commit(data);
    }
    case BMask:
        return D::variantInteger(value, n) && n >= 0 && n <= qint64(std::numeric_limits<quint32>::max())
            && D::integerData(m_field, n, data) && commit(data);
    case BMaskOption: {
        if (!D::variantInteger(value, n))
            return false;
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
    switch (m_kind) {
    case Heading: return QString();
    case ReadOnly: return m_readOnlyText;
    case Member: return memberText();
    case BMaskOption: {
        const auto* mask = static_cast<const CMFCPropertyGridBnumProperty*>(m_parent);
        return mask && (mask->m_mask & m_bit) == m_bit ? QStringLiteral("True") : QStringLiteral("False");
    }
    case BMask: {
        const quint32 mask = static_cast<const CMFCPropertyGridBnumProperty*>(this)->m_mask;
        QStringList names;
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
        if (d.c_type() == DovraType_Double)
            return QString::number(d.c_double(), 'g', 12);
        if (d.c_type() == DovraType_Int || d.c_type() == DovraType_UInt || d.c_type() == DovraType_WStr)
            return d.c_wstr();
        return d.IsNull() ? QString() : QStringLiteral("(%1 bytes)").arg(d.c_size());
    case Spin: return QString::number(d.c_int());
    case Bool: return d.c_int() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Enum: return D::optionText(m_options, d.c_type() == DovraType_UInt ? qint64(d.c_uint()) : qint64(d.c_int()));
    case Color: return D::colorText(COLORREF(d.c_uint()) & 0xFFFFFF);
    case Pen:
    case PenCrx: {
        LOGPENcrx r;
        if (m_kind == Pen ? !D::readRecord(m_field, r.pen) : !D::readRecord(m_field, r))
            return QStringLiteral("(invalid pen)");
        QString s = QStringLiteral("%1, %2 px, %3").arg(D::optionText(D::penStyles(), r.pen.lopnStyle))
                        .arg(r.pen.lopnWidth.x).arg(D::colorText(r.pen.lopnColor));
        if (m_kind == PenCrx) {
            s += QStringLiteral(", alpha %1").arg(r.alpha & 0xFF);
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

void CMFCPropertyGridProperty::refresh()
{
    namespace D = CQelpropertiesWnd_detail;
    if (!m_item)
        return;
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
    m_item->setIcon(1, colour.isValid() ? D::colorIcon(COLORREF(colour.toLongLong())) : QIcon());
    m_item->setForeground(1, editable || k == ReadOnly ? QBrush() : m_item->treeWidget()->palette().brush(QPalette::Disabled, QPalette::Text));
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

CMFCPropertyGridProperty* CMFCPropertyGridBnumProperty::AddOptionBMask(const QString& text, quint32 bit)
{
    m_options.append({text, qint64(bit)});
    auto* row = m_wnd->addRow(BMaskOption, this, DovraField(), text, m_description, nullptr);
    row->m_bit = bit;
    refresh();
    return row;
}

void CMFCPropertyGridBnumProperty::SetBMask(quint32 mask)
{
    m_mask = mask;
    refresh();
}

// --- the grid ---------------------------------------------------------------------
class CQelpropertiesWnd_Delegate : public QStyledItemDelegate
{
public:
    explicit CQelpropertiesWnd_Delegate(CMFCPropertyGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        (void)option;
        CMFCPropertyGridProperty* row = m_grid->RowAt(index);
        if (!row || index.column() != 1 || !row->IsEditable())
            return nullptr;
        switch (row->editKind()) {
        case CMFCPropertyGridProperty::Enum: {
            auto* box = new QComboBox(parent);
            for (const auto& o : row->m_options)
                box->addItem(o.first, QVariant::fromValue<qint64>(o.second));
            return box;
        }
        case CMFCPropertyGridProperty::Spin: {
            auto* spin = new QSpinBox(parent);
            spin->setRange(row->m_min, row->m_max);
            return spin;
        }
        case CMFCPropertyGridProperty::Value:
        case CMFCPropertyGridProperty::Url:
        case CMFCPropertyGridProperty::Color:
            return new QLineEdit(parent);
        default:
            return nullptr;
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        CMFCPropertyGridProperty* row = m_grid->RowAt(index);
        if (!row)
            return;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const QVariant v = row->m_kind == CMFCPropertyGridProperty::Member
                                   ? row->memberValue()
                                   : QVariant::fromValue<qint64>(row->m_field.r_data().c_int());
            box->setCurrentIndex(box->findData(QVariant::fromValue<qint64>(v.toLongLong())));
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            spin->setValue(row->m_kind == CMFCPropertyGridProperty::Member ? int(row->memberValue().toLongLong())
                                                                          : row->m_field.r_data().c_int());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(row->GetValueText());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        (void)model;
        CMFCPropertyGridProperty* row = m_grid->RowAt(index);
        if (!row)
            return;
        bool ok = false;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            ok = box->currentIndex() >= 0 && row->SetValue(box->currentData());
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            ok = row->SetValue(QVariant::fromValue<qint64>(spin->value()));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            ok = row->SetValueText(line->text());
        if (!ok)
            row->refresh();   // a refused edit shows the stored value again
    }

private:
    CMFCPropertyGridCtrl* m_grid;
};

CMFCPropertyGridCtrl::CMFCPropertyGridCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 160);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new CQelpropertiesWnd_Delegate(this));
}

void CMFCPropertyGridCtrl::ExpandAll(bool expand)
{
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        if ((*it)->childCount() > 0)
            (*it)->setExpanded(expand);
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::RowOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    return reinterpret_cast<CMFCPropertyGridProperty*>(item->data(0, CQelpropertiesWnd_detail::kRowRole).value<quintptr>());
}

bool CMFCPropertyGridCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && index.column() == 0)
        return QTreeWidget::edit(index.siblingAtColumn(1), trigger, event);
    return QTreeWidget::edit(index, trigger, event);
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::RowAt(const QModelIndex& index) const
{
    return RowOf(itemFromIndex(index.siblingAtColumn(0)));
}

// --- the pane ---------------------------------------------------------------------
CQelpropertiesWnd::CQelpropertiesWnd(QWidget* parent)
    : QDockWidget(QStringLiteral("Properties"), parent)
{
    setObjectName(QStringLiteral("CQelpropertiesWnd"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    m_combo = new QComboBox(body);
    m_combo->setEditable(false);
    layout->addWidget(m_combo);

    auto* links = new QHBoxLayout();
    m_btnWiki = new QToolButton(body);
    m_btnWiki->setText(QStringLiteral("Wiki"));
    m_btnUTube1 = new QToolButton(body);
    m_btnUTube1->setText(QStringLiteral("UTube1"));
    links->addWidget(m_btnWiki);
    links->addWidget(m_btnUTube1);
    links->addStretch(1);
    layout->addLayout(links);

    m_grid = new CMFCPropertyGridCtrl(body);
    layout->addWidget(m_grid, 1);

    m_description = new QLabel(body);
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setMinimumHeight(48);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_description);
    setWidget(body);

    connect(m_btnWiki, &QToolButton::clicked, this, [this] { OnLinkWiki(); });
    connect(m_btnUTube1, &QToolButton::clicked, this, [this] { OnLinkUTube1(); });
    connect(m_grid, &QTreeWidget::itemChanged, this, &CQelpropertiesWnd::onItemChanged);
    connect(m_grid, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { showDescription(m_grid->RowOf(current)); });
    updateLinkButtons();

    if (!CQelpropertiesWnd_detail::g_defaultWnd)
        CQelpropertiesWnd_detail::g_defaultWnd = this;
}

CQelpropertiesWnd::~CQelpropertiesWnd()
{
    if (CQelpropertiesWnd_detail::g_defaultWnd == this)
        CQelpropertiesWnd_detail::g_defaultWnd = nullptr;
    m_updating = true;
    m_grid->clear();
    m_rows.clear();
    retireSink();
    for (unsigned sink : m_oldSinks)
        VantroSinkClose(sink);
}

CQelpropertiesWnd* CQelpropertiesWnd::GetDefaultWnd()
{
    return CQelpropertiesWnd_detail::g_defaultWnd;
}

void CQelpropertiesWnd::SetDefaultWnd(CQelpropertiesWnd* wnd)
{
    CQelpropertiesWnd_detail::g_defaultWnd = wnd;
}

void CQelpropertiesWnd::EmptyDefaultWnd()
{
    if (CQelpropertiesWnd* wnd = GetDefaultWnd())
        wnd->EmptyPropList();
}

void CQelpropertiesWnd::DetachDefaultWnd(const QelpeerTarget* owner)
{
    if (CQelpropertiesWnd* wnd = GetDefaultWnd())
        wnd->DetachPropList(owner);
}

bool CQelpropertiesWnd::CreatePropList(QelpeerTarget* owner, const QUuid& guid, unsigned code)
{
    EmptyPropList();
    if (!owner)
        return false;
    m_owner = owner;
    m_guid = guid;
    m_code = code;
    // Edits reach the owner through its subscription to a sink of this list:
    // the framework drops the subscription when the owner is destroyed, so an
    // owner that goes without detaching is never called (nor touched) again.
    static quint64 lists = 0;
    m_sink = VantroSinkCreate(QStringLiteral("CQelpropertiesWnd_Sink_%1").arg(++lists));
    VantroSinkRegister(m_sink, owner, code);
    return true;
}

void CQelpropertiesWnd::retireSink()
{
    // The sink of a list that is no longer shown stays open a while, so that
    // edits already posted for it are still delivered; the oldest are closed.
    if (m_sink)
        m_oldSinks.push_back(m_sink);
    m_sink = 0;
    while (m_oldSinks.size() > 4) {
        VantroSinkClose(m_oldSinks.front());
        m_oldSinks.erase(m_oldSinks.begin());
    }
}

bool CQelpropertiesWnd::CreatePropList(CQelpropertiesWnd* wnd, QelpeerTarget* owner, const QUuid& guid, unsigned code)
{
    return wnd && wnd->CreatePropList(owner, guid, code);
}

void CQelpropertiesWnd::EmptyPropList()
{
    m_updating = true;
    m_grid->clear();
    m_updating = false;
    m_rows.clear();
    m_lastHeading = nullptr;
    retireSink();
    m_owner = nullptr;
    m_guid = QUuid();
    m_code = SNK_Properties;
    m_combo->clear();
    m_strWikiURL.clear();
    m_strUTube1URL.clear();
    m_description->clear();
    updateLinkButtons();
}

void CQelpropertiesWnd::DetachPropList(const QelpeerTarget* owner)
{
    if (owner && m_owner == owner)
        EmptyPropList();
}

bool CQelpropertiesWnd::IsEditOfList(WPARAM wParam, LPARAM lParam, const QUuid& guid)
{
    return !guid.isNull() && Qelprops_GUIDFromParams(wParam, lParam) == guid;
}

void CQelpropertiesWnd::SetComboTag(const QString& text)
{
    m_combo->clear();
    m_combo->addItem(text);
    m_combo->setCurrentIndex(0);
}

QString CQelpropertiesWnd::GetComboTag() const
{
    return m_combo->currentText();
}

template <class Row>
Row* CQelpropertiesWnd::addRow(CMFCPropertyGridProperty::Kind kind, CMFCPropertyGridProperty* parent,
                               const DovraField& field, const QString& title, const QString& description,
                               const QelpropsAttrList& attrs)
{
    std::unique_ptr<Row> owned;
    if constexpr (std::is_same_v<Row, CMFCPropertyGridBnumProperty>)
        owned.reset(new CMFCPropertyGridBnumProperty(this, title, description));
    else
        owned.reset(new CMFCPropertyGridProperty(this, kind, title, description));
    Row* row = owned.get();
    row->m_field = field;
    if (!attrs.IsEmpty()) {
        row->m_attrs = DovraField(QStringLiteral("Attributes"));
        DovraAttr copy = row->m_attrs.r_Attr();
        copy = attrs.get();
    }
    // A parent from another list (kept by a caller past CreatePropList) is not ours.
    bool ours = false;
    for (const auto& r : m_rows)
        ours = ours || r.get() == parent;
    row->m_parent = ours ? parent : nullptr;
    if (row->m_parent)
        row->m_parent->m_children.push_back(row);
    m_rows.push_back(std::move(owned));
    attachItem(row);
    return row;
}

void CQelpropertiesWnd::attachItem(CMFCPropertyGridProperty* row)
{
    const bool was = m_updating;
    m_updating = true;
    auto* item = new QTreeWidgetItem();
    item->setText(0, row->m_title);
    item->setToolTip(0, row->m_description);
    item->setToolTip(1, row->m_description);
    item->setData(0, CQelpropertiesWnd_detail::kRowRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(row)));
    row->m_item = item;
    if (row->m_parent && row->m_parent->m_item)
        row->m_parent->m_item->addChild(item);
    else
        m_grid->addTopLevelItem(item);
    if (row->m_kind == CMFCPropertyGridProperty::Heading) {
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
        item->setFirstColumnSpanned(true);
        item->setExpanded(true);
    }
    row->refresh();
    m_updating = was;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddGroup_HEADING(CMFCPropertyGridProperty* parent, const QString& title,
                                                              const QString& description)
{
    CMFCPropertyGridProperty* row = addRow(CMFCPropertyGridProperty::Heading, parent, DovraField(), title, description, nullptr);
    m_lastHeading = row;
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddGroup(CMFCPropertyGridProperty* parent, const QString& value,
                                                      const QString& title, const QString& description)
{
    CMFCPropertyGridProperty* row = addRow(CMFCPropertyGridProperty::ReadOnly, parent, DovraField(), title, description, nullptr);
    row->m_readOnlyText = value;
    row->refresh();
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddGroup(const QString& value, const QString& title, const QString& description)
{
    return AddGroup(m_lastHeading, value, title, description);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                     const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRow(CMFCPropertyGridProperty::Value, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_SPIN(CMFCPropertyGridProperty* parent, const DovraField& field, int min,
                                                          int max, const QString& title, const QString& description,
                                                          const QelpropsAttrList& attrs)
{
    CMFCPropertyGridProperty* row = addRow(CMFCPropertyGridProperty::Spin, parent, field, title, description, attrs);
    row->m_min = qMin(min, max);
    row->m_max = qMax(min, max);
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_BOOL(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                          const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRow(CMFCPropertyGridProperty::Bool, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_ENUM(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                          const QList<QPair<QString, qint64>>& options, const QString& title,
                                                          const QString& description, const QelpropsAttrList& attrs)
{
    CMFCPropertyGridProperty* row = addRow(CMFCPropertyGridProperty::Enum, parent, field, title, description, attrs);
    row->m_options = options;
    row->refresh();
    return row;
}

CMFCPropertyGridBnumProperty* CQelpropertiesWnd::AddItem_BNUM(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                              const QString& title, const QString& description,
                                                              const QelpropsAttrList& attrs)
{
    auto* row = addRow<CMFCPropertyGridBnumProperty>(CMFCPropertyGridProperty::BMask, parent, field, title, description, attrs);
    row->m_mask = field.IsVoid() ? 0 : field.r_data().c_uint();
    row->refresh();
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_COLOR(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                           const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRow(CMFCPropertyGridProperty::Color, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::addMember(CMFCPropertyGridProperty* record, int member, const QString& title)
{
    namespace D = CQelpropertiesWnd_detail;
    using P = CMFCPropertyGridProperty;
    CMFCPropertyGridProperty* row = addRow(P::Member, record, record->m_field, title, record->m_description, nullptr);
    row->m_member = P::MemberId(member);
    switch (row->m_member) {
    case P::M_PenStyle: row->m_options = D::penStyles(); break;
    case P::M_BrushStyle: row->m_options = D::brushStyles(); break;
    case P::M_BrushHatch: row->m_options = D::hatches(); break;
    case P::M_PenWidth: row->m_min = 0; row->m_max = 64; break;
    case P::M_PenAlpha:
    case P::M_BrushAlpha: row->m_min = 0; row->m_max = 255; break;
    case P::M_FontHeight: row->m_min = -512; row->m_max = 512; break;
    case P::M_FontWeight: row->m_min = 0; row->m_max = 1000; break;
    default: break;
    }
    row->refresh();
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::addRecordRow(CMFCPropertyGridProperty::Kind kind,
                                                          CMFCPropertyGridProperty* parent, const DovraField& field,
                                                          const QString& title, const QString& description,
                                                          const QelpropsAttrList& attrs)
{
    using P = CMFCPropertyGridProperty;
    P* row = addRow(kind, parent, field, title, description, attrs);
    // A record of the wrong type or size shows as invalid and read-only, without members.
    if (!row->IsEditable() && row->m_allowEdit)
        return row;
    switch (kind) {
    case P::Pen:
    case P::PenCrx:
        addMember(row, P::M_PenStyle, QStringLiteral("Style"));
        addMember(row, P::M_PenWidth, QStringLiteral("Width"));
        addMember(row, P::M_PenColor, QStringLiteral("Colour"));
        if (kind == P::PenCrx) {
            addMember(row, P::M_PenAlpha, QStringLiteral("Alpha"));
            addMember(row, P::M_PenEnabled, QStringLiteral("Enabled"));
        }
        break;
    case P::Brush:
        addMember(row, P::M_BrushStyle, QStringLiteral("Style"));
        addMember(row, P::M_BrushColor, QStringLiteral("Colour"));
        addMember(row, P::M_BrushHatch, QStringLiteral("Hatch"));
        addMember(row, P::M_BrushAlpha, QStringLiteral("Alpha"));
        addMember(row, P::M_BrushEnabled, QStringLiteral("Enabled"));
        break;
    case P::Font: {
        addMember(row, P::M_FontFace, QStringLiteral("Face"));
        addMember(row, P::M_FontHeight, QStringLiteral("Height"));
        addMember(row, P::M_FontWeight, QStringLiteral("Weight"));
        addMember(row, P::M_FontItalic, QStringLiteral("Italic"));
        addMember(row, P::M_FontUnderline, QStringLiteral("Underline"));
        addMember(row, P::M_FontStrikeOut, QStringLiteral("Strike Out"));
        LOGFONTcrx r;
        bool withColour = false;
        if (CQelpropertiesWnd_detail::readFont(field, r, withColour) && withColour)
            addMember(row, P::M_FontColor, QStringLiteral("Colour"));
        break;
    }
    default: break;
    }
    row->m_item->setExpanded(false);
    return row;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_PEN(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                         const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::Pen, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_PENcrx(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                            const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::PenCrx, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_BRUSHcrx(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                              const QString& title, const QString& description,
                                                              const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::Brush, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_FONTcrx(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                             const QString& title, const QString& description,
                                                             const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::Font, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_FONT(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                          const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRecordRow(CMFCPropertyGridProperty::Font, parent, field, title, description, attrs);
}

CMFCPropertyGridProperty* CQelpropertiesWnd::AddItem_URL(CMFCPropertyGridProperty* parent, const DovraField& field,
                                                         const QString& title, const QString& description, const QelpropsAttrList& attrs)
{
    return addRow(CMFCPropertyGridProperty::Url, parent, field, title, description, attrs);
}

void CQelpropertiesWnd::ExpandAll(bool expand)
{
    m_grid->ExpandAll(expand);
    updateLinkButtons();
}

QList<CMFCPropertyGridProperty*> CQelpropertiesWnd::GetTopRows() const
{
    QList<CMFCPropertyGridProperty*> top;
    for (const auto& r : m_rows)
        if (!r->m_parent)
            top.append(r.get());
    return top;
}

CMFCPropertyGridProperty* CQelpropertiesWnd::FindRow(const QString& title) const
{
    for (const auto& r : m_rows)
        if (r->m_title.compare(title, Qt::CaseInsensitive) == 0)
            return r.get();
    return nullptr;
}

void CQelpropertiesWnd::SetLinkURLs(const QString& wiki, const QString& utube1)
{
    m_strWikiURL = wiki;
    m_strUTube1URL = utube1;
    updateLinkButtons();
}

bool CQelpropertiesWnd::openLink(const QString& address)
{
    updateLinkButtons();
    if (address.trimmed().isEmpty())
        return false;
    // Only web addresses leave the program; anything else is refused and reported.
    return CWndApp_PostHtmlURL(address.trimmed(), 0);
}

bool CQelpropertiesWnd::OnLinkWiki()
{
    return openLink(m_strWikiURL);
}

bool CQelpropertiesWnd::OnLinkUTube1()
{
    return openLink(m_strUTube1URL);
}

void CQelpropertiesWnd::updateLinkButtons()
{
    m_btnWiki->setEnabled(Vantro_IsWebAddress(m_strWikiURL.trimmed()));
    m_btnUTube1->setEnabled(Vantro_IsWebAddress(m_strUTube1URL.trimmed()));
    m_btnWiki->setToolTip(m_strWikiURL);
    m_btnUTube1->setToolTip(m_strUTube1URL);
}

void CQelpropertiesWnd::showDescription(CMFCPropertyGridProperty* row)
{
    m_description->setText(row ? row->m_title + QLatin1Char('\n') + row->m_description : QString());
}

void CQelpropertiesWnd::onItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_updating || column != 1)
        return;
    CMFCPropertyGridProperty* row = m_grid->RowOf(item);
    if (!row || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const bool on = item->checkState(1) == Qt::Checked;
    if (!row->SetValue(QVariant(on)))
        row->refresh();
}

void CQelpropertiesWnd::notifyEdit(CMFCPropertyGridProperty* row)
{
    ++m_edits;
    if (m_sink && !row->m_field.IsVoid()) {
        // The edited item as the owner sees it: name, new value, its own
        // attributes and those the row was added with.
        DovraField copy = row->m_field.Clone();
        if (!row->m_attrs.IsVoid()) {
            const DovraAttr extra = row->m_attrs.r_Attr();
            for (int i = 0; i < extra.Count(); ++i) {
                const DovraField a = extra.Item(i);
                if (!copy.r_Attr().Exists(a.GetName()))
                    copy.r_Attr() += a;
            }
        }
        WPARAM w = 0;
        LPARAM l = 0;
        Qelprops_GUIDToParams(m_guid, w, l);
        PostVantroSink(m_sink, m_code, nullptr, &copy, w, l);
    }
    emit propertyEdited(row);
}
