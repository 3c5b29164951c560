#pragma once
// Value codecs of the property pane's rows, shared by the rows (CQelpropertiesRows.cpp)
// and the window (CQelpropertiesWnd.cpp): option lists of the record rows, colour and
// boolean texts, and the typed reads of records from data-tree items. Internal to
// the library; user-interface thread only.
#include "DovraField.h"
#include "DovrauiRecords.h"
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace CQelpropertiesWnd_detail {

const QList<QPair<QString, qint64>>& penStyles();
const QList<QPair<QString, qint64>>& brushStyles();
const QList<QPair<QString, qint64>>& hatches();
// The caption of value among the options, or the number itself.
QString optionText(const QList<QPair<QString, qint64>>& options, qint64 value);
QString colorText(COLORREF c);
QIcon colorIcon(COLORREF c);
bool parseColor(const QString& text, COLORREF& out);
bool parseBool(const QString& text, bool& out);
bool isNumberType(int t);
bool integerData(const DovraField& field, qint64 v, DovraData& out);
bool variantInteger(const QVariant& v, qint64& out);
bool isTextVariant(const QVariant& v);
// A font item is a LOGFONTcrx (96 bytes) or a plain LOGFONTW (92).
bool readFont(const DovraField& field, LOGFONTcrx& out, bool& withColour);
DovraData fontData(const LOGFONTcrx& r, bool withColour);

template <class R>
bool readRecord(const DovraField& field, R& out)
{
    const DovraData d = field.r_data();
    if (d.c_type() != DovraType_Blob || d.IsNull())
        return false;
    return DovrauiRecord_Decode(d.c_blob(), out);
}

} // namespace CQelpropertiesWnd_detail
