#pragma once
// Marks what the shared access library (libpelidor.so) exports: the interfaces, the factory
// functions and the exceptions a client catches. The build of that library compiles everything
// else hidden and defines PELIDOR_ACCESS_API itself; in every other build, and for clients, the
// mark is empty.
#ifndef PELIDOR_ACCESS_API
#define PELIDOR_ACCESS_API
#endif
