#pragma once
// The dish positioner: the motor angle that points the dish at a satellite from the site.
// Angles in hundredths of a degree, east and north positive.
#include <cstdint>

// 0 with the angle rounded to 0.1 degree; -1/-2/-3 for an out-of-range satellite longitude, site
// longitude or latitude; -4 (angle = the longitude difference) when the satellite is more than 65
// degrees away in longitude; -5 when the computed angle exceeds 65 degrees.
int positioner_angle(int32_t satelliteLongitude, int32_t siteLongitude, int32_t siteLatitude, int32_t* angle);

constexpr int kPositionerGotoCalculated = 2;
// Computes the angle for command 2; nothing else moves in the simulator.
int positioner_command(int32_t satelliteLongitude, int32_t siteLongitude, int32_t siteLatitude, int command,
                       int32_t* angle);
