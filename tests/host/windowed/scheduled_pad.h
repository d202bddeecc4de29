#pragma once
// A virtual game controller the test program presses on its test's schedule
// (see scheduled_pad.cpp).
namespace scheduled_pad {

// Starts reading the schedule when SCHEDULED_PAD_FIFO names one.
void start();

}  // namespace scheduled_pad
