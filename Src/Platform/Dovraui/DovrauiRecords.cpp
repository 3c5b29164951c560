/*
 * Converts pen, brush and font records between three forms: the structs in memory, fixed-size
 * little-endian byte blocks, and Qt's pens, brushes, fonts and colours. Storing goes from
 * DovrauiRecord_ToData through DovrauiRecord_Encode to the field writers; loading goes from
 * DovrauiRecord_FromData, which checks type and size, through DovrauiRecord_Decode to the field
 * readers. The blocks carry no tags or version, so writer and reader must handle the same fields
 * in the same order and widths. The drawing side does not fail on a style or hatch it does not
 * know but falls back to a plain one.
 */
#include "DovrauiRecords.h"
#include "DovraField.h"
#include "Qelpevent.h"
#include <QFontMetricsF>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace DovrauiRecords_detail {

// Little-endian writer/reader over a byte block of known size.
struct Writer {
    // Moves on by the width of each field and checks no bounds, so the widths written must add up
    // to no more than the block's size. PutPen, for one, writes four fields of 4 bytes, 16 in all.
    unsigned char* p;
    void i32(int32_t v) { qToLittleEndian<int32_t>(v, p); p += 4; }
    void u32(uint32_t v) { qToLittleEndian<uint32_t>(v, p); p += 4; }
    void u8(uint8_t v) { *p++ = v; }
    void u16(char16_t v) { qToLittleEndian<uint16_t>(uint16_t(v), p); p += 2; }
};

// Mirrors Writer and checks no bounds either: the Decode functions compare the size before they
// create one. Keep each read in its own statement, since the order in which function arguments are
// evaluated is not fixed and would mix up the fields.
struct Reader {
    const unsigned char* p;
    int32_t i32() { int32_t v = qFromLittleEndian<int32_t>(p); p += 4; return v; }
    uint32_t u32() { uint32_t v = qFromLittleEndian<uint32_t>(p); p += 4; return v; }
    uint8_t u8() { return *p++; }
    char16_t u16() { char16_t v = char16_t(qFromLittleEndian<uint16_t>(p)); p += 2; return v; }
};

void PutPen(Writer& w, const LOGPEN& r)
{
    w.u32(r.lopnStyle);
    w.i32(r.lopnWidth.x);
    w.i32(r.lopnWidth.y);
    w.u32(r.lopnColor);
}

LOGPEN GetPen(Reader& rd)
{
    LOGPEN r;
    r.lopnStyle = rd.u32();
    r.lopnWidth.x = rd.i32();
    r.lopnWidth.y = rd.i32();
    r.lopnColor = rd.u32();
    return r;
}

// Five 4-byte numbers, eight single bytes and 32 name characters of 2 bytes: 20 + 8 + 64 = 92
// bytes. The whole name array is written, including what follows the terminator.
void PutFont(Writer& w, const LOGFONTW& r)
{
    w.i32(r.lfHeight);
    w.i32(r.lfWidth);
    w.i32(r.lfEscapement);
    w.i32(r.lfOrientation);
    w.i32(r.lfWeight);
    w.u8(r.lfItalic);
    w.u8(r.lfUnderline);
    w.u8(r.lfStrikeOut);
    w.u8(r.lfCharSet);
    w.u8(r.lfOutPrecision);
    w.u8(r.lfClipPrecision);
    w.u8(r.lfQuality);
    w.u8(r.lfPitchAndFamily);
    for (char16_t c : r.lfFaceName)
        w.u16(c);
}

LOGFONTW GetFont(Reader& rd)
{
    LOGFONTW r;
    r.lfHeight = rd.i32();
    r.lfWidth = rd.i32();
    r.lfEscapement = rd.i32();
    r.lfOrientation = rd.i32();
    r.lfWeight = rd.i32();
    r.lfItalic = rd.u8();
    r.lfUnderline = rd.u8();
    r.lfStrikeOut = rd.u8();
    r.lfCharSet = rd.u8();
    r.lfOutPrecision = rd.u8();
    r.lfClipPrecision = rd.u8();
    r.lfQuality = rd.u8();
    r.lfPitchAndFamily = rd.u8();
    for (char16_t& c : r.lfFaceName)
        c = rd.u16();
    // A stored name may fill all 32 characters; the last one is always the end.
    r.lfFaceName[LF_FACESIZE - 1] = 0;
    return r;
}

QByteArray Block(int size) { return QByteArray(size, '\0'); }
// The writer keeps a bare pointer into the array, so the array must outlive it and must not be
// resized or copied while writing goes on.
Writer WriterOf(QByteArray& b) { return Writer{reinterpret_cast<unsigned char*>(b.data())}; }
Reader ReaderOf(const void* data) { return Reader{static_cast<const unsigned char*>(data)}; }

} // namespace DovrauiRecords_detail

LOGPEN MakeLOGPEN(uint32_t style, int width, COLORREF colour)
{
    LOGPEN r;
    r.lopnStyle = style;
    r.lopnWidth.x = width;
    // PenOf takes the pen's width from x alone; y is only stored and read back.
    r.lopnWidth.y = 0;
    r.lopnColor = colour;
    return r;
}

LOGPENcrx MakeLOGPENcrx(uint32_t style, int width, COLORREF colour, int alpha, int enabled)
{
    LOGPENcrx r;
    r.pen = MakeLOGPEN(style, width, colour);
    r.alpha = alpha;
    r.enabled = enabled;
    return r;
}

LOGBRUSHcrx MakeLOGBRUSHcrx(uint32_t style, COLORREF colour, uint32_t hatch, int alpha, int enabled)
{
    LOGBRUSHcrx r;
    r.lbStyle = style;
    r.lbColor = colour;
    r.lbHatch = hatch;
    r.alpha = alpha;
    r.enabled = enabled;
    return r;
}

// LOGFONTW_ToQFont reads a positive height as that of the whole character cell, a negative one as
// the em size, and 0 as unspecified.
LOGFONTW MakeLOGFONTW(int height, int weight, const QString& face)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    LOGFONTW_SetFaceName(lf, face);
    return lf;
}

LOGFONTcrx MakeLOGFONTcrx(int height, int weight, const QString& face, COLORREF text)
{
    LOGFONTcrx r;
    r.font = MakeLOGFONTW(height, weight, face);
    r.crText = text;
    return r;
}

QString LOGFONTW_FaceName(const LOGFONTW& lf)
{
    int n = 0;
    // The bound comes first, so a name that fills the array without a terminator is not read past
    // its end.
    while (n < LF_FACESIZE && lf.lfFaceName[n] != 0)
        ++n;
    return QString::fromUtf16(lf.lfFaceName, n);
}

void LOGFONTW_SetFaceName(LOGFONTW& lf, const QString& face)
{
    // Clearing the whole array also removes the tail of a longer earlier name, which PutFont would
    // otherwise store, and supplies the terminator.
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), char16_t(0));
    // One place is kept for the terminator: a name of 40 units is cut to 31, or to 30 when the
    // 31st is the first half of a pair.
    int n = int(std::min<qsizetype>(face.size(), LF_FACESIZE - 1));
    // Never leave half of a surrogate pair at the cut.
    if (n > 0 && n < face.size() && face.at(n - 1).isHighSurrogate())
        --n;
    for (int i = 0; i < n; ++i)
        lf.lfFaceName[i] = char16_t(face.at(i).unicode());
}

QByteArray DovrauiRecord_Encode(const LOGPEN& r)
{
    using namespace DovrauiRecords_detail;
    QByteArray b = Block(kLOGPENSize);
    Writer w = WriterOf(b);
    PutPen(w, r);
    return b;
}

QByteArray DovrauiRecord_Encode(const LOGPENcrx& r)
{
    using namespace DovrauiRecords_detail;
    // The pen's 16 bytes come first, then three 4-byte numbers, 28 in all. The reserved field is
    // written too, so that it survives loading and saving.
    QByteArray b = Block(kLOGPENcrxSize);
    Writer w = WriterOf(b);
    PutPen(w, r.pen);
    w.i32(r.alpha);
    w.i32(r.enabled);
    w.i32(r.reserved);
    return b;
}

QByteArray DovrauiRecord_Encode(const LOGBRUSHcrx& r)
{
    using namespace DovrauiRecords_detail;
    QByteArray b = Block(kLOGBRUSHcrxSize);
    Writer w = WriterOf(b);
    w.u32(r.lbStyle);
    w.u32(r.lbColor);
    w.u32(r.lbHatch);
    w.i32(r.alpha);
    w.i32(r.enabled);
    w.i32(r.reserved);
    return b;
}

QByteArray DovrauiRecord_Encode(const LOGFONTW& r)
{
    using namespace DovrauiRecords_detail;
    QByteArray b = Block(kLOGFONTWSize);
    Writer w = WriterOf(b);
    PutFont(w, r);
    return b;
}

QByteArray DovrauiRecord_Encode(const LOGFONTcrx& r)
{
    using namespace DovrauiRecords_detail;
    QByteArray b = Block(kLOGFONTcrxSize);
    Writer w = WriterOf(b);
    PutFont(w, r.font);
    w.u32(r.crText);
    return b;
}

bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGPEN& out)
{
    using namespace DovrauiRecords_detail;
    // The size must match exactly: a longer block is refused just like a shorter one. The size
    // tells the record kinds apart only by their length, and on failure the caller's record keeps
    // its old content.
    if (!data || size != kLOGPENSize)
        return false;
    Reader rd = ReaderOf(data);
    out = GetPen(rd);
    return true;
}

bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGPENcrx& out)
{
    using namespace DovrauiRecords_detail;
    if (!data || size != kLOGPENcrxSize)
        return false;
    Reader rd = ReaderOf(data);
    LOGPENcrx r;
    r.pen = GetPen(rd);
    r.alpha = rd.i32();
    r.enabled = rd.i32();
    r.reserved = rd.i32();
    out = r;
    return true;
}

bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGBRUSHcrx& out)
{
    using namespace DovrauiRecords_detail;
    if (!data || size != kLOGBRUSHcrxSize)
        return false;
    Reader rd = ReaderOf(data);
    LOGBRUSHcrx r;
    r.lbStyle = rd.u32();
    r.lbColor = rd.u32();
    r.lbHatch = rd.u32();
    r.alpha = rd.i32();
    r.enabled = rd.i32();
    r.reserved = rd.i32();
    out = r;
    return true;
}

bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGFONTW& out)
{
    using namespace DovrauiRecords_detail;
    if (!data || size != kLOGFONTWSize)
        return false;
    Reader rd = ReaderOf(data);
    out = GetFont(rd);
    return true;
}

bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGFONTcrx& out)
{
    using namespace DovrauiRecords_detail;
    if (!data || size != kLOGFONTcrxSize)
        return false;
    Reader rd = ReaderOf(data);
    LOGFONTcrx r;
    r.font = GetFont(rd);
    r.crText = rd.u32();
    out = r;
    return true;
}

QColor COLORREF_ToQColor(COLORREF c, int alpha)
{
    // The clamp matters because QColor treats a component outside 0 to 255 as an invalid colour.
    // An alpha of 300 becomes 255, and -5 becomes 0.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c), std::clamp(alpha, 0, 255));
}

COLORREF COLORREF_FromQColor(const QColor& c)
{
    // A QColor may hold HSV or another model, so it is converted first. Its alpha is lost here, as
    // a COLORREF has no place for it; callers that need it must keep it separately.
    const QColor rgb = c.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

namespace DovrauiRecords_detail {

Qt::PenStyle DashOf(uint32_t style)
{
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    // Solid pens land here together with any style number not listed, so an unknown style still
    // draws a line.
    default: return Qt::SolidLine;
    }
}

QPen PenOf(const LOGPEN& r, int alpha)
{
    QPen pen(COLORREF_ToQColor(r.lopnColor, alpha));
    // Width 0 is kept on purpose: Qt draws it as a line one pixel wide whatever the painter's
    // scale. Negative widths are raised to it.
    pen.setWidth(std::max(0, int(r.lopnWidth.x)));
    pen.setStyle(DashOf(r.lopnStyle));
    // Square ends like the system's pens, so a line ends where it was asked to.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

Qt::BrushStyle HatchOf(uint32_t hatch)
{
    switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    case HS_DIAGCROSS: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

QFont::StyleHint HintOf(uint8_t pitchAndFamily)
{
    // The upper four bits name the family; the lowest two hold the pitch, which LOGFONTW_ToQFont
    // reads by itself. For 0x22 the family part is 0x20 and the pitch part 2.
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN: return QFont::Serif;
    case FF_SWISS: return QFont::SansSerif;
    case FF_MODERN: return QFont::TypeWriter;
    case FF_SCRIPT: return QFont::Cursive;
    case FF_DECORATIVE: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

} // namespace DovrauiRecords_detail

QPen LOGPEN_ToQPen(const LOGPEN& r)
{
    return DovrauiRecords_detail::PenOf(r, 255);
}

int LOGPENcrx_Alpha(const LOGPENcrx& r)
{
    // Only the low byte counts, so 255 is opaque while 256 wraps round to 0 and draws nothing
    // visible. Brushes follow a different rule, in LOGBRUSHcrx_Alpha.
    return r.alpha & 0xFF;
}

QPen LOGPENcrx_ToQPen(const LOGPENcrx& r)
{
    // A disabled pen is dropped before its style or alpha is looked at.
    if (!r.enabled)
        return QPen(Qt::NoPen);
    return DovrauiRecords_detail::PenOf(r.pen, LOGPENcrx_Alpha(r));
}

int LOGBRUSHcrx_Alpha(const LOGBRUSHcrx& r)
{
    // Zero stands for a light tint of 40 here, not for full transparency; a brush that should not
    // fill uses BS_NULL. From 256 up the result is opaque, so 256 gives 255 where the pen rule
    // would give 0. Values from 1 to 255 pass unchanged.
    if (r.alpha == 0)
        return 40;
    if (r.alpha >= 256)
        return 255;
    return r.alpha & 0xFF;
}

QBrush LOGBRUSHcrx_ToQBrush(const LOGBRUSHcrx& r)
{
    if (r.lbStyle == BS_NULL)
        return QBrush(Qt::NoBrush);
    const QColor colour = COLORREF_ToQColor(r.lbColor, LOGBRUSHcrx_Alpha(r));
    // The hatch number has a meaning for this style only; other styles fill solid.
    if (r.lbStyle == BS_HATCHED)
        return QBrush(colour, DovrauiRecords_detail::HatchOf(r.lbHatch));
    return QBrush(colour, Qt::SolidPattern);
}

QFont LOGFONTW_ToQFont(const LOGFONTW& lf)
{
    using namespace DovrauiRecords_detail;
    QFont font;
    const QString face = LOGFONTW_FaceName(lf);
    const QFont::StyleHint hint = HintOf(lf.lfPitchAndFamily);
    // A named face wins. Without one, a known family is left to the style hint below, and only
    // when there is no hint either is a general sans-serif family requested.
    if (!face.isEmpty())
        font.setFamilies({face});
    else if (hint == QFont::AnyStyle)
        font.setFamilies({QStringLiteral("Sans Serif")});
    font.setStyleHint(hint);
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)
        font.setFixedPitch(true);

    // A weight of 0 or less means none was given and becomes normal; the upper limit is the
    // largest weight QFont accepts.
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<int32_t>(lf.lfWeight, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (lf.lfQuality == ANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::PreferAntialias);

    // INT_MIN has no positive counterpart; anything beyond a few thousand pixels is nonsense anyway.
    const int32_t h = std::clamp<int32_t>(lf.lfHeight, -10000, 10000);
    // A negative height is already the em size, which is what setPixelSize takes: -16 gives 16
    // pixels.
    if (h < 0) {
        font.setPixelSize(-h);
    } else if (h > 0) {
        // Cell height: scale the em so that ascent + descent of the face found matches.
        font.setPixelSize(h);
        // Measures a trial font at h pixels, then scales. If h is 20 and the cell measures 24, the
        // em becomes 20 * 20 / 24 = 16.7, rounded to 17. Face, weight and italics must be set
        // before this point, because the metrics depend on them. The clamp above also keeps h * h
        // within 32 bits.
        const QFontMetricsF fm(font);
        const qreal cell = fm.ascent() + fm.descent();
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(h * h / cell))));
    } else {
        font.setPixelSize(12);
    }
    return font;
}

LOGFONTW LOGFONTW_FromQFont(const QFont& font, int dpi)
{
    LOGFONTW lf;
    int px = font.pixelSize();
    // QFont reports -1 pixels when its size was set in points, so the size is worked out from the
    // resolution: 9 points at 96 dpi are 9 * 96 / 72 = 12 pixels.
    if (px <= 0)
        px = int(std::lround(font.pointSizeF() * dpi / 72.0));
    // Stored as a negative em size, so LOGFONTW_ToQFont takes it back without measuring. At least
    // 1 is kept, since a height of 0 would come back as the 12-pixel default.
    lf.lfHeight = -std::max(1, px);
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    // Only the pitch is recorded; the font's style hint is not, so a font read back relies on its
    // face name.
    lf.lfPitchAndFamily = font.fixedPitch() ? FIXED_PITCH : VARIABLE_PITCH;
    const QStringList families = font.families();
    LOGFONTW_SetFaceName(lf, families.isEmpty() ? font.family() : families.first());
    return lf;
}

namespace DovrauiRecords_detail {

// Shared by the public overloads below: the type of the output picks the Decode function, while
// kind serves only the error text. Type, null state and size are all checked before the blob is
// touched, and a mismatch is recorded as the last error, with the output left unchanged.
template <class R>
bool FromData(const DovraData& value, R& out, int size, const char* kind)
{
    if (value.c_type() != DovraType_Blob || value.IsNull() || value.c_size() != size) {
        return Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("DovrauiRecord_FromData"))
            .Message("The stored %s record is not readable", kind)
            .Advice("Expected a %d-byte block of type %d; found type %d with %lld bytes", size,
                    int(DovraType_Blob), value.c_type(), static_cast<long long>(value.c_size()))
            .SetLast();
    }
    return DovrauiRecord_Decode(value.c_vBlob(), value.c_size(), out);
}

template <class R>
DovraData ToData(const R& r)
{
    // The type is given explicitly because FromData accepts nothing but a blob.
    return DovraData(DovrauiRecord_Encode(r), int(DovraType_Blob));
}

} // namespace DovrauiRecords_detail

// In each of these overloads the size must be the one its Decode function tests; with another
// constant no block could pass both checks.
bool DovrauiRecord_FromData(const DovraData& value, LOGPEN& out)
{
    return DovrauiRecords_detail::FromData(value, out, kLOGPENSize, "pen");
}

bool DovrauiRecord_FromData(const DovraData& value, LOGPENcrx& out)
{
    return DovrauiRecords_detail::FromData(value, out, kLOGPENcrxSize, "pen with transparency");
}

bool DovrauiRecord_FromData(const DovraData& value, LOGBRUSHcrx& out)
{
    return DovrauiRecords_detail::FromData(value, out, kLOGBRUSHcrxSize, "brush");
}

bool DovrauiRecord_FromData(const DovraData& value, LOGFONTW& out)
{
    return DovrauiRecords_detail::FromData(value, out, kLOGFONTWSize, "font");
}

bool DovrauiRecord_FromData(const DovraData& value, LOGFONTcrx& out)
{
    return DovrauiRecords_detail::FromData(value, out, kLOGFONTcrxSize, "font with colour");
}

DovraData DovrauiRecord_ToData(const LOGPEN& r) { return DovrauiRecords_detail::ToData(r); }
DovraData DovrauiRecord_ToData(const LOGPENcrx& r) { return DovrauiRecords_detail::ToData(r); }
DovraData DovrauiRecord_ToData(const LOGBRUSHcrx& r) { return DovrauiRecords_detail::ToData(r); }
DovraData DovrauiRecord_ToData(const LOGFONTW& r) { return DovrauiRecords_detail::ToData(r); }
DovraData DovrauiRecord_ToData(const LOGFONTcrx& r) { return DovrauiRecords_detail::ToData(r); }
