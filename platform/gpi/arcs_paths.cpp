#include <cmath>
#include <numbers>

#include "gpi/presentation_space.h"

using pmhost::gpi::PathStep;
using pmhost::gpi::SpaceScope;

namespace {

constexpr LONG FPATH_WINDING = 2;

double FixedToDouble(FIXED value) {
  return value / 65536.0;
}

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// The point at `angle` on the unit circle taken through the arc parameters and the multiplier.
void ArcPoint(const PathStep& arc, double angle, double* x, double* y) {
  const double c = std::cos(angle), s = std::sin(angle);
  *x = arc.x + arc.matrix[0] * c + arc.matrix[2] * s;
  *y = arc.y + arc.matrix[1] * c + arc.matrix[3] * s;
}

// Adds an arc to the Cairo path, with the line from the current point to its start. `offset`
// moves the geometry onto pel centres for stroking.
void AppendArc(cairo_t* cr, const PathStep& arc, double offset) {
  const double* m = arc.matrix;
  if (m[0] * m[3] - m[1] * m[2] == 0.0) {
    // A flattened ellipse: follow it point by point, since Cairo cannot invert its transformation.
    constexpr int kSteps = 64;
    for (int i = 0; i <= kSteps; ++i) {
      double x, y;
      ArcPoint(arc, arc.start + (arc.end - arc.start) * i / kSteps, &x, &y);
      cairo_line_to(cr, x + offset, y + offset);
    }
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, arc.x + offset, arc.y + offset);
  cairo_matrix_t unitToPels;
  cairo_matrix_init(&unitToPels, m[0], m[1], m[2], m[3], 0.0, 0.0);
  cairo_transform(cr, &unitToPels);
  if (arc.end >= arc.start) {
    cairo_arc(cr, 0.0, 0.0, 1.0, arc.start, arc.end);
  } else {
    cairo_arc_negative(cr, 0.0, 0.0, 1.0, arc.start, arc.end);
  }
  cairo_restore(cr);
}

void AppendSteps(cairo_t* cr, const std::vector<PathStep>& steps, double offset) {
  for (const PathStep& step : steps) {
    switch (step.kind) {
      case PathStep::kMove:
        cairo_move_to(cr, step.x + offset, step.y + offset);
        break;
      case PathStep::kLine:
        cairo_line_to(cr, step.x + offset, step.y + offset);
        break;
      case PathStep::kArc:
        AppendArc(cr, step, offset);
        break;
    }
  }
}

}  // namespace

BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* parcp) {
  SpaceScope scope(hps);
  if (!scope || !parcp) return FALSE;
  scope.ps().arcParams = *parcp;
  return TRUE;
}

LONG GpiPartialArc(HPS hps, const POINTL* pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle,
                   FIXED fxSweepAngle) {
  SpaceScope scope(hps);
  if (!scope || !pptlCenter || fxMultiplier < 0) return GPI_ERROR;
  auto& ps = scope.ps();
  const double multiplier = FixedToDouble(fxMultiplier);
  const ARCPARAMS& p = ps.arcParams;
  PathStep arc{PathStep::kArc, double(pptlCenter->x), double(pptlCenter->y)};
  arc.matrix[0] = p.lP * multiplier;
  arc.matrix[1] = p.lS * multiplier;
  arc.matrix[2] = p.lR * multiplier;
  arc.matrix[3] = p.lQ * multiplier;
  arc.start = Radians(FixedToDouble(fxStartAngle));
  arc.end = arc.start + Radians(FixedToDouble(fxSweepAngle));

  if (ps.inPath) {
    ps.path.push_back(arc);
  } else if (cairo_t* cr = scope.Context()) {
    cairo_new_path(cr);
    cairo_move_to(cr, ps.position.x + 0.5, ps.position.y + 0.5);
    AppendArc(cr, arc, 0.5);
    pmhost::gpi::SetSourceColor(cr, ps.color, ps.rgbColors);
    scope.MarkPathDrawn(true);
    cairo_stroke(cr);
  }
  double endX, endY;
  ArcPoint(arc, arc.end, &endX, &endY);
  ps.position = POINTL{static_cast<LONG>(std::lround(endX)), static_cast<LONG>(std::lround(endY))};
  return GPI_OK;
}

BOOL GpiBeginPath(HPS hps, LONG lPath) {
  SpaceScope scope(hps);
  if (!scope || lPath != 1 || scope.ps().inPath) return FALSE;
  auto& ps = scope.ps();
  ps.inPath = true;
  ps.path.clear();
  // A path starts where the current position is, so a first arc draws its line from there.
  ps.path.push_back(PathStep{PathStep::kMove, double(ps.position.x), double(ps.position.y)});
  return TRUE;
}

BOOL GpiEndPath(HPS hps) {
  SpaceScope scope(hps);
  if (!scope || !scope.ps().inPath) return FALSE;
  scope.ps().inPath = false;
  return TRUE;
}

LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions) {
  SpaceScope scope(hps);
  if (!scope || lPath != 1) return GPI_ERROR;
  auto& ps = scope.ps();
  if (ps.inPath || ps.path.empty()) return GPI_ERROR;
  if (cairo_t* cr = scope.Context()) {
    // Fills sample pel centres, so a path through integer points covers exactly the pels
    // whose centres lie inside it.
    cairo_new_path(cr);
    AppendSteps(cr, ps.path, 0.0);
    cairo_set_fill_rule(
        cr, lOptions & FPATH_WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    pmhost::gpi::SetSourceColor(cr, ps.color, ps.rgbColors);
    scope.MarkPathDrawn(false);
    cairo_fill(cr);
  }
  // Filling uses the path up.
  ps.path.clear();
  return GPI_OK;
}
