// The frame's style: Fusion's own overflow arrows, made at their first use.
#include "FrameStyle.h"

#include <QImage>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Asks a FrameStyle and a separately created Fusion style for the same icons and compares them
// pixel by pixel: 2 arrows, 3 options, 3 sizes and 3 modes give 54 pairs. One FrameStyle serves
// every request, so an icon it kept from an earlier option and wrongly reused would show as a
// difference.
TEST(FrameStyle, OverflowArrowsAreFusionsInEverySizeAndMode)
{
    FrameStyle style;
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyleOption rtl;
    rtl.direction = Qt::RightToLeft;
    QStyleOption ltr;
    ltr.direction = Qt::LeftToRight;
    const struct {
        const char* name;
        // Null stands for a caller that passes no option, so the style must not read a direction
        // from it unchecked.
        const QStyleOption* option;
    } options[] = {{"no option", nullptr}, {"left to right", &ltr}, {"right to left", &rtl}};
    for (QStyle::StandardPixmap sp : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        for (const auto& o : options) {
            const QIcon made = style.standardIcon(sp, o.option);
            const QIcon plain = fusion->standardIcon(sp, o.option);
            // Without this, two null icons would give equal empty images and the comparison below
            // would prove nothing.
            ASSERT_FALSE(plain.isNull());
            EXPECT_FALSE(made.isNull());
            for (int size : {8, 16, 24}) {
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                    SCOPED_TRACE(testing::Message() << int(sp) << " " << o.name << " size " << size << " mode " << int(mode));
                    // The ratio of 1.0 keeps the image size independent of the screen's scaling.
                    // Both images get one format because QImage counts different formats as
                    // unequal.
                    const QImage a = made.pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
                    const QImage b = plain.pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
                    EXPECT_EQ(a.size(), b.size());
                    EXPECT_TRUE(a == b);
                }
            }
        }
    }
    // The two directions give mirrored arrows: the option is not lost on the way.
    const QImage right = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &ltr).pixmap(16).toImage();
    // Matching Fusion would not reveal a direction that both styles ignore, so the two arrows are
    // also compared with each other.
    const QImage left = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl).pixmap(16).toImage();
    EXPECT_FALSE(right == left);
    // Anything else is Fusion's, asked at once.
    const QImage close = style.standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16).toImage();
    EXPECT_TRUE(close == fusion->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(16).toImage());
}

} // namespace
