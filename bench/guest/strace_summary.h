// The table that `strace -c` writes at the end of a run.
#pragma once

#include <map>
#include <string>

// Calls by system call name, with "total"; empty when the file is missing.
std::map<std::string, long> ReadStraceSummary(const std::string& path);
