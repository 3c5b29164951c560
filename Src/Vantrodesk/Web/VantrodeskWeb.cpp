/*
 * Passes the address to CVantroHtmlView::Open, taking null as empty.
 */
#include "VantrodeskWeb.h"
#include "CVantroHtmlView.h"

extern "C" QWidget* VantrodeskWeb_Open(const QString* address)
{
    return CVantroHtmlView::Open(address ? *address : QString());
}
