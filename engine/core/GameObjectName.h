#pragma once
// Lets low layers (the log) name an object without pulling in the whole object model.
#include <string>

namespace eng {
class GameObject;
namespace detail {
std::string NameOf(const GameObject* go);
}
}  // namespace eng
