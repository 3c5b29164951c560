#pragma once
// CString_Printf: a text made by the C library's printf, so numbers round as every
// printf-formatted text of the program does (an exact half of the binary value goes
// to the even digit: "%.0f" of 12.5 is "12", "%.2f" of 0.125 is "0.12"), where
// QString::asprintf rounds such a half away from zero. The format and the %s
// arguments are UTF-8; %ls and %lc take wchar_t, as in C. The result is decoded as
// UTF-8; an encoding error gives an empty text.
//
// Window free; any thread (the C library's numeric locale applies: the program keeps
// the "C" one).
#include <QString>

#include <cstdarg>

QString CString_Printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
QString CString_VPrintf(const char* format, va_list args);
