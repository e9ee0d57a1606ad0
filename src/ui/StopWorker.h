#pragma once

class QThread;

// How long the window waits for a worker thread it asks to stop. The workers look for the
// request every tenth of a second in their connects, logins and reads, so they are
// normally gone well within it.
constexpr int WorkerStopMs = 500;

// Asks `thread` to stop (QThread::requestInterruption) and waits at most `ms` for its end.
// A thread that has ended is deleted here: true. One that runs on is left to end by itself:
// it loses its parent, so that nothing deletes it while it runs, and is deleted once it has
// ended: false. Either way `thread` is not the caller's to use any more.
bool StopWorker(QThread* thread, int ms = WorkerStopMs);
