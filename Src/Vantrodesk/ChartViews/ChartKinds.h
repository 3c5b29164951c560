#pragma once
// The chart windows the price view can build today, entered in the chart
// factory's registry: the price chart ("OHLC"/"OHLCv") with its "Price"
// series and the hidden expert-advisor result series "CTA", and the shades chart
// ("Shades", no series). Every other
// keyword of the table is entered by the library that brings its window.
//
// Threads: user-interface thread, before the first view opens (and again by
// every view-opening request: it is idempotent). A kind already registered
// (a test's stand-in, for instance) is left as it is.
void ChartViews_RegisterKinds();
