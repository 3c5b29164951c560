#pragma once
// The module definitions of the script interface, in the order the host registers
// them. Static and unchanged for the program's life; read by the host (registration)
// and by the tests (method tables).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

struct QzModuleEntry
{
    const char* name;
    PyObject* (*init)();
    PyModuleDef* (*definition)();
};

// QzRoot, QzStack, QzScanner, QzChart, QzDraw, QzSeries, QzModel, QzTrade, QzMarkup;
// null-terminated.
const QzModuleEntry* Qz_Modules();

PyModuleDef* QzRoot_Definition();
PyModuleDef* QzStack_Definition();
PyModuleDef* QzScanner_Definition();
PyModuleDef* QzChart_Definition();
PyModuleDef* QzDraw_Definition();
PyModuleDef* QzSeries_Definition();
PyModuleDef* QzModel_Definition();

PyMODINIT_FUNC PyInit_QzRoot();
PyMODINIT_FUNC PyInit_QzStack();
PyMODINIT_FUNC PyInit_QzScanner();
PyMODINIT_FUNC PyInit_QzChart();
PyMODINIT_FUNC PyInit_QzDraw();
PyMODINIT_FUNC PyInit_QzSeries();
PyMODINIT_FUNC PyInit_QzModel();

// The trade and markup modules (QzTrade.cpp).
PyModuleDef* QzTrade_Definition();
PyModuleDef* QzMarkup_Definition();
PyMODINIT_FUNC PyInit_QzTrade();
PyMODINIT_FUNC PyInit_QzMarkup();

// Which series QzSeries reads values from: the one place that asks a series for the
// value of an item by backward offset, so the look-up can change in one spot.
class GraphDSeries;
class QString;
double Qz_SeriesValue_d(GraphDSeries* series, const QString& name, int unit, int offset);
int Qz_SeriesValue_i(GraphDSeries* series, const QString& name, int unit, int offset);
