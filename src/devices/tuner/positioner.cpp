/*
 * Computes the positioner motor angle, in hundredths of a degree, for a satellite's orbital
 * longitude seen from a site's longitude and latitude. positioner_angle checks the ranges, wraps
 * the longitude difference, and solves the triangle between the site and the orbit with the law of
 * cosines. It then sets the sign by hemisphere and rounds to a tenth of a degree.
 * positioner_command passes only the goto-calculated command on to it.
 */
#include "devices/tuner/positioner.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kEarthRadius = 6378.0;
constexpr double kOrbitRadius = 42164.2;

// Converts hundredths of a degree to radians, so 9000 gives pi/2.
double radians(double hundredths) { return hundredths / 100.0 * std::numbers::pi / 180.0; }

// Rounds the magnitude to the nearest multiple of 10 hundredths, with halves going up, then
// restores the sign: 1234.7 gives 1230 and -1255 gives -1260.
int32_t roundToTenth(double hundredths) {
  double tenths = std::fabs(hundredths) / 10.0;
  int32_t r = static_cast<int32_t>(std::floor(tenths + 0.5)) * 10;
  return hundredths < 0 ? -r : r;
}

}  // namespace

int positioner_angle(int32_t satelliteLongitude, int32_t siteLongitude, int32_t siteLatitude, int32_t* angle) {
  if (!angle) return -1;
  // A satellite longitude of exactly 0 yields angle 0 and success before any range check runs.
  if (satelliteLongitude == 0) return *angle = 0, 0;
  if (satelliteLongitude < -18000 || satelliteLongitude > 18000) return -1;
  if (siteLongitude < -18000 || siteLongitude > 18000) return -2;
  if (siteLatitude < -9000 || siteLatitude > 9000) return -3;
  // The longitude difference, wrapped into (-180, 180] degrees so that sites near the date line see
  // satellites on the right side.
  int32_t d = satelliteLongitude - siteLongitude;
  // Example: satellite -17000 and site 17000 give d = -34000, which wraps to 2000.
  if (d > 18000) d -= 36000;
  if (d <= -18000) d += 36000;
  if (d > 6500 || d < -6500) return *angle = d, -4;

  double phi = radians(siteLatitude), dr = radians(d);
  double z = kEarthRadius * std::sin(phi);
  double x = std::sqrt(kEarthRadius * kEarthRadius - z * z);
  double h = x * std::sin(dr);
  double l2 = h * h + z * z;
  double m = kOrbitRadius - std::sqrt(kEarthRadius * kEarthRadius - l2);
  double o = std::sqrt(m * m + l2);
  double r = std::sqrt(z * z + (kOrbitRadius - x) * (kOrbitRadius - x));
  double t = std::sqrt(2.0 * kOrbitRadius * kOrbitRadius * (1.0 - std::cos(dr)));
  // Law of cosines for the angle between sides o and r, opposite t. The clamp keeps rounding error
  // from pushing the value past ±1, where acos would return NaN.
  double c = (o * o + r * r - t * t) / (2.0 * r * o);
  c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
  double u = std::acos(c) * 180.0 / std::numbers::pi * 100.0;
  // On this path the angle is truncated rather than rounded.
  if (std::fabs(u) > 6500) return *angle = static_cast<int32_t>(u), -5;

  // West of the site (d < 0) in the north, or east of it in the south, turns the dish positive.
  if (!((d < 0 && siteLatitude > 0) || (d > 0 && siteLatitude < 0))) u = -u;
  if ((siteLatitude > 8999 && satelliteLongitude < -8999) || (siteLatitude < -8999 && satelliteLongitude > 8999))
    u = -u;
  *angle = roundToTenth(u);
  return 0;
}

int positioner_command(int32_t satelliteLongitude, int32_t siteLongitude, int32_t siteLatitude, int command,
                       int32_t* angle) {
  // Any other command leaves *angle untouched and returns 0.
  if (command != kPositionerGotoCalculated) return 0;
  return positioner_angle(satelliteLongitude, siteLongitude, siteLatitude, angle);
}
