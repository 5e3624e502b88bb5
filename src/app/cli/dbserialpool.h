#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class TFactoryDb;

// How a product's numbers are handed out: what a pool is made with, and what
// every later run must agree with.
struct TSerialScheme {
  std::string Product;
  std::optional<std::uint64_t> Start; // makes the pool when there is none yet
  std::uint64_t Step = 1;
  std::string Format; // as --serial-format names it
  int Width = 8;
};

// The serial-number pools of the factory database. A number is taken in one
// write transaction ("taken", with the station and process that holds it),
// then kept ("used") when its part passed or given back ("returned") when it
// failed; returned numbers go out again first, lowest first. A number whose
// process died while holding it is marked "abandoned" by the next process of
// the same station to take one, and is never handed out again.
class TDbSerialPool {
public:
  explicit TDbSerialPool(TFactoryDb& db) : Db(db) {}

  // Checks the scheme against the pool without changing anything: a pool
  // made with another step, format or width, or no pool and no start.
  // `found`: whether the pool is there.
  bool Check(const TSerialScheme& scheme, std::string& error, bool* found = nullptr);
  // Takes a number for `pid` of `station` (the operation row `operation`, if
  // any). `abandoned` gets the numbers this take found abandoned.
  bool Take(const TSerialScheme& scheme, const std::string& station, pid_t pid,
            std::optional<std::int64_t> operation, std::uint64_t& number,
            std::vector<std::uint64_t>& abandoned, std::string& error);
  // The part passed: the number stays with it.
  bool Keep(const std::string& product, std::uint64_t number, std::string& error);
  // The part failed: the number goes out again.
  bool GiveBack(const std::string& product, std::uint64_t number, std::string& error);

  // "used 18, returned 6, abandoned 1" over every pool: how many numbers are
  // in each state (only the states that have any); empty when none was taken.
  bool Summary(std::string& text, std::string& error);

private:
  bool SetState(const std::string& product, std::uint64_t number, const char* state,
                std::string& error);
  // The lowest returned number; false with `error` empty when there is none.
  bool TakeReturned(const std::string& product, const std::string& station, pid_t pid,
                    std::optional<std::int64_t> operation, std::uint64_t& number,
                    std::string& error);
  // The pool's next new number.
  bool TakeNew(const TSerialScheme& scheme, const std::string& station, pid_t pid,
               std::optional<std::int64_t> operation, std::uint64_t& number, std::string& error);
  // Marks the taken numbers of the station's dead processes abandoned.
  bool MarkAbandoned(const std::string& product, const std::string& station,
                     std::vector<std::uint64_t>& abandoned, std::string& error);

  TFactoryDb& Db;
};
