#pragma once
// Reference addresses of a chart: "Wiki", "UTube1", "HomePage", "Blog1" and "Blog2" come
// from workspaces and the clipboard, so they are outside input. An address may hold
// "<stockcode>", replaced by the chart's stock code percent-encoded; only http and https
// addresses are opened, and only through the program's link opener (Vantro_OpenWebAddress).
// No value: an empty address opens nothing. User-interface thread.
#include "Dovrabase.h"

#include <QString>

// The address with every "<stockcode>" replaced by the percent-encoded code; empty when
// the result is no http or https address with a host.
QString ChartRefURL_Expand(const QString& address, const QString& stockCode);
// Expands and opens the address; a refused address is reported under `module` and
// nothing is opened. True when the address was handed over.
bool ChartRefURL_Open(const QString& address, const QString& stockCode, const QString& module);

// The price chart's own reference addresses: the attribute "RefURLs" of the chart node
// with "HomePage", "Blog1" and "Blog2"; a stored empty "HomePage" or "Blog1" gets its
// default back. Returns the attribute item.
DovraField PriceChart_DeclareRefURLs(const DovraField& chartNode);
inline constexpr char kPriceChartHomePage[] = "https://en.wikipedia.org/wiki/Open-high-low-close_chart";
inline constexpr char kPriceChartBlog1[] = "https://stocktwits.com/symbol/<stockcode>";
