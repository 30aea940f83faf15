// The stores at the process's end, whatever ends it.
//
// exit() ends the process from wherever it is called: main's return, a
// library that gives up (the display's plugin calls exit(1) when the X
// server goes away), the program itself. It destroys the static objects
// while logical threads are suspended in the middle of their work: their
// stacks are never unwound, so what they hold stays as it was, among it a
// transaction open on a thread's connection. Left to the static
// destructors, such a transaction would be ended by the destructor of the
// first of its files, after statics its end uses (the anchors' locks, the
// cipher's library) had gone: heap damage.
//
// So the stores end first, by one rule:
//   1. The first open of a connection arms the end (armStoreExit). On the
//      process's main thread, where the logical threads run, it is an
//      object with thread storage, whose destructor the language runs as
//      that thread calls exit() or returns from main, before any object
//      with static storage is destroyed. For a host of the library that
//      opens its stores from another thread, whichever thread calls
//      exit(): a handler registered with atexit() once the cipher's
//      library is ready, which runs before that library's own cleanup and
//      before every static object made before the first open (the
//      transactions' own state is never destroyed).
//   2. There every logical thread's open transaction ends
//      (transaction.h: endEveryTransaction), rolled back on its connection.
//      A commit is never found half-done: COMMIT runs to its end on the one
//      GUI thread, and waits only before its commit point.
//   3. From then on (storesEnding), a connection that a suspended thread is
//      inside of (SqliteDb::inCall: in a lock wait in the middle of a
//      statement) is neither used nor closed under it: it is left to the
//      process's end, which drops its locks, and the journal of a
//      transaction it held rolls it back at the file's next open, as after
//      a crash (the kill tests prove that end).
//   4. endStoresNow() does 2 and 3 at once, for an end that does not pass
//      through exit() (a signal that ends the process as its default does).
//
// What is left to the process's end stays reachable (leaveToTheEnd), so a
// leak checker at the end sees it held, not lost.
#pragma once

namespace platform {

// Arms the end when called on the process's main thread (cheap after the first).
void armStoreExit();
// True once the stores' end has begun.
bool storesEnding();
// Ends every open transaction now (2 and 3 above); once, later calls do nothing.
void endStoresNow();
// Keeps `held` (a connection, a waiting line) for the rest of the process:
// never freed, never closed.
void leaveToTheEnd(const void* held);

}  // namespace platform
