#pragma once
// The output pane as the program's windows reach it: lines written to one of its
// three lists ("Build", "Debug", "Find"). The main frame installs the writer, which
// shows the pane with that list in front; without a writer (no frame: tools, tests
// of one window) the lines go to standard error only.
//
// Threads: user-interface thread only. "No value": an empty writer.
#include <QString>
#include <QStringList>
#include <functional>

class Qelpevent;

enum class WSOutputList { Build = 0, Debug = 1, Find = 2 };

using WSOutputWriter = std::function<void(WSOutputList list, const QStringList& lines)>;
// Installs the writer (empty: none); returns the previous one.
WSOutputWriter WS_SetOutputWriter(WSOutputWriter writer);
// Writes the lines (each also to standard error when no writer is installed).
void WS_Output(WSOutputList list, const QStringList& lines);
// A script run's failure on the "Debug" list: the event's text (where the script
// failed and why), then the whole traceback when there is one.
void WS_OutputScriptFailure(const Qelpevent& failure, const QString& traceback);
// What a script run printed, on the same list, line by line as printed.
void WS_OutputScriptPrinted(const QStringList& lines);
