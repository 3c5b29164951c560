// The two sample functions that several modules list under the same names.
#include "QzModules.h"

#include <cstdlib>
#include <ctime>

PyObject* Qz_Example(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keys[] = {"obj", "number", nullptr};
    PyObject* object = nullptr;
    int number = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "Oi", const_cast<char**>(keys), &object, &number))
        return nullptr;
    if (number < 0) {
        PyErr_SetObject(PyExc_ValueError, object);
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* Qz_Random(PyObject*, PyObject*)
{
    // Seeded from the clock at every call: two calls in one second give the same digit.
    std::srand(unsigned(std::time(nullptr)));
    return PyLong_FromLong(std::rand() % 10);
}
