#pragma once
// The looks' style: Fusion, except that the overflow arrows of the menu bar and
// the toolbars are made at their first paint (the same images). A bar asks for
// its arrow when it is made, though the arrow shows only when the bar overflows;
// making it reads an image file, which loads Qt's image plugins: work the first
// window never needs.
//
// Ownership: the style owns its Fusion base (QApplication owns the style once set).
// User-interface thread only.
#include <QProxyStyle>

class FrameStyle : public QProxyStyle
{
    Q_OBJECT
public:
    FrameStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
