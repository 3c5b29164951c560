#pragma once
// The window library's numeric codes, each named once. Values are fixed: other
// libraries subscribe to them by number.

// Sink code of a property-pane edit, posted to the owner of the list shown.
inline constexpr unsigned SNK_Properties = 3057;
