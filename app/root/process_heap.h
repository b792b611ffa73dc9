// The app process's heap: how the C library's allocator keeps the memory
// the app's threads free.
//
// By default glibc gives each thread that meets a locked heap an arena of
// its own, up to eight for each core, and an arena keeps what its threads
// freed for those threads alone. The app's process runs dozens of threads
// that allocate now and then (the RPC library's callback and event
// threads, the web sockets, the worker pools, the in-process development
// backend's handlers), so each burst on one of them stayed resident in its
// own arena: on 15 cores, after 1,000 steps of a person's use, seven arenas
// of the RPC library's callback threads held some 6.8 MB each, nearly all
// of it free. `prepareProcessHeap` caps the arenas at two for the whole
// process, so freed memory is reused by whichever thread allocates next.
//
// Once, before the process starts its threads (prepareProcess calls it
// first): arenas made before it stay. Any thread; a second call changes
// nothing.
//
//   int main() {
//     root::prepareProcessHeap();
//     ...
//   }
#pragma once

namespace zorb::root {

// How many arenas the process's allocator keeps at most.
inline constexpr int kHeapArenas = 2;

// Caps the allocator's arenas at kHeapArenas.
void prepareProcessHeap();

}  // namespace zorb::root
