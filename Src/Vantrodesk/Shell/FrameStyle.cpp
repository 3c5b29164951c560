#include "FrameStyle.h"
#include "LazyIcon.h"

#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>
#include <optional>

FrameStyle::FrameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon FrameStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The arrow follows the layout direction, kept from the option (or read
    // from the application later, as it would be now).
    std::optional<QStyleOption> kept;
    if (option) {
        kept.emplace(*option);
        kept->styleObject = nullptr;
    }
    return Vantro_LazyIconOf([base = QPointer<QStyle>(baseStyle()), icon, kept] {
        const QStyleOption* o = kept ? &*kept : nullptr;
        if (base)
            return base->standardIcon(icon, o, nullptr);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardIcon(icon, o, nullptr);
    });
}
