#include "shell/appversion.h"

#ifndef KV_VERSION_MAJOR
#define KV_VERSION_MAJOR 1
#define KV_VERSION_MINOR 1
#define KV_VERSION_RELEASE 0
#define KV_VERSION_BUILD 0
#endif

const TVersion ProgramVersion{KV_VERSION_MAJOR, KV_VERSION_MINOR, KV_VERSION_RELEASE,
                              KV_VERSION_BUILD};

std::string AboutVersionText(const TVersion& v) {
  return "Version " + std::to_string(v[0]) + "." + std::to_string(v[1]) + " Build " +
         std::to_string(v[2]) + "." + std::to_string(v[3]);
}
