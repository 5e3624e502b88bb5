#include "dbserialpool.h"

#include <signal.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <limits>

#include "factorydb.h"

namespace {

// Numbers are the databases' integers: signed 64 bits.
constexpr std::uint64_t MaxNumber = std::numeric_limits<std::int64_t>::max();

// A process that was killed but not yet reaped (a zombie) is gone too.
bool ProcessAlive(std::int64_t pid) {
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true; // no /proc: kill's word stands
  const auto close = line.rfind(')');         // the name may hold blanks and parentheses
  return close == std::string::npos || line.size() < close + 3 || line[close + 2] != 'Z';
}

std::int64_t Now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

bool TDbSerialPool::Check(const TSerialScheme& scheme, std::string& error, std::int64_t* next) {
  // Taking a number (`next` asked for) holds the pool's row until the commit.
  TDbStatement pool(Db, std::string("SELECT step, format, width, next_number FROM pools WHERE "
                                    "product = ?") +
                            (next ? Db.LockRows() : ""));
  pool.Bind(1, scheme.Product);
  if (!pool.Row(error)) {
    if (!error.empty()) return false;
    if (!scheme.Start) {
      error = "--db: no serial-number pool for product '" + scheme.Product +
              "' yet; --serial-number gives its first number";
      return false;
    }
    if (*scheme.Start > MaxNumber) {
      error = "--serial-number: the database keeps numbers up to " + std::to_string(MaxNumber);
      return false;
    }
    if (next) error = "--db: no serial-number pool for product '" + scheme.Product + "'";
    return !next;
  }
  const auto step = static_cast<std::uint64_t>(pool.Int(0));
  const std::string format = pool.Text(1);
  const auto width = static_cast<int>(pool.Int(2));
  // Text formats differ by width too; binary ones do not use it.
  const bool text = format == "dec-ascii" || format == "hex-ascii";
  if (step != scheme.Step || format != scheme.Format || (text && width != scheme.Width)) {
    error = "--db: product '" + scheme.Product + "' takes its numbers with --serial-format " +
            format + (text ? " --serial-width " + std::to_string(width) : std::string()) +
            " --serial-step " + std::to_string(step) + "; this run asks for --serial-format " +
            scheme.Format +
            (text ? " --serial-width " + std::to_string(scheme.Width) : std::string()) +
            " --serial-step " + std::to_string(scheme.Step) + " (--product names another pool)";
    return false;
  }
  if (next) *next = pool.Int(3);
  return true;
}

bool TDbSerialPool::MarkAbandoned(const std::string& product, const std::string& station,
                                  std::vector<std::uint64_t>& abandoned, std::string& error) {
  struct TDead {
    std::int64_t Number, Pid, Operation;
  };
  std::vector<TDead> dead;
  {
    TDbStatement taken(
        Db, "SELECT number, pid, operation FROM serials WHERE product = ? AND station = ? AND "
            "state = 'taken'");
    taken.Bind(1, product).Bind(2, station);
    while (taken.Row(error))
      if (!ProcessAlive(taken.Int(1)))
        dead.push_back({taken.Int(0), taken.Int(1), taken.IsNull(2) ? -1 : taken.Int(2)});
    if (!error.empty()) return false;
  }
  for (const auto& [number, pid, operation] : dead) {
    // Only while it is still taken by that process: on a server, a process
    // may have kept its number and ended between the read and the check.
    TDbStatement mark(Db, "UPDATE serials SET state = 'abandoned', changed = ? WHERE product = ? "
                          "AND number = ? AND state = 'taken' AND pid = ?");
    mark.Bind(1, Now()).Bind(2, product).Bind(3, number).Bind(4, pid);
    if (!mark.Run(error)) return false;
    if (Db.Changes() == 0) continue;
    if (operation >= 0) {
      TDbStatement op(Db, "UPDATE operations SET result = 'abandoned: the process ended without a "
                          "result' WHERE id = ? AND ended IS NULL");
      op.Bind(1, operation);
      if (!op.Run(error)) return false;
    }
    abandoned.push_back(static_cast<std::uint64_t>(number));
  }
  return true;
}

bool TDbSerialPool::Take(const TSerialScheme& scheme, const std::string& station, pid_t pid,
                         std::optional<std::int64_t> operation, std::uint64_t& number,
                         std::vector<std::uint64_t>& abandoned, std::string& error) {
  TDbTransaction transaction(Db, error);
  if (!transaction.Begun()) return false;
  // The pool made when it is not there yet, then read and held until the
  // commit: checked again inside the lock, as another station may have made
  // it meanwhile with another scheme.
  if (scheme.Start && *scheme.Start <= MaxNumber) {
    TDbStatement make(Db, "INSERT INTO pools(product, next_number, step, format, width) "
                          "VALUES(?, ?, ?, ?, ?) ON CONFLICT(product) DO NOTHING");
    make.Bind(1, scheme.Product)
        .Bind(2, scheme.Start)
        .Bind(3, static_cast<std::int64_t>(scheme.Step));
    make.Bind(4, scheme.Format).Bind(5, scheme.Width);
    if (!make.Run(error)) return false;
  }
  std::int64_t next = 0;
  if (!Check(scheme, error, &next)) return false;
  if (!MarkAbandoned(scheme.Product, station, abandoned, error)) return false;
  TDbStatement returned(Db, "SELECT min(number) FROM serials WHERE product = ? AND state = "
                            "'returned'");
  returned.Bind(1, scheme.Product);
  if (!returned.Row(error)) return false;
  if (!returned.IsNull(0)) {
    number = static_cast<std::uint64_t>(returned.Int(0));
    TDbStatement take(Db, "UPDATE serials SET state = 'taken', station = ?, pid = ?, "
                          "operation = ?, changed = ? WHERE product = ? AND number = ?");
    take.Bind(1, station).Bind(2, pid).Bind(3, operation).Bind(4, Now()).Bind(5, scheme.Product);
    take.Bind(6, static_cast<std::int64_t>(number));
    if (!take.Run(error)) return false;
    return transaction.Commit(error);
  }
  number = static_cast<std::uint64_t>(next);
  if (number > MaxNumber - scheme.Step) {
    error = "--db: the serial numbers of product '" + scheme.Product + "' have run out";
    return false;
  }
  TDbStatement advance(Db, "UPDATE pools SET next_number = ? WHERE product = ?");
  advance.Bind(1, static_cast<std::int64_t>(number + scheme.Step)).Bind(2, scheme.Product);
  TDbStatement take(Db, "INSERT INTO serials(product, number, state, station, pid, operation, "
                        "changed) VALUES(?, ?, 'taken', ?, ?, ?, ?)");
  take.Bind(1, scheme.Product).Bind(2, static_cast<std::int64_t>(number)).Bind(3, station);
  take.Bind(4, pid).Bind(5, operation).Bind(6, Now());
  if (!advance.Run(error) || !take.Run(error)) return false;
  return transaction.Commit(error);
}

bool TDbSerialPool::SetState(const std::string& product, std::uint64_t number, const char* state,
                             std::string& error) {
  TDbStatement set(Db, "UPDATE serials SET state = ?, changed = ? WHERE product = ? AND number = ? "
                       "AND state = 'taken'");
  set.Bind(1, std::string(state)).Bind(2, Now()).Bind(3, product);
  set.Bind(4, static_cast<std::int64_t>(number));
  if (!set.Run(error)) return false;
  if (Db.Changes() == 0) {
    error = "--db: serial number " + std::to_string(number) +
            " was no longer marked taken by this process (marked abandoned meanwhile?)";
    return false;
  }
  return true;
}

bool TDbSerialPool::Keep(const std::string& product, std::uint64_t number, std::string& error) {
  return SetState(product, number, "used", error);
}

bool TDbSerialPool::GiveBack(const std::string& product, std::uint64_t number, std::string& error) {
  return SetState(product, number, "returned", error);
}

bool TDbSerialPool::Summary(std::string& text, std::string& error) {
  text.clear();
  TDbStatement states(Db,
                      "SELECT state, count(*) FROM serials GROUP BY state ORDER BY CASE state "
                      "WHEN 'used' THEN 0 WHEN 'returned' THEN 1 WHEN 'taken' THEN 2 ELSE 3 END");
  while (states.Row(error))
    text += (text.empty() ? "" : ", ") + states.Text(0) + " " + std::to_string(states.Int(1));
  return error.empty();
}
