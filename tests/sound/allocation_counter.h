// Counts the test program's heap allocations, through malloc and its relatives
// (so operator new's and SDL's alike), on every thread.
#pragma once

long allocations_made();
