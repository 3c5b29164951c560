#pragma once
// Version of the data-tree library and of its store-file format.
namespace Dovra {
inline constexpr int LibraryVersion = 1;
// Store-file format version written by Save; the loader accepts this one only.
inline constexpr int FileFormatVersion = 1;
}
