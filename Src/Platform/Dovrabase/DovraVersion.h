#pragma once
// Version of the data-tree library and of its store-file format.
namespace Dovra {
inline constexpr int LibraryVersion = 1;
}
