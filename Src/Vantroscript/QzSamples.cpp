/*
 * Two small functions for scripts: one reseeds the C random generator from the clock and draws a
 * digit, the other checks its arguments and then returns None or raises.
 */
#include "QzSamples.h"

#include <cstdlib>
#include <ctime>

PyObject* Qz_SampleRandom(PyObject*, PyObject*)
{
    std::srand(unsigned(std::time(nullptr)));
    return PyLong_FromLong(std::rand() % 10);
}

PyObject* Qz_SampleExample(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"obj", "number", nullptr};
    PyObject* object = nullptr;
    int number = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "Oi:example", const_cast<char**>(keywords), &object, &number))
        return nullptr;
    if (number < 0) {
        // The reference to object is borrowed from the arguments; PyErr_SetObject takes its own,
        // so none is added here.
        PyErr_SetObject(PyExc_ValueError, object);
        return nullptr;
    }
    Py_RETURN_NONE;
}
