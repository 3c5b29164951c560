#pragma once
// Web pages: the message by which any part asks the program to show a page,
// and the one helper that hands an address to the system browser.
//
// Only http and https addresses are ever passed on; an address without a
// scheme that starts with a host name ("www.example.com", "example.com/page",
// "localhost:8080") is read as http. Anything else (file:, javascript:, a local
// path, an address without host, text that cannot be parsed as written, such
// as "http//example.com" or "ht tp://x", which is never repaired into another
// address) is refused with an error event naming the address, and so is an
// address carrying user information ("http://user:password@host/",
// "http://bank.example@other.example/"); messages show such an address with its
// password replaced by "***". The
// browser is reached through Qt (QDesktopServices), never through a shell.
#include "DovrauiMessage.h"
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// The thread-message number of a page request: wParam a QString* holding the
// address (allocated by the poster, owned and freed by the receiver), lParam
// non-zero to use the system browser. The program sets WM_APP + 271 at start-up.
extern UINT g_uiWM_PostHtmlURL;

// Why the address is not opened (not http or https, unreadable or without host,
// user information); empty when it may be, the parsed form then going to url
// when given.
QString Vantro_WebAddressRefusal(const QString& address, QUrl* url = nullptr);
// True when the refusal above is empty.
bool Vantro_IsWebAddress(const QString& address, QUrl* url = nullptr);
// The address as a message may show it: a password in it replaced by "***".
QString Vantro_WebAddressForMessage(const QString& address);
// The tool tip of a control that opens the address: the address itself; for a
// refused one what the error event says of it, the reason then the address as a
// message may show it ("Web address refused: …\n…"), so the user is told before
// a press; nothing when there is no address.
QString Vantro_WebAddressTip(const QString& address);

// Posts the page request to the application's thread-message target. A refused
// address, an unset message number or a missing target is reported (error event,
// module "CWndApp_PostHtmlURL") and nothing is posted; returns false then.
bool CWndApp_PostHtmlURL(const QString& address, int external);

// The receiver's side: takes ownership of the address a page request carries.
std::unique_ptr<QString> Vantro_TakeHtmlURL(WPARAM wParam);

// Opens the address in the system browser. Refusals and a failed open are
// reported (error event with the given module); returns true when handed over.
bool Vantro_OpenWebAddress(const QString& address, const QString& module = QStringLiteral("Vantro_OpenWebAddress"));

// The function that finally opens a checked address; QDesktopServices::openUrl
// unless replaced (tests). An empty function restores it; returns the previous.
using VantroUrlOpener = std::function<bool(const QUrl&)>;
VantroUrlOpener Vantro_SetUrlOpener(VantroUrlOpener opener);
