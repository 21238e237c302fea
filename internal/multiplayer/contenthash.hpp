#pragma once

// The content-contract hash: one digest over the game's balance and content
// tables, so two instances only play together when they simulate the same
// game. Each entry's value is written as compact canonical JSON; both peers
// must write the same bytes.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "internal/data/enemies.hpp"
#include "internal/data/towers.hpp"
#include "internal/multiplayer/wirejson.hpp"
#include "internal/versusrules/rules.hpp"

namespace hw::multiplayer {

struct ContentHashEntry {
    std::string Name;
    // Writes the entry's value; the writer's failure (a real that is not
    // finite) is a defect of the built-in tables.
    std::function<void(JSONWriter&)> Encode;
};

// The hash of this build's content contract as 64 lower-case hexadecimal
// digits; computed once per process, later calls return the kept text.
const std::string& ContentTableHash();

// The v3 lockstep content manifest: the content contract's hash, the
// default versus rules with their digest, the versus arena and its waves.
// Computed once per process.
std::array<uint8_t, 32> VersusContentManifestHash();

// The live versus content manifest: the content contract's hash, the
// default production rules with their digest, the director rules, the
// versus arena and its waves. Computed once per process; its hexadecimal
// form is the versus lobby contract's content hash.
std::array<uint8_t, 32> ProductionVersusContentManifestHash();
// The same over given rules (both validated first; invalid ones stop the
// program, as they are defects of the built-in tables).
std::array<uint8_t, 32> hashProductionVersusContent(const versus::ProductionVersusRules& rules,
                                                    const versus::ProductionVersusDirectorRules& director);

// The entries of the content contract, in their fixed order.
std::vector<ContentHashEntry> currentContentContract();

// The digest of the entries: for each, the name's length (64-bit big-endian),
// the name, the JSON's length and the JSON. Stops the program on an entry
// that cannot be encoded.
std::string hashContentContract(const std::vector<ContentHashEntry>& entries);

// The records as the contract writes them: every field, in declaration order,
// under its own name.
void writeContentRecord(JSONWriter& w, const data::TowerDef& d);
void writeContentRecord(JSONWriter& w, const data::EnemyDef& d);

}  // namespace hw::multiplayer
