// Time: pauses and the millisecond tick count. Called by the game flow (the
// start-up pause, the look at the whole picture), the demonstration (its steps)
// and the farewell window (its countdown).
#pragma once

#include <cstdint>

// Waits for the given milliseconds. No event of the game's is taken: input
// waits until the next event call, and no pending area is repainted. The
// window system may still show what was drawn before and repaint exposed windows.
void pause_ms(int milliseconds);
// Milliseconds from a monotonic clock, as a 32-bit count that wraps.
uint32_t tick_count();
