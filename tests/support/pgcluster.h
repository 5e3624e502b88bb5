#pragma once

// A PostgreSQL server of the test's (or benchmark's) own: a cluster made with
// initdb in a temporary folder, listening on a free port of 127.0.0.1 and on a
// socket in that folder, stopped and removed when it goes. The server refuses
// to run as root: under root it runs as the user "postgres" the server
// package makes. Clients connect as "kv" without a password.

#include <string>
#include <sys/types.h>

class TPgCluster {
public:
  TPgCluster() = default;
  ~TPgCluster() { Stop(); }
  TPgCluster(const TPgCluster&) = delete;
  TPgCluster& operator=(const TPgCluster&) = delete;

  // Starts it; false with what is missing or what failed. `durable`: every
  // commit synced to the disk (the benchmark); the tests do without.
  bool Start(bool durable, std::string& why);
  void Stop();
  bool Running() const { return Port != 0; }
  // A new, empty database; false with the reason.
  bool CreateDb(const std::string& name, std::string& why);
  // postgresql://kv@127.0.0.1:PORT/NAME
  std::string Url(const std::string& name) const;
  int PortNumber() const { return Port; }

private:
  // Runs a program of the server's bin folder (as the server's user when
  // `asServer`); its exit status, its output in `out`.
  int Run(const std::string& program, const std::string& args, bool asServer, std::string& out);

  std::string Bin, Dir;
  uid_t Uid = 0;
  gid_t Gid = 0;
  bool Switch = false; // run the server as Uid/Gid
  int Port = 0;
};
