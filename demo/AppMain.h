// The application main of the demo, run as entry 0 of the thread table:
// start-up, the frame loop and the shutdown.
#pragma once

#include <cstdint>
#include <functional>

class C_Window;

// Returns 0 when start-up fails and 1 after a normal end.
std::int32_t AppMain(std::int32_t parameter);

// The three stages of AppMain, for tools that drive the frames themselves.
// StartDemo runs the start-up (false when the window cannot open or a
// widget template cannot be loaded, after a console line saying so, with
// everything made so far released); RunDemoPass is one pass of the frame loop after
// its message; StopDemo stops, closes and deletes in the fixed order.
bool StartDemo();
void RunDemoPass(double elapsedTime);
void StopDemo();

// The window callbacks the application installs in its own bank: a close
// request, and Escape released, close the window and post the quit message.
void OnClose(C_Window* window);
void OnKeyUp(C_Window* window, std::int32_t character, std::int32_t virtualKey);

// What a tool (the capture tool, the benchmarks) may change in the frame
// loop. The defaults are the program's own behaviour.
struct FrameLoopHooks {
    // Called before the pass takes its message (to queue input for it).
    std::function<void(int pass)> beforePass;
    // The elapsed time of a pass instead of the clock's; passes count from 0.
    std::function<double(int pass)> elapsedTime;
    // Called after the pass has rendered and presented its frame.
    std::function<void(int pass)> afterFrame;
    // The precision (a Precisions value) whose option button is selected at
    // start-up in place of "Low Velmora", as a click on it would select it,
    // or -1. The option buttons then choose the precision of every pass as
    // a user's clicks do, so a frame always shows the option it draws.
    std::int32_t startPrecision = -1;
};

// Installs hooks for the next AppMain; none restores the defaults.
void SetFrameLoopHooks(const FrameLoopHooks* hooks);
