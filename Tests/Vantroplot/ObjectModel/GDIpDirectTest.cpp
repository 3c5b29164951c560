// Pixels set straight into a painter's image, compared pixel for pixel with what the
// painter itself paints for the same call, over a patterned image (so translucent
// blends meet many pixel values), and the painter's own path where the image or the
// painter does not allow it.
#include "ObjectModel/GDIpDirect.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <gtest/gtest.h>

namespace GDIpDirectTest_detail {

// Checks GDIp_FillRectsDirect and GDIp_DrawLine against QPainter itself: two equal patterned
// images get the same transform, clip and pen, one is drawn by the painter and one by the helper,
// and the pixels must be identical. The two helpers differ in what a refusal means.
// GDIp_FillRectsDirect returns false and leaves the image untouched, so the fill is still to be
// painted, while GDIp_DrawLine returns false after drawing through the painter, so the line must
// not be drawn again. A painter is ended, by scope or by end(), before its image is read.
constexpr int kW = 40, kH = 30;

// Every pixel different: red by column, green by row, translucent ones in
// premultiplied images (alpha by both).
QImage Patterned(QImage::Format format)
{
    // The channels stay within a byte: red reaches 39 * 6 = 234, green 29 * 8 = 232 and blue 68 *
    // 3 = 204. Check these products again before enlarging kW or kH.
    QImage image(kW, kH, format);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Alpha runs from 128 to 255, so these pixels are at most half transparent; RGB32
            // stores no alpha and gets 255. At (10, 5) it is 128 + 85 = 213.
            const int a = format == QImage::Format_RGB32 ? 255 : 128 + (x * 7 + y * 3) % 128;
            // In a premultiplied image no colour channel may exceed the alpha, and setPixel does
            // not see to that, so the channels are scaled down first. At alpha 255 this changes
            // nothing.
            image.setPixel(x, y, qPremultiply(qRgba(x * 6, y * 8, (x + y) * 3, a)));
        }
    return image;
}

enum class Setup { Plain, Translated, Clipped, TranslatedClipped };

// The translation comes before the clip because setClipRect takes logical coordinates. With both,
// the clip (3, 4, 25, 17) lands on device columns 8 to 32 and rows 1 to 17; in the opposite order
// it would stay at columns 3 to 27.
void Prepare(QPainter& g, Setup setup)
{
    if (setup == Setup::Translated || setup == Setup::TranslatedClipped)
        g.translate(5, -3);
    if (setup == Setup::Clipped || setup == Setup::TranslatedClipped)
        g.setClipRect(QRect(3, 4, 25, 17));
}

// The first pixel where two images differ, as text, or empty.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    // Rows are scanned from the top, so the pixel reported is the topmost one that differs,
    // leftmost in its row. Both images must be at least kW by kH.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): "
                       + std::to_string(a.pixel(x, y)) + " vs " + std::to_string(b.pixel(x, y));
    return {};
}

struct FillCase {
    const char* name;
    QImage::Format format;
    QColor colour;
    Setup setup;
    QRect rect;
};

// Several rectangles reach past the image or the clip, so the direct fill has to cut them as the
// painter does. In the last row (10, 8, 9, 30) moves by (5, -3) to columns 15 to 23 and rows 5 to
// 34, and the clip leaves rows 5 to 17.
TEST(GDIpFillRectsDirect, SetsThePixelsOfThePaintersOwnFill)
{
    const FillCase cases[] = {
        {.name = "opaque premultiplied", .format = QImage::Format_ARGB32_Premultiplied,
         .colour = QColor(10, 200, 30), .setup = Setup::Plain, .rect = QRect(2, 3, 20, 15)},
        {.name = "opaque RGB32 over the edges", .format = QImage::Format_RGB32,
         .colour = QColor(250, 5, 90), .setup = Setup::Plain, .rect = QRect(-4, -2, 60, 50)},
        {.name = "translucent premultiplied", .format = QImage::Format_ARGB32_Premultiplied,
         .colour = QColor(10, 200, 30, 77), .setup = Setup::Plain, .rect = QRect(0, 0, kW, kH)},
        {.name = "translucent RGB32", .format = QImage::Format_RGB32,
         .colour = QColor(200, 100, 255, 200), .setup = Setup::Plain, .rect = QRect(1, 1, 38, 28)},
        {.name = "translucent translated", .format = QImage::Format_ARGB32_Premultiplied,
         .colour = QColor(90, 60, 30, 140), .setup = Setup::Translated, .rect = QRect(-3, 2, 30, 31)},
        {.name = "opaque clipped", .format = QImage::Format_RGB32,
         .colour = QColor(1, 2, 3), .setup = Setup::Clipped, .rect = QRect(0, 0, kW, kH)},
        {.name = "translucent translated and clipped", .format = QImage::Format_ARGB32_Premultiplied,
         .colour = QColor(255, 255, 255, 1), .setup = Setup::TranslatedClipped, .rect = QRect(-5, 0, 30, 25)},
        {.name = "translucent RGB32 clipped", .format = QImage::Format_RGB32,
         .colour = QColor(0, 0, 0, 254), .setup = Setup::TranslatedClipped, .rect = QRect(10, 8, 9, 30)},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage painted = Patterned(c.format), direct = painted;
        {
            QPainter g(&painted);
            Prepare(g, c.setup);
            g.fillRect(c.rect, c.colour);
        }
        {
            QPainter g(&direct);
            Prepare(g, c.setup);
            // The direct fill takes a premultiplied colour where fillRect takes the plain one:
            // (10, 200, 30) at alpha 77 is passed as (3, 60, 9).
            EXPECT_TRUE(GDIp_FillRectsDirect(g, qPremultiply(c.colour.rgba()), &c.rect, 1));
        }
        EXPECT_EQ(FirstDifference(painted, direct), "");
    }
}

struct DeclineCase {
    const char* name;
    QImage::Format format;
    void (*prepare)(QPainter&);
};

// Each row departs in one way from what the direct fill accepts: image format, transform, render
// hint, opacity, composition mode or clip shape. The refusal has to come before the first write,
// because painting the fill afterwards would blend a translucent colour twice over pixels already
// set.
TEST(GDIpFillRectsDirect, DeclinesWhereThePainterDoesNotMapPixelsPlainly)
{
    const DeclineCase cases[] = {
        {.name = "non-premultiplied image", .format = QImage::Format_ARGB32, .prepare = [](QPainter&) {}},
        {.name = "16-bit image", .format = QImage::Format_RGB16, .prepare = [](QPainter&) {}},
        {.name = "scaled", .format = QImage::Format_RGB32, .prepare = [](QPainter& g) { g.scale(2, 2); }},
        {.name = "half-pixel shift", .format = QImage::Format_RGB32,
         .prepare = [](QPainter& g) { g.translate(0.5, 0); }},
        {.name = "anti-aliased", .format = QImage::Format_RGB32,
         .prepare = [](QPainter& g) { g.setRenderHint(QPainter::Antialiasing); }},
        {.name = "opacity", .format = QImage::Format_RGB32, .prepare = [](QPainter& g) { g.setOpacity(0.5); }},
        {.name = "composition mode", .format = QImage::Format_ARGB32_Premultiplied,
         .prepare = [](QPainter& g) { g.setCompositionMode(QPainter::CompositionMode_Source); }},
        {.name = "clip of two rectangles", .format = QImage::Format_RGB32,
         .prepare = [](QPainter& g) { g.setClipRegion(QRegion(0, 0, 5, 5) + QRegion(10, 10, 5, 5)); }},
    };
    const QRect rect(2, 2, 20, 20);
    for (const DeclineCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(kW, kH, c.format);
        image.fill(Qt::white);
        const QImage before = image;
        QPainter g(&image);
        c.prepare(g);
        EXPECT_FALSE(GDIp_FillRectsDirect(g, qPremultiply(qRgb(255, 0, 0)), &rect, 1));
        g.end();
        EXPECT_EQ(image, before);
    }
}

// The field direct is the return value expected of GDIp_DrawLine; the pixels have to match the
// painter's whether it is true or false.
struct LineCase {
    const char* name;
    QImage::Format format;
    QPen pen;
    Setup setup;
    QPoint a, b;
    bool direct;
};

// Flat-capped, as the axes' pens are.
QPen Pen(QColor colour, qreal width = 1, Qt::PenStyle style = Qt::SolidLine)
{
    // A width of 0 gives a cosmetic pen, one device pixel wide under any transform. The cap is
    // named because QPen's own default is a square one.
    return QPen(colour, width, style, Qt::FlatCap);
}

TEST(GDIpDrawLine, CoversThePixelsOfThePaintersOwnLine)
{
    const QColor grey(120, 130, 140), glass(20, 40, 220, 90);
    QPen cosmetic = Pen(grey, 0);
    QPen squareCap = Pen(glass);
    squareCap.setCapStyle(Qt::SquareCap);
    QPen roundCap = Pen(grey);
    roundCap.setCapStyle(Qt::RoundCap);
    // The direct path takes solid, flat-capped lines, one pixel wide or cosmetic, that run level
    // or upright. Both directions appear because the end pixels have to match whichever end comes
    // first. In the row translated and clipped, y = 12 lands on row 9 and x from -10 to 50 becomes
    // -5 to 55, of which the clip leaves columns 8 to 32.
    const LineCase cases[] = {
        {.name = "vertical down", .format = QImage::Format_RGB32, .pen = Pen(grey), .setup = Setup::Plain,
         .a = {7, 2}, .b = {7, 25}, .direct = true},
        {.name = "vertical up, translucent", .format = QImage::Format_ARGB32_Premultiplied, .pen = Pen(glass),
         .setup = Setup::Plain, .a = {7, 25}, .b = {7, 2}, .direct = true},
        {.name = "horizontal right, cosmetic", .format = QImage::Format_ARGB32_Premultiplied, .pen = cosmetic,
         .setup = Setup::Plain, .a = {3, 9}, .b = {33, 9}, .direct = true},
        {.name = "horizontal left, translucent RGB32", .format = QImage::Format_RGB32, .pen = Pen(glass),
         .setup = Setup::Plain, .a = {33, 9}, .b = {3, 9}, .direct = true},
        {.name = "left edge, full height", .format = QImage::Format_RGB32, .pen = Pen(glass),
         .setup = Setup::Plain, .a = {0, 0}, .b = {0, kH}, .direct = true},
        {.name = "right edge, beyond the image", .format = QImage::Format_ARGB32_Premultiplied, .pen = Pen(grey),
         .setup = Setup::Plain, .a = {kW - 1, -5}, .b = {kW - 1, kH + 5}, .direct = true},
        {.name = "bottom edge, full width", .format = QImage::Format_ARGB32_Premultiplied, .pen = Pen(glass),
         .setup = Setup::Plain, .a = {kW, kH - 1}, .b = {0, kH - 1}, .direct = true},
        {.name = "top edge", .format = QImage::Format_RGB32, .pen = cosmetic, .setup = Setup::Plain,
         .a = {-3, 0}, .b = {kW + 3, 0}, .direct = true},
        {.name = "vertical clipped", .format = QImage::Format_RGB32, .pen = Pen(glass), .setup = Setup::Clipped,
         .a = {10, 0}, .b = {10, kH}, .direct = true},
        {.name = "horizontal translated and clipped", .format = QImage::Format_ARGB32_Premultiplied,
         .pen = Pen(glass), .setup = Setup::TranslatedClipped, .a = {-10, 12}, .b = {50, 12}, .direct = true},
        {.name = "vertical translated", .format = QImage::Format_ARGB32_Premultiplied, .pen = Pen(grey),
         .setup = Setup::Translated, .a = {20, 3}, .b = {20, 20}, .direct = true},
        // A square or round cap covers both ends.
        {.name = "square cap", .format = QImage::Format_RGB32, .pen = squareCap, .setup = Setup::Plain,
         .a = {5, 5}, .b = {5, 20}, .direct = false},
        {.name = "round cap", .format = QImage::Format_ARGB32_Premultiplied, .pen = roundCap,
         .setup = Setup::Plain, .a = {20, 20}, .b = {5, 20}, .direct = false},
        {.name = "diagonal", .format = QImage::Format_RGB32, .pen = Pen(grey), .setup = Setup::Plain,
         .a = {2, 2}, .b = {20, 25}, .direct = false},
        {.name = "a point", .format = QImage::Format_RGB32, .pen = Pen(grey), .setup = Setup::Plain,
         .a = {4, 4}, .b = {4, 4}, .direct = false},
        {.name = "dashed", .format = QImage::Format_RGB32, .pen = Pen(grey, 1, Qt::DashLine),
         .setup = Setup::Plain, .a = {7, 2}, .b = {7, 25}, .direct = false},
        {.name = "two pixels wide", .format = QImage::Format_ARGB32_Premultiplied, .pen = Pen(glass, 2),
         .setup = Setup::Plain, .a = {7, 2}, .b = {7, 25}, .direct = false},
        {.name = "non-premultiplied image, translucent", .format = QImage::Format_ARGB32, .pen = Pen(glass),
         .setup = Setup::Plain, .a = {7, 2}, .b = {7, 25}, .direct = false},
        {.name = "non-premultiplied image, opaque", .format = QImage::Format_ARGB32, .pen = Pen(grey),
         .setup = Setup::Clipped, .a = {2, 7}, .b = {30, 7}, .direct = false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage painted = Patterned(c.format), direct = painted;
        {
            QPainter g(&painted);
            Prepare(g, c.setup);
            g.setPen(c.pen);
            g.drawLine(c.a, c.b);
        }
        {
            QPainter g(&direct);
            Prepare(g, c.setup);
            g.setPen(c.pen);
            EXPECT_EQ(GDIp_DrawLine(g, c.pen, c.a, c.b), c.direct);
        }
        // This also runs where the helper returned false, which shows that it drew the line itself
        // in that case.
        EXPECT_EQ(FirstDifference(painted, direct), "");
    }
}

// Anti-aliasing and scaling change which pixels a one-pixel line covers, so the direct path has to
// step aside. Scaled by 2, the line from (7, 2) to (7, 12) runs from (14, 4) to (14, 24), two
// pixels wide and still inside the 30 rows.
TEST(GDIpDrawLine, AntiAliasedAndScaledPaintersDrawTheLine)
{
    const QPen pen(QColor(20, 40, 220, 90), 1);
    for (int scaled = 0; scaled < 2; ++scaled) {
        SCOPED_TRACE(scaled ? "scaled" : "anti-aliased");
        QImage painted = Patterned(QImage::Format_ARGB32_Premultiplied), direct = painted;
        auto prepare = [scaled, &pen](QPainter& g) {
            if (scaled)
                g.scale(2, 2);
            else
                g.setRenderHint(QPainter::Antialiasing);
            g.setPen(pen);
        };
        {
            QPainter g(&painted);
            prepare(g);
            g.drawLine(QPoint(7, 2), QPoint(7, 12));
        }
        {
            QPainter g(&direct);
            prepare(g);
            EXPECT_FALSE(GDIp_DrawLine(g, pen, QPoint(7, 2), QPoint(7, 12)));
        }
        EXPECT_EQ(FirstDifference(painted, direct), "");
    }
}

}   // namespace GDIpDirectTest_detail
