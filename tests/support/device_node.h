#pragma once
// A character device for tests that aim a writer at one. Where the process may make device
// nodes (as root) it is a node of the null device made in the test's own folder, so that a
// writer that wrongly replaces it harms nothing outside the test; elsewhere it is /dev/null,
// which such a process cannot replace.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

inline std::string TestDevice(const std::string& folder) {
  const std::string node = folder + "/geraet";
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return node;
  return "/dev/null";
}
