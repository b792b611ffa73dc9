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
// What is freed stays resident too: glibc hands back only the free top of
// a heap, and the app's bursts of short-lived blocks (a reply's bodies and
// strings, decoded pictures, drawing buffers) leave free holes between the
// small blocks that outlive them, which no later burst of another shape
// fills. `returnFreedHeapWhenQuiet` hands the free pages of every arena
// back to the system when the main loop goes quiet after its work, so that
// the holes of one burst are not resident through the next.
//
// prepareProcessHeap once, before the process starts its threads
// (prepareProcess calls it first): arenas made before it stay. Any thread;
// a second call changes nothing.
//
//   int main() {
//     root::prepareProcessHeap();
//     ...
//   }
#pragma once

#include <chrono>

namespace zorb::runtime {
class MainLoop;
}

namespace zorb::root {

// How many arenas the process's allocator keeps at most.
inline constexpr int kHeapArenas = 2;

// Caps the allocator's arenas at kHeapArenas.
void prepareProcessHeap();

// Hands the free pages of the allocator's heaps back to the system, holes
// between blocks in use included; the blocks themselves stay as they are.
// Any thread.
void returnFreedHeap();

// How often the quiet main loop hands free pages back at most: each time
// walks the heaps' free blocks (some milliseconds for tens of megabytes
// of holes), and what a burst touches again afterwards is faulted in anew.
inline constexpr std::chrono::seconds kFreedHeapInterval{1};

// From now on, `loop` hands the heaps' free pages back (returnFreedHeap)
// when it goes quiet after running jobs, at most once every
// kFreedHeapInterval (MainLoop::setQuietObserver); the loop's quiet
// observer is taken. Loop thread.
void returnFreedHeapWhenQuiet(runtime::MainLoop& loop);

}  // namespace zorb::root
