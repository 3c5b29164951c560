// DovraData: a typed value in a reference-counted cell, possibly shared with a
// tree item (bound).
#include "DovraField.h"
#include "DovraNodeImpl.h"

#include <QLocale>
#include <cmath>
#include <cstring>
#include <limits>

using Dovra_detail::Cell;
using Dovra_detail::Node;

namespace DovraData_detail {

// The caller takes over the new cell's reference; a DovraData gives it back in its destructor.
Cell* NewCell(int type)
{
    Cell* c = new Cell;
    c->setType(type);
    return c;
}

// Tells the tree that one of its items changed. A plain cell belongs to no tree, so nothing is
// done for it; isNode is what makes the cast to Node valid.
void Changed(Cell* c)
{
    if (c && c->isNode)
        Dovra_detail::Touch(static_cast<Node*>(c));
}

// Converting a double outside the target range is undefined in C++, so the limits are tested
// first. Fractions are cut towards zero: -2.7 gives -2, 3e9 gives 2147483647, and NaN gives 0.
qint32 ClampInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (d >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(d);
}

// Negative numbers become 0 here instead of wrapping: -5 gives 0 and 5e9 gives 4294967295.
quint32 ClampUInt(double d)
{
    if (std::isnan(d) || d <= 0)
        return 0;
    if (d >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(d);
}

// The whole text has to be a number apart from blanks around it: " 12.5 " gives 12.5, but "12 abc"
// gives 0.
double TextToDouble(const QString& s)
{
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace DovraData_detail

// No cell is allocated; such a value has type DovraType_None and counts as null.
DovraData::DovraData() : m_cell(nullptr) {}
// Takes over the caller's reference without adding one.
DovraData::DovraData(Cell* adopt) : m_cell(adopt) {}

DovraData::DovraData(int v) : m_cell(DovraData_detail::NewCell(DovraType_Int)) { m_cell->v = qint64(v); }
// Signed and unsigned values share the 64-bit store, so 4294967295 stays positive; the cell's type
// says how to read it.
DovraData::DovraData(unsigned v) : m_cell(DovraData_detail::NewCell(DovraType_UInt)) { m_cell->v = qint64(v); }
DovraData::DovraData(double v) : m_cell(DovraData_detail::NewCell(DovraType_Double)) { m_cell->v = v; }
DovraData::DovraData(const QString& text) : m_cell(DovraData_detail::NewCell(DovraType_WStr)) { m_cell->v = text; }
DovraData::DovraData(const char* utf8) : DovraData(QString::fromUtf8(utf8)) {}
DovraData::DovraData(const char16_t* text) : DovraData(QString::fromUtf16(text)) {}

// The second parameter is ignored. For a number type the text goes through the usual conversions,
// so "12.7" as DovraType_Int gives 12. The block types take the text as UTF-8 bytes, not as
// UTF-16.
DovraData::DovraData(const QString& text, int, int type) : m_cell(nullptr)
{
    if (type == DovraType_WStr) {
        m_cell = DovraData_detail::NewCell(DovraType_WStr);
        m_cell->v = text;
    } else {
        // Another type from text: convert as a text value would.
        DovraData t(text);
        m_cell = DovraData_detail::NewCell(type);
        switch (type) {
        case DovraType_Int: m_cell->v = qint64(t.c_int()); break;
        case DovraType_UInt: m_cell->v = qint64(t.c_uint()); break;
        case DovraType_Double: m_cell->v = t.c_double(); break;
        case DovraType_Blob:
        case DovraType_Bars: m_cell->v = text.toUtf8(); break;
        default: break;
        }
    }
}

// For DovraType_WStr the size counts UTF-16 code units, not bytes; the number types ignore it.
DovraData::DovraData(const void* bytes, qsizetype size, int type) : m_cell(nullptr)
{
    Recreate(type, bytes, size);
}

DovraData::DovraData(const QByteArray& bytes, int type) : m_cell(nullptr)
{
    Recreate(type, bytes.constData(), bytes.size());
}

// Unlike a default-constructed value this one has a cell, so c_type still reports the type asked
// for.
DovraData DovraData::Null(int type)
{
    DovraData d;
    d.m_cell = DovraData_detail::NewCell(type);
    d.m_cell->null = true;
    return d;
}

// The copy gets a plain cell of its own even when the source is bound, so later writes to the copy
// do not reach the tree.
DovraData::DovraData(const DovraData& other) : m_cell(nullptr)
{
    if (other.m_cell) {
        m_cell = new Cell;
        m_cell->setValue(*other.m_cell);
    }
}

// Takes the cell itself, so a bound value stays bound in its new place and the source is left
// without a cell.
DovraData::DovraData(DovraData&& other) noexcept : m_cell(other.m_cell)
{
    other.m_cell = nullptr;
}

// Writes into the cell already held instead of replacing it. That is how assigning to a bound
// value changes the tree item and reports the change. Two values on the same cell are left as they
// are, and a source without a cell turns this one into DovraType_None.
DovraData& DovraData::operator=(const DovraData& other)
{
    if (this == &other || (m_cell && m_cell == other.m_cell))
        return *this;
    if (!m_cell) {
        if (!other.m_cell)
            return *this;
        m_cell = new Cell;
    }
    if (other.m_cell)
        m_cell->setValue(*other.m_cell);
    else
        m_cell->setType(DovraType_None);
    DovraData_detail::Changed(m_cell);
    return *this;
}

// Copies on purpose: taking the other's cell would drop this value's binding, and the tree item
// would not get the new value.
DovraData& DovraData::operator=(DovraData&& other)
{
    return *this = static_cast<const DovraData&>(other);
}

// These assignments go through Recreate, so they too keep the cell and with it a binding.
DovraData& DovraData::operator=(int v) { Recreate(DovraType_Int, &v, 4); return *this; }
DovraData& DovraData::operator=(unsigned v) { Recreate(DovraType_UInt, &v, 4); return *this; }
DovraData& DovraData::operator=(double v) { Recreate(DovraType_Double, &v, 8); return *this; }
DovraData& DovraData::operator=(const QString& text) { Recreate(DovraType_WStr, text.utf16(), text.size()); return *this; }
DovraData& DovraData::operator=(const char* utf8) { return *this = QString::fromUtf8(utf8); }

DovraData::~DovraData()
{
    if (m_cell)
        m_cell->release();
}

// Sets type and value in the cell held, creating one if needed. Null data gives 0, an empty text
// or a block of size zero bytes: DovraType_Blob with null and 16 yields 16 zeros, which c_vBlob
// can then fill.
void DovraData::Recreate(int type, const void* data, qsizetype size)
{
    if (!m_cell)
        m_cell = new Cell;
    Cell& c = *m_cell;
    c.setType(type);
    switch (type) {
    case DovraType_Int: {
        qint32 v = 0;
        // memcpy is used because data need not be aligned for the type.
        if (data)
            std::memcpy(&v, data, 4);
        c.v = qint64(v);
        break;
    }
    case DovraType_UInt: {
        quint32 v = 0;
        if (data)
            std::memcpy(&v, data, 4);
        c.v = qint64(v);
        break;
    }
    case DovraType_Double: {
        double v = 0;
        if (data)
            std::memcpy(&v, data, 8);
        c.v = v;
        break;
    }
    case DovraType_WStr:
        if (!data)
            c.v = QString();
        else
            c.v = QString::fromUtf16(static_cast<const char16_t*>(data), size);
        break;
    case DovraType_Blob:
    case DovraType_Bars:
        // A negative size makes an empty block. Text differs: there Qt takes -1 to mean up to the
        // terminating zero.
        if (size < 0)
            size = 0;
        if (data)
            c.v = QByteArray(static_cast<const char*>(data), size);
        else
            c.v = QByteArray(size, '\0');
        break;
    default:
        break;
    }
    DovraData_detail::Changed(m_cell);
}

// Clears in place, so a bound tree item loses its value too. Without a cell the value is null
// already.
void DovraData::Nullify()
{
    if (!m_cell)
        return;
    m_cell->clearValue();
    DovraData_detail::Changed(m_cell);
}

int DovraData::c_type() const { return m_cell ? int(m_cell->type) : int(DovraType_None); }
bool DovraData::IsNull() const { return !m_cell || m_cell->null; }

// An unsigned value wraps while doubles and text are clamped: unsigned 3000000000 gives
// -1294967296, but the text "3000000000" gives 2147483647. Null and block values give 0.
qint32 DovraData::c_int() const
{
    if (IsNull())
        return 0;
    switch (m_cell->type) {
    case DovraType_Int: return qint32(m_cell->v.num());
    case DovraType_UInt: return qint32(quint32(m_cell->v.num()));
    case DovraType_Double: return DovraData_detail::ClampInt(m_cell->v.dbl());
    case DovraType_WStr: return DovraData_detail::ClampInt(DovraData_detail::TextToDouble(m_cell->v.str()));
    default: return 0;
    }
}

// An int of -1 wraps to 4294967295, whereas a double of -1.0 is clamped to 0.
quint32 DovraData::c_uint() const
{
    if (IsNull())
        return 0;
    switch (m_cell->type) {
    case DovraType_Int:
    case DovraType_UInt: return quint32(m_cell->v.num());
    case DovraType_Double: return DovraData_detail::ClampUInt(m_cell->v.dbl());
    case DovraType_WStr: return DovraData_detail::ClampUInt(DovraData_detail::TextToDouble(m_cell->v.str()));
    default: return 0;
    }
}

double DovraData::c_double() const
{
    if (IsNull())
        return 0.0;
    switch (m_cell->type) {
    case DovraType_Int:
    case DovraType_UInt: return double(m_cell->v.num());
    case DovraType_Double: return m_cell->v.dbl();
    case DovraType_WStr: return DovraData_detail::TextToDouble(m_cell->v.str());
    default: return 0.0;
    }
}

QString DovraData::c_wstr() const
{
    if (IsNull())
        return QString();
    switch (m_cell->type) {
    case DovraType_Int:
    case DovraType_UInt: return QString::number(m_cell->v.num());
    // Uses the fewest digits that read back as the same double, so 0.1 stays "0.1".
    case DovraType_Double: return QString::number(m_cell->v.dbl(), 'g', QLocale::FloatingPointShortest);
    case DovraType_WStr: return m_cell->v.str();
    default: return QString();
    }
}

// Does no conversion: text and numbers give an empty array, as does a null block.
QByteArray DovraData::c_blob() const
{
    if (m_cell && (m_cell->type == DovraType_Blob || m_cell->type == DovraType_Bars) && !m_cell->null)
        return m_cell->v.bytes();
    return QByteArray();
}

// Hands out the block for writing. The null state is cleared and the change reported here, before
// the caller writes, so later writes need a new call. Fetch the pointer again after copying the
// value too, since the copy may share the block.
char* DovraData::c_vBlob()
{
    if (!m_cell || (m_cell->type != DovraType_Blob && m_cell->type != DovraType_Bars))
        return nullptr;
    char* p = m_cell->v.bytesForWrite();   // detaches a block shared with a copy
    if (!p)
        return nullptr;
    m_cell->null = false;
    DovraData_detail::Changed(m_cell);
    return p;
}

// Reads without detaching, so a block shared with a copy stays shared.
const char* DovraData::c_vBlob() const
{
    if (!m_cell || (m_cell->type != DovraType_Blob && m_cell->type != DovraType_Bars))
        return nullptr;
    return m_cell->v.bytesData();
}

// The size in bytes, without a terminator for text: "abc" gives 6. Recreate expects 3 for the same
// text, so this result does not suit it there.
qsizetype DovraData::c_size() const
{
    if (IsNull())
        return 0;
    switch (m_cell->type) {
    case DovraType_Int:
    case DovraType_UInt: return 4;
    case DovraType_Double: return 8;
    case DovraType_WStr: return m_cell->v.arraySize() * 2;
    case DovraType_Blob:
    case DovraType_Bars: return m_cell->v.arraySize();
    default: return 0;
    }
}

// Compares the value's text form, so a number is matched by its digits and null behaves like an
// empty text.
int DovraData::c_wcsicmp(const QString& text) const
{
    return QString::compare(c_wstr(), text, Qt::CaseInsensitive);
}

// Types are not converted: int 1 and double 1.0 differ. Two nulls of one type are equal. Past the
// null checks both sides are known to have a cell.
bool DovraData::operator==(const DovraData& other) const
{
    if (c_type() != other.c_type() || IsNull() != other.IsNull())
        return false;
    if (IsNull())
        return true;
    return m_cell->v == other.m_cell->v;
}

// Makes this value share the item's cell, so reads and writes go to the tree; the value held
// before is dropped. A void item unbinds instead and keeps the current value.
void DovraData::Bind(const DovraField& item)
{
    Node* n = item.node();
    if (!n) {
        Unbind();
        return;
    }
    if (m_cell == n)
        return;
    // The new reference is taken before the old one is released, in case the old cell was what
    // kept the new one alive.
    n->addRef();
    if (m_cell)
        m_cell->release();
    m_cell = n;
}

// Keeps the current value in a plain cell of its own. It is copied before the release, which may
// give up the last reference to the node.
void DovraData::Unbind()
{
    if (!m_cell || !m_cell->isNode)
        return;
    Cell* c = new Cell;
    c->setValue(*m_cell);
    m_cell->release();
    m_cell = c;
}

bool DovraData::IsBound() const { return m_cell && m_cell->isNode; }

DovraField DovraData::BoundItem() const
{
    if (!IsBound())
        return DovraField();
    return DovraField(static_cast<Node*>(m_cell));
}

// A readable form that, unlike c_wstr, tells a value without a type from a typed null and shows
// blocks as well.
QString DovraData::ToText() const
{
    if (IsNull())
        return c_type() == int(DovraType_None) ? QStringLiteral("(none)") : QStringLiteral("(null)");
    switch (m_cell->type) {
    case DovraType_WStr: {
        QString s = m_cell->v.str();
        // Backslashes are doubled first; done later, this would also double those added for quotes
        // and line breaks.
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        s.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    case DovraType_Blob:
    case DovraType_Bars: {
        const QByteArray& b = m_cell->v.bytes();
        QString s = QStringLiteral("%1 bytes").arg(b.size());
        // Shows at most 32 bytes, as 64 hex digits; a longer block ends in "...".
        if (!b.isEmpty())
            s += QLatin1Char(' ') + QString::fromLatin1(b.left(32).toHex()) + (b.size() > 32 ? QStringLiteral("...") : QString());
        return s;
    }
    default:
        return c_wstr();
    }
}

// The result is a new DovraType_Double value whatever the input's type: the text "2.5" less 1
// gives 1.5, and null counts as 0.
DovraData DovraData_Subtract(const DovraData& value, double x) { return DovraData(value.c_double() - x); }
DovraData DovraData_Add(const DovraData& value, double x) { return DovraData(value.c_double() + x); }
