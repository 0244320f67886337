#pragma once
// Placeholder; the simulator's interface lands here.
