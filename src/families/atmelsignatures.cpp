#include "families/atmelsignatures.h"

namespace {
// The AT89S8252 and AT89S53 have no signature read in their serial set.
constexpr TAtmelPartFacts Parts[] = {
    {"AT90S1200", {0x1E, 0x90, 0x01}, true, 0},  {"AT90S2313", {0x1E, 0x91, 0x01}, true, 0},
    {"AT90S2323", {0x1E, 0x91, 0x02}, true, 0},  {"AT90S2343", {0x1E, 0x91, 0x03}, true, 0},
    {"AT90S2333", {0x1E, 0x91, 0x05}, true, 0},  {"AT90S4433", {0x1E, 0x92, 0x03}, true, 0},
    {"AT90S4434", {0x1E, 0x92, 0x02}, true, 0},  {"AT90S8515", {0x1E, 0x93, 0x01}, true, 0},
    {"AT90S8535", {0x1E, 0x93, 0x03}, true, 0},  {"ATtiny2313", {0x1E, 0x91, 0x0A}, true, 2},
    {"ATtiny12", {0x1E, 0x90, 0x05}, true, 1},   {"ATtiny15", {0x1E, 0x90, 0x06}, true, 1},
    {"ATmega8", {0x1E, 0x93, 0x07}, true, 4},    {"ATmega16", {0x1E, 0x94, 0x03}, true, 4},
    {"ATmega64", {0x1E, 0x96, 0x02}, true, 4},   {"ATmega103", {0x1E, 0x97, 0x01}, true, 0},
    {"ATmega128", {0x1E, 0x97, 0x02}, true, 4},  {"ATmega161", {0x1E, 0x94, 0x01}, true, 0},
    {"ATmega162", {0x1E, 0x94, 0x04}, true, 1},  {"ATmega163", {0x1E, 0x94, 0x02}, true, 1},
    {"ATmega323", {0x1E, 0x95, 0x01}, true, 1},  {"ATmega8515", {0x1E, 0x93, 0x06}, true, 4},
    {"ATmega8535", {0x1E, 0x93, 0x08}, true, 4}, {"AT89S51", {0x1E, 0x51, 0x06}, true, 0},
    {"AT89S52", {0x1E, 0x52, 0x06}, true, 0},    {"AT89S8253", {0x1E, 0x73, 0x01}, true, 0, 0x30, 1},
    {"AT89S8252", {0, 0, 0}, false, 0},          {"AT89S53", {0, 0, 0}, false, 0},
};
} // namespace

const TAtmelPartFacts* AtmelPartFacts(const std::string& name) {
  for (const TAtmelPartFacts& p : Parts)
    if (name == p.Name) return &p;
  return nullptr;
}
