#pragma once
// Per-thread objects that must be given back when their thread ends. A thread_local object with
// a destructor cannot carry them everywhere: the MinGW runtime may free a thread's thread_local
// storage before it runs their destructors, and a destructor then works on freed memory.

namespace ZENIT::PLATFORM {

// Calls fnRelease(pObject) in the calling thread when it ends (for the main thread: when the
// process ends normally), after the object's last use by that thread.
void CallAtThreadExit(void (*fnRelease)(void*), void* pObject);

}  // namespace ZENIT::PLATFORM
