#include "sim/countfault.h"

TCountFault ParseCountFault(const std::string& name, int& count, std::string& error) {
  if (name.rfind("count=", 0) != 0) return TCountFault::NotCount;
  const std::string n = name.substr(6);
  if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(n) > 255) {
    error = "count=N takes N from 0 to 255";
    return TCountFault::Bad;
  }
  count = std::stoi(n);
  return TCountFault::Ok;
}
