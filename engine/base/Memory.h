#pragma once

namespace qe {

// The game holds its pictures in large blocks that come and go with the rooms. glibc keeps
// what it frees inside its heap and raises its thresholds for mapping blocks apart each time
// one is freed, so over long play the process settled some 15 MiB above what it held (a
// phone's low-memory killer counts resident pages). The engine fixes the thresholds when the
// program starts, before the first large block, and hands the heap's free pages back when a
// room has gone.
void returnFreedMemory();

}  // namespace qe
