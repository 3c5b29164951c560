#pragma once
// The chart library's menu resources: context menus built from tables by id.
// A resource is a menu bar whose entries are popups; callers take the popup they
// need with VantroMenu_SubMenu(menu, index).
#include "ObjectModel/VantroplotCodes.h"

#include <QString>

class QMenu;
class QObject;

// Builds the menu resource; its commands post WM_COMMAND to `owner`. Null for an
// unknown id. The caller owns the menu.
QMenu* Vantroplot_LoadMenu(unsigned resourceId, QObject* owner);

// The text of a command in the library's menus (the first menu that has it); empty when
// no menu has it. The status prompts of the chart windows show it.
QString Vantroplot_CommandText(unsigned commandId);
