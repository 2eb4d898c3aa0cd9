// The six Google endpoints, read once at start-up. Each LORVIKA_G_* variable that is set and not
// empty replaces its default unchanged (tests point them at a fake Google on 127.0.0.1).
#pragma once

#include <string>

namespace lorvika {

struct GEndpoint {
  std::string auth, token, revoke, user, api, upload;
};

void bacaGEndpoint();           // reads the environment; called once before serving
const GEndpoint& gEndpoint();   // the values read

}  // namespace lorvika
