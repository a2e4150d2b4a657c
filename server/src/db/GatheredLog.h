// A SQLite file system for the writer's log: one write per commit, and a sync that leaves the
// writer awake.
//
// SQLite writes each frame of its write-ahead log as two writes (a 24-byte header, then the
// page), so a debit's commit of 9 pages costs 18 system calls, each a page-cache update of its
// own: 25 us here, beside under 3 us for one write of the same bytes. This file system keeps
// the writes to a log file that follow one another in memory and writes them out as one before
// anything else touches that file: its sync, a read, a size, a truncation, a file control, a
// close, or a write elsewhere in it.
//
// The log's sync then runs on a thread of the file's own while the writer polls for its end. A
// thread that sleeps in the sync wakes on a cold core; on the virtual machines we measured, a
// durable debit spent about 40 us of its 240 there. The sync thread polls a while for the next
// sync before it sleeps, so back-to-back writes find it awake; an idle store costs nothing.
//
// Only for a connection that syncs the log at every commit (synchronous FULL): its frames are
// on the file before the commit is published to other connections. A connection that does not
// sync at commit publishes frames that may still be gathered here, so it must not use this.
#pragma once

namespace server {

// The name to open a FULL-sync writer with; registered on first call, over the default file
// system, whose other files (the database, its shared memory) it leaves untouched. Call it
// after any sqlite3_config: registering starts the library.
const char* GatheredLogVfs();

}  // namespace server
