// Stored pen, brush and font records: byte layout, checked decoding, Qt forms.
#include "DovrauiRecords.h"
#include "DovraField.h"
#include "Qelpevent.h"
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace RecordsTest_detail {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Neighbouring fields mostly hold different values, so that two fields swapped in the encoder or
// decoder show up as wrong bytes. The negative height covers sign handling, and 900 needs two
// bytes.
LOGFONTcrx SampleFont()
{
    LOGFONTcrx r;
    r.font.lfHeight = -11;
    r.font.lfWidth = 0;
    r.font.lfEscapement = 900;
    r.font.lfOrientation = 0;
    r.font.lfWeight = 700;
    r.font.lfItalic = 1;
    r.font.lfUnderline = 0;
    r.font.lfStrikeOut = 1;
    r.font.lfCharSet = 1;
    r.font.lfOutPrecision = 7;
    r.font.lfClipPrecision = 0;
    r.font.lfQuality = 4;
    r.font.lfPitchAndFamily = 0x22;
    LOGFONTW_SetFaceName(r.font, QStringLiteral("Arial"));
    r.crText = 0x000000FF;
    return r;
}

// The sample font's 96 bytes, written out field by field.
QByteArray SampleFontBytes()
{
    // Five 32-bit little-endian integers come first (20 bytes), then eight single-byte fields,
    // then the face name as UTF-16. For example -11 is f5ffffff, 900 is 0x384 and so 84030000, and
    // 700 is 0x2BC and so bc020000.
    QByteArray b = Hex("f5ffffff" "00000000" "84030000" "00000000" "bc020000"
                       "0100010107000422"
                       "41007200690061006c00");
    // The name field is 32 units of 2 bytes, 64 in all. "Arial" uses 10 of them, and 54 zeros fill
    // the rest, so the colour starts at byte 92.
    b.append(QByteArray(64 - 10, '\0'));
    b.append(Hex("ff000000"));
    return b;
}

} // namespace RecordsTest_detail

TEST(DovrauiRecords, ColorRefPacksRedLowest)
{
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), 0x00332211u);
    EXPECT_EQ(GetRValue(0x00332211u), 0x11);
    EXPECT_EQ(GetGValue(0x00332211u), 0x22);
    EXPECT_EQ(GetBValue(0x00332211u), 0x33);
    const QColor c = COLORREF_ToQColor(0x00332211u, 128);
    EXPECT_EQ(c.red(), 0x11);
    EXPECT_EQ(c.green(), 0x22);
    EXPECT_EQ(c.blue(), 0x33);
    EXPECT_EQ(c.alpha(), 128);
    // The QColor here is opaque, yet the top byte of the packed value is zero: alpha does not
    // travel in a COLORREF and has to be passed separately, as in the call above.
    EXPECT_EQ(COLORREF_FromQColor(QColor(0x11, 0x22, 0x33)), 0x00332211u);
}

TEST(DovrauiRecords, EncodeWritesLittleEndianFieldsInOrder)
{
    using namespace RecordsTest_detail;
    LOGPEN pen;
    pen.lopnStyle = 2;
    pen.lopnWidth = {3, 1};
    pen.lopnColor = 0x00112233;
    // Each field takes four bytes, lowest byte first, so the colour 0x00112233 ends the record as
    // 33 22 11 00.
    EXPECT_EQ(DovrauiRecord_Encode(pen).toHex(), QByteArray("02000000030000000100000033221100"));

    LOGPENcrx penx;
    penx.pen = pen;
    penx.alpha = 128;
    penx.enabled = 1;
    penx.reserved = 7;
    // The extended pen is the plain pen's 16 bytes followed by three more integers, 28 bytes in
    // total. The reserved value is written as it stands, not forced to zero.
    EXPECT_EQ(DovrauiRecord_Encode(penx).toHex(),
              QByteArray("02000000030000000100000033221100" "80000000" "01000000" "07000000"));

    // An alpha of 300 (0x12c) lies outside 0 to 255 and is still stored unchanged. Limiting it
    // belongs to the conversion for drawing, so encoding loses nothing.
    const LOGBRUSHcrx brush = {2, 0x0000FF00, 4, 300, 1, -1};
    EXPECT_EQ(DovrauiRecord_Encode(brush).toHex(),
              QByteArray("02000000" "00ff0000" "04000000" "2c010000" "01000000" "ffffffff"));

    EXPECT_EQ(DovrauiRecord_Encode(SampleFont()), SampleFontBytes());
    // Without the text colour the font record is the same bytes cut at 92.
    EXPECT_EQ(DovrauiRecord_Encode(SampleFont().font), SampleFontBytes().left(92));
}

TEST(DovrauiRecords, DecodeReadsTheSameLayout)
{
    using namespace RecordsTest_detail;
    LOGBRUSHcrx brush;
    ASSERT_TRUE(DovrauiRecord_Decode(Hex("02000000" "00ff0000" "04000000" "2c010000" "01000000" "ffffffff"), brush));
    EXPECT_EQ(brush.lbStyle, 2u);
    EXPECT_EQ(brush.lbColor, 0x0000FF00u);
    EXPECT_EQ(brush.lbHatch, 4u);
    EXPECT_EQ(brush.alpha, 300);
    EXPECT_EQ(brush.enabled, 1);
    EXPECT_EQ(brush.reserved, -1);

    LOGPENcrx penx;
    // feffffff has to come back as -2, so the width is read as a signed integer. It is the
    // conversion to a QPen that deals with negative widths.
    ASSERT_TRUE(DovrauiRecord_Decode(Hex("04000000" "feffffff" "05000000" "ffffff00" "ff000000" "00000000" "2a000000"), penx));
    EXPECT_EQ(penx.pen.lopnStyle, 4u);
    EXPECT_EQ(penx.pen.lopnWidth.x, -2);
    EXPECT_EQ(penx.pen.lopnWidth.y, 5);
    EXPECT_EQ(penx.pen.lopnColor, 0x00FFFFFFu);
    EXPECT_EQ(penx.alpha, 255);
    EXPECT_EQ(penx.enabled, 0);
    EXPECT_EQ(penx.reserved, 42);

    LOGFONTcrx font;
    ASSERT_TRUE(DovrauiRecord_Decode(SampleFontBytes(), font));
    EXPECT_EQ(font.font.lfHeight, -11);
    EXPECT_EQ(font.font.lfEscapement, 900);
    EXPECT_EQ(font.font.lfWeight, 700);
    EXPECT_EQ(font.font.lfItalic, 1);
    EXPECT_EQ(font.font.lfUnderline, 0);
    EXPECT_EQ(font.font.lfStrikeOut, 1);
    EXPECT_EQ(font.font.lfCharSet, 1);
    EXPECT_EQ(font.font.lfOutPrecision, 7);
    EXPECT_EQ(font.font.lfQuality, 4);
    EXPECT_EQ(font.font.lfPitchAndFamily, 0x22);
    EXPECT_EQ(LOGFONTW_FaceName(font.font), QStringLiteral("Arial"));
    EXPECT_EQ(font.crText, 0x000000FFu);
}

TEST(DovrauiRecords, DecodeRefusesAnyOtherSizeAndKeepsTheTarget)
{
    // One row gives a byte count and, for each of the five record kinds, whether a block of that
    // size is accepted. Each kind takes exactly one size (16, 28, 24, 92 or 96), and the sizes
    // around them show that neither a shorter nor a longer block passes.
    struct Case {
        int size;
        bool pen, penx, brush, fontw, fontx;
    };
    const Case cases[] = {
        {0, false, false, false, false, false},   {15, false, false, false, false, false},
        {16, true, false, false, false, false},   {17, false, false, false, false, false},
        {24, false, false, true, false, false},   {28, false, true, false, false, false},
        {91, false, false, false, false, false},  {92, false, false, false, true, false},
        {96, false, false, false, false, true},   {97, false, false, false, false, false},
        {200, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Filling with 1 rather than 0 makes a decoded 32-bit field read 0x01010101, which cannot
        // be mistaken for a default or for one of the starting values below.
        const QByteArray bytes(c.size, '\x01');
        // The targets are rebuilt for each size with recognisable values. If a refused decode
        // wrote even part of its record before giving up, the checks further down could find those
        // values changed.
        LOGPEN pen = MakeLOGPEN(PS_DOT, 9, 0x123456);
        LOGPENcrx penx = MakeLOGPENcrx(PS_DASH, 8, 0x654321, 77, 1);
        LOGBRUSHcrx brush = MakeLOGBRUSHcrx(BS_HATCHED, 0xABCDEF, HS_CROSS, 99, 1);
        LOGFONTW fontw = MakeLOGFONTW(-13, 400, QStringLiteral("Keep"));
        LOGFONTcrx fontx = MakeLOGFONTcrx(-14, 700, QStringLiteral("Keep"), 0x0000FF);
        EXPECT_EQ(DovrauiRecord_Decode(bytes, pen), c.pen);
        EXPECT_EQ(DovrauiRecord_Decode(bytes, penx), c.penx);
        EXPECT_EQ(DovrauiRecord_Decode(bytes, brush), c.brush);
        EXPECT_EQ(DovrauiRecord_Decode(bytes, fontw), c.fontw);
        EXPECT_EQ(DovrauiRecord_Decode(bytes, fontx), c.fontx);
        if (!c.pen) {
            EXPECT_EQ(pen.lopnStyle, PS_DOT);
            EXPECT_EQ(pen.lopnWidth.x, 9);
        } else {
            EXPECT_EQ(pen.lopnStyle, 0x01010101u);
        }
        if (!c.penx) {
            EXPECT_EQ(penx.alpha, 77);
        }
        if (!c.brush) {
            EXPECT_EQ(brush.lbColor, 0xABCDEFu);
        }
        if (!c.fontw) {
            EXPECT_EQ(fontw.lfHeight, -13);
        }
        if (!c.fontx) {
            EXPECT_EQ(fontx.font.lfHeight, -14);
            EXPECT_EQ(fontx.crText, 0x0000FFu);
        }
    }
    LOGPEN pen;
    // The size is right for a pen here, so the null pointer alone has to cause the refusal.
    EXPECT_FALSE(DovrauiRecord_Decode(nullptr, 16, pen));
}

TEST(DovrauiRecords, FaceNameIsAlwaysTerminated)
{
    using namespace RecordsTest_detail;
    // 32 face characters with no terminator in the stored bytes.
    QByteArray bytes = SampleFontBytes();
    // The name starts at byte 28, after 20 bytes of integers and 8 single bytes. Each letter is a
    // low byte followed by a zero high byte. The letters run A to Z and then A to F, filling all
    // 32 units.
    for (int i = 0; i < 32; ++i) {
        bytes[28 + 2 * i] = char('A' + i % 26);
        bytes[28 + 2 * i + 1] = 0;
    }
    LOGFONTcrx font;
    ASSERT_TRUE(DovrauiRecord_Decode(bytes, font));
    // The decoder gives up the last stored unit for the terminator, so the final F is lost and 31
    // letters remain.
    EXPECT_EQ(font.font.lfFaceName[31], u'\0');
    EXPECT_EQ(LOGFONTW_FaceName(font.font), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"));
    EXPECT_EQ(font.crText, 0x000000FFu);   // the colour after the name is still read

    LOGFONTW lf;
    // 40 characters do not fit: 31 are kept and the 32nd unit holds the terminator.
    LOGFONTW_SetFaceName(lf, QString(40, QLatin1Char('x')));
    EXPECT_EQ(LOGFONTW_FaceName(lf).size(), 31);
    EXPECT_EQ(lf.lfFaceName[31], u'\0');

    // A long name first, then a short one: nothing of the first is left behind.
    LOGFONTW_SetFaceName(lf, QStringLiteral("Ab"));
    EXPECT_EQ(LOGFONTW_FaceName(lf), QStringLiteral("Ab"));
    // The whole array is part of the encoded record, not just the text up to the terminator.
    // Leftover letters would make two records with the same face name differ in their bytes.
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(lf.lfFaceName[i], u'\0') << i;

    // A cut never leaves half of a surrogate pair.
    QString withPair = QString(30, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9D\x84\x9E");   // U+1D11E
    // The string is 30 letters plus a pair, 32 units in all. A plain cut at 31 would keep the
    // first half of the pair, so the cut has to move back to 30.
    LOGFONTW_SetFaceName(lf, withPair);
    EXPECT_EQ(LOGFONTW_FaceName(lf), QString(30, QLatin1Char('y')));
}

TEST(DovrauiRecords, BuildersFillTheUsualDefaults)
{
    const LOGFONTcrx f = MakeLOGFONTcrx(12, 400, QStringLiteral("Arial"), 0x00FF00);
    EXPECT_EQ(f.font.lfHeight, 12);
    EXPECT_EQ(f.font.lfWeight, 400);
    EXPECT_EQ(f.font.lfOutPrecision, 7);
    EXPECT_EQ(f.font.lfPitchAndFamily, 2);
    EXPECT_EQ(f.font.lfItalic + f.font.lfUnderline + f.font.lfStrikeOut + f.font.lfCharSet + f.font.lfQuality, 0);
    EXPECT_EQ(f.crText, 0x00FF00u);
    // Default brush of a pane: solid, green, alpha 40, filled.
    const LOGBRUSHcrx b = MakeLOGBRUSHcrx(BS_SOLID, 0x00FF00, 0, 40, 1);
    EXPECT_EQ(DovrauiRecord_Encode(b).toHex(), QByteArray("00000000" "00ff0000" "00000000" "28000000" "01000000" "00000000"));
}

TEST(DovrauiRecords, FromDataChecksTypeAndExactSize)
{
    using namespace RecordsTest_detail;
    // The event outlives the call that raised it. Clearing it first makes the null check below
    // speak for this decode alone.
    ClearQelpevent();
    LOGFONTcrx font;
    ASSERT_TRUE(DovrauiRecord_FromData(DovraData(SampleFontBytes(), 32), font));
    EXPECT_EQ(font.font.lfHeight, -11);
    EXPECT_EQ(GetQelpevent(), nullptr);

    struct Case {
        const char* what;
        DovraData value;
    };
    // The first row has the correct 96 bytes, so only its type code can be refused. The short
    // block is 92 bytes, a valid size for the font record without colour, and must still not pass
    // as this one. The last row has the right type but is null.
    const Case bad[] = {
        {"bar-record type", DovraData(SampleFontBytes(), 34)},
        {"short block", DovraData(SampleFontBytes().left(92), 32)},
        {"long block", DovraData(SampleFontBytes() + QByteArray(1, '\0'), 32)},
        {"text", DovraData(QStringLiteral("Arial"))},
        {"number", DovraData(5)},
        {"empty", DovraData()},
        {"null blob", DovraData::Null(32)},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, since an event left by the row before would satisfy the checks
        // below even if this call reported nothing.
        ClearQelpevent();
        LOGFONTcrx keep = MakeLOGFONTcrx(-20, 400, QStringLiteral("Keep"), 0x123456);
        EXPECT_FALSE(DovrauiRecord_FromData(c.value, keep));
        EXPECT_EQ(keep.font.lfHeight, -20);
        EXPECT_EQ(keep.crText, 0x123456u);
        ASSERT_NE(GetQelpevent(), nullptr);
        EXPECT_EQ(GetQelpevent()->GetModule(), QStringLiteral("DovrauiRecord_FromData"));
        // The message has to name the kind of record that was expected, so that a report can be
        // told apart from one about a pen or brush.
        EXPECT_TRUE(GetQelpevent()->GetMessage().contains(QStringLiteral("font")));
    }
    ClearQelpevent();
}

TEST(DovrauiRecords, ToDataRoundTripsEveryRecord)
{
    const LOGPEN pen = MakeLOGPEN(PS_DASHDOT, 2, 0x0080FF);
    const DovraData penData = DovrauiRecord_ToData(pen);
    EXPECT_EQ(penData.c_type(), 32);
    EXPECT_EQ(penData.c_size(), 16);
    LOGPEN penBack;
    ASSERT_TRUE(DovrauiRecord_FromData(penData, penBack));
    EXPECT_EQ(penBack.lopnStyle, PS_DASHDOT);
    EXPECT_EQ(penBack.lopnWidth.x, 2);
    EXPECT_EQ(penBack.lopnColor, 0x0080FFu);

    const LOGPENcrx penx = MakeLOGPENcrx(PS_DOT, 3, 0x112233, 90, 0);
    LOGPENcrx penxBack;
    ASSERT_TRUE(DovrauiRecord_FromData(DovrauiRecord_ToData(penx), penxBack));
    // Comparing the encoded forms covers all fields at once, including the enabled value of 0, and
    // needs no equality operator on the record.
    EXPECT_EQ(DovrauiRecord_Encode(penxBack), DovrauiRecord_Encode(penx));

    const LOGBRUSHcrx brush = MakeLOGBRUSHcrx(BS_HATCHED, 0x445566, HS_BDIAGONAL, 256, 1);
    LOGBRUSHcrx brushBack;
    ASSERT_TRUE(DovrauiRecord_FromData(DovrauiRecord_ToData(brush), brushBack));
    EXPECT_EQ(DovrauiRecord_Encode(brushBack), DovrauiRecord_Encode(brush));

    const LOGFONTW fontw = MakeLOGFONTW(-16, 300, QStringLiteral("DejaVu Serif"));
    LOGFONTW fontwBack;
    const DovraData fontwData = DovrauiRecord_ToData(fontw);
    EXPECT_EQ(fontwData.c_size(), 92);
    ASSERT_TRUE(DovrauiRecord_FromData(fontwData, fontwBack));
    EXPECT_EQ(LOGFONTW_FaceName(fontwBack), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(fontwBack.lfWeight, 300);

    // A pen record is not a brush record even though both are blobs.
    LOGBRUSHcrx notBrush;
    // Both are blobs of type 32, so the size decides: the pen has 16 bytes and the brush needs 24.
    EXPECT_FALSE(DovrauiRecord_FromData(penData, notBrush));
    ClearQelpevent();
}

TEST(DovrauiRecords, PenConversion)
{
    struct Case {
        uint32_t style;
        Qt::PenStyle expected;
    };
    // The last two rows are styles outside the known set. They fall back to a solid line instead
    // of making the pen vanish.
    const Case cases[] = {{PS_SOLID, Qt::SolidLine},     {PS_DASH, Qt::DashLine},
                          {PS_DOT, Qt::DotLine},         {PS_DASHDOT, Qt::DashDotLine},
                          {PS_DASHDOTDOT, Qt::DashDotDotLine}, {PS_NULL, Qt::NoPen},
                          {6, Qt::SolidLine},            {0xFFFFFFFF, Qt::SolidLine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const QPen pen = LOGPEN_ToQPen(MakeLOGPEN(c.style, 3, 0x00FF0000));   // blue
        EXPECT_EQ(pen.style(), c.expected);
        EXPECT_EQ(pen.width(), 3);
        EXPECT_EQ(pen.color(), QColor(0, 0, 255, 255));
    }
    // A negative width becomes 0, which Qt draws as a line one pixel wide at any scale.
    EXPECT_EQ(LOGPEN_ToQPen(MakeLOGPEN(PS_SOLID, -4, 0)).width(), 0);

    const QPen translucent = LOGPENcrx_ToQPen(MakeLOGPENcrx(PS_DASH, 2, 0x000000FF, 0x1C0, 1));
    EXPECT_EQ(translucent.color(), QColor(255, 0, 0, 0xC0));   // low 8 bits of 0x1C0
    EXPECT_EQ(translucent.style(), Qt::DashLine);
    // For pens the conversion itself honours the enabled field: with 0 there, a solid style still
    // gives a pen that draws nothing. The brush conversion leaves that decision to its caller.
    EXPECT_EQ(LOGPENcrx_ToQPen(MakeLOGPENcrx(PS_SOLID, 2, 0x000000FF, 255, 0)).style(), Qt::NoPen);
}

TEST(DovrauiRecords, BrushAlphaRules)
{
    struct Case {
        int stored;
        int drawn;
    };
    // Zero stands for the default of 40, values from 1 to 255 are used as they are, and anything
    // above or below that range becomes opaque. This differs from the pen, which keeps the low 8
    // bits: 256 would give 0 there but gives 255 here.
    const Case cases[] = {{0, 40}, {1, 1}, {40, 40}, {255, 255}, {256, 255}, {1000, 255}, {-1, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const LOGBRUSHcrx r = MakeLOGBRUSHcrx(BS_SOLID, 0x0000FF00, 0, c.stored, 1);
        EXPECT_EQ(LOGBRUSHcrx_Alpha(r), c.drawn);
        const QBrush b = LOGBRUSHcrx_ToQBrush(r);
        EXPECT_EQ(b.style(), Qt::SolidPattern);
        EXPECT_EQ(b.color(), QColor(0, 255, 0, c.drawn));
    }
    // The null style wins over the alpha rule, so a stored 0 does not turn it into a faint fill.
    EXPECT_EQ(LOGBRUSHcrx_ToQBrush(MakeLOGBRUSHcrx(BS_NULL, 0, 0, 0, 1)).style(), Qt::NoBrush);
    // The switch is the caller's: a disabled record still describes its brush.
    EXPECT_EQ(LOGBRUSHcrx_ToQBrush(MakeLOGBRUSHcrx(BS_SOLID, 0xFF, 0, 0, 0)).style(), Qt::SolidPattern);

    struct Hatch {
        uint32_t hatch;
        Qt::BrushStyle style;
    };
    // An unknown hatch such as 99 becomes a solid fill, so the area stays visible.
    const Hatch hatches[] = {{HS_HORIZONTAL, Qt::HorPattern}, {HS_VERTICAL, Qt::VerPattern},
                             {HS_CROSS, Qt::CrossPattern},    {HS_DIAGCROSS, Qt::DiagCrossPattern},
                             {99, Qt::SolidPattern}};
    for (const Hatch& h : hatches)
        EXPECT_EQ(LOGBRUSHcrx_ToQBrush(MakeLOGBRUSHcrx(BS_HATCHED, 0, h.hatch, 255, 1)).style(), h.style) << h.hatch;
}

TEST(DovrauiRecords, DiagonalHatchesRunTheRightWay)
{
    // HS_FDIAGONAL runs from top-left to bottom-right: along a hatch line x and y grow together.
    struct Case {
        uint32_t hatch;
        int dx;   // step in x for a step of +1 in y along one line
    };
    // Checked on painted pixels rather than on the Qt style value, because the diagonal pattern
    // names are easy to mix up between the two systems.
    const Case cases[] = {{HS_FDIAGONAL, +1}, {HS_BDIAGONAL, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hatch);
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&img);
            p.fillRect(img.rect(), LOGBRUSHcrx_ToQBrush(MakeLOGBRUSHcrx(BS_HATCHED, 0, c.hatch, 255, 1)));
        }
        int along = 0, across = 0;
        // The margin of 4 keeps the neighbours at x - 1, x + 1 and y + 1 inside the 32-pixel
        // image.
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 28; ++x) {
                if (qGray(img.pixel(x, y)) > 128)
                    continue;
                // With dx = +1, a dark pixel at (10, 10) counts as along when (11, 11) is dark
                // too, and as across when (9, 11) is.
                if (qGray(img.pixel(x + c.dx, y + 1)) < 128)
                    ++along;
                if (qGray(img.pixel(x - c.dx, y + 1)) < 128)
                    ++across;
            }
        // The lower bound shows that lines were really painted. On a blank image the zero check
        // for the other direction would pass by itself.
        EXPECT_GT(along, 20);
        EXPECT_EQ(across, 0);
    }
}

TEST(DovrauiRecords, FontConversion)
{
    LOGFONTW lf = MakeLOGFONTW(-16, 700, QStringLiteral("Arial"));
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    QFont font = LOGFONTW_ToQFont(lf);
    // A negative height gives the em size directly, so -16 is 16 pixels with no font metrics
    // involved.
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_TRUE(font.strikeOut());
    // "Arial" is not installed: fontconfig gives an installed face instead.
    const QString resolved = QFontInfo(font).family();
    EXPECT_TRUE(QFontDatabase::families().contains(resolved)) << resolved.toStdString();
    EXPECT_TRUE(QFontInfo(font).bold());

    struct Weight {
        int stored;
        int qt;
    };
    // Zero and negative weights mean normal, 400. Values in range pass through, and 5000 is held
    // at 1000, the highest weight Qt accepts.
    const Weight weights[] = {{0, 400}, {-5, 400}, {100, 100}, {300, 300}, {400, 400}, {900, 900}, {5000, 1000}};
    for (const Weight& w : weights)
        EXPECT_EQ(LOGFONTW_ToQFont(MakeLOGFONTW(-12, w.stored, QString())).weight(), w.qt) << w.stored;

    // A height of 0 asks for the default size, here 12 pixels.
    EXPECT_EQ(LOGFONTW_ToQFont(MakeLOGFONTW(0, 400, QString())).pixelSize(), 12);
    // Nonsense heights stay finite.
    EXPECT_GT(LOGFONTW_ToQFont(MakeLOGFONTW(INT32_MIN, 400, QString())).pixelSize(), 0);
}

TEST(DovrauiRecords, PositiveHeightIsTheCellHeight)
{
    // DejaVu Sans: ascent 1901 + descent 483 = 2384 units of 2048 per em, so a
    // 20-pixel cell is an em of 20 * 2048 / 2384 = 17.2 pixels.
    const QFont font = LOGFONTW_ToQFont(MakeLOGFONTW(20, 400, QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(font.pixelSize(), 17);
    const QFontMetricsF fm(font);
    // The pixel size is a whole number, so the cell is not hit exactly: 17 * 2384 / 2048 is about
    // 19.8. The tolerance of one pixel allows for that rounding.
    EXPECT_NEAR(fm.ascent() + fm.descent(), 20.0, 1.0);
}

TEST(DovrauiRecords, MissingFacesFallBackByFamily)
{
    // A face that is not installed: a fixed-pitch family must still come out fixed-pitch.
    // Measured by the glyphs themselves: Qt's fixedPitch() flag is unreliable for some
    // installed fallbacks (OpenType CFF faces such as Nimbus Mono PS report false).
    const auto isFixed = [](const QFont& f) {
        const QFontMetricsF fm(f);
        // Four of a narrow letter are as wide as four of a wide one only when the face gives both
        // the same advance.
        return fm.horizontalAdvance(QStringLiteral("iiii")) == fm.horizontalAdvance(QStringLiteral("WWWW"));
    };
    LOGFONTW mono = MakeLOGFONTW(-14, 400, QStringLiteral("Courier New"));
    mono.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
    EXPECT_TRUE(isFixed(LOGFONTW_ToQFont(mono)));
    LOGFONTW sans = MakeLOGFONTW(-14, 400, QString());
    // The counter-check: with no face name and the default pitch the result must stay
    // proportional, so the fixed-pitch fallback cannot simply apply to all fonts.
    EXPECT_FALSE(isFixed(LOGFONTW_ToQFont(sans)));
}

TEST(DovrauiRecords, FontBackToRecord)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    LOGFONTW lf = LOGFONTW_FromQFont(font);
    // The height is written negative because a QFont size is an em size. A positive value would be
    // read back as a cell height and give a smaller font.
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(LOGFONTW_FaceName(lf), QStringLiteral("DejaVu Sans"));

    QFont points(QStringLiteral("DejaVu Sans"));
    // A font set in points carries no pixel size, so the resolution passed in decides the height:
    // 12 * 96 / 72 = 16, and at 72 dpi points and pixels are equal.
    points.setPointSize(12);   // 12 pt at 96 dpi = 16 pixels
    EXPECT_EQ(LOGFONTW_FromQFont(points, 96).lfHeight, -16);
    EXPECT_EQ(LOGFONTW_FromQFont(points, 72).lfHeight, -12);
}
