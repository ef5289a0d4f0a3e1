// The library's entry points as plain C++: what QuilteraNative.cpp turns JNI calls into, and
// what a C++ driver calls to play the library without a VM. Every function may be called from
// any thread; the embedded front-end queues input for the frame thread and runs frames,
// pictures and dumps one at a time. Nothing is done before start but queue host callbacks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/RecordingHost.h"

namespace quiltera::native {

// What the host starts the game with; read in one place (checkStart) before anything starts.
struct StartSettings {
    int width = 0;
    int height = 0;
    std::string assets;  // the asset folder, UTF-8
    // The folder the host keeps the game's files in, UTF-8 ("" for none); used only when the
    // deployment keeps progress. It must exist: one that cannot be used is logged and the game
    // plays in memory.
    std::string data;
};

// False, with a log line, for a second start, a surface size out of 1..8192, or an asset
// folder that is missing, no folder or cannot be read.
bool start(const StartSettings& settings);
bool started();

// One animation interval (tests, scenarios); or the seconds since the last frame (real time).
void frame();
void frame(double seconds);
// The current picture, width x height x 4 bytes R, G, B, A (premultiplied), rows top first.
bool picture(uint8_t* pixels, size_t capacity);
void resize(int width, int height);
// Draws the current frame with OpenGL ES 2 into the framebuffer bound in the calling thread's
// current GL context (a GLSurfaceView's onDrawFrame), over its whole width x height pixels,
// every call (the host swaps buffers after it). False, with a log line, before start, with no
// current context, or in a build without the GPU back-end.
bool drawGl(int width, int height);
// The host made a new GL context (onSurfaceCreated): the old one's pictures and program are gone
// with it, and the next drawGl makes them anew in the new one.
void glContextCreated();

void touchBegan(int id, float x, float y);
void touchMoved(int id, float x, float y);
void touchEnded(int id, float x, float y);
void touchCancelled(int id, float x, float y);
void backKey();
void pause();
void resume();

// The scenario dump's JSON; "{}" before start or when refused (from inside a host method).
std::string dump();

// A log line from a host-facing layer (the log belongs to the game: written under its lock).
void note(const std::string& line);

// Where the dump's host calls come from (the JNI back-end keeps its own); by default the
// installed back-end when it is a recorder.
void setHostCalls(std::function<std::vector<qe::HostCall>()> calls);

}  // namespace quiltera::native
