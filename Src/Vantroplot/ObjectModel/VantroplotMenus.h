#pragma once
// The chart library's menu resources: context menus built from tables by id.
// A resource is a menu bar whose entries are popups; callers take the popup they
// need with VantroMenu_SubMenu(menu, index).
#include <QString>

class QMenu;
class QObject;

inline constexpr unsigned IDR_LEGEND_MENU = 4002;       // legend window
inline constexpr unsigned IDR_OHLCV_LABEL_MENU = 4034;  // price-series label

// Builds the menu resource; its commands post WM_COMMAND to `owner`. Null for an
// unknown id. The caller owns the menu.
QMenu* Vantroplot_LoadMenu(unsigned resourceId, QObject* owner);
