// Running an I/O context on its thread, looking for work a little longer before it sleeps.
#pragma once

#include <chrono>

#include <boost/asio/io_context.hpp>

namespace server {

// Runs `context` until it is stopped or runs out of work. After each handler the thread keeps
// polling for up to `spin` before it sleeps: a request that comes within that time is read at
// once, without a wake-up, which costs tens of microseconds on each side of a round trip. The
// thread yields while it looks, so others on its core still run. 0: sleep at once (plain run).
void RunSpinning(boost::asio::io_context& context, std::chrono::microseconds spin);

// Work the calling thread handed to another thread and whose answer comes back to it as a
// handler: while any is out, RunSpinning on this thread keeps looking instead of sleeping, so the
// answer needs no wake-up. Begin on the thread that hands off, End in the handler that brings
// the answer (the same thread).
void BeginAwaitingAnswer();
void EndAwaitingAnswer();

}  // namespace server
