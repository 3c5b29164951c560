#pragma once
// The clipboard with the program's registered formats ("GraphObjectCBFormat",
// "WSChartsCBFormat", "ZAZezozCBFormat", "EAdvisorCBFormat", ...).
//
// A format is a process-wide id for a name; on the clipboard it is the MIME
// type "application/x-vantrodesk-<name>" carrying one data-tree field: a short
// header (magic, version, length, SHA-256 of the image) and the field's store
// image. Whatever is read back is treated like a file from outside: bounded in
// size, checksummed and parsed by the data tree's checking reader; anything
// broken is refused with an error event and never reaches the caller.
#include "DovrauiMessage.h"
#include <QByteArray>
#include <QString>

class DovraField;
class QWidget;

// Largest clipboard payload accepted (and written).
inline constexpr qsizetype kVantroClipboardMaxBytes = 64 * 1024 * 1024;

// The id of the named format, registered on first use (the same name, ignoring
// case, gives the same id, from 0xC000 up); 0 for an empty name.
UINT Vantro_RegisterClipboardFormat(const QString& name);
// The name of a registered format; empty for an unknown id.
QString Vantro_ClipboardFormatName(UINT format);
// The MIME type of a registered format; empty for an unknown id.
QString Vantro_ClipboardMimeType(UINT format);

// True when the clipboard holds data of the format (not checked for soundness).
bool Vantro_IsClipboardFormatAvailable(UINT format);

// Puts a copy of the field with its subtree on the clipboard under the format,
// replacing the clipboard's content. The window names the requester (may be
// null). A failure is reported (module "Vantro_Copy2Clipboard"); returns false then.
bool Vantro_Copy2Clipboard(QObject* window, UINT format, const DovraField& field);

// Reads the field that the clipboard holds under the format: a new detached
// field, or a void one when the format is not there (nothing reported) or its
// data are refused (reported, module "Vantro_Clipboard2Paste").
DovraField Vantro_Clipboard2Paste(QObject* window, UINT format);

// Puts the window's current image (with its child windows) on the clipboard as
// a picture. `flags` is kept for the callers' form and not used. A null or
// empty window is reported (module "CWnd_CopyImage2Clipboard"); false then.
bool CWnd_CopyImage2Clipboard(QWidget* window, int flags = 1);

// The payload codec, for tests and for drag and drop.
QByteArray Vantro_ClipboardEncode(const DovraField& field);
// Refusals leave `out` untouched and say why.
bool Vantro_ClipboardDecode(const QByteArray& payload, DovraField& out, QString* why = nullptr);
