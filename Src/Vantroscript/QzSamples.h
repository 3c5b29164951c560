#pragma once
// The two sample functions that QzDraw, QzTrade and QzMarkup all offer under the same
// names: each module's method table points at these.
//   random()               a number 0 to 9, the same within one second
//   example(obj, number)   None; a negative number raises ValueError carrying obj
// No state; script thread with the GIL.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

PyObject* Qz_SampleRandom(PyObject* self, PyObject* unused);
PyObject* Qz_SampleExample(PyObject* self, PyObject* args, PyObject* kwargs);
