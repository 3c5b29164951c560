/*
 * Formats into a stack buffer first and moves to the heap only when the text does not fit; the
 * variadic form just forwards to the va_list one.
 */
#include "DovraPrintf.h"

#include <cstdio>
#include <vector>

QString CString_VPrintf(const char* format, va_list args)
{
    if (!format)
        return QString();
    char small[256];
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    if (length < 0) {
        va_end(again);
        return QString();
    }
    if (size_t(length) < sizeof small) {
        va_end(again);
        return QString::fromUtf8(small, length);
    }
    std::vector<char> large(size_t(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    return QString::fromUtf8(large.data(), length);
}

QString CString_Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QString text = CString_VPrintf(format, args);
    va_end(args);
    return text;
}
