#pragma once
// Scratch columns of the kernels: one buffer per slot, type and thread, grown to the
// largest count asked and kept, so that a kernel allocates nothing once warm. The
// contents last until the next call for the same slot and type on the same thread; a
// kernel that calls another uses slots the other does not.
#include <cstddef>
#include <vector>

template <class T, int Slot>
T* Calc_Scratch(size_t count)
{
    thread_local std::vector<T> buffer;
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer.data();
}
