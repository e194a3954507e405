#pragma once
#include <cstdint>
#include <string>

// Small helpers shared by all screens.
namespace Function {

// A value in [low, high) from drand48's generator (rarely exactly high); always draws once
// more than needed, matching the game's established random sequence.
int random(int low, int high);
std::string toString(int value);
// "mm:ss" countdown of a millisecond span.
std::string hourFormat(int32_t milliseconds);
// The lives clock: wall-clock milliseconds in wrapping 32-bit arithmetic.
int32_t millisecondsNow();
// Whole days since the epoch (UTC).
int32_t dayNumberNow();

}  // namespace Function
