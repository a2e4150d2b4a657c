// Demo content.
#include "api/Api.h"

namespace server {

void Api::Seed() {}

}  // namespace server
