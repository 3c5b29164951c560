#pragma once
// The status-bar prompts of the chart library's commands: the text shown while a
// menu item is highlighted, with the tooltip after a line feed where the command has
// one. The menus' captions are not prompts; a command without a row has none.
//
// Constant data; any thread. "No value": an empty string.
#include <QString>

QString ChartPrompts_Text(unsigned commandId);
