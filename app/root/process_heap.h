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
// Blocks of up to tens of megabytes (the bitmaps each layer drawn with an
// effect, a blur, a mask or a shadow, is drawn into and freed once it is
// composited; decoded pictures) come from the heap, not from mappings of
// their own, and the heap keeps its freed top: by default glibc maps such
// blocks on their own and hands them, and the freed top of its heap, back
// to the kernel at once, so the next frame's bitmaps were faulted in and
// zeroed page by page again, a fifth of the CPU time of drawing the
// gallery.
//
// Whatever else is freed stays resident too, the kept top aside: glibc
// hands back nothing below a heap's top, and the app's bursts of short-lived blocks (a reply's bodies and
// strings, decoded pictures, drawing buffers) leave free holes between the
// small blocks that outlive them, which no later burst of another shape
// fills. `returnFreedHeapWhenQuiet` hands the free pages of every arena
// back to the system when the main loop goes quiet after its work, the
// kept top and the holes alike, so that what one burst freed is not
// resident through the pauses after it.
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
// Blocks up to this size come from the heap, larger ones are mapped on
// their own; freed memory at the heap's top up to this much is kept there.
inline constexpr int kHeapMappedBlock = 32 << 20;
inline constexpr int kHeapKeptTop = 256 << 20;

// Caps the allocator's arenas at kHeapArenas, and has blocks up to
// kHeapMappedBlock come from the heap, whose freed top it keeps up to
// kHeapKeptTop.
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
