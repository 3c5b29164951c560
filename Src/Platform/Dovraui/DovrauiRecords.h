#pragma once
// Pen, brush and font records as chart elements keep them in the data tree and on
// the clipboard. They are a stored format: fixed-width fields, little-endian,
// no padding, sizes asserted below (Linux `long` is 8 bytes and `wchar_t` 4, so
// neither appears here). Decoding checks the exact size and always terminates
// the face name; records of another size are refused, never half-read.
#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <cstdint>

class DovraData;

// 0x00BBGGRR
using COLORREF = uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// Pen styles (the dash styles the charts draw).
inline constexpr uint32_t PS_SOLID = 0;
inline constexpr uint32_t PS_DASH = 1;
inline constexpr uint32_t PS_DOT = 2;
inline constexpr uint32_t PS_DASHDOT = 3;
inline constexpr uint32_t PS_DASHDOTDOT = 4;
inline constexpr uint32_t PS_NULL = 5;

// Brush styles and hatches.
inline constexpr uint32_t BS_SOLID = 0;
inline constexpr uint32_t BS_NULL = 1;
inline constexpr uint32_t BS_HATCHED = 2;
inline constexpr uint32_t HS_HORIZONTAL = 0;
inline constexpr uint32_t HS_VERTICAL = 1;
inline constexpr uint32_t HS_FDIAGONAL = 2;   // top-left to bottom-right
inline constexpr uint32_t HS_BDIAGONAL = 3;   // bottom-left to top-right
inline constexpr uint32_t HS_CROSS = 4;
inline constexpr uint32_t HS_DIAGCROSS = 5;

// Font weights, qualities, pitch and family.
inline constexpr int32_t FW_DONTCARE = 0;
inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;
inline constexpr uint8_t OUT_TT_ONLY_PRECIS = 7;
inline constexpr uint8_t NONANTIALIASED_QUALITY = 3;
inline constexpr uint8_t ANTIALIASED_QUALITY = 4;
inline constexpr uint8_t FIXED_PITCH = 1;
inline constexpr uint8_t VARIABLE_PITCH = 2;
inline constexpr uint8_t FF_ROMAN = 0x10;
inline constexpr uint8_t FF_SWISS = 0x20;
inline constexpr uint8_t FF_MODERN = 0x30;
inline constexpr uint8_t FF_SCRIPT = 0x40;
inline constexpr uint8_t FF_DECORATIVE = 0x50;
inline constexpr int LF_FACESIZE = 32;

struct LOGPOINT32 {
    int32_t x = 0;
    int32_t y = 0;
};

// 16 bytes: style, width (x in pixels; y is kept but not drawn), colour.
struct LOGPEN {
    uint32_t lopnStyle = PS_SOLID;
    LOGPOINT32 lopnWidth;
    COLORREF lopnColor = 0;
};

// 28 bytes: a pen with transparency and an on/off switch.
struct LOGPENcrx {
    LOGPEN pen;
    int32_t alpha = 255;    // low 8 bits are the colour's alpha
    int32_t enabled = 1;    // non-zero: drawn
    int32_t reserved = 0;   // kept as stored
};

// 24 bytes.
struct LOGBRUSHcrx {
    uint32_t lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    uint32_t lbHatch = 0;
    int32_t alpha = 0;      // 0 means 40; 256 and above mean 255
    int32_t enabled = 0;    // non-zero: the area is filled
    int32_t reserved = 0;   // kept as stored
};

// 92 bytes; face name in UTF-16, at most 31 characters plus the terminator.
struct LOGFONTW {
    int32_t lfHeight = 0;       // < 0: character (em) height in pixels; > 0: cell height
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = FW_NORMAL;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[LF_FACESIZE] = {};
};

// 96 bytes: the font and its text colour.
struct LOGFONTcrx {
    LOGFONTW font;
    COLORREF crText = 0;
};

static_assert(sizeof(LOGPOINT32) == 8);
static_assert(sizeof(LOGPEN) == 16);
static_assert(sizeof(LOGPENcrx) == 28);
static_assert(sizeof(LOGBRUSHcrx) == 24);
static_assert(sizeof(LOGFONTW) == 92);
static_assert(sizeof(LOGFONTcrx) == 96);

inline constexpr int kLOGPENSize = 16;
inline constexpr int kLOGPENcrxSize = 28;
inline constexpr int kLOGBRUSHcrxSize = 24;
inline constexpr int kLOGFONTWSize = 92;
inline constexpr int kLOGFONTcrxSize = 96;

// Data-tree type code of a fixed-size byte block.
inline constexpr int kDovraBlobType = 32;

// Builders for defaults.
LOGPEN MakeLOGPEN(uint32_t style, int width, COLORREF colour);
LOGPENcrx MakeLOGPENcrx(uint32_t style, int width, COLORREF colour, int alpha = 255, int enabled = 1);
LOGBRUSHcrx MakeLOGBRUSHcrx(uint32_t style, COLORREF colour, uint32_t hatch = 0, int alpha = 0, int enabled = 1);
// Output precision 7 and variable pitch, the usual stored defaults; every other byte 0.
LOGFONTW MakeLOGFONTW(int height, int weight, const QString& face);
LOGFONTcrx MakeLOGFONTcrx(int height, int weight, const QString& face, COLORREF text);

// Face name up to the first terminator (or all 32 characters).
QString LOGFONTW_FaceName(const LOGFONTW& lf);
// Stores at most 31 characters and zero-fills the rest.
void LOGFONTW_SetFaceName(LOGFONTW& lf, const QString& face);

// Byte form. Decoding refuses any size but the record's own and leaves `out` untouched then.
QByteArray DovrauiRecord_Encode(const LOGPEN& r);
QByteArray DovrauiRecord_Encode(const LOGPENcrx& r);
QByteArray DovrauiRecord_Encode(const LOGBRUSHcrx& r);
QByteArray DovrauiRecord_Encode(const LOGFONTW& r);
QByteArray DovrauiRecord_Encode(const LOGFONTcrx& r);
bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGPEN& out);
bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGPENcrx& out);
bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGBRUSHcrx& out);
bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGFONTW& out);
bool DovrauiRecord_Decode(const void* data, qsizetype size, LOGFONTcrx& out);
template <class R>
bool DovrauiRecord_Decode(const QByteArray& bytes, R& out)
{
    return DovrauiRecord_Decode(bytes.constData(), bytes.size(), out);
}

// Colour conversions.
QColor COLORREF_ToQColor(COLORREF c, int alpha = 255);
COLORREF COLORREF_FromQColor(const QColor& c);

// Qt forms of the records.
// Pen: width from the record (0 stays Qt's one-pixel cosmetic pen), style 0..4 as
// the dash style, PS_NULL as no pen, any other style solid; opaque colour.
QPen LOGPEN_ToQPen(const LOGPEN& r);
// Alpha of a pen record as drawn: the low 8 bits.
int LOGPENcrx_Alpha(const LOGPENcrx& r);
// As above with the alpha's low 8 bits; a disabled record gives Qt::NoPen.
QPen LOGPENcrx_ToQPen(const LOGPENcrx& r);
// Alpha of a brush record as drawn: 0 -> 40, >= 256 -> 255, else the low 8 bits.
int LOGBRUSHcrx_Alpha(const LOGBRUSHcrx& r);
// Solid, hatched or null brush in the record's colour and alpha. The on/off switch
// is the caller's to test (LOGBRUSHcrx::enabled): painters differ in whether they read it.
QBrush LOGBRUSHcrx_ToQBrush(const LOGBRUSHcrx& r);
// Negative height -> pixel size; positive height -> cell height (ascent + descent)
// in pixels; 0 -> 12 pixels. Weight, italic, underline, strike-out, face (a missing
// face falls back through fontconfig, guided by the pitch and family byte).
// Escapement and width are not applied: rotated text is drawn by turning the
// painter, and the charts never stretch their fonts.
QFont LOGFONTW_ToQFont(const LOGFONTW& lf);
// Height as a negative pixel size; point sizes are mapped at dpi.
LOGFONTW LOGFONTW_FromQFont(const QFont& font, int dpi = 96);

// Checked reading from a data-tree value: type 32 and the record's exact size.
// On failure `out` is untouched, the reason is recorded as the thread's last
// error event and false is returned.
bool DovrauiRecord_FromData(const DovraData& value, LOGPEN& out);
bool DovrauiRecord_FromData(const DovraData& value, LOGPENcrx& out);
bool DovrauiRecord_FromData(const DovraData& value, LOGBRUSHcrx& out);
bool DovrauiRecord_FromData(const DovraData& value, LOGFONTW& out);
bool DovrauiRecord_FromData(const DovraData& value, LOGFONTcrx& out);
// A type-32 value holding the record.
DovraData DovrauiRecord_ToData(const LOGPEN& r);
DovraData DovrauiRecord_ToData(const LOGPENcrx& r);
DovraData DovrauiRecord_ToData(const LOGBRUSHcrx& r);
DovraData DovrauiRecord_ToData(const LOGFONTW& r);
DovraData DovrauiRecord_ToData(const LOGFONTcrx& r);
