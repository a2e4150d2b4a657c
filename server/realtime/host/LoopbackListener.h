// A bare HTTP listener on 127.0.0.1 for tests and benchmarks of the real-time server alone:
// "/mgpio/" upgrades go to the server, "/notify?userId=U&status=S" pushes "approved_notify".
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "realtime/RealtimeServer.h"

namespace realtime {

class LoopbackListener {
 public:
  // Listens on 127.0.0.1:port (0 picks a free one) and starts accepting.
  LoopbackListener(boost::asio::io_context& ioc, RealtimeServer& server, unsigned short port);
  unsigned short port() const;
  // Stops accepting. Any thread.
  void Stop();

 private:
  void AcceptNext();

  boost::asio::io_context& ioc_;
  RealtimeServer& server_;
  boost::asio::ip::tcp::acceptor acceptor_;
};

}  // namespace realtime
