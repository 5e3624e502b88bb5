#include "pgcluster.h"

#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The newest installed server's bin folder (Debian keeps each version apart).
std::string ServerBin() {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& version : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(version.path() / "bin" / "initdb") &&
        fs::exists(version.path() / "bin" / "pg_ctl"))
      found.push_back(version.path() / "bin");
  if (found.empty()) return {};
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return std::atoi(a.parent_path().filename().c_str()) <
           std::atoi(b.parent_path().filename().c_str());
  });
  return found.back().string();
}

// A port nobody listens on now (another process may take it before the server).
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

int TPgCluster::Run(const std::string& program, const std::string& args, bool asServer,
                    std::string& out) {
  // Files of their own: the server's user cannot write over the client's.
  const std::string output = Dir + (asServer ? "/server.out" : "/client.out");
  const std::string line = "exec " + Bin + "/" + program + " " + args + " >" + output + " 2>&1";
  const pid_t child = ::fork();
  if (child == 0) {
    if (asServer && Switch &&
        (::setgroups(0, nullptr) != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0))
      ::_exit(126);
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  out = ReadAll(output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TPgCluster::Start(bool durable, std::string& why) {
  Bin = ServerBin();
  if (Bin.empty()) {
    why = "no PostgreSQL server: /usr/lib/postgresql/*/bin/initdb and pg_ctl are missing "
          "(Debian package postgresql)";
    return false;
  }
  if (::geteuid() == 0) {
    const passwd* user = ::getpwnam("postgres");
    if (!user) {
      why = "running as root, and there is no user 'postgres' to run the PostgreSQL server as";
      return false;
    }
    Uid = user->pw_uid;
    Gid = user->pw_gid;
    Switch = true;
  }
  char dir[] = "/tmp/kv_pg_XXXXXX";
  if (!::mkdtemp(dir)) {
    why = "no temporary folder for the PostgreSQL cluster";
    return false;
  }
  Dir = dir;
  if (Switch && ::chown(dir, Uid, Gid) != 0) {
    why = "cannot give " + Dir + " to the user 'postgres'";
    Stop();
    return false;
  }
  std::string out;
  if (Run("initdb", "-D " + Dir + "/data -U kv -A trust -N -E UTF8 --locale=C", true, out) != 0) {
    why = "initdb failed: " + out;
    Stop();
    return false;
  }
  // The port chosen may be taken meanwhile by another test: then another.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = FreePort();
    const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port) +
                                " -k " + Dir + " -c max_connections=60" +
                                (durable ? "" : " -c fsync=off -c synchronous_commit=off");
    if (Run("pg_ctl",
            "-D " + Dir + "/data -l " + Dir + "/server.log -w -t 30 -o '" + options + "' start",
            true, out) == 0) {
      Port = port;
      return true;
    }
  }
  why = "pg_ctl start failed: " + out + ReadAll(Dir + "/server.log");
  Stop();
  return false;
}

void TPgCluster::Stop() {
  if (Dir.empty()) return;
  std::string out;
  if (Port) Run("pg_ctl", "-D " + Dir + "/data -m immediate -w stop", true, out);
  Port = 0;
  std::error_code ec;
  fs::remove_all(Dir, ec);
  Dir.clear();
}

bool TPgCluster::CreateDb(const std::string& name, std::string& why) {
  std::string out;
  if (Run("createdb", "-h 127.0.0.1 -p " + std::to_string(Port) + " -U kv " + name, false, out) ==
      0)
    return true;
  why = "createdb " + name + " failed: " + out;
  return false;
}

std::string TPgCluster::Url(const std::string& name) const {
  return "postgresql://kv@127.0.0.1:" + std::to_string(Port) + "/" + name;
}
