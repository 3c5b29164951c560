#pragma once
// The cursor read-out of a series: lines of text in a white box placed by the series'
// AllocLegend (width = widest line + 4, height = sum of the line heights + 4, text from
// the box's top-left + 2). The series notes the box and its lines (NoteLegend), so
// that its chart knows what the read-out shows. Returns the box's centre.
// User-interface thread only.
#include <QPoint>
#include <QStringList>

class QPainter;
class GraphDSeries;

QPoint DSeries_DrawReadout(GraphDSeries& series, QPainter& g, const QPoint& point, const QStringList& lines);

// The read-out's line of the value at the cursor's height: `format` ("Y: %.2f") with the
// value, or the bare "Y:" when there is none (an axis without scaled limits).
QString DSeries_ReadoutHeight(const char* format, double value);
