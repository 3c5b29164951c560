#pragma once
// Opens web page windows through the web library, loaded on first use so that
// the browser engine costs nothing until a page is shown. A library that
// cannot be loaded raises an error event (module "CVantroHtmlDoc::OnOpenDocument").
#include <QString>

class QWidget;

QWidget* Vantro_OpenWebView(const QString& address);
