#pragma once
// Handing freed memory back to the system.
//
// The C library keeps what a program frees for its later allocations. After an unusually large
// input most of it lies between blocks still in use, where glibc never gives it back by itself:
// the process would stay at its largest size for the rest of the run.

// Asks the allocator to give the system every whole page it holds free. It costs a pass over the
// allocator's free lists and the faulting in of what is used again, so it is meant for after
// giving up the memory of an unusually large input, not for the ordinary course of work. Does
// nothing where the C library offers no such request.
void ReturnFreeMemory();
