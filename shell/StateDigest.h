// One value for what the game holds now, so that two runs can be told apart by their reports.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// FNV-1a 64 over a canonical byte form. Integers go in as 8 bytes little-endian, strings as their length then
// their bytes, so that neighbouring fields cannot run into each other.
//
// Floats go in as their exact bit pattern (with -0 folded to +0 and every NaN to one pattern): a run on the fixed
// time step with a seeded random source repeats every float bit for bit, so equal runs still match, while rounding
// would hide a small divergence and could still split two close values across a rounding step.
class StateDigest {
public:
    void AddBytes(std::span<const std::uint8_t> bytes);
    void AddInt(std::int64_t value);
    void AddBool(bool value) { AddInt(value ? 1 : 0); }
    void AddFloat(float value);
    void AddString(std::string_view text);

    std::uint64_t value() const { return hash_; }
    // 16 lowercase hexadecimal digits.
    std::string Hex() const;

    // The live game through its managers: the currencies; the stored parts (WINE_SEAT, WINE, DANCE_SEAT, PLOT,
    // PLAYER, CASHIER, WAITER) in their stored form with the seats' free and busy lists; the guide record; the
    // gold lying in the boxes; every guest in the bar; the player, the waiters and the cashiers; the order book.
    // Managers that do not exist add a marker of their own. Call before the world is torn down.
    static StateDigest OfLiveGame();

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};
