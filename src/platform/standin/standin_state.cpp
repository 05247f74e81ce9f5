// The stand-in's one state, and the host and handle counts that the
// executables and tests see of it.
#include "standin_state.h"

namespace standin {

State theState;

void UseHost(Host* host) { state().host = host; }

std::size_t OpenHandleCount() {
  const HandleTable& handles = state().handles;
  return handles.Count(Kind::kDevice) + handles.Count(Kind::kEvent) + handles.Count(Kind::kSet) +
         state().preparsed;
}

}  // namespace standin
