// The guide brought up to the stored bar: a record that was damaged, or lags behind the parts it was saved with,
// must not hold back a step whose results the bar already shows.
#pragma once

class WineSystem;
class DanceSystem;

// Finishes the steps the stored parts prove done (seats past the fourth, a second wine, a bought level, hired
// staff), with an error log; nothing for a fresh bar or a record that agrees with its parts.
void BarMendGuideFromParts(WineSystem& wineSystem, DanceSystem& danceSystem);
