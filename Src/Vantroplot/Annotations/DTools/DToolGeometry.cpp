#include "Annotations/DTools/DToolGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace DToolGeometry {

int LineDistance(const QPoint& p, int x1, int y1, int x2, int y2)
{
    const long long dx = x2 - x1, dy = y2 - y1;
    const long long length = (long long)std::sqrt(double(dx * dx + dy * dy));
    if (length == 0) {
        const double ex = p.x() - x1, ey = p.y() - y1;
        return int(std::sqrt(ex * ex + ey * ey));
    }
    const long long cross = (long long)p.x() * dy + (long long)x2 * y1 - dx * p.y() - (long long)x1 * y2;
    return int(std::llabs(cross) / length);
}

bool LineContextHit(const QPoint& p, int x1, int y1, int x2, int y2)
{
    if (p.x() < std::min(x1, x2) || p.x() > std::max(x1, x2) || p.y() < std::min(y1, y2) || p.y() > std::max(y1, y2))
        return false;
    return LineDistance(p, x1, y1, x2, y2) <= kLineReach;
}

} // namespace DToolGeometry
