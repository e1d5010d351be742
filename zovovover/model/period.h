#pragma once

// One load as the battery sees it, in base units.
struct Period
{
    double duration = 0.0;  // s
    double voltage = 0.0;   // V, the battery's terminal voltage after the last step
    double current = 0.0;   // A
    double frequency = 0.0; // Hz, the core clock
};
