#pragma once
// Where a price data set keeps its bars: the one place that spells the layout.
// Below the data set, one item per year named "Y%04d"; below a year, one per
// month "M%02d"; below a month, one per day "D%02d". Each item holds a stored bar
// record (StoredBar.h, data type 34) dated by the start of its period; an item
// made on the way to a shorter period holds missing values until an import
// writes into it. Anything else below a data set is the data set's own item.
//
// The importers, the sample generator, the page merge and the personal-store
// merge find, declare and name bar items through these functions only.
//
// Threads: the caller's; the tree must not change meanwhile. "No value": a void
// field (nothing found, or no data set), an empty name, period start 0.
#include "DovraField.h"

#include <QDate>
#include <QString>

enum class BarPeriod : int { Yearly = 0, Monthly = 1, Daily = 2 };

// A date a bar can be stored under: valid, year 1..9999 (four-digit year items,
// yyyymmdd dates).
bool BarDateStorable(const QDate& date);
// yyyymmdd of the start of the period holding date (1 January, the 1st, the day);
// 0 for a date that is not storable.
int BarPeriodStart(const QDate& date, BarPeriod period);

// The name of the item of the period holding `date` at that period's level:
// "Y2024" (Yearly), "M03" (Monthly), "D07" (Daily); empty when not storable.
QString StoredBar_ItemName(const QDate& date, BarPeriod period);
// A bar item's name at the unit's level: "Y%04d" for 'Y', "M%02d" for 'M',
// "D%02d" for 'D' (the letter in either case, ASCII digits only).
bool ZQStore_IsBarItemName(const QString& name, char16_t unit);
// The unit letter of the level below: 'M' below 'Y', 'D' below 'M', 0 below 'D'
// (upper-case letters).
char16_t StoredBar_LevelBelow(char16_t unit);

// The bar item of a date at a period below a data set, without creating anything;
// void when a level is missing or the date is not storable. Every item passed gets
// permission DovraPerm_Items on its children.
DovraField StoredBar_FindItem(const DovraField& dataSet, const QDate& date, BarPeriod period);
// The same, declaring every missing level on the way: a new item gets a bar record
// with missing values dated by its period's start. Void only when the data set is
// void or the date is not storable.
DovraField StoredBar_DeclareItem(const DovraField& dataSet, const QDate& date, BarPeriod period);
