// The registration of every shape kind with the shape registry, together with the
// effect kinds: called once at start-up (and by the tests) before any document is read,
// so that shapes and their effects come back as the classes that wrote them. A kind
// left out would be read as a plain shape and its effects lost on saving.
#pragma once

namespace orv {

// Once, however often called.
void RegisterShapeKinds();

}  // namespace orv
