#pragma once
// The scan tests read the result list by its columns' titles: the text of a
// row's cell, empty for no cell, "<no column>" when no column has that title.
#include "CWSAdvisorScanView.h"

#include <QTableWidget>

inline QString ScanListCell(const CWSAdvisorScanView& view, int row, const QString& title)
{
    const QTableWidget* list = view.ResultList();
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->horizontalHeaderItem(c) && list->horizontalHeaderItem(c)->text() == title)
            return list->item(row, c) ? list->item(row, c)->text() : QString();
    return QStringLiteral("<no column>");
}
