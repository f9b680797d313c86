#include <algorithm>

#include "gpi/presentation_space.h"

using pmhost::gpi::PathStep;
using pmhost::gpi::SpaceScope;

namespace {

// Strokes a polyline of 1-pel lines through pel centres. Square caps reach half a pel past each
// end, so both end points are covered.
void StrokePolyline(SpaceScope& scope, const POINTL& from, const POINTL* points, LONG count) {
  cairo_t* cr = scope.Context();
  if (!cr) return;
  cairo_new_path(cr);
  cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
  LONG x0 = from.x, y0 = from.y, x1 = from.x, y1 = from.y;
  for (LONG i = 0; i < count; ++i) {
    cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    x0 = std::min(x0, points[i].x);
    y0 = std::min(y0, points[i].y);
    x1 = std::max(x1, points[i].x);
    y1 = std::max(y1, points[i].y);
  }
  pmhost::gpi::SetSourceColor(cr, scope.ps().color, scope.ps().rgbColors);
  if (x0 == x1 && y0 == y1) {
    // Cairo strokes nothing for a line of zero length, but it still covers its end point.
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, 1.0, 1.0);
    cairo_fill(cr);
  } else {
    cairo_stroke(cr);
  }
  // Miter joins of sharp corners may reach beyond the points' bounds.
  scope.MarkDrawn(x0 - 2.0, y0 - 2.0, x1 + 3.0, y1 + 3.0);
}

LONG DrawLines(HPS hps, LONG count, const POINTL* points) {
  SpaceScope scope(hps);
  if (!scope || count < 0 || (count > 0 && !points)) return GPI_ERROR;
  if (count == 0) return GPI_OK;
  auto& ps = scope.ps();
  if (ps.inPath) {
    for (LONG i = 0; i < count; ++i)
      ps.path.push_back(PathStep{PathStep::kLine, double(points[i].x), double(points[i].y)});
  } else {
    StrokePolyline(scope, ps.position, points, count);
  }
  ps.position = points[count - 1];
  return GPI_OK;
}

}  // namespace

BOOL GpiMove(HPS hps, const POINTL* pptl) {
  SpaceScope scope(hps);
  if (!scope || !pptl) return FALSE;
  auto& ps = scope.ps();
  ps.position = *pptl;
  if (ps.inPath) ps.path.push_back(PathStep{PathStep::kMove, double(pptl->x), double(pptl->y)});
  return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* pptl) {
  return DrawLines(hps, pptl ? 1 : -1, pptl);
}

LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptl) {
  return DrawLines(hps, lCount, aptl);
}

BOOL GpiQueryCurrentPosition(HPS hps, POINTL* pptl) {
  SpaceScope scope(hps);
  if (!scope || !pptl) return FALSE;
  *pptl = scope.ps().position;
  return TRUE;
}
