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

bool TDbSerialPool::Check(const TSerialScheme& scheme, std::string& error, bool* found) {
  if (found) *found = false;
  TDbStatement pool(Db, "SELECT step, format, width FROM pools WHERE product = ?");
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
    return true;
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
  if (found) *found = true;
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

// On a server, the row a number comes from is locked by the UPDATE that
// takes it, as late as it can be (only the number's insert and the commit
// follow); that UPDATE waits for another process's lock and then checks the
// row again (a returned number another took meanwhile is no longer
// 'returned'; the pool's next number is the new one). SQLite's write
// transaction holds the whole file anyway.
bool TDbSerialPool::Take(const TSerialScheme& scheme, const std::string& station, pid_t pid,
                         std::optional<std::int64_t> operation, std::uint64_t& number,
                         std::vector<std::uint64_t>& abandoned, std::string& error) {
  TDbTransaction transaction(Db, error);
  if (!transaction.Begun()) return false;
  // Checked again here: another station may have made the pool meanwhile. A
  // pool's scheme never changes once it is made.
  bool found = false;
  if (!Check(scheme, error, &found)) return false;
  if (!found) {
    TDbStatement make(Db, "INSERT INTO pools(product, next_number, step, format, width) "
                          "VALUES(?, ?, ?, ?, ?) ON CONFLICT(product) DO NOTHING");
    make.Bind(1, scheme.Product)
        .Bind(2, scheme.Start)
        .Bind(3, static_cast<std::int64_t>(scheme.Step));
    make.Bind(4, scheme.Format).Bind(5, scheme.Width);
    if (!make.Run(error) || !Check(scheme, error)) return false;
  }
  if (!MarkAbandoned(scheme.Product, station, abandoned, error)) return false;
  // Each statement is done before the commit (SQLite does not commit under a
  // statement still running).
  if (!(TakeReturned(scheme.Product, station, pid, operation, number, error) ||
        (error.empty() && TakeNew(scheme, station, pid, operation, number, error))))
    return false;
  // The operation's row names its number from the start, so a part whose
  // process is killed is still traced to the number it held.
  if (operation) {
    TDbStatement named(Db, "UPDATE operations SET serial = ? WHERE id = ?");
    named.Bind(1, static_cast<std::int64_t>(number)).Bind(2, *operation);
    if (!named.Run(error)) return false;
  }
  return transaction.Commit(error);
}

bool TDbSerialPool::TakeReturned(const std::string& product, const std::string& station, pid_t pid,
                                 std::optional<std::int64_t> operation, std::uint64_t& number,
                                 std::string& error) {
  TDbStatement returned(
      Db, "UPDATE serials SET state = 'taken', station = ?, pid = ?, operation = ?, changed = ? "
          "WHERE product = ? AND state = 'returned' AND number = (SELECT min(number) FROM "
          "serials WHERE product = ? AND state = 'returned') RETURNING number");
  returned.Bind(1, station).Bind(2, pid).Bind(3, operation).Bind(4, Now());
  returned.Bind(5, product).Bind(6, product);
  if (!returned.Row(error)) return false;
  number = static_cast<std::uint64_t>(returned.Int(0));
  return true;
}

bool TDbSerialPool::TakeNew(const TSerialScheme& scheme, const std::string& station, pid_t pid,
                            std::optional<std::int64_t> operation, std::uint64_t& number,
                            std::string& error) {
  {
    TDbStatement advance(Db, "UPDATE pools SET next_number = next_number + step WHERE product = "
                             "? AND next_number <= ? RETURNING next_number - step");
    advance.Bind(1, scheme.Product).Bind(2, static_cast<std::int64_t>(MaxNumber - scheme.Step));
    if (!advance.Row(error)) {
      if (error.empty())
        error = "--db: the serial numbers of product '" + scheme.Product + "' have run out";
      return false;
    }
    number = static_cast<std::uint64_t>(advance.Int(0));
  }
  TDbStatement take(Db, "INSERT INTO serials(product, number, state, station, pid, operation, "
                        "changed) VALUES(?, ?, 'taken', ?, ?, ?, ?)");
  take.Bind(1, scheme.Product).Bind(2, static_cast<std::int64_t>(number)).Bind(3, station);
  take.Bind(4, pid).Bind(5, operation).Bind(6, Now());
  return take.Run(error);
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
