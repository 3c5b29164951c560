#pragma once
// Menu entries the chart library shows without behaviour behind them. Each is disabled
// wherever it shows, and carries the reason. The charts' command maps disable them from
// this list and the command walk reads the same list, so an entry is either served or
// listed here.
//
// Threads: constant data, any thread. "No value": a null reason (the entry is served).
#include <vector>

// Where a listed entry is left unserved.
enum class EUnservedMenu {
    AnyChart,   // every chart popup that shows it (plot, label, axis, indicator windows)
    Markup,     // the popup of a selected markup (the entry is served for other objects)
};

struct SUnservedEntry {
    unsigned id;
    EUnservedMenu menu;
    const char* reason;
};

const std::vector<SUnservedEntry>& Vantroplot_UnservedEntries();
// The reason the entry is unserved in that menu (a row for AnyChart counts in every
// menu); null when it is served there.
const char* Vantroplot_UnservedReason(unsigned id, EUnservedMenu menu);
