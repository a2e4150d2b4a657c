// The client program.
#include <iostream>

#include "Client.h"

// Parses the options, offers a link to a running client, and otherwise builds and runs one; bad
// options or a failed construction end with 2.
int main(int argc, char** argv) {
  app::ClientOptions options;
  std::string error;
  if (!app::ParseClientOptions(argc, argv, options, error)) {
    std::cerr << error << '\n';
    return 2;
  }
  if (const auto handed = app::HandLinkToRunningClient(options)) return *handed;
  app::Client client(options);
  if (!client.error().empty()) {
    std::cerr << "vantrelo: " << client.error() << '\n';
    return 2;
  }
  return client.Run();
}
