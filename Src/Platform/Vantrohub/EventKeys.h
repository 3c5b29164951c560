#pragma once
// The names of an event set's records on the data tree: the set's kind marker
// and attributes, and each event's items. Store files hold them, the set editor
// writes them, the chart loader reads them, and the store panes publish events
// under them to the chart markups; every side names them from here and none is
// ever changed (files rely on them). The time-line and shade sets date their
// items with the same Begin and End.
//
// Plain Latin-1 C strings: usable in constant tables, in const char*
// descriptors and wherever a QString is taken. No state.
namespace EventKey {
inline constexpr char EventSet[] = "$EventSet";       // the set's kind marker (attribute)
// The set's attributes; a published event carries them as its own attributes.
inline constexpr char Description[] = "Description";
inline constexpr char WebRef[] = "WebRef";
// An event (named by its key; its value is the stamp of its last change).
inline constexpr char Begin[] = "Begin";              // yyyymmdd
inline constexpr char End[] = "End";                  // yyyymmdd
inline constexpr char Comments[] = "Comments";
inline constexpr char URL[] = "URL";
}   // namespace EventKey
