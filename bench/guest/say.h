// The guest's figures, one per console line, for the host to pick up.
#pragma once

#include <string>

// "portpoll-bench: KEY VALUE"
void Say(const std::string& key, const std::string& value);
