/*
 * Lists each keyboard world in the registry from its construction to its destruction.
 */
#include "platform/ui/KeyboardWorld.h"

#include "platform/render/Registry.h"

namespace engine {

KeyboardWorld::KeyboardWorld() { Registry<KeyboardWorld>::add(this); }
KeyboardWorld::~KeyboardWorld() { Registry<KeyboardWorld>::remove(this); }

}  // namespace engine
