#include "engine/core/GameObjectName.h"
// Until the object model lands, a context object is named by address.
#include <fmt/format.h>
namespace eng::detail {
std::string NameOf(const GameObject* go) { return fmt::format("{}", static_cast<const void*>(go)); }
}
